// The music player on the headless audio graph: tracks loop at their loop
// points (or whole), fade in and out linearly, change rate without a restart,
// report their position, and fail quietly with a warning.
#include "music_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

using Player = MusicFixture;

TEST_F(Player, ATrackLoopsBetweenItsLoopPointsOrWhole) {
  struct Case {
    const char* mood;
    double played, at;  // seconds played -> seconds into the track
  };
  const Case cases[] = {
      {"title", 0.5, 0.5},   // the intro
      {"title", 2.5, 1.5},   // once past loop-end (2), back from loop-start (1)
      {"title", 4.25, 1.25},
      {"fight", 2.5, 0.5},   // no loop points: the whole 2 s track loops
      {"map", 7.0, 1.0},     // 0.5 + (7 - 0.5) mod 3
  };
  for (const auto& c : cases) {
    SetUp();
    player->cue(std::string(c.mood), 1, 0, 0);
    settle();
    float heard = after(c.played);
    double want = c.at;
    EXPECT_NEAR(heard * lengths[c.mood], want, 2.0 / kRate) << c.mood << " at " << c.played;
    auto at = player->position();
    ASSERT_TRUE(at) << c.mood;
    EXPECT_EQ(at->mood, c.mood);
    EXPECT_NEAR(at->s, want, 1.0 / kRate) << c.mood;
  }
}

TEST_F(Player, ANewTrackFadesInWhileTheOldOneFadesOutAndIsReleased) {
  player->cue(std::string("title"), 1, 0.8, 0.8);
  settle();
  auto rise = play(0.8);
  // Linear from 0 to 1 over 0.8 s: at 0.4 s the level is one half.
  double at04 = 0.4;
  EXPECT_NEAR(rise[static_cast<int>(at04 * kRate)] / (at04 / 3), 0.5, 0.01);
  EXPECT_NEAR(after(0.2) / (1.0 / 3), 1, 0.01);  // full level at 1 s

  player->cue(std::string("map"), 1, 0.5, 0.5);
  settle();
  EXPECT_TRUE(player->fadingOut());
  auto cross = play(0.25);
  // Halfway: the title at half its level plus the map at half its level.
  double title = 1.25 / 3, map = 0.25 / 4;
  EXPECT_NEAR(cross.back(), 0.5 * title + 0.5 * map, 0.01);
  play(0.35);  // the fade ends at 0.5 s; the title is released 50 ms later
  EXPECT_FALSE(player->fadingOut());
  EXPECT_NEAR(after(0.1) * 4, 0.7, 2.0 / kRate);  // only the map, at full level
  EXPECT_EQ(player->position()->mood, "map");
}

TEST_F(Player, CueingTheSameMoodOnlyChangesItsRate) {
  player->cue(std::string("title"), 1, 0, 0);
  settle();
  play(0.5);
  player->cue(std::string("title"), kFuriousRate, 0.8, 0.8);  // no restart, no fade
  settle();
  EXPECT_FALSE(player->fadingOut());
  float heard = after(0.4);
  EXPECT_NEAR(heard * 3, 0.5 + 0.4 * kFuriousRate, 3.0 / kRate);
  EXPECT_NEAR(player->position()->s, 0.5 + 0.4 * kFuriousRate, 1e-6);
  EXPECT_DOUBLE_EQ(player->position()->rate, kFuriousRate);
}

TEST_F(Player, AHiddenPageHoldsPlaybackStill) {
  player->cue(std::string("title"), 1, 0, 0);
  settle();
  play(0.5);
  player->setHidden(true);
  EXPECT_FALSE(player->position());
  play(0.3);
  player->setHidden(false);
  EXPECT_NEAR(player->position()->s, 0.5, 1e-6);
  EXPECT_NEAR(after(0.25) * 3, 0.75, 2.0 / kRate);
}

TEST_F(Player, StoppingSilencesBothTracksAtOnce) {
  player->cue(std::string("title"), 1, 0, 0);
  settle();
  play(0.5);
  player->cue(std::string("map"), 1, 0, 2);
  settle();
  play(0.1);
  player->stop();
  auto out = play(0.05);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
  EXPECT_FALSE(player->position());
  EXPECT_FALSE(player->fadingOut());
}

TEST_F(Player, AFailedFetchWarnsAndLeavesTheMoodSilent) {
  files.fail("/audio/m.mp3", 404);
  player->cue(std::string("map"), 1, 0, 0);
  settle();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Music loading failed (map): Music fetch failed: 404");
  EXPECT_FALSE(player->currentMood());
  auto out = play(0.2);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);

  files.put("/audio/t.mp3", {'n', 'o', 'p', 'e'});  // not audio
  player->cue(std::string("title"), 1, 0, 0);
  settle();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1].rfind("Music loading failed (title): ", 0), 0u) << warnings[1];
}

TEST_F(Player, ASupersededCueNeverPlays) {
  files.hold();
  player->cue(std::string("title"), 1, 0, 0);
  player->cue(std::string("map"), 1, 0, 0);  // before the title arrived
  files.release();
  settle();
  EXPECT_FALSE(player->fadingOut());
  EXPECT_NEAR(after(0.2) * 4, 0.2, 2.0 / kRate);  // the map alone
  EXPECT_EQ(player->position()->mood, "map");
}

}  // namespace
}  // namespace jamboree::audio::testing
