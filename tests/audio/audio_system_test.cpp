// The sound system as the game uses it, on the headless platform: variants,
// key transposition, quantizing, ducking, muffling, sleep and wake, and the
// announcer's rest.
#include "audio_system_fixture.hpp"

#include <cmath>
#include <set>

namespace jamboree::audio::testing {
namespace {

using Sound = AudioSystemTest;

// Plays sounds on simulated time and judges them by what comes out: the samples gathered in heard,
// the engine's live gain and filter values, or the context's state. Extra sounds go in with add
// before start, and later steps use run to let milliseconds pass. Key, fury and beat are plain
// fields of music, set before the play that should see them. Where timing or pitch is measured,
// heard is cleared just before that play, so index 0 is the moment of the call.
TEST_F(Sound, NoVariantPlaysTwiceInARow) {
  start();
  sound->preloadSounds({{"tap", 1}});
  run(1500);  // the render lane has rendered tap's three takes
  for (const char* id : {"snort", "tap"}) {
    std::set<int> seen;
    int last = -1;
    for (int i = 0; i < 40; i++) {
      sound->playSound(id);
      const int v = sound->lastVariant(id);
      EXPECT_NE(v, last) << id << " play " << i;
      last = v;
      seen.insert(v);
      run(5);
    }
    // Alternating between two takes would pass the check above, so the third has to turn up as
    // well.
    EXPECT_EQ(seen.size(), 3u) << id;
  }
}

TEST_F(Sound, KeyedSoundsFollowTheMusicKey) {
  auto tone = toneLayer(440, 600, 0.5);
  auto keyed = fixtureSound("keyed-tone", {tone});
  keyed.key = "C";
  add(keyed);
  struct Case {
    std::optional<int> key;
    bool furious;
    // Expected pitch. Key 7 is seven semitones above C but is reached by going five down, 440 ×
    // 2^(-5/12) ≈ 329.6 Hz. Fury adds one semitone, so key 2 then shifts by three, to about 523.3
    // Hz.
    double hz;
  } cases[] = {
      {2, false, 440 * std::pow(2, 2 / 12.0)},   // the fight (D)
      {7, false, 440 * std::pow(2, -5 / 12.0)},  // the herd (G)
      {2, true, 440 * std::pow(2, 3 / 12.0)},    // a furious fight
      {std::nullopt, false, 440},
  };
  start();
  for (const auto& c : cases) {
    music.key = c.key;
    music.fury = c.furious;
    heard.clear();
    sound->playSound("keyed-tone");
    run(700);
    // Frames 4800 to 24000 are 0.1 to 0.5 s, well inside the 600 ms tone.
    EXPECT_NEAR(frequencyOf(heard, 4800, 24000, 48000), c.hz, 6) << "key " << c.key.value_or(-1);
  }
}

TEST_F(Sound, QuantizedSoundsLandOnANearEighthNote) {
  auto q = fixtureSound("on-the-beat", {toneLayer(1000, 100, 0.8)});
  q.quantize = true;
  add(q);
  start();
  // When a sound starts, measured from the call.
  auto onset = [&](std::optional<double> wait) {
    music.wait = wait;
    heard.clear();
    sound->playSound("on-the-beat");
    run(200);
    std::size_t i = 0;
    while (i < heard.size() && std::abs(heard[i]) < 1e-3) i++;
    // A sound that stays silent returns the full length of heard. Both onsets would then be equal,
    // and the 0.05 check fails instead of passing by accident.
    return i / 48000.0;
  };
  // Whatever delay each play has without a beat to wait for; subtracting it leaves only the wait.
  const double plain = onset(std::nullopt);
  EXPECT_NEAR(onset(0.05) - plain, 0.05, 0.001);  // waits for the eighth note
  EXPECT_NEAR(onset(0.08) - plain, 0.08, 0.001);
  EXPECT_NEAR(onset(0.1) - plain, 0, 0.001);      // too far: starts at once
}

TEST_F(Sound, OverlappingDucksHoldTheDeepestUntilItEnds) {
  add([] {
    auto s = fixtureSound("duck-half", {toneLayer(200, 3000, 0.01)});
    s.duck = 0.5;
    return s;
  }());
  add([] {
    auto s = fixtureSound("duck-deep", {toneLayer(300, 1000, 0.01)});
    s.duck = 0.9;
    return s;
  }());
  start();
  const double t = now();
  sound->playSound("duck-half");
  sound->playSound("duck-deep");
  auto duck = [&] { return sound->engine()->duck.gain().value(); };
  run(500);
  // The deeper duck wins outright. Multiplying the two would give about 0.135.
  EXPECT_NEAR(duck(), 1 - 0.85 * 0.9, 0.01);  // 0.235
  // Counts from t, not from the last run, so the check falls about 1.7 s after the plays: the 1 s
  // sound is over, the 3 s one still holds.
  run((t + 0.005 + 1.7 - now()) * 1000);
  EXPECT_NEAR(duck(), 1 - 0.85 * 0.5, 0.02);  // 0.575 once the deep one is over
  run(1800);
  EXPECT_NEAR(duck(), 1, 0.01);
}

TEST_F(Sound, TeaseMufflesTheMusicAndItsHitOpensItAtOnce) {
  start();
  auto cutoff = [&] { return sound->engine()->muffle.frequency().value(); };
  sound->playSound("tease");
  run(1000);
  EXPECT_NEAR(cutoff(), 850, 10);
  run(1100);
  EXPECT_GT(cutoff(), 19000);  // back open after 1.3 s
  sound->playSound("tease");
  run(500);
  sound->playSound("tease-hit");
  run(600);
  // Only 1.1 s after the second tease, before the 1.3 s at which it would open by itself, so the
  // hit must have done it.
  EXPECT_GT(cutoff(), 19000);
}

TEST_F(Sound, WithMusicOffTheContextSleepsAfterTheLastSoundAndWakesForTheNext) {
  AudioSettings quiet;
  quiet.music = false;
  start(quiet);
  const double tail = sound->soundLength("tap");  // with its reverb tail
  sound->playSound("tap");
  // Checked 0.3 s and then 0.7 s after the tail ends; the context may fall asleep anywhere between
  // the two.
  run((tail + 0.3) * 1000);
  EXPECT_EQ(state(), pa::AudioState::running);
  run(400);
  EXPECT_EQ(state(), pa::AudioState::suspended);
  EXPECT_NE(sound->playSound("tap"), SoundPath::none);
  run(50);
  EXPECT_EQ(state(), pa::AudioState::running);
}

TEST_F(Sound, SoundsOffPlaysAndLoadsNothing) {
  AudioSettings off;
  off.sounds = false;
  start(off);
  EXPECT_EQ(sound->playSound("tap"), SoundPath::none);
  sound->preloadSounds({{"tap", 1}, {"snort", 1}});
  run(500);
  EXPECT_EQ(sound->renderCache().size(), 0u);
  EXPECT_TRUE(platform.files_.requested.empty());
  sound->loopSound("rollup-bed", 5)(0.1);  // a stop that does nothing
  EXPECT_EQ(sound->runningLoops(), 0);
}

TEST_F(Sound, UnknownIdsNameTheSoundAndTheKnownOnes) {
  start();
  try {
    sound->playSound("tapp");
    // Reached only when playSound did not throw.
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("no sound \"tapp\" in content/sounds.kdl (known: tap, spin,"),
              std::string::npos);
  }
  EXPECT_THROW(sound->soundLength("tapp"), std::exception);
  // Preloading passes over an unknown id, where playing or measuring it throws; an exception here
  // would fail the test.
  sound->preloadSounds({{"tapp", 1}});  // skipped
}

TEST_F(Sound, TheAnnouncerRestsTwoToFourSpinsExceptForTheTopCheer) {
  start();
  const content::Cheer* nice = content.cheerRecords.find("nice-shot");
  const content::Cheer* top = content.cheerRecords.find("dead-eye");
  ASSERT_TRUE(nice && top);
  std::set<long> quietUntil;
  for (int trial = 0; trial < 60; trial++) {
    // A new system for each trial, so no rest carries over. The generator is shared and keeps
    // advancing, so the trials draw different rests.
    AudioSystem fresh(platform, content, sprites, [this] { return std::uniform_real_distribution<double>(0, 1)(gen); });
    EXPECT_EQ(fresh.announce(*nice, 5), "voice-nice");
    EXPECT_EQ(fresh.announce(*nice, 6), "cheer");  // resting
    // The voice spoke on spin 5, so speaking again on 7, 8 or 9 is a rest of two to four spins.
    // Asking while it rests must not lengthen the rest, or this loop would run past 9.
    long spin = 7;
    while (fresh.announce(*nice, spin) != "voice-nice") spin++;
    quietUntil.insert(spin);
    EXPECT_EQ(fresh.announce(*nice, spin + 1), "cheer");
    EXPECT_EQ(fresh.announce(*top, spin + 1), "voice-kill");  // the top cheer never rests
  }
  EXPECT_EQ(quietUntil, (std::set<long>{7, 8, 9}));
}

TEST_F(Sound, LengthsCountLayersReverbAndWhatIsSaid) {
  start();
  EXPECT_NEAR(sound->soundLength("tap", false), 0.32 + 0.055, 1e-9);
  EXPECT_NEAR(sound->soundLength("tap"), 0.32 + 0.055 + 2.6, 1e-9);
  EXPECT_NEAR(sound->soundLength("map-wind"), 6.7 + 0.055, 1e-9);  // no reverb
  EXPECT_NEAR(sound->saidLength("voice-bonus"), 0.84, 1e-9);
  EXPECT_NEAR(sound->saidLength("tap"), 0.375, 1e-9);
  // The result is a frequency ratio: step 2 of this sound's scale lies five semitones up, about
  // 1.335.
  EXPECT_NEAR(sound->scaleStep("line-step", 2), std::pow(2, 5 / 12.0), 1e-12);
}

}  // namespace
}  // namespace jamboree::audio::testing
