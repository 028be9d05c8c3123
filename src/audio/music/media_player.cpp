/*
 * Plays one mood's track at a time and crossfades to the next by giving each its own media
 * element. cue moves the old track from current_ to fading_ and starts the new one in a free slot;
 * drop ends a track and frees its slot for reuse. Element events reach planLoop through event, and
 * planLoop times the next jumpBack. Callbacks hold weak pointers to alive_ and, where they need
 * it, the track, so a late one does nothing once either is gone.
 */
#include "audio/music/media_player.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::audio {

namespace {
// One silent frame: what primes an element at the first gesture.
constexpr const char* kSilentWav = "data:audio/wav;base64,UklGRiUAAABXQVZFZm10IBAAAAABAAEAQB8AAEAfAAABAAgAZGF0YQEAAACA";
// Enough for one track playing and one fading out; fadeAway drops an older fade first, so a third
// is not needed.
constexpr std::size_t kPool = 2;
// Keeps planLoop and jumpBack from rearming each other in a tight run when the loop's end is only
// a moment away.
constexpr double kLeastWaitMs = 25;
}  // namespace

struct MediaPlayer::Slot {
  std::unique_ptr<platform::MediaTrack> media;
  std::shared_ptr<Track> user;  // the track it plays; none: free
};

// Track and slot point at each other from cue until drop, which clears both sides.
struct MediaPlayer::Track {
  std::string mood;
  const content::MusicTrack* record = nullptr;
  Slot* slot = nullptr;
  double rate = 1;
  std::optional<LoopSection> loop;  // none: the element loops the whole file
  platform::TaskId timer = 0;
  bool dropped = false;
  bool replay = false;  // play again once the seek back from the file's end is done
};

MediaPlayer::MediaPlayer(std::shared_ptr<platform::AudioContext> context, platform::AudioNode output,
                         platform::Platform& platform, const content::Table<content::MusicTrack>& soundtrack,
                         MakeTrack make)
    : ctx_(std::move(context)), output_(std::move(output)), platform_(platform), soundtrack_(soundtrack),
      make_(std::move(make)) {}

MediaPlayer::~MediaPlayer() {
  *alive_ = false;
  stop();
}

std::optional<std::string> MediaPlayer::currentMood() const {
  return current_ ? std::optional<std::string>(current_->mood) : std::nullopt;
}

MediaPlayer::Slot& MediaPlayer::freeSlot() {
  for (auto& s : slots_)
    if (!s->user) return *s;
  return addSlot();
}

// The event callback keeps the raw slot: slots_ owns each one by pointer, so growing the vector
// moves none of them.
MediaPlayer::Slot& MediaPlayer::addSlot() {
  auto slot = std::make_unique<Slot>();
  slot->media = make_();
  slot->media->output().gain().setValue(0);
  slot->media->output().connect(output_);
  Slot* raw = slot.get();
  std::weak_ptr<bool> alive = alive_;
  slot->media->onEvent([this, alive, raw](platform::MediaEvent e) {
    if (!alive.expired()) event(*raw, e);
  });
  slots_.push_back(std::move(slot));
  return *slots_.back();
}

void MediaPlayer::cue(const std::optional<std::string>& mood, double rate, double fadeIn, double fadeOut) {
  if (current_ && mood && current_->mood == *mood) {
    // The same mood keeps its place and level, and the fades are ignored; only the rate changes,
    // and a paused element is started again.
    current_->rate = rate;
    current_->slot->media->setRate(rate);
    if (current_->slot->media->paused()) play(current_);
    return;
  }
  // Comes before freeSlot, since it may drop an older fade and so free that slot.
  if (current_) fadeAway(std::exchange(current_, nullptr), fadeOut);
  if (!mood) return;
  const content::MusicTrack* record = soundtrack_.find(*mood);
  if (!record) {
    platform_.warn("Music playback failed (" + *mood + "): no music for the mood");
    return;
  }
  auto track = std::make_shared<Track>();
  track->mood = *mood;
  track->record = record;
  track->rate = rate;
  if (record->loopStart && record->loopEnd) track->loop = LoopSection{*record->loopStart, *record->loopEnd};
  Slot& slot = freeSlot();
  slot.user = track;
  track->slot = &slot;
  auto& media = *slot.media;
  media.setSource("/audio/" + record->file);
  media.setLoop(!track->loop);
  media.setRate(rate);
  const double now = ctx_->currentTime();
  auto level = media.output().gain();
  // Clears what the slot's former track left scheduled on the gain.
  level.cancelScheduledValues(now);
  if (fadeIn > 0) {
    level.setValueAtTime(0, now).linearRampToValueAtTime(1, now + fadeIn);
  } else {
    level.setValueAtTime(1, now);
  }
  current_ = track;
  play(track);
}

void MediaPlayer::play(const std::shared_ptr<Track>& track) {
  // Nothing is queued while hidden; setHidden starts the current track when the page is shown.
  if (hidden_ || track->dropped) return;
  std::weak_ptr<Track> weak = track;
  std::weak_ptr<bool> alive = alive_;
  track->slot->media->play([this, alive, weak](std::string error) {
    auto t = weak.lock();
    if (alive.expired() || !t || t->dropped || error.empty()) return;
    // Before a gesture the browser refuses; the first gesture plays it. A
    // superseded start is aborted. Anything else is worth a line.
    if (error != "NotAllowedError" && error != "AbortError")
      platform_.warn("Music playback failed (" + t->mood + "): " + error);
  });
}

void MediaPlayer::fadeAway(std::shared_ptr<Track> track, double seconds) {
  if (fading_) drop(std::exchange(fading_, nullptr));  // still fading from before: gone at once
  const double now = ctx_->currentTime();
  seconds = std::max(seconds, 0.0);
  auto level = track->slot->media->output().gain();
  // Read before the cancel, so a fade-in cut short at 0.4 falls from 0.4 and does not jump.
  const float from = level.value();
  level.cancelScheduledValues(now).setValueAtTime(from, now).linearRampToValueAtTime(0, now + seconds);
  std::weak_ptr<Track> weak = track;
  std::weak_ptr<bool> alive = alive_;
  platform_.scheduler().setTimeout(seconds * 1000 + 50, [this, alive, weak] {
    if (alive.expired()) return;
    // A later cue may have put another track in fading_; that one has its own timer.
    if (auto t = weak.lock(); t && t == fading_) drop(std::exchange(fading_, nullptr));
  });
  fading_ = std::move(track);
}

// The caller must hold its own reference, as clearing the slot's could otherwise destroy the track
// before its last field is written.
void MediaPlayer::drop(const std::shared_ptr<Track>& track) {
  track->dropped = true;
  if (track->timer) platform_.scheduler().clearTimeout(track->timer);
  track->timer = 0;
  if (Slot* slot = track->slot) {
    slot->media->pause();
    const double now = ctx_->currentTime();
    slot->media->output().gain().cancelScheduledValues(now).setValueAtTime(0, now);
    slot->user = nullptr;
    track->slot = nullptr;
  }
}

void MediaPlayer::stop() {
  if (current_) drop(std::exchange(current_, nullptr));
  if (fading_) drop(std::exchange(fading_, nullptr));
}

void MediaPlayer::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (hidden) {
    // A fading track stays paused after the page returns; its timer still drops it.
    for (auto* t : {current_.get(), fading_.get()})
      if (t && t->slot) t->slot->media->pause();
  } else if (current_) {
    play(current_);
  }
}

void MediaPlayer::warm(const std::vector<std::string>& moods) {
  for (const auto& mood : moods)
    if (const auto* record = soundtrack_.find(mood))
      platform_.files().fetch("/audio/" + record->file, false, [](platform::FetchResult) {});
}

std::optional<MusicPosition> MediaPlayer::position() {
  if (!current_ || !current_->slot || hidden_) return std::nullopt;
  auto& media = *current_->slot->media;
  if (media.paused() || media.stalled()) return std::nullopt;
  double s = media.currentTime();
  // Playback can run past the loop's end before the timer jumps back, so the reading is folded
  // into the section.
  if (current_->loop) s = wrapIntoLoop(s, *current_->loop);
  return MusicPosition{current_->mood, s, current_->rate};
}

void MediaPlayer::unlock() {
  if (!primed_) {
    primed_ = true;
    while (slots_.size() < kPool) addSlot();
    for (auto& slot : slots_) {
      // A slot in use keeps its source, which priming would replace.
      if (slot->user) continue;
      slot->media->setSource(kSilentWav);
      slot->media->play([](std::string) {});
    }
  }
  // Runs on every call and not just the first, so a track the browser refused is tried again at
  // the next gesture.
  if (current_ && current_->slot->media->paused()) play(current_);
}

void MediaPlayer::event(Slot& slot, platform::MediaEvent e) {
  auto track = slot.user;
  if (!track) return;
  if (e == platform::MediaEvent::ended && track->loop) {
    // The file ran out at the loop's end before the timer fired (loop-end
    // sits at the very end of a track): back to the loop's start exactly.
    // An ended element would play from the top, so it plays once the seek is done.
    track->replay = true;
    slot.media->seek(track->loop->start);
    return;
  }
  if (e == platform::MediaEvent::seeked && track->replay) {
    track->replay = false;
    play(track);
  }
  planLoop(*track);
}

void MediaPlayer::planLoop(Track& track) {
  auto& sched = platform_.scheduler();
  if (track.timer) sched.clearTimeout(track.timer);
  track.timer = 0;
  if (!track.loop || track.dropped || !track.slot) return;
  auto& media = *track.slot->media;
  if (media.paused() || media.stalled() || track.rate <= 0) return;
  // Track seconds become real milliseconds: 3 s left at rate 1.5 is a wait of 2000 ms.
  const double wait = (track.loop->end - media.currentTime()) / track.rate * 1000;
  std::weak_ptr<bool> alive = alive_;
  Track* raw = &track;
  std::weak_ptr<Track> weak = track.slot->user;
  track.timer = sched.setTimeout(std::max(wait, kLeastWaitMs), [this, alive, weak, raw] {
    if (alive.expired() || weak.expired()) return;
    raw->timer = 0;
    jumpBack(*raw);
  });
}

void MediaPlayer::jumpBack(Track& track) {
  if (track.dropped || !track.slot) return;
  auto& media = *track.slot->media;
  const double t = media.currentTime();
  const LoopSection loop = *track.loop;
  // With a loop from 10 to 50, 50.03 goes to 10.03; fmod keeps an overshoot longer than the loop
  // inside it. A timer that fires early only plans again.
  if (t >= loop.end) media.seek(loop.start + std::fmod(t - loop.end, loop.end - loop.start));
  planLoop(track);
}

}  // namespace jamboree::audio
