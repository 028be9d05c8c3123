// The web's music player over stand-in media elements whose clock is the
// scheduler's: loop points kept by the jump at the loop's end, whole-file
// looping, cross-fades that let the old element go, refusals before the first
// gesture, and a hidden page.
#include "audio/music/media_player.hpp"

#include <cmath>

#include "music_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

// A media element: plays its file in the scheduler's time at its rate.
struct FakeMedia final : platform::MediaTrack {
  ManualScheduler& clock;
  GainNode gain;
  std::string src;
  bool isPaused = true, looping = false, isStalled = false;
  bool ended = false;  // ran out: playing again starts from the top until a seek is done
  double at = 0, since = 0, speed = 1, length = 100;
  std::string refuse;  // the next plays fail with this
  std::function<void(MediaEvent)> listener;
  FakeMedia(ManualScheduler& clock, GainNode gain) : clock(clock), gain(std::move(gain)) {}

  double now() {
    if (isPaused || isStalled) return at;
    double t = at + (clock.now() - since) / 1000 * speed;
    return looping ? std::fmod(t, length) : std::min(t, length);
  }
  void hold() { at = now(), since = clock.now(); }
  void tell(MediaEvent e) {
    if (listener) listener(e);
  }
  const GainNode& output() const override { return gain; }
  void setSource(const std::string& url) override {
    src = url, at = 0, since = clock.now(), isPaused = true;
  }
  void play(std::function<void(std::string)> done) override {
    if (!refuse.empty()) return done(refuse);
    hold();
    if (ended) at = 0, ended = false;
    isPaused = false;
    done("");
    tell(MediaEvent::playing);
  }
  void pause() override {
    hold();
    isPaused = true;
    tell(MediaEvent::pause);
  }
  double currentTime() override { return now(); }
  void seek(double s) override {
    at = s, since = clock.now(), ended = false;
    tell(MediaEvent::seeked);
  }
  void setRate(double r) override {
    hold();
    speed = r;
    tell(MediaEvent::rateChange);
  }
  void setLoop(bool loop) override { looping = loop; }
  bool paused() override { return isPaused; }
  bool stalled() override { return isStalled; }
  void onEvent(std::function<void(MediaEvent)> l) override { listener = std::move(l); }
};

struct MediaPlayerTest : MusicFixture {
  HeadlessPlatform platform;
  std::vector<FakeMedia*> made;
  std::string refusing;  // new elements refuse to play with this
  std::unique_ptr<MediaPlayer> media;

  void SetUp() override {
    MusicFixture::SetUp();
    media = std::make_unique<MediaPlayer>(ctx, ctx->destination(), platform, soundtrack, [this] {
      auto m = std::make_unique<FakeMedia>(platform.scheduler_, ctx->createGain());
      m->refuse = refusing;
      made.push_back(m.get());
      return m;
    });
  }
  FakeMedia* playingFile(const std::string& src) {
    for (auto* m : made)
      if (m->src == src && !m->isPaused) return m;
    return nullptr;
  }
  double at() { return media->position() ? media->position()->s : -1; }
  void wait(double ms) {
    for (double t = 0; t < ms; t += 5) platform.scheduler_.advance(5);
  }
};

TEST_F(MediaPlayerTest, LoopPointsHoldByJumpingBackAtTheLoopsEnd) {
  media->cue("title", 1, 0, 0);  // loops 1..2 s
  ASSERT_NE(playingFile("/audio/t.mp3"), nullptr);
  wait(1500);
  EXPECT_NEAR(at(), 1.5, 0.01);
  wait(700);  // past 2 s: back to 1 s plus the overshoot
  EXPECT_NEAR(at(), 1.2, 0.03);
  EXPECT_LT(playingFile("/audio/t.mp3")->currentTime(), 2.0);
  // A faster rate (a furious fight) reaches the end sooner and still jumps.
  media->cue("title", 2, 0.8, 0.8);
  wait(500);
  EXPECT_NEAR(at(), 1.2, 0.05);
}

TEST_F(MediaPlayerTest, AnElementThatRunsOutAtTheLoopsEndGoesBackToTheLoopStart) {
  media->cue("title", 1, 0, 0);
  auto* title = playingFile("/audio/t.mp3");
  title->at = 2.0, title->isPaused = true, title->ended = true;  // the file ended just before the timer fired
  title->tell(MediaEvent::ended);
  EXPECT_FALSE(title->isPaused);
  EXPECT_NEAR(at(), 1.0, 1e-9);
}

TEST_F(MediaPlayerTest, ATrackWithoutLoopPointsLoopsWhole) {
  media->cue("fight", 1, 0, 0);
  EXPECT_TRUE(playingFile("/audio/f.mp3")->looping);
  media->cue("title", 1, 0, 0);
  EXPECT_FALSE(playingFile("/audio/t.mp3")->looping);
}

TEST_F(MediaPlayerTest, ANewMoodCrossFadesAndTheOldElementGoesAfterItsFade) {
  media->cue("title", 1, 0, 0);
  auto* title = playingFile("/audio/t.mp3");
  media->cue("map", 1, 0.5, 0.3);
  EXPECT_EQ(media->currentMood(), "map");
  EXPECT_TRUE(media->fadingOut());
  EXPECT_FALSE(title->isPaused);
  wait(400);
  EXPECT_FALSE(media->fadingOut());
  EXPECT_TRUE(title->isPaused);
  // Cueing the current mood again changes nothing: no restart.
  wait(600);
  const double s = at();
  media->cue("map", 1, 0.8, 0.8);
  EXPECT_NEAR(at(), s, 1e-9);
  EXPECT_EQ(made.size(), 2u) << "the faded element is used again";
  media->cue("fight", 1, 0, 0);
  EXPECT_EQ(made.size(), 2u);
}

TEST_F(MediaPlayerTest, BeforeTheFirstGestureTheTrackWaitsAndThenPlays) {
  refusing = "NotAllowedError";  // what a browser says before a gesture
  media->cue("title", 1, 0, 0);
  EXPECT_EQ(media->position(), std::nullopt);
  EXPECT_TRUE(platform.warnings.empty());
  refusing.clear();
  made[0]->refuse.clear();
  media->unlock();
  ASSERT_EQ(made.size(), 2u) << "the pool is filled to two";
  EXPECT_EQ(made[1]->src.rfind("data:audio/wav", 0), 0u) << "the spare element is primed";
  EXPECT_NE(media->position(), std::nullopt);
  EXPECT_TRUE(platform.warnings.empty());
  made[1]->refuse = "NotSupportedError";
  media->cue("map", 1, 0, 0);
  ASSERT_EQ(platform.warnings.size(), 1u);
  EXPECT_EQ(platform.warnings[0], "Music playback failed (map): NotSupportedError");
}

TEST_F(MediaPlayerTest, TheFirstGestureBeforeAnyTrackFillsThePoolToTwo) {
  media->unlock();
  EXPECT_EQ(made.size(), 2u);
  media->unlock();
  EXPECT_EQ(made.size(), 2u);
  media->cue("title", 1, 0, 0);
  EXPECT_EQ(made.size(), 2u);
  EXPECT_NE(playingFile("/audio/t.mp3"), nullptr);
}

TEST_F(MediaPlayerTest, AHiddenPagePausesAndShowingResumesTheCurrentTrack) {
  media->cue("map", 1, 0, 0);
  wait(300);
  media->setHidden(true);
  EXPECT_TRUE(made[0]->isPaused);
  EXPECT_EQ(media->position(), std::nullopt);
  wait(1000);
  media->setHidden(false);
  EXPECT_NEAR(at(), 0.3, 0.01);
}

}  // namespace
}  // namespace jamboree::audio::testing
