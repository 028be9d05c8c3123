/*
 * Pure functions that keep no state: callers pass in a track record and a position counted from
 * playback, and get back loop bounds, waits or keys.
 */
#include "audio/music/timing.hpp"

#include <cmath>

#include "content/sounds.hpp"

namespace jamboree::audio {

LoopSection loopSection(const content::MusicTrack& track, double duration) {
  if (track.loopStart && track.loopEnd) return {*track.loopStart, std::min(*track.loopEnd, duration)};
  return {0, duration};
}

double wrapIntoLoop(double played, LoopSection loop) {
  double length = loop.end - loop.start;
  if (played < loop.end || length <= 0) return played;
  // A loop of 10 to 30 s with 35 s played gives 10 + fmod(25, 20) = 15 s.
  return loop.start + std::fmod(played - loop.start, length);
}

std::optional<double> eighthNoteWait(const content::MusicTrack& track, const MusicPosition& position) {
  if (!track.bpm || !track.beat || position.mood != track.id || position.rate <= 0) return std::nullopt;
  double eighth = 30 / *track.bpm;
  double into = std::fmod(position.s - *track.beat, eighth);
  // fmod keeps the sign of its dividend, so a position before the first beat needs one more
  // eighth.
  if (into < 0) into += eighth;
  return (eighth - into) / position.rate;
}

std::optional<int> heardKey(const content::MusicTrack& track, bool furious) {
  if (!track.key) return std::nullopt;
  int index = content::noteIndex(*track.key);
  if (index < 0) return std::nullopt;
  return (index + (furious ? 1 : 0)) % 12;
}

}  // namespace jamboree::audio
