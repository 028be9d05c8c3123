// Helpers for the headless audio tests: an offline render of a small graph,
// and measurements of the result.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/headless/audio/headless_audio.hpp"
#include "platform/headless/headless.hpp"

namespace jamboree::platform::headless::testing {

constexpr float kRate = 48000;

struct AudioFixture : ::testing::Test {
  ManualScheduler scheduler;
  HeadlessAudio audio{scheduler};

  // Builds a graph in an offline context of `frames` frames and renders it.
  std::vector<std::vector<float>> offline(int channels, int frames, const std::function<void(OfflineAudioContext&)>& build) {
    auto ctx = audio.createOfflineContext(channels, frames, kRate);
    build(*ctx);
    std::vector<std::vector<float>> out;
    ctx->startRendering([&](AudioBuffer b) {
      for (int c = 0; c < b.numberOfChannels(); c++) out.push_back(b.getChannelData(c));
    });
    scheduler.advance(0);
    return out;
  }

  // A source that outputs 1.0 for ever (a looped buffer of ones).
  static AudioBufferSourceNode constant(BaseAudioContext& ctx, float value = 1) {
    auto src = ctx.createBufferSource();
    src.setBuffer(ctx.createBuffer({std::vector<float>(128, value)}, ctx.sampleRate()));
    src.setLoop(true);
    src.start(0);
    return src;
  }
};

inline double rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0) {
  if (!to) to = x.size();
  double s = 0;
  for (std::size_t i = from; i < to; i++) s += double(x[i]) * x[i];
  return std::sqrt(s / (to - from));
}

inline double peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = 0) {
  if (!to) to = x.size();
  double p = 0;
  for (std::size_t i = from; i < to; i++) p = std::max(p, std::abs(double(x[i])));
  return p;
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }

// Rising zero crossings.
inline int risingCrossings(const std::vector<float>& x) {
  int n = 0;
  for (std::size_t i = 1; i < x.size(); i++)
    if (x[i - 1] < 0 && x[i] >= 0) n++;
  return n;
}

}  // namespace jamboree::platform::headless::testing
