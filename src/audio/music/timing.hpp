// The arithmetic of a recorded track: where playback is inside its loop, the
// rate of a furious fight, the track's key and the wait to its next eighth
// note (what quantized sounds land on).
#pragma once
#include <optional>
#include <string>

#include "content/music.hpp"

namespace jamboree::audio {

// One semitone up: the fight's music when the fight turns furious.
inline constexpr double kFuriousRate = 1.0594630943592953;  // 2^(1/12)

// Where a track is playing: seconds into the track (inside its loop) and the
// rate it plays at.
struct MusicPosition {
  std::string mood;
  double s = 0;
  double rate = 1;
};

// The loop section of a track of `duration` seconds: loop-start..loop-end, or
// the whole track when it has no loop points.
struct LoopSection {
  double start = 0, end = 0;
};
LoopSection loopSection(const content::MusicTrack& track, double duration);

// Seconds of track played (from the beginning, at any rate) folded into the
// loop: once past the loop's end, playback is back at its start plus the
// overshoot modulo the loop's length.
double wrapIntoLoop(double played, LoopSection loop);

// Seconds (on the audio clock) until the next eighth-note line of the track's
// grid; none when the track has no tempo or first beat, or the position is of
// another mood. A position exactly on a line waits a whole eighth.
std::optional<double> eighthNoteWait(const content::MusicTrack& track, const MusicPosition& position);

// The key index (C = 0 .. B = 11) the music is heard in: the track's key, a
// semitone higher when furious; none when the track has no key.
std::optional<int> heardKey(const content::MusicTrack& track, bool furious);

}  // namespace jamboree::audio
