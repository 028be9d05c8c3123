// Reading WAV files (PCM 8/16/24/32-bit, 32/64-bit float, 8-bit mu-law) and changing a
// sound's sample rate, for the headless backend's decoding; and writing them,
// for the tools that render the game's audio and for tests.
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

// 16-bit PCM; 8-bit G.711 mu-law (half the bytes, about 13 bits of detail
// near silence, read by browsers and by decodeWav); 32-bit float.
enum class WavEncoding : std::uint8_t { pcm16, muLaw, float32 };

// A WAV file of the channels (all of one length) at `rate`; samples outside
// -1..1 are clipped (float keeps them).
std::vector<std::uint8_t> encodeWav(const std::vector<std::vector<float>>& channels, int rate, WavEncoding encoding);

// Band-limited (windowed sinc) change of rate.
std::vector<float> resample(const std::vector<float>& in, double fromRate, double toRate);

}  // namespace jamboree::platform::headless
