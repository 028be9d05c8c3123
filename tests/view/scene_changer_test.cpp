// A scene change brings its new scene under a full cover (the covered hook
// runs once, never while the old scene still shows), and keeps its length on
// the clock it is given: slow frames and a long frame under the cover (the
// new scene's build) make it skip ahead, not run long.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless.hpp"
#include "view/client/client.hpp"
#include "view/scenes/scene_changer.hpp"

extern const char* const kScenesSheet;

namespace jamboree::view {

ArtAtlas testAtlas();  // art_test.cpp

namespace {

// A started client with a changer whose clock the test moves.
struct ChangerFixture {
  platform::headless::HeadlessPlatform platform;
  ArtAtlas atlas = testAtlas();
  std::unique_ptr<Client> client;
  std::unique_ptr<SceneChanger> changer;
  double nowMs = 1000;
  int covered = 0;
  bool coveringWhenCovered = true;  // the cover was full (or the change over) each time the hook ran

  explicit ChangerFixture(bool clock) {
    ClientOptions o;
    o.atlas = &atlas;
    for (auto& p : atlas.sets["1"].pages) platform.files_.putImage("/assets/" + p.file, p.w, p.h);
    client = std::make_unique<Client>(platform, o);
    client->start(BootHooks{});
    platform.scheduler_.advance(500);
    platform.scheduler_.frame();
    SceneChangerHooks hooks{[](const std::string&) { return std::nullopt; }, [](const std::string&) { return nullptr; },
                            {}, {}, [this] {
                              covered++;
                              coveringWhenCovered = coveringWhenCovered && (changer->covering() || !changer->active());
                            },
                            {}};
    if (clock) hooks.now = [this] { return nowMs; };
    changer = std::make_unique<SceneChanger>(*client, kScenesSheet, hooks);
  }

  // Plays the change out with frames `step` seconds apart (the frame step
  // capped at 0.05 s, as the frame loop gives it); `covered` seconds more
  // pass in the first frame under the cover. Gives the time it took.
  double play(double step, double coveredStall = 0) {
    double t = 0;
    bool stalled = false;
    while (changer->active() && t < 10) {
      double gap = step;
      if (!stalled && changer->covering() && coveredStall > 0) {
        gap += coveredStall;
        stalled = true;
      }
      nowMs += gap * 1000;
      t += gap;
      changer->frame(std::min(gap, 0.05));
    }
    return t;
  }
};

TEST(SceneChanger, TheNewSceneComesOnceUnderAFullCover) {
  struct Case {
    std::string from, to;
    bool atOnce;  // the cover is full (or the change over) as the change starts
  };
  const std::vector<Case> cases{
      {"map", "fight", false},   // an iris closes first
      {"fight", "end", false},   // a fade
      {"title", "gunslinger", false},  // the zoom
      {"prizes", "map", true},   // a cut to the cover, then a hold
      {"place", "map", true},    // a cut, no hold, an iris in
      {"church", "prizes", true},  // a cut both ways: over as it starts
  };
  for (const Case& c : cases) {
    ChangerFixture f(true);
    f.changer->change(c.from, c.to, false);
    EXPECT_EQ(f.covered, c.atOnce ? 1 : 0) << c.from << " to " << c.to;
    f.play(1.0 / 60);
    EXPECT_EQ(f.covered, 1) << c.from << " to " << c.to;
    EXPECT_TRUE(f.coveringWhenCovered) << c.from << " to " << c.to;
  }
}

TEST(SceneChanger, AChangeKeepsItsLengthOnTheClockItIsGiven) {
  struct Case {
    std::string from, to;
    double length;  // out, pauses, hold and in
    double step;    // seconds between frames
    double stall;   // more seconds in the first covered frame
  };
  const std::vector<Case> cases{
      {"fight", "map", 1.83, 1.0 / 60, 0},
      {"fight", "map", 1.83, 0.2, 0},      // a loaded machine: the frame step stops at 0.05
      {"map", "fight", 1.26, 1.0 / 60, 0.3},  // the fight's build outlasts the hold
      {"prizes", "map", 0.9, 1.0 / 30, 0.15},
      {"title", "gunslinger", 1.15, 1.0 / 24, 0},
  };
  for (const Case& c : cases) {
    ChangerFixture f(true);
    f.changer->change(c.from, c.to, false);
    const double took = f.play(c.step, c.stall);
    EXPECT_GE(took, c.length - 1e-9) << c.from << " to " << c.to << " every " << c.step;
    EXPECT_LE(took, c.length + c.step + 1e-9) << c.from << " to " << c.to << " every " << c.step;
  }
}

TEST(SceneChanger, WithoutAClockTheFrameStepsCountAndPhasesCarryTheirOvershoot) {
  ChangerFixture f(false);
  f.changer->change("fight", "map", false);
  int frames = 0;
  while (f.changer->active() && frames < 600) {
    f.changer->frame(1.0 / 24);
    frames++;
  }
  // 1.83 s at 24 frames a second: 44 frames, not a frame more for each of its three phases.
  EXPECT_EQ(frames, 44);
}

TEST(SceneChanger, AdvanceMovesTheChangeOnByItsSecondsWhateverTheClockSays) {
  ChangerFixture f(true);
  f.changer->change("map", "fight", false);
  for (int i = 0; i < 75; i++) f.changer->advance(1.0 / 60);  // 1.25 s, the clock standing still
  EXPECT_TRUE(f.changer->active());
  f.changer->advance(1.0 / 60);
  f.changer->advance(1.0 / 60);
  EXPECT_FALSE(f.changer->active());
  EXPECT_EQ(f.covered, 1);
}

// Which pictures of the old scene a change takes: a zoom catches its back
// and front layers apart, a fade or an iris one, a cut none, and leaving a
// fight for the map none at all (the fight plays on under the iris), saying so.
TEST(SceneChanger, EachChangeCatchesTheOldScenePicturesItPlaysOut) {
  struct Case {
    std::string from, to;
    int pictures;
    bool live;
  };
  const std::vector<Case> cases{
      {"title", "gunslinger", 2, false},
      {"map", "fight", 1, false},
      {"fight", "church", 1, false},
      {"fight", "map", 0, true},
      {"prizes", "map", 0, false},
  };
  const std::string skipped = "SCENE - BATTLE - LIVE IRIS - SNAPSHOT SKIPPED";
  for (const Case& c : cases) {
    ChangerFixture f(true);
    f.changer->change(c.from, c.to, false);
    EXPECT_EQ(f.changer->pictures(), c.pictures) << c.from << " to " << c.to;
    EXPECT_EQ(f.changer->live(), c.live) << c.from << " to " << c.to;
    const auto& log = f.client->recentLog();
    const bool said = std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(skipped) != std::string::npos; });
    EXPECT_EQ(said, c.live) << c.from << " to " << c.to;
    f.play(1.0 / 60);
    EXPECT_EQ(f.changer->pictures(), 0) << c.from << " to " << c.to << ": the pictures go with the change";
  }
}

// A fight left for the map while another change is still coming in is not
// live: the interrupted change's cover stands over it, so it is caught.
TEST(SceneChanger, AFightLeftDuringAnotherChangeIsCaughtAsAPicture) {
  ChangerFixture f(true);
  f.changer->change("map", "fight", false);
  while (f.changer->active() && !f.changer->covering()) {
    f.nowMs += 1000.0 / 60;
    f.changer->frame(1.0 / 60);
  }
  for (int i = 0; i < 20; i++) {  // past the hold, into the iris opening on the fight
    f.nowMs += 1000.0 / 60;
    f.changer->frame(1.0 / 60);
  }
  ASSERT_TRUE(f.changer->active());
  ASSERT_FALSE(f.changer->covering());
  f.changer->change("fight", "map", false);
  EXPECT_FALSE(f.changer->live());
  EXPECT_EQ(f.changer->pictures(), 1);
}

}  // namespace
}  // namespace jamboree::view
