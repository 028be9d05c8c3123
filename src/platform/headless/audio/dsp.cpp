/*
 * Signal maths for the audio nodes: band-limited oscillator tables, biquad filter coefficients,
 * doubling and halving of the sample rate, wave shaping and compression. The tables are built once
 * and shared, while coefficients and shaped samples are worked out afresh from their arguments.
 * The resampler and the compressor carry history from call to call, so a stream's blocks must
 * reach the same object in order, and separate streams need separate objects.
 */
#include "platform/headless/audio/dsp.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jamboree::platform::headless {

namespace {
constexpr double kPi = std::numbers::pi;

// Fourier sine coefficient of harmonic n (from 1).
double coefficient(OscillatorType type, int n) {
  switch (type) {
    case OscillatorType::sine: return n == 1 ? 1 : 0;
    case OscillatorType::square: return (n & 1) ? 4.0 / (n * kPi) : 0;
    case OscillatorType::sawtooth: return ((n & 1) ? 2.0 : -2.0) / (n * kPi);
    case OscillatorType::triangle: return (n & 1) ? 8.0 * ((n % 4 == 1) ? 1 : -1) / (kPi * kPi * n * n) : 0;
  }
  return 0;
}
}  // namespace

// Builds one cycle per table by summing harmonics, with the harmonic limit doubling from table to
// table: 1, 2, 4 and so on up to a quarter of kSize. A sine needs just the first table.
WaveTables::WaveTables(OscillatorType type) {
  static std::vector<double> sine = [] {
    std::vector<double> s(kSize);
    for (int i = 0; i < kSize; i++) s[i] = std::sin(2 * kPi * i / kSize);
    return s;
  }();
  int maxHarmonics = type == OscillatorType::sine ? 1 : kSize / 4;
  for (int limit = 1; limit <= maxHarmonics; limit *= 2) {
    std::vector<double> t(kSize, 0.0);
    for (int n = 1; n <= limit; n++) {
      double c = coefficient(type, n);
      if (c == 0) continue;
      // Harmonic n steps through the shared sine n entries at a time. The mask wraps correctly
      // only while kSize is a power of two, and the wide product avoids overflow.
      for (int i = 0; i < kSize; i++) t[i] += c * sine[(static_cast<long long>(n) * i) & (kSize - 1)];
    }
    std::vector<float> f(kSize + 1);
    for (int i = 0; i < kSize; i++) f[i] = static_cast<float>(t[i]);
    // The repeated first sample lets a reader interpolate after the last entry without wrapping.
    f[kSize] = f[0];
    tables_.push_back(std::move(f));
  }
  // Every table is scaled alike so the fullest one peaks at 1.
  float peak = 0;
  // One common scale keeps each harmonic at the same level in every table, so changing tables with
  // pitch does not make the fundamental jump in loudness.
  for (float v : tables_.back()) peak = std::max(peak, std::abs(v));
  if (peak > 0)
    for (auto& t : tables_)
      for (float& v : t) v /= peak;
}

const WaveTables& WaveTables::of(OscillatorType type) {
  static const WaveTables sine(OscillatorType::sine), square(OscillatorType::square),
      saw(OscillatorType::sawtooth), triangle(OscillatorType::triangle);
  switch (type) {
    case OscillatorType::square: return square;
    case OscillatorType::sawtooth: return saw;
    case OscillatorType::triangle: return triangle;
    default: return sine;
  }
}

// Picks the fullest table whose harmonics stay at or below Nyquist, to avoid aliasing. At 1000 Hz
// with a Nyquist of 24000, 24 harmonics are allowed, so the 16-harmonic table is chosen. Zero
// frequency gets the fullest table; a frequency above Nyquist still gets the first.
const float* WaveTables::pick(double frequency, double nyquist) const {
  double f = std::abs(frequency);
  double allowed = f > 0 ? nyquist / f : 1e9;
  std::size_t i = 0;
  while (i + 1 < tables_.size() && double(1u << (i + 1)) <= allowed) i++;
  return tables_[i].data();
}

BiquadCoefficients biquadCoefficients(FilterType type, double f0, double Q, double G, double fs) {
  const double nyquist = fs / 2;
  f0 = std::clamp(f0, 0.0, nyquist);
  BiquadCoefficients c;
  const double A = std::pow(10.0, G / 40);
  // The edges, where the formulas break down, as browsers handle them.
  if (f0 >= nyquist) {
    switch (type) {
      case FilterType::lowpass: case FilterType::notch: case FilterType::peaking: case FilterType::allpass:
        return c;  // passes everything
      case FilterType::highpass: case FilterType::bandpass:
        c.b0 = 0; return c;
      // The whole band lies under the shelf, so the filter is a plain gain: A * A equals
      // 10^(G/20), about 2 for 6 dB.
      case FilterType::lowshelf: c.b0 = A * A; return c;
      case FilterType::highshelf: return c;
    }
  }
  if (f0 <= 0) {
    switch (type) {
      case FilterType::lowpass: case FilterType::bandpass: c.b0 = 0; return c;
      case FilterType::highpass: case FilterType::notch: case FilterType::peaking: case FilterType::allpass:
      case FilterType::lowshelf: return c;
      case FilterType::highshelf: c.b0 = A * A; return c;
    }
  }
  const double w0 = 2 * kPi * f0 / fs;
  const double cw = std::cos(w0), sw = std::sin(w0);
  // Keeps the division below finite when Q is zero or negative.
  const double qq = std::max(Q, 1e-4);
  const double alphaQ = sw / (2 * qq);
  // Lowpass and highpass take Q in decibels, so 0 means a factor of 1 and negative values are
  // valid; the other types that use Q take it as a plain ratio.
  const double alphaQdB = sw / (2 * std::pow(10.0, Q / 20));
  const double alphaS = sw / 2 * std::sqrt(2.0);  // shelf slope 1
  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
  switch (type) {
    case FilterType::lowpass:
      b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
      a0 = 1 + alphaQdB; a1 = -2 * cw; a2 = 1 - alphaQdB;
      break;
    case FilterType::highpass:
      b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
      a0 = 1 + alphaQdB; a1 = -2 * cw; a2 = 1 - alphaQdB;
      break;
    case FilterType::bandpass:
      b0 = alphaQ; b1 = 0; b2 = -alphaQ;
      a0 = 1 + alphaQ; a1 = -2 * cw; a2 = 1 - alphaQ;
      break;
    case FilterType::notch:
      b0 = 1; b1 = -2 * cw; b2 = 1;
      a0 = 1 + alphaQ; a1 = -2 * cw; a2 = 1 - alphaQ;
      break;
    case FilterType::allpass:
      b0 = 1 - alphaQ; b1 = -2 * cw; b2 = 1 + alphaQ;
      a0 = 1 + alphaQ; a1 = -2 * cw; a2 = 1 - alphaQ;
      break;
    case FilterType::peaking:
      b0 = 1 + alphaQ * A; b1 = -2 * cw; b2 = 1 - alphaQ * A;
      a0 = 1 + alphaQ / A; a1 = -2 * cw; a2 = 1 - alphaQ / A;
      break;
    case FilterType::lowshelf: {
      double s = 2 * std::sqrt(A) * alphaS;
      b0 = A * ((A + 1) - (A - 1) * cw + s); b1 = 2 * A * ((A - 1) - (A + 1) * cw); b2 = A * ((A + 1) - (A - 1) * cw - s);
      a0 = (A + 1) + (A - 1) * cw + s; a1 = -2 * ((A - 1) + (A + 1) * cw); a2 = (A + 1) + (A - 1) * cw - s;
      break;
    }
    case FilterType::highshelf: {
      double s = 2 * std::sqrt(A) * alphaS;
      b0 = A * ((A + 1) + (A - 1) * cw + s); b1 = -2 * A * ((A - 1) + (A + 1) * cw); b2 = A * ((A + 1) + (A - 1) * cw - s);
      a0 = (A + 1) - (A - 1) * cw + s; a1 = 2 * ((A - 1) - (A + 1) * cw); a2 = (A + 1) - (A - 1) * cw - s;
      break;
    }
  }
  // Dividing by a0 lets the filter loop assume a leading feedback coefficient of 1.
  c.b0 = b0 / a0; c.b1 = b1 / a0; c.b2 = b2 / a0; c.a1 = a1 / a0; c.a2 = a2 / a0;
  return c;
}

HalfBand::HalfBand() {
  // A Blackman-windowed sinc with its cut-off at a quarter of the doubled rate.
  const int mid = kTaps / 2;
  double sum = 0;
  for (int i = 0; i < kTaps; i++) {
    int k = i - mid;
    // 0.5 is the limit at the centre, where the formula would divide zero by zero.
    double sinc = k == 0 ? 0.5 : std::sin(kPi * k / 2) / (kPi * k);
    double w = 0.42 - 0.5 * std::cos(2 * kPi * i / (kTaps - 1)) + 0.08 * std::cos(4 * kPi * i / (kTaps - 1));
    taps_[i] = static_cast<float>(sinc * w);
    sum += taps_[i];
  }
  // Taps that sum to 1 leave a constant signal's level unchanged.
  for (float& t : taps_) t = static_cast<float>(t / sum);
}

float HalfBand::filter(std::array<float, kTaps>& h, float x) {
  // Copies from the back because the ranges overlap; the newest sample then sits at index 0.
  std::copy_backward(h.begin(), h.end() - 1, h.end());
  h[0] = x;
  float y = 0;
  for (int i = 0; i < kTaps; i++) y += taps_[i] * h[i];
  return y;
}

void HalfBand::up(const float* in, int n, float* out) {
  for (int i = 0; i < n; i++) {
    // Each input is followed by a zero, which halves the average level; the factor of 2 restores
    // it.
    out[2 * i] = 2 * filter(upHistory_, in[i]);
    out[2 * i + 1] = 2 * filter(upHistory_, 0);
  }
}

void HalfBand::down(const float* in, int n, float* out) {
  for (int i = 0; i < n; i++) {
    out[i] = filter(downHistory_, in[2 * i]);
    // The output is dropped, but the sample must still enter the history or the next result would
    // be wrong.
    filter(downHistory_, in[2 * i + 1]);
  }
}

// Maps -1..1 across the curve, interpolates between points and holds the end values outside that
// range. With points -1, 0, 1 and x = 0.5, v is 1.5, giving 0.5. The curve must not be empty.
float shapeSample(const std::vector<float>& curve, float x) {
  const int n = static_cast<int>(curve.size());
  double v = (n - 1) / 2.0 * (double(x) + 1);
  if (v <= 0) return curve[0];
  if (v >= n - 1) return curve[n - 1];
  int k = static_cast<int>(v);
  double f = v - k;
  return static_cast<float>((1 - f) * curve[k] + f * curve[k + 1]);
}

// ---- Compressor ----

namespace {
// The static curve in dB: unity below the threshold, a soft knee over `knee`
// dB above it whose slope eases from 1 to 1/ratio, then the ratio.
double curve(double x, double t, double knee, double ratio) {
  double r = 1 / ratio;
  if (x <= t) return x;
  // With t = -24, knee = 30 and ratio = 12, an input of 0 dB gives -(11/12) * 576 / 60 = -8.8 dB.
  if (knee > 0 && x < t + knee) return x - (1 - r) * (x - t) * (x - t) / (2 * knee);
  // The knee formula's value at its upper end, so the straight part joins without a step.
  double kneeEnd = t + knee - (1 - r) * knee / 2;
  return kneeEnd + (x - t - knee) * r;
}
}  // namespace

Compressor::Compressor(double sampleRate) : rate_(sampleRate) {
  // 6 ms of delay, 288 frames at 48000 Hz, and at least one so the ring index can wrap.
  int lookAhead = std::max(1, static_cast<int>(std::lround(0.006 * sampleRate)));
  delay_[0].assign(lookAhead, 0);
  delay_[1].assign(lookAhead, 0);
}

void Compressor::process(const Settings& s, float* const* data, int channels, int n) {
  const double t = std::clamp<double>(s.threshold, -100, 0);
  const double knee = std::clamp<double>(s.knee, 0, 40);
  const double ratio = std::clamp<double>(s.ratio, 1, 20);
  // At least one sample long, so a time of 0 does not divide by zero.
  const double attack = std::max(1.0 / rate_, double(std::clamp<float>(s.attack, 0, 1)));
  const double release = std::max(1.0 / rate_, double(std::clamp<float>(s.release, 0, 1)));
  const double attackCoef = std::exp(-1 / (attack * rate_));
  const double releaseCoef = std::exp(-1 / (release * rate_));
  // Make-up gain: the 0.6 power of the inverse of the gain at full scale.
  const double makeup = -0.6 * curve(0, t, knee, ratio);
  const int lookAhead = static_cast<int>(delay_[0].size());
  for (int i = 0; i < n; i++) {
    float peak = 0;
    // The loudest channel sets one gain for all, which keeps the stereo balance steady. Just two
    // delay lines are sized, so channels must not exceed 2.
    for (int c = 0; c < channels; c++) peak = std::max(peak, std::abs(data[c][i]));
    double x = peak > 1e-6f ? 20 * std::log10(double(peak)) : -120;
    double want = curve(x, t, knee, ratio) - x;  // 0 or below
    // A falling gain moves at the attack rate, a recovering one at the release rate.
    double coef = want < gain_ ? attackCoef : releaseCoef;
    gain_ = want + (gain_ - want) * coef;
    float g = static_cast<float>(std::pow(10.0, (gain_ + makeup) / 20));
    for (int c = 0; c < channels; c++) {
      // The gain comes from the newest input but is applied to older sound, so it starts to fall
      // before a peak is heard.
      float delayed = delay_[c][delayAt_];
      delay_[c][delayAt_] = data[c][i];
      data[c][i] = delayed * g;
    }
    delayAt_ = (delayAt_ + 1) % lookAhead;
  }
  // Leaves out the make-up gain, so it reports the reduction alone.
  reduction_ = static_cast<float>(gain_);
}

}  // namespace jamboree::platform::headless
