// Loops with their seamless seam, and a mood's ambience: its bed, muffling
// inside a place, far calls, and when it plays at all.
#include <cmath>

#include "audio/offline_render.hpp"
#include "audio_system_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

TEST(LoopSeam, TheTailBeyondTheLoopFadesIntoItsHead) {
  // A ramp 0..1 over the loop, continuing past its end: the seam blends the overflow into the head.
  std::vector<float> rendered(150);
  for (std::size_t i = 0; i < rendered.size(); i++) rendered[i] = static_cast<float>(i) / 100;
  auto loop = crossfadeLoop(rendered, 100, 20);
  ASSERT_EQ(loop.size(), 100u);
  EXPECT_FLOAT_EQ(loop[0], 1.0f);            // all overflow at the seam: continues from frame 100
  EXPECT_FLOAT_EQ(loop[10], 0.5f * 0.1f + 0.5f * 1.1f);
  EXPECT_FLOAT_EQ(loop[20], 0.2f);           // past the fade: the head itself
  EXPECT_FLOAT_EQ(loop[99], 0.99f);
}

using Loops = AudioSystemTest;

TEST_F(Loops, ALoopPlaysUntilStoppedThenFadesAndLetsTheContextSleep) {
  add([] {
    auto s = fixtureSound("hum", {toneLayer(220, 400, 0.5)});
    s.layers[0].attack = 0;
    return s;
  }());
  AudioSettings quiet;
  quiet.music = false;
  start(quiet);
  auto stop = sound->loopSound("hum", 30);
  run(300);  // rendered in the lane, then started
  EXPECT_EQ(sound->runningLoops(), 1);
  heard.clear();
  run(2000);  // far longer than the sound: still going, and the context stays awake
  EXPECT_EQ(state(), pa::AudioState::running);
  EXPECT_GT(rmsOf(heard, 48000, 96000), 0.01);
  stop(0.15);
  EXPECT_EQ(sound->runningLoops(), 0);
  heard.clear();
  run(300);
  EXPECT_LT(peakOf(heard, 12000), 1e-4);  // faded and stopped
  run(1000);
  EXPECT_EQ(state(), pa::AudioState::suspended);
}

TEST_F(Loops, ALoopStopsItselfAfterItsLongestTime) {
  add(fixtureSound("hum", {toneLayer(220, 400, 0.5)}));
  start();
  sound->loopSound("hum", 1);
  run(300);
  EXPECT_EQ(sound->runningLoops(), 1);
  run(1000);
  EXPECT_EQ(sound->runningLoops(), 0);
}

using Ambiences = AudioSystemTest;

TEST_F(Ambiences, TheQuietMapMufflesInsideAPlaceAndItsCallsStop) {
  start();
  sound->updateAmbience({"map", true, false, false});
  EXPECT_EQ(sound->ambienceId(), "map-quiet");
  run(60000);  // a minute: at least one hawk call (every 25 to 60 s) keeps the engine busy
  EXPECT_GT(sound->busyUntil(), 0);
  sound->updateAmbience({"map", true, true, false});
  EXPECT_TRUE(sound->ambienceInside());
  const double busy = sound->busyUntil();
  run(120000);  // inside, no call plays for two minutes
  EXPECT_EQ(sound->busyUntil(), busy);
  sound->updateAmbience({"map", true, false, false});
  EXPECT_FALSE(sound->ambienceInside());
}

TEST_F(Ambiences, PlaysOnlyWithMusicAndSoundOnAndNoHush) {
  start();
  struct Case {
    AmbienceWish wish;
    AudioSettings settings;
    std::optional<std::string> id;
  } cases[] = {
      {{"map", false, false, false}, {}, "map"},
      {{"map", true, false, false}, {}, "map-quiet"},
      {{"fight", false, false, false}, {}, std::nullopt},  // no ambience for the fight
      {{"map", false, false, true}, {}, std::nullopt},     // hushed
      {{"map", false, false, false}, {true, true, 0, 0.5}, std::nullopt},   // music level 0
      {{"map", false, false, false}, {true, false, 0.2, 0.5}, std::nullopt},  // sounds off
  };
  for (const auto& c : cases) {
    sound->applyAudioSettings(c.settings);
    sound->updateAmbience(c.wish);
    EXPECT_EQ(sound->ambienceId(), c.id) << c.wish.mood << " quiet " << c.wish.quiet << " hushed " << c.wish.hushed;
    run(50);
  }
}

}  // namespace
}  // namespace jamboree::audio::testing
