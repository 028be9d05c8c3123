// Sounds built from their layers and rendered offline: pitches, glides,
// envelopes, key-following of tuned and untuned samples, and the climbing
// strikes of a repeated sample.
#include "audio/layer_synth.hpp"

#include <cmath>
#include <map>

#include "sound_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

// Renders single sounds offline, without the audio system, and measures pitch and loudness in
// chosen stretches of the result. Each case builds a record and, where needed, a plan with start,
// pitch, key or variant, then passes both to render, which returns the mono samples. Recorded
// samples are replaced by sines of known frequency, so a change of playback rate shows up directly
// as a change of pitch. They must be added before render is called, as layers look them up by
// name.
constexpr float kRate = 48000;

struct LayerRender : ::testing::Test {
  pa::headless::ManualScheduler scheduler;
  pa::headless::HeadlessAudio audio{scheduler};
  std::map<std::string, pa::AudioBuffer> samples;

  std::vector<float> render(const content::SoundRecord& s, LayerPlan plan, double seconds) {
    auto ctx = audio.createOfflineContext(1, static_cast<int>(seconds * kRate), kRate);
    SynthKit kit;
    kit.noise = ctx->createBuffer({std::vector<float>(96000, 0.0f)}, kRate);
    std::vector<float> noise(96000);
    // Fixed noise between -1 and 1, the same in each run: i = 1 gives 7919 % 2001 = 1916, so
    // 0.916.
    for (std::size_t i = 0; i < noise.size(); i++) noise[i] = static_cast<float>(((i * 7919) % 2001) / 1000.0 - 1);
    kit.noise = ctx->createBuffer({noise}, kRate);
    kit.sample = [this](const std::string& name) {
      auto it = samples.find(name);
      return it == samples.end() ? pa::AudioBuffer() : it->second;
    };
    // A constant draw, so that random variation can't move the measured pitches.
    kit.random = [] { return 0.5; };
    synthesizeLayers(*ctx, s, plan, ctx->destination(), kit);
    std::vector<float> out;
    ctx->startRendering([&](pa::AudioBuffer b) { out = b.getChannelData(0); });
    // The finished buffer is delivered through the scheduler; without this step out would be
    // returned empty.
    scheduler.advance(0);
    return out;
  }

  void addSine(const std::string& name, double hz, double seconds = 2) {
    auto ctx = audio.createOfflineContext(1, 128, kRate);
    samples[name] = ctx->createBuffer(sineSamples(hz, seconds, kRate), kRate);
  }
};

// Turns seconds into a frame index: 0.5 s is frame 24000.
std::size_t at(double s) { return static_cast<std::size_t>(s * kRate); }

TEST_F(LayerRender, ToneGlidesAndFadesOutWithItsEnvelope) {
  auto l = toneLayer(400, 500, 0.8);
  l.to = 800;
  auto s = recordOf({l});
  auto out = render(s, {}, 0.7);
  // The glide doubles the pitch over 0.5 s along an exponential curve. The expected value is taken
  // at the middle of each window: about 414 Hz at 0.025 s and 721 Hz at 0.425 s.
  EXPECT_NEAR(frequencyOf(out, at(0.0), at(0.05), kRate), 400 * std::pow(2, 0.025 / 0.5), 30);
  EXPECT_NEAR(frequencyOf(out, at(0.4), at(0.45), kRate), 400 * std::pow(2, 0.425 / 0.5), 30);
  EXPECT_GT(peakOf(out, at(0.0), at(0.05)), 0.6);           // the rise reaches the volume
  EXPECT_LT(peakOf(out, at(0.49), at(0.5)), 0.01);          // faded to nothing at its end
  EXPECT_LT(peakOf(out, at(0.56), at(0.7)), 1e-6);          // and stopped
}

TEST_F(LayerRender, PitchAndStartOffsetMoveEveryLayer) {
  auto late = toneLayer(300, 200, 0.5);
  late.at = 100;
  auto s = recordOf({late});
  LayerPlan plan;
  // In seconds, while the layer's own at is in milliseconds; together they put the start at 0.2 s.
  plan.start = 0.1;
  plan.pitch = 2;
  auto out = render(s, plan, 0.5);
  EXPECT_LT(peakOf(out, 0, at(0.199)), 1e-6);
  EXPECT_NEAR(frequencyOf(out, at(0.21), at(0.33), kRate), 600, 15);
}

TEST_F(LayerRender, DetunedDriveAndFilteredToneStaysInBounds) {
  auto l = toneLayer(220, 400, 1);
  l.detune = 20;
  l.drive = 1;
  l.cutoff = 3000;
  l.cutoffTo = 600;
  l.vibratoHz = 5;
  l.vibratoCents = 30;
  l.tremoloHz = 10;
  l.tremoloDepth = 0.5;
  auto out = render(recordOf({l}), {}, 0.5);
  EXPECT_GT(peakOf(out), 0.2);
  EXPECT_LE(peakOf(out), 1.1);  // the low-pass's own slight resonance
  // At 220 Hz, 20 cents of detune is about 2.6 Hz and 30 cents of vibrato about 3.8 Hz, so both
  // fit within the tolerance.
  EXPECT_NEAR(frequencyOf(out, at(0.05), at(0.3), kRate), 220, 15);
}

TEST_F(LayerRender, TunedSamplesFollowTheKeyAndUntunedOnesKeepTheirPitch) {
  addSine("held", 1000);
  const double k = std::pow(2, 2 / 12.0);  // the fight's key, D, over a sound in C
  for (bool tuned : {true, false}) {
    auto l = sampleLayer("held", 300, 1);
    l.tuned = tuned;
    LayerPlan plan;
    plan.pitch = k;
    // The key's shift is given twice, inside pitch and by itself, so that an untuned sample can be
    // kept free of it: 1000 Hz against about 1122 Hz when tuned.
    plan.keyFactor = k;
    auto out = render(recordOf({l}), plan, 0.4);
    EXPECT_NEAR(frequencyOf(out, at(0.02), at(0.25), kRate), tuned ? 1000 * k : 1000, 12) << "tuned " << tuned;
  }
}

TEST_F(LayerRender, AMissingSampleLeavesItsLayerSilent) {
  // The lookup returns an empty buffer for this name, and the rest of the rendering must go on
  // without it.
  auto out = render(recordOf({sampleLayer("not-recorded", 300, 1)}), {}, 0.4);
  EXPECT_EQ(peakOf(out), 0);
}

TEST_F(LayerRender, VariantsPickTheirFileAndRepeatedStrikesWalkThroughTheNames) {
  addSine("a", 500);
  addSine("b", 1500);
  auto l = sampleLayer("a", 100, 1);
  l.files = {"a", "b"};
  for (int v : {0, 1}) {
    LayerPlan plan;
    plan.variant = v;
    auto out = render(recordOf({l}), plan, 0.15);
    EXPECT_NEAR(frequencyOf(out, at(0.0), at(0.07), kRate), v == 0 ? 500 : 1500, 30);
  }
}

TEST_F(LayerRender, BonusSpinClicksClimbFromRateOneToOneAndAHalf) {
  const auto& spin = shippedSound("bonus-spin");
  ASSERT_EQ(spin.layers.size(), 12u);
  // All four clicks get the same sine, so the measured pitch depends on the playback rate and not
  // on which file a strike picks.
  for (const char* name : {"click-1", "click-2", "click-3", "click-4"}) addSine(name, 2000);
  auto out = render(spin, {}, 0.6);
  double last = 0;
  for (int n = 0; n < 10; n++) {
    const double start = 0.040 + n * 0.048;
    // The window stays within one strike, as the next begins 48 ms after this one.
    const double hz = frequencyOf(out, at(start + 0.001), at(start + 0.044), kRate);
    // Rates grow by equal ratios: strike 0 is 2000 Hz, strike 1 about 2092 and strike 9 is 3000.
    EXPECT_NEAR(hz, 2000 * std::pow(1.5, n / 9.0), 50) << "strike " << n;
    // The first strikes are only some 92 Hz apart, less than two tolerances of 50, so the climb
    // needs its own check.
    EXPECT_GT(hz, last) << "strike " << n;
    last = hz;
  }
}

}  // namespace
}  // namespace jamboree::audio::testing
