// Helpers for the sound tests: the shipped sound records, a headless
// platform, offline renders and measurements.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "platform/headless/audio/headless_audio.hpp"
#include "platform/headless/headless.hpp"

namespace jamboree::audio::testing {

namespace pa = jamboree::platform;

inline const content::Content& shippedContent() {
  // The static makes the lambda run once, on the first call, so the documents are registered
  // before gameContent() reads them, and later calls reuse the result. The explicit return type
  // keeps this a reference; without it the lambda would return a copy.
  static const content::Content& c = [] () -> const content::Content& {
    content::registerEmbeddedDocuments();
    return content::gameContent();
  }();
  return c;
}

inline const content::SoundRecord& shippedSound(const std::string& id) {
  return content::soundById(shippedContent().sounds, id);
}

// A record with the given layers, for small fixtures.
inline content::SoundRecord recordOf(std::vector<content::SoundLayer> layers) {
  content::SoundRecord s;
  s.id = "fixture";
  s.layers = std::move(layers);
  return s;
}

inline content::SoundLayer toneLayer(double hz, double ms, double volume) {
  content::SoundLayer l;
  l.kind = "tone";
  l.hz = hz;
  l.ms = ms;
  l.volume = volume;
  l.attack = 3;
  return l;
}

inline content::SoundLayer sampleLayer(std::string file, double ms, double volume) {
  content::SoundLayer l;
  l.kind = "sample";
  l.files = {std::move(file)};
  l.ms = ms;
  l.volume = volume;
  return l;
}

// A sine of `hz` lasting `seconds`, as a recorded sample would be.
inline std::vector<std::vector<float>> sineSamples(double hz, double seconds, float rate) {
  // A fractional last frame is dropped. The result is one channel with a peak of 0.5, so its RMS
  // over whole cycles is about 0.354.
  std::vector<float> x(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < x.size(); i++) x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate));
  return {x};
}

// A `to` of 0 means the end of the buffer, so it cannot ask for an empty window; a `from` past the
// end gives 0.
inline double peakOf(const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0) {
  if (!to || to > x.size()) to = x.size();
  double p = 0;
  for (std::size_t i = from; i < to; i++) p = std::max(p, std::abs(double(x[i])));
  return p;
}

inline double rmsOf(const std::vector<float>& x, std::size_t from, std::size_t to) {
  to = std::min(to, x.size());
  double s = 0;
  for (std::size_t i = from; i < to; i++) s += double(x[i]) * x[i];
  // An empty window returns 0 instead of dividing by zero.
  return to > from ? std::sqrt(s / double(to - from)) : 0;
}

// Frequency by rising zero crossings over a window.
inline double frequencyOf(const std::vector<float>& x, std::size_t from, std::size_t to, float rate) {
  to = std::min(to, x.size());
  int n = 0;
  for (std::size_t i = from + 1; i < to; i++)
    if (x[i - 1] < 0 && x[i] >= 0) n++;
  // One rise per cycle, so the result moves in steps of one over the window's length: half a
  // second resolves 2 Hz. A rise on the window's first sample has no predecessor and isn't
  // counted: 10 Hz from phase zero over 1 s reads 9.
  return n / (double(to - from) / rate);
}

}  // namespace jamboree::audio::testing
