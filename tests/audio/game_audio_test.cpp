// The game's sound as the client drives it: the music held for the boot
// cover and the first gesture, moods choosing the track, the key and the
// sheets kept, the quiet map's ambience, the settings' switches, a hidden
// page, and cheers. Real shipped content; each track is a small WAV ramp
// served under the soundtrack's file names.
#include "audio/game_audio.hpp"

#include <set>

#include "audio/music/track_player.hpp"
#include "music_fixture.hpp"
#include "sound_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

SpriteTable sheetsByMood() {
  SpriteTable t;
  t.sheets.push_back({"jingles-d", "jingles-d.wav", "fight", {"fight"}, true, {}});
  t.sheets.push_back({"jingles-g", "jingles-g.wav", "herd", {"herd", "devil"}, true, {}});
  t.sheets.push_back({"boxes", "boxes.wav", "church", {"title", "church", "map"}, false, {}});
  return t;
}

struct GameAudioTest : ::testing::Test {
  pa::headless::HeadlessPlatform platform;
  SpriteTable sprites = sheetsByMood();
  std::unique_ptr<GameAudio> audio;

  void SetUp() override {
    for (const auto& [mood, track] : shippedContent().soundtrack)
      platform.files_.put("/audio/" + track->file, floatWav(ramp(0.5), 48000));
    for (const auto& sheet : sprites.sheets)
      platform.files_.put("/audio/sfx-baked/" + sheet.file, floatWav(ramp(0.1), 48000));
    audio = std::make_unique<GameAudio>(platform, shippedContent(), sprites,
                                        GameAudioOptions{{}, [] { return 0.5; }});
  }

  // Moves time on in 5 ms steps: timers, fetches and decodes run, a running context renders.
  void run(double ms) {
    for (double t = 0; t < ms; t += 5) {
      platform.scheduler_.advance(5);
      if (auto* e = audio->system().engine(); e && e->ctx->state() == pa::AudioState::running)
        pa::headless::HeadlessAudio::graphOf(*e->ctx).render(240);
    }
  }
  std::optional<std::string> playing() {
    auto* player = dynamic_cast<TrackPlayer*>(audio->bridge().player());
    return player ? player->currentMood() : std::nullopt;
  }
  // The client's start on the web: the cover fades, then the player taps.
  void startAndTap() {
    audio->start(false);
    audio->bootCoverGone();
    platform.pointer(pa::PointerKind::down, 10, 10);
    run(50);
  }
};

TEST_F(GameAudioTest, TheMusicWaitsForTheBootCoverAndTheFirstGesture) {
  platform.audio_.autoplay = false;
  audio->start(false);
  platform.scheduler_.idle();  // the engine starts once the page is idle, still silent
  run(50);
  ASSERT_NE(audio->system().engine(), nullptr);
  EXPECT_EQ(playing(), std::nullopt);
  audio->bootCoverGone();
  run(50);
  EXPECT_EQ(playing(), std::nullopt) << "no music before the first gesture";
  platform.audio_.unlock();
  platform.pointer(pa::PointerKind::down, 10, 10);
  run(50);
  EXPECT_EQ(audio->system().engine()->ctx->state(), pa::AudioState::running);
  EXPECT_EQ(playing(), "title");
}

TEST_F(GameAudioTest, InTheDesktopHostTheMusicStartsWithTheCoverGone) {
  audio->start(true);
  platform.scheduler_.idle();
  audio->bootCoverGone();
  run(50);
  EXPECT_EQ(playing(), "title");
}

TEST_F(GameAudioTest, MoodsChooseTheTrackTheKeyAndTheSheetsKept) {
  startAndTap();
  audio->setMood("fight");
  run(50);
  EXPECT_EQ(playing(), "fight");
  EXPECT_EQ(audio->bridge().keyIndex(), 2);  // D
  EXPECT_TRUE(audio->system().sheets()->held("jingles-d"));
  EXPECT_FALSE(audio->system().sheets()->held("jingles-g"));

  audio->setMood("devil", true);
  run(50);
  EXPECT_EQ(playing(), "devil");
  EXPECT_EQ(audio->bridge().keyIndex(), 7);  // G; the furious semitone is the sounds' to add
  EXPECT_TRUE(audio->bridge().furious());
  EXPECT_FALSE(audio->system().sheets()->held("jingles-d"));
  EXPECT_TRUE(audio->system().sheets()->held("jingles-g"));

  EXPECT_THROW(audio->setMood("saloon"), std::invalid_argument);
}

TEST_F(GameAudioTest, TheQuietMapPlaysOnlyItsAmbienceMuffledInsideAPlace) {
  startAndTap();
  audio->setMood("map", false, true);
  run(50);
  EXPECT_EQ(playing(), std::nullopt);
  EXPECT_EQ(audio->system().ambienceId(), "map-quiet");
  EXPECT_FALSE(audio->system().ambienceInside());
  audio->setMood("map", false, true, true);
  EXPECT_TRUE(audio->system().ambienceInside());
}

TEST_F(GameAudioTest, SwitchingMusicOffStopsTrackAndAmbienceAndOnCuesTheMoodAgain) {
  startAndTap();
  audio->setMood("map");
  run(50);
  ASSERT_EQ(playing(), "map");
  ASSERT_EQ(audio->system().ambienceId(), "map");
  audio->applySettings({.music = true, .sounds = true, .musicLevel = 0});
  EXPECT_EQ(playing(), std::nullopt);
  EXPECT_EQ(audio->system().ambienceId(), std::nullopt);
  audio->applySettings({.music = true, .sounds = true, .musicLevel = 0.3});
  run(50);
  EXPECT_EQ(playing(), "map");
  EXPECT_EQ(audio->system().ambienceId(), "map");
}

TEST_F(GameAudioTest, AHiddenPageGoesQuietAndComesBackWhenShown) {
  startAndTap();
  auto& ctx = *audio->system().engine()->ctx;
  platform.setVisible(false);
  run(50);
  EXPECT_EQ(ctx.state(), pa::AudioState::suspended);
  EXPECT_EQ(audio->music().position(), std::nullopt);
  platform.setVisible(true);
  run(50);
  EXPECT_EQ(ctx.state(), pa::AudioState::running);
  EXPECT_EQ(playing(), "title");
}

TEST_F(GameAudioTest, WithoutAKeeperOfFilesTheEngineStartFetchesEverySampleOnce) {
  for (bool warm : {false, true}) {
    platform.files_.requested.clear();
    audio = std::make_unique<GameAudio>(platform, shippedContent(), sprites, GameAudioOptions{{}, {}, warm});
    audio->system().startAudio();
    run(2000);
    std::set<std::string> fetched;
    for (const auto& url : platform.files_.requested)
      if (url.rfind("/audio/sfx/", 0) == 0) fetched.insert(url);
    std::set<std::string> named;
    for (const auto& [id, sound] : shippedContent().sounds)
      for (const auto& name : sampleNames(*sound)) named.insert(SampleBank::url(name));
    EXPECT_EQ(fetched, warm ? named : std::set<std::string>{});
  }
}

TEST_F(GameAudioTest, CheersPlayTheVoiceOrThePlainSoundWhileTheAnnouncerRests) {
  startAndTap();
  EXPECT_EQ(audio->cheer("big-hit", 5), "voice-big");
  EXPECT_EQ(audio->cheer("big-hit", 6), "cheer-big");  // resting until spin 7 at the soonest
  EXPECT_EQ(audio->cheer("dead-eye", 6), "voice-kill");  // the top cheer never rests
  EXPECT_THROW(audio->cheer("bravo", 6), std::invalid_argument);
}

}  // namespace
}  // namespace jamboree::audio::testing
