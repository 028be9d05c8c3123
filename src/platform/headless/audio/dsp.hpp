// Small signal-processing pieces of the headless renderer: band-limited
// oscillator tables, biquad coefficients (the Audio EQ Cookbook as browsers use
// it), a 2x resampler for oversampled wave shaping, and the compressor.
#pragma once
#include <array>
#include <vector>

#include "platform/audio.hpp"

namespace jamboree::platform::headless {

// ---- Oscillators ----

// One cycle of a waveform, band-limited to a number of harmonics.
class WaveTables {
 public:
  static constexpr int kSize = 4096;
  static const WaveTables& of(OscillatorType type);
  // The table for a fundamental at `frequency` with a Nyquist frequency of `nyquist`.
  const float* pick(double frequency, double nyquist) const;

 private:
  explicit WaveTables(OscillatorType type);
  std::vector<std::vector<float>> tables_;  // 1, 2, 4, ... harmonics (kSize + 1 points each)
};

// ---- Biquad ----

struct BiquadCoefficients {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // normalised by a0
};

// frequency in Hz (detune applied), q as the node's Q value, gain in dB.
BiquadCoefficients biquadCoefficients(FilterType type, double frequency, double q, double gain, double sampleRate);

struct BiquadState {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float step(const BiquadCoefficients& c, float x) {
    double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};

// ---- Oversampling ----

// Doubles or halves the rate of one channel through a windowed-sinc low-pass.
class HalfBand {
 public:
  HalfBand();
  // n in, 2n out.
  void up(const float* in, int n, float* out);
  // 2n in, n out.
  void down(const float* in, int n, float* out);

 private:
  static constexpr int kTaps = 31;
  std::array<float, kTaps> taps_{};
  std::array<float, kTaps> upHistory_{}, downHistory_{};
  float filter(std::array<float, kTaps>& history, float x);
};

// Maps x through a shaping curve the way a wave shaper does.
float shapeSample(const std::vector<float>& curve, float x);

// ---- Compressor ----

class Compressor {
 public:
  explicit Compressor(double sampleRate);
  struct Settings {
    float threshold = -24, knee = 30, ratio = 12, attack = 0.003f, release = 0.25f;
  };
  // Compresses n frames of `channels` channels in place.
  void process(const Settings& s, float* const* data, int channels, int n);
  float reduction() const { return reduction_; }

 private:
  double rate_;
  std::vector<float> delay_[2];  // look-ahead
  int delayAt_ = 0;
  double gain_ = 0;  // current gain change in dB (0 or below)
  float reduction_ = 0;
};

}  // namespace jamboree::platform::headless
