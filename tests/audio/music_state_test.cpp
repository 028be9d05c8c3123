// The music state over a real player: moods, hush flags with their fades, the
// quiet map, pauses and freezes, the settings switch, and the key and grid
// handed to the sound engine.
#include "audio/music/music.hpp"
#include "music_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

struct MusicState : MusicFixture {
  std::unique_ptr<Music> music;
  int recues = 0;
  std::vector<std::string> moodChanges;
  void SetUp() override {
    MusicFixture::SetUp();
    music = std::make_unique<Music>(soundtrack);
    music->onRecue = [this] { recues++; };
    music->onMoodChange = [this](const std::string& m) { moodChanges.push_back(m); };
    music->attach(player.get());
    settle();
  }
  // The level of what plays, from one output sample and the known position.
  double level(float sample) {
    auto at = player->position();
    return at ? sample / (at->s / lengths[at->mood]) : 0;
  }
};

TEST_F(MusicState, StartsOnTheTitleWithTheDefaultFadeIn) {
  EXPECT_EQ(music->mood(), "title");
  EXPECT_NEAR(level(after(0.4)), 0.5, 0.01);
  EXPECT_NEAR(level(after(0.4)), 1, 0.01);
}

TEST_F(MusicState, AKillHushesTheMusicUntilTheFlagIsLowered) {
  play(1);
  music->hush("hush", true, 0, 0.3);
  play(0.15);
  EXPECT_TRUE(player->fadingOut());
  auto out = play(0.25);  // faded by 0.3 s, released 50 ms later
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_FALSE(player->fadingOut());

  music->setMood("map");  // the next mood waits for the flag
  settle();
  EXPECT_EQ(play(0.2).back(), 0.0f);
  music->hush("hush", true, 0, 0.3);  // already raised: nothing happens
  EXPECT_FALSE(player->currentMood());

  music->hush("hush", false, 0);
  settle();
  EXPECT_EQ(player->currentMood(), "map");
  EXPECT_NEAR(level(after(0.05)), 1, 0.01);  // fade-in 0: at full level at once
  EXPECT_EQ(moodChanges, std::vector<std::string>{"map"});
}

TEST_F(MusicState, AnyRaisedFlagHoldsTheMusic) {
  music->hush("boot", true);
  music->hush("press", true);
  music->hush("boot", false, 0);
  EXPECT_FALSE(player->currentMood());
  music->hush("press", false, 0.4);
  settle();
  EXPECT_EQ(player->currentMood(), "title");
  EXPECT_NEAR(level(after(0.2)), 0.5, 0.01);  // the lowering's fade-in, 0.4 s
}

TEST_F(MusicState, TheQuietMapPlaysNoMusic) {
  music->setMood("map", false, true);
  settle();
  EXPECT_FALSE(player->currentMood());
  music->setMood("map");
  settle();
  EXPECT_EQ(player->currentMood(), "map");
}

TEST_F(MusicState, SwitchingMusicOffStopsAtOnceAndOnFadesBackIn) {
  play(1);
  music->setMood("map");  // the title fades while the map comes in
  settle();
  play(0.2);
  music->applySettings(true, 0);  // a level of 0 counts as off
  EXPECT_FALSE(player->currentMood());
  EXPECT_FALSE(player->fadingOut());
  EXPECT_EQ(play(0.05).back(), 0.0f);
  music->applySettings(false, 0.5);
  EXPECT_FALSE(player->currentMood());
  music->applySettings(true, 0.5);
  settle();
  EXPECT_NEAR(level(after(0.4)), 0.5, 0.01);  // the default fade-in
}

TEST_F(MusicState, APauseFadesOutAndResumingFadesIn) {
  play(1);
  music->resumeMusic(0.1);  // not paused: nothing
  EXPECT_FALSE(player->fadingOut());
  music->pauseMusic(0.2);
  EXPECT_TRUE(player->fadingOut());
  play(0.3);
  EXPECT_FALSE(player->currentMood());
  music->resumeMusic(0);
  settle();
  EXPECT_NEAR(level(after(0.05)), 1, 0.01);
}

TEST_F(MusicState, NoCueWhileFrozenAndUnfreezingCatchesUp) {
  music->freezeMusic(true);
  music->setMood("fight", true);
  settle();
  EXPECT_EQ(player->currentMood(), "title");
  music->freezeMusic(false);
  settle();
  EXPECT_EQ(player->currentMood(), "fight");
  play(0.5);
  EXPECT_DOUBLE_EQ(player->position()->rate, kFuriousRate);
}

TEST_F(MusicState, TheSoundEngineHearsTheKeyAndTheGrid) {
  content::Table<content::MusicTrack> keyed;
  auto add = [&](content::MusicTrack t, std::string key) {
    t.key = key;
    keyed.add(t.id, std::make_shared<const content::MusicTrack>(t));
  };
  add(*soundtrack.find("title"), "C");
  add(*soundtrack.find("fight"), "D");
  add(*soundtrack.find("map"), "G");
  Music m(keyed);
  m.attach(player.get());
  settle();
  EXPECT_EQ(m.key(), 0);
  m.setMood("fight", true);
  settle();
  EXPECT_EQ(m.key(), 3);  // D, a semitone up while furious
  play(0.3);
  // The fight's grid: 120 bpm from 0.1 s, eighths every 0.25 s; at 0.3 s
  // (furious, so 0.3 * 2^(1/12) s into the track) the next line is at 0.35.
  double s = 0.3 * kFuriousRate;
  EXPECT_NEAR(*m.eighthNoteWait(), (0.35 - s) / kFuriousRate, 1e-6);
  m.setMood("map");
  EXPECT_EQ(m.key(), 7);
  EXPECT_FALSE(m.eighthNoteWait());  // no grid while the map loads, and none in its track
  EXPECT_GT(recues, 0);
}

}  // namespace
}  // namespace jamboree::audio::testing
