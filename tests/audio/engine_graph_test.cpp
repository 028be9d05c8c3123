// The engine's fixed graph on a playing headless context: effects reach the
// output through the sound gate, music through its own gate and the duck.
#include "audio/engine_graph.hpp"

#include <random>

#include "sound_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

struct EngineGraph : ::testing::Test {
  pa::headless::ManualScheduler scheduler;
  pa::headless::HeadlessAudio audio{scheduler};
  std::mt19937 gen{7};
  std::function<double()> random = [this] { return std::uniform_real_distribution<double>(0, 1)(gen); };

  // Renders `seconds` of the running context.
  std::vector<float> play(AudioEngine& e, double seconds) {
    auto& g = pa::headless::HeadlessAudio::graphOf(*e.ctx);
    return g.render(static_cast<int>(seconds * e.ctx->sampleRate()))[0];
  }

  pa::OscillatorNode tone(AudioEngine& e, const pa::AudioNode& into) {
    auto osc = e.ctx->createOscillator();
    auto g = e.ctx->createGain();
    g.gain().setValue(0.3f);
    osc.connect(g).connect(into);
    osc.start(0);
    return osc;
  }
};

TEST_F(EngineGraph, EffectsAndMusicPassOnlyThroughOpenGates) {
  struct Case {
    bool music;  // the tone goes into the music path (else into the effects)
    float soundGate, musicGate;
    bool heard;
  } cases[] = {
      {false, 1, 0, true}, {false, 0, 1, false}, {true, 0, 0.4f, true}, {true, 1, 0, false},
  };
  for (const auto& c : cases) {
    auto e = buildEngineGraph(audio.createContext(), random);
    e.ctx->resume();
    scheduler.advance(0);
    e.soundGate.gain().setValue(c.soundGate);
    e.musicGate.gain().setValue(c.musicGate);
    tone(e, c.music ? static_cast<const pa::AudioNode&>(e.duck) : e.sfx);
    auto out = play(e, 0.3);
    EXPECT_EQ(peakOf(out, 4800) > 0.01, c.heard) << "music " << c.music << " gates " << c.soundGate << "/" << c.musicGate;
    EXPECT_LE(peakOf(out), 1.0);
  }
}

TEST_F(EngineGraph, ReverbSpacesRingOnAfterTheDrySoundStops) {
  for (const char* space : {"room", "canyon", "hall"}) {
    auto e = buildEngineGraph(audio.createContext(), random);
    e.ctx->resume();
    scheduler.advance(0);
    e.soundGate.gain().setValue(1);
    auto osc = tone(e, e.space(space));
    osc.stop(0.1);
    auto out = play(e, 0.6);
    EXPECT_GT(rmsOf(out, 14400, 19200), 1e-4) << space;  // 0.3 to 0.4 s: the tail
  }
}

TEST_F(EngineGraph, ImpulsesDecayAndStartAfterThePreDelay) {
  auto ir = reverbImpulse(1.1, 0.012, 0.75, 48000, random);
  ASSERT_EQ(ir.size(), 2u);
  ASSERT_EQ(ir[0].size(), 52800u);
  EXPECT_EQ(peakOf(ir[0], 0, 576), 0);                    // nothing before 12 ms
  EXPECT_GT(peakOf(ir[0], 576, 4000), 0.5);               // the early reflections
  EXPECT_GT(rmsOf(ir[0], 5000, 10000), rmsOf(ir[0], 40000, 52800) * 10);
}

}  // namespace
}  // namespace jamboree::audio::testing
