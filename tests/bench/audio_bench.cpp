// The headless audio renderer: how many seconds of sound a second of CPU
// renders for a typical busy moment of play (16 voices, each an oscillator
// through a gliding low-pass, an envelope and a panner, into a bus with a
// compressor and a 2.6-second stereo reverb).
#include <benchmark/benchmark.h>

#include <random>

#include "platform/headless/audio/headless_audio.hpp"
#include "platform/headless/headless.hpp"

namespace {

using namespace jamboree::platform;
using namespace jamboree::platform::headless;

// Each timed pass makes a new scheduler and offline context, wires the voice graph into it and
// renders five seconds at this rate. The impulse buffer, the context and the frame count all take
// the same rate, so they must change together. The rendered buffer arrives through a callback, so
// the scheduler is advanced before its length is read. Building the graph and its reverb impulse
// happens inside the timed loop and counts towards the result.
constexpr float kRate = 48000;

// The fixed seed gives the same noise on each call, while both channels draw from one running
// generator and so differ from each other.
AudioBuffer hallImpulse(BaseAudioContext& ctx) {
  const int n = static_cast<int>(2.6 * kRate);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<std::vector<float>> ch(2, std::vector<float>(n));
  for (auto& c : ch) {
    float s = 0;
    for (int i = 0; i < n; i++) {
      float k = float(i) / n;
      // A one-pole low-pass whose coefficient falls from 0.92 to about 0.22, so the tail grows
      // duller as it fades.
      s += (u(rng) - s) * (0.92f - 0.7f * k);
      c[i] = s * std::pow(1 - k, 2.6f);
    }
  }
  return ctx.createBuffer(std::move(ch), kRate);
}

void build(BaseAudioContext& ctx, double seconds) {
  auto master = ctx.createDynamicsCompressor();
  master.connect(ctx.destination());
  auto bus = ctx.createGain();
  bus.connect(master);
  auto hall = ctx.createConvolver();
  hall.setBuffer(hallImpulse(ctx));
  hall.connect(master);
  const OscillatorType types[] = {OscillatorType::sawtooth, OscillatorType::square, OscillatorType::triangle,
                                  OscillatorType::sine};
  for (int v = 0; v < 16; v++) {
    auto osc = ctx.createOscillator();
    osc.setType(types[v % 4]);
    // Gives 110 to 770 Hz: voices 0, 7 and 14 share 110 Hz but are a sawtooth, a sine and a
    // triangle.
    osc.frequency().setValue(110.0f * (1 + v % 7));
    auto lp = ctx.createBiquadFilter();
    lp.frequency().setValueAtTime(400, 0).exponentialRampToValueAtTime(4000, seconds);
    auto env = ctx.createGain();
    env.gain().setValueAtTime(0.0001f, 0).linearRampToValueAtTime(0.1f, 0.05).exponentialRampToValueAtTime(0.02f, seconds);
    auto pan = ctx.createStereoPanner();
    // Spreads the voices evenly from -1 (v = 0) to 1 (v = 15).
    pan.pan().setValue(-1 + v / 7.5f);
    auto send = ctx.createGain();
    send.gain().setValue(0.2f);
    osc.connect(lp).connect(env).connect(pan).connect(bus);
    // The send is tapped after the envelope but before the panner, so the reverb follows a voice's
    // loudness and not its position.
    env.connect(send).connect(hall);
    osc.start(0);
  }
}

void BM_RenderBusyMoment(benchmark::State& state) {
  const double seconds = 5;
  double rendered = 0;
  for (auto _ : state) {
    ManualScheduler scheduler;
    HeadlessAudio audio(scheduler);
    auto ctx = audio.createOfflineContext(2, static_cast<int>(seconds * kRate), kRate);
    build(*ctx, seconds);
    AudioBuffer out;
    ctx->startRendering([&](AudioBuffer b) { out = b; });
    scheduler.advance(0);
    benchmark::DoNotOptimize(out.length());
    rendered += seconds;
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(rendered, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderBusyMoment)->Unit(benchmark::kMillisecond);

}  // namespace
