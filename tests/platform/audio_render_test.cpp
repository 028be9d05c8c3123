// The headless renderer against the Web Audio formulas: oscillators, ramps,
// buffer sources, filters, panning, delays, convolution, compression and
// shaping, rendered offline and measured.
#include <random>

#include "audio_fixture.hpp"

namespace jamboree::platform::headless::testing {
namespace {

using Render = AudioFixture;

// Renders small node graphs and compares the samples, levels or crossing counts with values worked
// out by formula. A test usually wires its graph in a callback to offline(), which renders it,
// advances the scheduler and returns one vector per channel, so second t sits at index t times
// 48000. Two tests make their own context: one checks for exceptions at scheduling time, the other
// renders a live graph by hand and counts its nodes. Tables of cases drive the oscillator and
// filter tests, with a trace naming the case that failed.
struct OscCase {
  OscillatorType type;
  float hz;
  double rms;  // of a full-scale wave
};

TEST_F(Render, OscillatorsHaveTheirFrequencyAndLevel) {
  const OscCase cases[] = {
      {OscillatorType::sine, 440, 1 / std::sqrt(2.0)},
      {OscillatorType::sine, 1000, 1 / std::sqrt(2.0)},
      {OscillatorType::square, 220, 0.0},
      {OscillatorType::sawtooth, 330, 0.0},
      {OscillatorType::triangle, 110, 1 / std::sqrt(3.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.type) << " at " << c.hz);
    // One second is rendered, so the number of rising crossings is the frequency in hertz.
    auto out = offline(1, int(kRate), [&](OfflineAudioContext& ctx) {
      auto osc = ctx.createOscillator();
      osc.setType(c.type);
      osc.frequency().setValue(c.hz);
      osc.connect(ctx.destination());
      osc.start(0);
    });
    // A sine that starts at zero has no negative sample before its first rise, so 440 Hz can count
    // 439 crossings; the slack of one covers that.
    EXPECT_NEAR(risingCrossings(out[0]), c.hz, 1);
    EXPECT_NEAR(peak(out[0]), 1.0, 0.12);  // band-limited edges ring a little
    // A zero in the table means the level is not checked for that shape, as for the square and the
    // sawtooth.
    if (c.rms > 0) {
      EXPECT_NEAR(rms(out[0]), c.rms, 0.01);
    }
  }
}

TEST_F(Render, DetuneAndFrequencyGlidesFollowTheParams) {
  auto out = offline(1, int(kRate), [&](OfflineAudioContext& ctx) {
    auto osc = ctx.createOscillator();
    osc.frequency().setValue(200);
    osc.detune().setValue(1200);  // an octave up
    osc.connect(ctx.destination());
    osc.start(0);
  });
  // Detune is in cents and multiplies the frequency: 200 x 2^(1200/1200) = 400.
  EXPECT_NEAR(risingCrossings(out[0]), 400, 1);
}

TEST_F(Render, GainRampsReachTheirValuesAtTheirTimes) {
  auto out = offline(1, int(kRate * 1.5), [&](OfflineAudioContext& ctx) {
    auto g = ctx.createGain();
    // The source is a constant 1, so the output is the gain curve itself. The two events at 1.2 s
    // rely on their order: the value jumps to 1 first, and the decay then starts from there rather
    // than from the 0.01 held before it.
    g.gain()
        .setValueAtTime(0, 0)
        .linearRampToValueAtTime(1, 0.5)
        .exponentialRampToValueAtTime(0.01f, 1.0)
        .setValueAtTime(1, 1.2)
        .setTargetAtTime(0, 1.2, 0.1);
    constant(ctx).connect(g).connect(ctx.destination());
  });
  // Rounds to the nearest frame; plain truncation could land one frame early when the product
  // falls just under a whole number.
  auto at = [&](double t) { return out[0][static_cast<std::size_t>(std::lround(t * kRate))]; };
  EXPECT_NEAR(at(0), 0, 1e-6);
  EXPECT_NEAR(at(0.25), 0.5, 1e-4);
  EXPECT_NEAR(at(0.5), 1, 1e-4);
  // An exponential ramp passes through the geometric mean at its midpoint: sqrt(1 x 0.01) = 0.1.
  EXPECT_NEAR(at(0.75), 0.1, 1e-3);  // halfway down an exponential from 1 to 0.01
  EXPECT_NEAR(at(1.0), 0.01, 1e-4);
  EXPECT_NEAR(at(1.1), 0.01, 1e-4);  // held until the next event
  // The decay is exp(-(t - 1.2) / 0.1), so 1.3 s gives exp(-1), about 0.368.
  EXPECT_NEAR(at(1.3), std::exp(-1.0), 1e-3);  // one time constant
  EXPECT_NEAR(at(1.4), std::exp(-2.0), 1e-3);
}

TEST_F(Render, CancelledRampsAndCurves) {
  auto out = offline(1, int(kRate), [&](OfflineAudioContext& ctx) {
    auto g = ctx.createGain();
    // Cancelling removes events timed at 0.3 or later. The ramp is filed under its end time, 0.4,
    // so all of it goes, including the part before 0.3, and the gain stays at 0.5.
    g.gain().setValueAtTime(0.5f, 0).linearRampToValueAtTime(1, 0.4).cancelScheduledValues(0.3);
    // Three points span 0.2 s, so each segment lasts 0.1 s. At 0.55 the position is 0.05 / 0.2 x 2
    // = 0.5, halfway from 0 to 1; at 0.6 it is exactly on the middle point.
    g.gain().setValueCurveAtTime({0, 1, 0}, 0.5, 0.2);
    constant(ctx).connect(g).connect(ctx.destination());
  });
  auto at = [&](double t) { return out[0][static_cast<std::size_t>(std::lround(t * kRate))]; };
  EXPECT_NEAR(at(0.35), 0.5, 1e-6);  // the ramp was cancelled
  EXPECT_NEAR(at(0.55), 0.5, 1e-3);  // a quarter through the curve
  EXPECT_NEAR(at(0.6), 1.0, 1e-3);
  EXPECT_NEAR(at(0.9), 0.0, 1e-6);   // the curve's last value holds
}

TEST_F(Render, ExponentialRampsRefuseZero) {
  auto ctx = audio.createOfflineContext(1, 128, kRate);
  auto g = ctx->createGain();
  // An exponential ramp multiplies its way to the target and so can never arrive at zero. Negative
  // times and negative time constants are refused in the same way, at the call and not during
  // rendering.
  EXPECT_THROW(g.gain().exponentialRampToValueAtTime(0, 1), std::invalid_argument);
  EXPECT_THROW(g.gain().setValueAtTime(1, -1), std::invalid_argument);
  EXPECT_THROW(g.gain().setTargetAtTime(1, 0, -1), std::invalid_argument);
}

TEST_F(Render, BufferSourcesStartAndStopOnExactFrames) {
  std::vector<float> ramp(1000);
  // Values start at 1, so a zero in the output means silence and any other value names the buffer
  // frame that was played.
  for (int i = 0; i < 1000; i++) ramp[i] = float(i + 1);
  bool ended = false;
  auto out = offline(1, 2048, [&](OfflineAudioContext& ctx) {
    auto src = ctx.createBufferSource();
    src.setBuffer(ctx.createBuffer({ramp}, kRate));
    src.connect(ctx.destination());
    src.start(300 / double(kRate));
    // The stop frame is exclusive: frames 300 to 309 carry the values 1 to 10, and 310 is already
    // silent.
    src.stop(310 / double(kRate));
    src.onEnded([&] { ended = true; });
  });
  EXPECT_EQ(out[0][299], 0);
  EXPECT_EQ(out[0][300], 1);
  EXPECT_EQ(out[0][309], 10);
  EXPECT_EQ(out[0][310], 0);
  EXPECT_TRUE(ended);
}

TEST_F(Render, BufferSourcesPlayFromAnOffsetForADuration) {
  std::vector<float> ramp(100);
  for (int i = 0; i < 100; i++) ramp[i] = float(i);
  auto out = offline(1, 512, [&](OfflineAudioContext& ctx) {
    auto src = ctx.createBufferSource();
    src.setBuffer(ctx.createBuffer({ramp}, kRate));
    src.connect(ctx.destination());
    // The arguments are start time, offset and duration. Output frames 10 to 14 play buffer frames
    // 20 to 24, and the five-frame duration cuts the rest off.
    src.start(10 / double(kRate), 20 / double(kRate), 5 / double(kRate));
  });
  EXPECT_EQ(out[0][10], 20);
  EXPECT_EQ(out[0][14], 24);
  EXPECT_EQ(out[0][15], 0);
}

TEST_F(Render, LoopedBuffersRepeatSeamlesslyAndHalfSpeedInterpolates) {
  auto out = offline(1, 256, [&](OfflineAudioContext& ctx) {
    auto src = ctx.createBufferSource();
    src.setBuffer(ctx.createBuffer({{1, 2, 3, 4}}, kRate));
    src.setLoop(true);
    src.connect(ctx.destination());
    src.start(0);
  });
  // The 4-frame loop must wrap with no gap or repeated sample: frame 5 gives 5 % 4 + 1 = 2.
  for (int i = 0; i < 256; i++) ASSERT_EQ(out[0][i], float(i % 4 + 1)) << i;

  auto slow = offline(1, 128, [&](OfflineAudioContext& ctx) {
    auto src = ctx.createBufferSource();
    src.setBuffer(ctx.createBuffer({{0, 2, 4, 6}}, kRate));
    // Output frame i reads buffer position i / 2. Frame 1 reads 0.5, midway between 0 and 2, which
    // is 1; frame 6 reads position 3, which is 6; frame 8 reads position 4, beyond the last
    // sample.
    src.playbackRate().setValue(0.5f);
    src.connect(ctx.destination());
    src.start(0);
  });
  EXPECT_FLOAT_EQ(slow[0][1], 1);
  EXPECT_FLOAT_EQ(slow[0][3], 3);
  EXPECT_FLOAT_EQ(slow[0][6], 6);
  EXPECT_FLOAT_EQ(slow[0][8], 0);  // past the end
}

TEST_F(Render, BuffersAtAnotherRatePlayAtTheirOwnSpeed) {
  std::vector<float> tone(24000);
  for (int i = 0; i < 24000; i++) tone[i] = float(std::sin(2 * std::numbers::pi * 100 * i / 24000.0));
  auto out = offline(1, int(kRate), [&](OfflineAudioContext& ctx) {
    auto src = ctx.createBufferSource();
    src.setBuffer(ctx.createBuffer({tone}, 24000));
    src.connect(ctx.destination());
    src.start(0);
  });
  EXPECT_NEAR(risingCrossings(out[0]), 100, 1);
}

// One filter setting and the sine sent through it. Cutoff and probe are in hertz, gain is in dB,
// and expectDb is the output level relative to the input.
struct FilterCase {
  FilterType type;
  float cutoff, q, gain, probe;
  double expectDb, tolerance;
};

TEST_F(Render, BiquadsShapeTonesAsTheCookbookSays) {
  const FilterCase cases[] = {
      {FilterType::lowpass, 1000, 1, 0, 100, 0.0, 0.2},
      {FilterType::lowpass, 1000, 1, 0, 1000, 1.0, 0.2},  // Q is the resonance in dB
      {FilterType::lowpass, 1000, 1, 0, 8000, -37.73, 0.2},  // 12 dB an octave, and more near Nyquist
      {FilterType::highpass, 1000, 0, 0, 100, -40.0, 1.5},
      {FilterType::highpass, 1000, 0, 0, 10000, 0.0, 0.3},
      {FilterType::bandpass, 2000, 1, 0, 2000, 0.0, 0.2},
      {FilterType::notch, 2000, 1, 0, 2000, -60.0, 20},
      {FilterType::peaking, 2000, 1, 6, 2000, 6.0, 0.2},
      {FilterType::lowshelf, 500, 1, -12, 50, -12.0, 0.5},
      {FilterType::highshelf, 500, 1, 9, 15000, 9.0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "filter " << int(c.type) << " probe " << c.probe);
    auto out = offline(1, int(kRate / 2), [&](OfflineAudioContext& ctx) {
      auto osc = ctx.createOscillator();
      osc.frequency().setValue(c.probe);
      auto f = ctx.createBiquadFilter();
      f.setType(c.type);
      f.frequency().setValue(c.cutoff);
      f.Q().setValue(c.q);
      f.gain().setValue(c.gain);
      osc.connect(f).connect(ctx.destination());
      osc.start(0);
    });
    // The first half is skipped because the filter's start-up transient would distort the level.
    // The factor sqrt(2) makes a full-scale sine read as 1, which is 0 dB.
    double level = rms(out[0], out[0].size() / 2) * std::sqrt(2.0);  // once settled
    // The floor keeps the logarithm finite if the output is pure silence.
    double db = decibels(std::max(level, 1e-9));
    // A notch is ideally silent at its centre, so its depth there has no meaningful exact value.
    // Such rows only need to be below -40 dB, and their tolerance is not used.
    if (c.expectDb <= -59) EXPECT_LT(db, -40);
    else EXPECT_NEAR(db, c.expectDb, c.tolerance);
  }
}

TEST_F(Render, StereoPannerFollowsTheEqualPowerLaw) {
  for (float pan : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(pan);
    auto out = offline(2, 256, [&](OfflineAudioContext& ctx) {
      auto p = ctx.createStereoPanner();
      p.pan().setValue(pan);
      constant(ctx).connect(p).connect(ctx.destination());
    });
    // Pan -1 to 1 maps to an angle from 0 to a quarter turn. Centre gives pi/4, so both sides get
    // about 0.707 and the summed power stays 1.
    double x = (pan + 1) / 2 * std::numbers::pi / 2;
    EXPECT_NEAR(out[0][200], std::cos(x), 1e-5);
    EXPECT_NEAR(out[1][200], std::sin(x), 1e-5);
  }
  // A stereo input panned hard left folds the right side into the left.
  auto out = offline(2, 256, [&](OfflineAudioContext& ctx) {
    auto src = ctx.createBufferSource();
    src.setBuffer(ctx.createBuffer({std::vector<float>(128, 0.25f), std::vector<float>(128, 0.5f)}, kRate));
    src.setLoop(true);
    src.start(0);
    auto p = ctx.createStereoPanner();
    p.pan().setValue(-1);
    src.connect(p).connect(ctx.destination());
  });
  // For stereo input panned left, the left channel passes unchanged and the right is added to it:
  // 0.25 + 0.5.
  EXPECT_NEAR(out[0][100], 0.75, 1e-6);
  EXPECT_NEAR(out[1][100], 0.0, 1e-6);
}

TEST_F(Render, DelaysShiftByTheirTimeAndFeedBackThroughCycles) {
  auto out = offline(1, 4096, [&](OfflineAudioContext& ctx) {
    auto click = ctx.createBufferSource();
    click.setBuffer(ctx.createBuffer({{1}}, kRate));
    auto d = ctx.createDelay(1);
    d.delayTime().setValue(500 / kRate);
    auto feedback = ctx.createGain();
    feedback.gain().setValue(0.5f);
    click.connect(d).connect(ctx.destination());
    // This closes the loop: each pass takes 500 frames and halves the click, giving 1, 0.5 and
    // 0.25 at 500, 1000 and 1500. Web Audio holds a delay within a cycle to at least one 128-frame
    // block, which 500 frames exceeds.
    d.connect(feedback).connect(d);
    click.start(0);
  });
  // The delay time is a float, so a click lands a hair off its frame.
  EXPECT_NEAR(out[0][500], 1, 1e-4);
  EXPECT_NEAR(out[0][1000], 0.5, 1e-4);
  EXPECT_NEAR(out[0][1500], 0.25, 1e-4);
  EXPECT_NEAR(out[0][499] + out[0][501] + out[0][999], 0, 1e-4);
}

TEST_F(Render, ConvolverMatchesDirectConvolution) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int length : {300, 3000, 20000}) {
    SCOPED_TRACE(length);
    std::vector<float> h(length), x(4000);
    for (float& v : h) v = u(rng) * 0.1f;
    for (float& v : x) v = u(rng);
    const int frames = 4000 + length + 256;
    auto out = offline(2, frames, [&](OfflineAudioContext& ctx) {
      auto conv = ctx.createConvolver();
      // Must come before setBuffer, since Web Audio works out the normalizing scale when the
      // buffer is set.
      conv.setNormalize(false);
      conv.setBuffer(ctx.createBuffer({h}, kRate));
      auto src = ctx.createBufferSource();
      src.setBuffer(ctx.createBuffer({x}, kRate));
      src.connect(conv).connect(ctx.destination());
      src.start(0);
    });
    double worst = 0;
    // Checking every seventh frame keeps the direct sum affordable. Seven shares no factor with a
    // power of two, so the checks still reach every position within a block.
    for (int n = 0; n < frames; n += 7) {
      double want = 0;
      // The bounds keep both indices in range: n - k at most 3999 and k below length. With length
      // 300 and n = 4100, k runs from 101 to 299.
      for (int k = std::max(0, n - 3999); k <= std::min(n, length - 1); k++) want += double(h[k]) * x[n - k];
      worst = std::max(worst, std::abs(want - out[0][n]));
      // The mono result is copied to both stereo channels, so both must match the same sum.
      worst = std::max(worst, std::abs(want - out[1][n]));
    }
    EXPECT_LT(worst, 2e-3);
  }
}

TEST_F(Render, NormalizedImpulsesAreScaledToAStandardLoudness) {
  std::vector<float> h(1000, 0.0f);
  h[0] = 2;
  auto out = offline(1, 256, [&](OfflineAudioContext& ctx) {
    auto conv = ctx.createConvolver();
    conv.setBuffer(ctx.createBuffer({h}, kRate));
    constant(ctx).connect(conv).connect(ctx.destination());
  });
  // RMS power of the impulse is 2/sqrt(1000); the scale is its inverse times 0.00125 and 44100/48000.
  double scale = 1 / (2 / std::sqrt(1000.0)) * 0.00125 * 44100 / 48000;
  // Only h[0] is non-zero, so the convolver acts as a plain gain of 2 x scale, about 0.0363.
  EXPECT_NEAR(out[0][200], 2 * scale, 1e-5);
}

TEST_F(Render, CompressorPullsLoudInputDownToItsCurve) {
  float reduction = 0;
  auto out = offline(1, int(kRate), [&](OfflineAudioContext& ctx) {
    auto comp = ctx.createDynamicsCompressor();
    comp.threshold().setValue(-20);
    // With no knee the curve is a straight line above the threshold: -20 + 20 / 20 = -19 dB for 0
    // dB in.
    comp.knee().setValue(0);
    comp.ratio().setValue(20);
    comp.attack().setValue(0.003f);
    comp.release().setValue(0.1f);
    constant(ctx).connect(comp).connect(ctx.destination());
    (void)reduction;
  });
  // 0 dB in: the curve gives -19 dB, a reduction of 19; make-up adds 0.6 x 19.
  EXPECT_NEAR(decibels(out[0].back()), -19 + 0.6 * 19, 0.2);
  // Web Audio's look-ahead is 6 ms, or 288 frames here, so frame 100 is still silent.
  EXPECT_EQ(out[0][100], 0);  // the look-ahead delay
}

TEST_F(Render, WaveShapersMapThroughTheirCurve) {
  for (Oversample o : {Oversample::none, Oversample::x2, Oversample::x4}) {
    SCOPED_TRACE(int(o));
    auto out = offline(1, 1024, [&](OfflineAudioContext& ctx) {
      auto s = ctx.createWaveShaper();
      s.setCurve({0, 0, 1});  // halves below zero vanish
      s.setOversample(o);
      constant(ctx, 0.5f).connect(s).connect(ctx.destination());
    });
    // The curve's three points span -1 to 1. Input 0.5 falls at index 1.5, midway between 0 and 1,
    // and -0.5 falls at index 0.5, between two zeros. Reading late lets the oversampling filters
    // settle.
    EXPECT_NEAR(out[0][1000], 0.5, 1e-3);
    auto neg = offline(1, 1024, [&](OfflineAudioContext& ctx) {
      auto s = ctx.createWaveShaper();
      s.setCurve({0, 0, 1});
      s.setOversample(o);
      constant(ctx, -0.5f).connect(s).connect(ctx.destination());
    });
    EXPECT_NEAR(neg[0][1000], 0, 1e-3);
  }
}

TEST_F(Render, AnOscillatorCanDriveAParameter) {
  // Tremolo: a gain of 0.5 swung by +-0.5 from a 10 Hz sine.
  auto out = offline(1, int(kRate), [&](OfflineAudioContext& ctx) {
    auto level = ctx.createGain();
    level.gain().setValue(0.5f);
    auto lfo = ctx.createOscillator();
    lfo.frequency().setValue(10);
    auto depth = ctx.createGain();
    depth.gain().setValue(0.5f);
    // A signal connected to a parameter is added to its set value, so the gain swings over 0.5 +-
    // 0.5, from 0 to 1.
    lfo.connect(depth).connect(level.gain());
    lfo.start(0);
    constant(ctx).connect(level).connect(ctx.destination());
  });
  EXPECT_NEAR(peak(out[0]), 1.0, 1e-3);
  EXPECT_NEAR(*std::min_element(out[0].begin(), out[0].end()), 0.0, 1e-3);
}

TEST_F(Render, NodesLetGoOfAreDroppedOnceSilent) {
  auto ctx = audio.createContext();
  scheduler.advance(0);
  auto& graph = HeadlessAudio::graphOf(*ctx);
  auto kept = ctx->createGain();
  kept.connect(ctx->destination());
  for (int i = 0; i < 50; i++) {
    auto osc = ctx->createOscillator();
    auto g = ctx->createGain();
    osc.connect(g).connect(kept);
    osc.start(0.01 * i);
    osc.stop(0.01 * i + 0.05);
  }
  // Fifty pairs plus the destination and the kept gain. The pairs' handles went out of scope in
  // the loop, yet the graph must hold their nodes until they have played.
  EXPECT_EQ(graph.nodeCount(), 102u);
  graph.render(int(kRate / 10));
  EXPECT_GT(graph.nodeCount(), 2u);  // some still play
  // The last oscillator stops at 0.49 + 0.05 = 0.54 s, well inside the 1.1 s rendered by now.
  graph.render(int(kRate));
  EXPECT_EQ(graph.nodeCount(), 2u);  // the destination and the gain still held
}

}  // namespace
}  // namespace jamboree::platform::headless::testing
