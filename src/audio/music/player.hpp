// What the music state asks of a player: cue a mood's track with fades and a
// rate, stop everything at once, and say where playback is.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "audio/music/timing.hpp"

namespace jamboree::audio {

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Plays the mood's track (none: silence). The mood already playing only
  // changes its rate. Otherwise the current track fades out over fadeOut and
  // the new one fades in over fadeIn from its beginning.
  virtual void cue(const std::optional<std::string>& mood, double rate, double fadeIn, double fadeOut) = 0;
  // Both tracks off at once (music switched off).
  virtual void stop() = 0;
  // Hidden pages hold playback still.
  virtual void setHidden(bool hidden) = 0;
  // Fetches tracks once ahead of need so their moods start quickly.
  virtual void warm(const std::vector<std::string>& moods) = 0;
  // Where the current track plays; none while loading, stopped or hidden.
  virtual std::optional<MusicPosition> position() = 0;
  // The first gesture: a player that needs one to start playback gets ready.
  virtual void unlock() {}
};

}  // namespace jamboree::audio
