// Reading WAV files (PCM 8/16/24/32-bit, 32/64-bit float, 8-bit mu-law) and changing a
// sound's sample rate, for the headless backend's decoding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::platform::headless {

struct DecodedAudio {
  std::vector<std::vector<float>> channels;
  float sampleRate = 0;
  std::string error;  // set when the bytes are not a WAV file this reader understands
};

DecodedAudio decodeWav(const std::vector<std::uint8_t>& bytes);

// Band-limited (windowed sinc) change of rate.
std::vector<float> resample(const std::vector<float>& in, double fromRate, double toRate);

}  // namespace jamboree::platform::headless
