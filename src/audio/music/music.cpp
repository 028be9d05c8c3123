/*
 * Boils the reasons for music to play or rest down to one cue. Setters such as setMood and hush
 * record their change and call recue, which stops the player, leaves it alone while frozen, or
 * cues the mood or silence. Requested fades wait in fadeIn_ and fadeOut_ until a cue uses them up
 * or a stop resets them.
 */
#include "audio/music/music.hpp"

namespace jamboree::audio {

void Music::attach(MusicPlayer* player) {
  if (player_ && player_ != player) player_->stop();
  player_ = player;
  // Told first, so the cue below does not start sound on a hidden page.
  if (player_) player_->setHidden(hidden_);
  recue();
}

void Music::setMood(const std::string& mood, bool furious, bool quiet, bool inside) {
  bool changed = mood != mood_;
  mood_ = mood;
  furious_ = furious;
  quiet_ = quiet;
  inside_ = inside;
  if (changed && onMoodChange) onMoodChange(mood_);
  recue();
}

void Music::hush(const std::string& name, bool raised, double fadeIn, std::optional<double> fadeOut) {
  if (raised == (flags_.count(name) != 0)) return;
  if (raised) {
    flags_.insert(name);
    fadeOut_ = fadeOut.value_or(kMusicFadeS);
  } else {
    flags_.erase(name);
    fadeIn_ = fadeIn;
  }
  recue();
}

void Music::pauseMusic(double fadeOut) {
  paused_ = true;
  fadeOut_ = fadeOut;
  recue();
}

void Music::resumeMusic(double fadeIn) {
  if (!paused_) return;
  paused_ = false;
  fadeIn_ = fadeIn;
  recue();
}

void Music::freezeMusic(bool on) {
  frozen_ = on;
  if (!on) recue();
}

void Music::applySettings(bool on, double level) {
  on_ = on;
  level_ = level;
  recue();
}

void Music::pageHidden(bool hidden) {
  hidden_ = hidden;
  if (player_) player_->setHidden(hidden);
}

void Music::recue() {
  if (onRecue) onRecue();
  if (!player_) return;
  if (musicOff()) {
    player_->stop();
    fadeIn_ = fadeOut_ = kMusicFadeS;  // switched back on: the default fade-in
    return;
  }
  // Leaves the requested fades in place, so the cue made on unfreezing uses them.
  if (frozen_) return;
  std::optional<std::string> wanted;
  // With no mood wanted, the cue fades the current track out.
  if (flags_.empty() && !paused_ && !quiet_) wanted = mood_;
  player_->cue(wanted, furious_ ? kFuriousRate : 1.0, fadeIn_, fadeOut_);
  fadeIn_ = fadeOut_ = kMusicFadeS;
}

std::optional<int> Music::key() const {
  const auto* track = soundtrack_.find(mood_);
  return track ? heardKey(*track, furious_) : std::nullopt;
}

std::optional<MusicPosition> Music::position() const { return player_ ? player_->position() : std::nullopt; }

std::optional<double> Music::eighthNoteWait() const {
  auto at = position();
  // Uses the mood the player reports, which can differ from mood_ while frozen.
  if (!at) return std::nullopt;
  const auto* track = soundtrack_.find(at->mood);
  return track ? audio::eighthNoteWait(*track, *at) : std::nullopt;
}

}  // namespace jamboree::audio
