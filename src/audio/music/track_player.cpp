/*
 * Turns cues into looping sources on the audio graph. A cue puts a new track into current_, which
 * then goes through fetch, decode and begin, or straight to begin when its buffer is still in
 * decoded_. The track it replaces moves to fading_ and is dropped when its source ends. The source
 * is not asked where it is: the position comes from an anchor of clock time and track seconds,
 * which has to be moved before a rate change takes effect. Late callbacks check that the player
 * lives and that their track still counts.
 */
#include "audio/music/track_player.hpp"

#include <algorithm>

namespace jamboree::audio {

using platform::AudioBuffer;

// A track without a source is still loading; once begin has made the source, the anchor says how
// far it has played.
struct TrackPlayer::Track {
  std::string mood;
  const content::MusicTrack* record = nullptr;
  double rate = 1, fadeIn = 0;
  std::optional<platform::RequestId> request;  // while fetching
  platform::GainNode gain;
  platform::AudioBufferSourceNode source;  // once decoded
  LoopSection loop;
  double anchorTime = 0, anchorPlayed = 0;  // track seconds played at a moment of the audio clock
  bool dropped = false;
};

TrackPlayer::TrackPlayer(std::shared_ptr<platform::AudioContext> context, platform::AudioNode output,
                         platform::Files& files, const content::Table<content::MusicTrack>& soundtrack, Hooks hooks)
    : ctx_(std::move(context)), output_(std::move(output)), files_(files), soundtrack_(soundtrack),
      hooks_(std::move(hooks)) {}

// The callbacks hold copies of alive_, so clearing the flag first keeps a late one from touching
// members that are gone.
TrackPlayer::~TrackPlayer() {
  *alive_ = false;
  stop();
}

std::optional<std::string> TrackPlayer::currentMood() const {
  return current_ ? std::optional<std::string>(current_->mood) : std::nullopt;
}

bool TrackPlayer::loading() const { return current_ && !current_->source; }

void TrackPlayer::cue(const std::optional<std::string>& mood, double rate, double fadeIn, double fadeOut) {
  if (current_ && mood && current_->mood == *mood) {
    setRate(*current_, rate);
    return;
  }
  if (current_) fadeAway(std::exchange(current_, nullptr), fadeOut);
  if (!mood) return;
  const content::MusicTrack* record = soundtrack_.find(*mood);
  if (!record) {
    if (hooks_.warn) hooks_.warn("Music loading failed (" + *mood + "): no music for the mood");
    return;
  }
  auto track = std::make_shared<Track>();
  track->mood = *mood;
  track->record = record;
  track->rate = rate;
  track->fadeIn = fadeIn;
  // Set before loading, because the fetch and decode callbacks ignore a track that is not
  // current_.
  current_ = track;
  auto cached = decoded_.find(*mood);
  if (cached != decoded_.end()) {
    begin(track, cached->second);
  } else {
    load(track);
  }
}

void TrackPlayer::load(const std::shared_ptr<Track>& track) {
  // The callback holds the track weakly, so a cue that replaces it lets it go without waiting for
  // the fetch.
  std::weak_ptr<Track> weak = track;
  auto alive = alive_;
  track->request = files_.fetch("/audio/" + track->record->file, false, [this, weak, alive](platform::FetchResult r) {
    if (!*alive) return;
    auto t = weak.lock();
    if (!t || t->dropped || t != current_) return;  // superseded
    t->request.reset();
    if (!r.ok()) {
      fail(*t, r.error.empty() ? "Music fetch failed: " + std::to_string(r.status) : r.error);
      return;
    }
    auto decoded = [this, weak, alive](AudioBuffer buffer, std::string error) {
      if (!*alive) return;
      auto t = weak.lock();
      // Checked again, since another cue may have come while the track was decoding.
      if (!t || t->dropped || t != current_) return;
      if (!buffer) {
        fail(*t, error.empty() ? "the track did not decode" : error);
        return;
      }
      // Keep the new track and the one playing; older decodes go.
      for (auto it = decoded_.begin(); it != decoded_.end();)
        it = (fading_ && it->first == fading_->mood) ? std::next(it) : decoded_.erase(it);
      decoded_[t->mood] = buffer;
      begin(t, buffer);
    };
    if (hooks_.decode) hooks_.decode(std::move(r.bytes), decoded);
    else ctx_->decodeAudioData(std::move(r.bytes), decoded);
  });
}

void TrackPlayer::begin(const std::shared_ptr<Track>& track, AudioBuffer buffer) {
  double now = ctx_->currentTime();
  track->loop = loopSection(*track->record, buffer.duration());
  track->gain = ctx_->createGain();
  if (track->fadeIn > 0) {
    track->gain.gain().setValueAtTime(0, now).linearRampToValueAtTime(1, now + track->fadeIn);
  } else {
    track->gain.gain().setValueAtTime(1, now);
  }
  track->source = ctx_->createBufferSource();
  track->source.setBuffer(buffer);
  track->source.setLoop(true);
  if (track->record->loopStart && track->record->loopEnd) {
    track->source.setLoopStart(track->loop.start);
    track->source.setLoopEnd(track->loop.end);
  }
  // A track begun on a hidden page starts at rate 0 and stands still until setHidden gives it its
  // rate.
  track->source.playbackRate().setValueAtTime(static_cast<float>(hidden_ ? 0 : track->rate), now);
  track->source.connect(track->gain).connect(output_);
  track->source.start(now, 0);
  track->anchorTime = now;
  track->anchorPlayed = 0;
}

void TrackPlayer::fadeAway(std::shared_ptr<Track> track, double seconds) {
  if (fading_) drop(std::exchange(fading_, nullptr));  // still fading from before: gone at once
  if (!track->source) {  // never started: nothing to hear
    drop(track);
    return;
  }
  double now = ctx_->currentTime();
  auto level = track->gain.gain();
  // A track cut off halfway through its fade-in is below full gain; pinning that level lets the
  // ramp start there without a jump.
  float from = level.value();
  level.cancelScheduledValues(now).setValueAtTime(from, now).linearRampToValueAtTime(0, now + std::max(seconds, 0.0));
  track->source.stop(now + std::max(seconds, 0.0) + 0.05);
  std::weak_ptr<Track> weak = track;
  auto alive = alive_;
  track->source.onEnded([this, weak, alive] {
    if (!*alive) return;
    // A source stopped by drop may end later too, when fading_ is already another track or none.
    if (auto t = weak.lock(); t && t == fading_) drop(std::exchange(fading_, nullptr));
  });
  fading_ = std::move(track);
}

void TrackPlayer::drop(const std::shared_ptr<Track>& track) {
  track->dropped = true;
  if (track->request) files_.abort(*track->request);
  track->request.reset();
  if (track->source) {
    try {
      track->source.stop(0);
    } catch (const std::exception&) {  // already given a stop time
    }
    track->source.disconnect();
    track->gain.disconnect();
  }
}

void TrackPlayer::stop() {
  if (current_) drop(std::exchange(current_, nullptr));
  if (fading_) drop(std::exchange(fading_, nullptr));
}

double TrackPlayer::played(const Track& track) const {
  double rate = hidden_ ? 0 : track.rate;
  // With an anchor of 20 s, 4 s on the clock at rate 1.5 give 26 s, not yet folded into the loop.
  return track.anchorPlayed + std::max(0.0, ctx_->currentTime() - track.anchorTime) * rate;
}

void TrackPlayer::setRate(Track& track, double rate) {
  if (track.source) {
    // The time so far counts at the old rate, so the anchor moves before track.rate changes; the
    // other order would make the position jump.
    track.anchorPlayed = wrapIntoLoop(played(track), track.loop);
    track.anchorTime = ctx_->currentTime();
    // While hidden, the new rate is only stored; setHidden applies it when the page shows.
    if (!hidden_) track.source.playbackRate().setValueAtTime(static_cast<float>(rate), track.anchorTime);
  }
  track.rate = rate;
}

void TrackPlayer::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  double now = ctx_->currentTime();
  for (auto* t : {current_.get(), fading_.get()}) {
    if (!t || !t->source) continue;
    t->anchorPlayed = wrapIntoLoop(played(*t), t->loop);
    t->anchorTime = now;
    t->source.playbackRate().setValueAtTime(static_cast<float>(hidden ? 0 : t->rate), now);
  }
  // Changed last, because played() reads hidden_ to count the time up to now by the old state.
  hidden_ = hidden;
}

// The fetched bytes are thrown away here and decoded_ stays as it was, so a later cue still goes
// through load.
void TrackPlayer::warm(const std::vector<std::string>& moods) {
  for (const auto& mood : moods)
    if (const auto* record = soundtrack_.find(mood)) files_.fetch("/audio/" + record->file, false, [](platform::FetchResult) {});
}

std::optional<MusicPosition> TrackPlayer::position() {
  if (!current_ || !current_->source || hidden_ || ctx_->state() != platform::AudioState::running) return std::nullopt;
  return MusicPosition{current_->mood, wrapIntoLoop(played(*current_), current_->loop), current_->rate};
}

void TrackPlayer::fail(const Track& track, const std::string& error) {
  if (hooks_.warn) hooks_.warn("Music loading failed (" + track.mood + "): " + error);
  if (current_.get() == &track) drop(std::exchange(current_, nullptr));
}

}  // namespace jamboree::audio
