// Cutting a finished, seamlessly looping track out of a render that plays the
// loop body three times: the loop section is taken from the second pass (so
// it carries the body's own ringing tails, not the intro's), the intro blends
// into it just before loop-start, and the last moments before loop-end blend
// into what precedes loop-start's sound in the render, so that the jump from
// loop-end back to loop-start continues the waveform.
#pragma once
#include <string>
#include <vector>

#include "arrange.hpp"

namespace scorec {

struct Audio {
  std::vector<std::vector<float>> channels;
  int rate = 44100;
  std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

constexpr double kSeamFadeS = 0.04;

Audio cutLoop(const Audio& render, const Plan& plan, double fade = kSeamFadeS);

struct Levels {
  double peakDb = -200, rmsDb = -200;
  // The sample step across the jump from loop-end to loop-start, and the
  // largest step among the 10 ms that follow loop-start (what the music itself does).
  double seamStep = 0, nearbyStep = 0;
};
Levels measure(const Audio& audio, double loopStart, double loopEnd);

// Scales to an RMS of `rmsDb`, or less if the peak would pass `ceilingDb`.
void normalize(Audio& audio, double rmsDb, double ceilingDb);

// 16-bit PCM WAV.
std::vector<std::uint8_t> wav16(const Audio& audio);
// 8-bit G.711 mu-law WAV: half the bytes of 16-bit with about 13 bits of
// detail near silence, which browsers and our headless decoder both read.
std::vector<std::uint8_t> wavMuLaw(const Audio& audio);
Audio readWav(const std::string& path);

}  // namespace scorec
