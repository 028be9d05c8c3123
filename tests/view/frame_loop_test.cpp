// The frame loop's modes and wake-ups, the frame clock, the refresh policy,
// the scene and mood of a state, and the transition log's lines.
#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"
#include "platform/json_text.hpp"
#include "view/client/frame_loop.hpp"
#include "view/client/scene_policy.hpp"
#include "view/client/screen_refresh.hpp"
#include "view/client/transition_log.hpp"

namespace jamboree::view {

using platform::headless::ManualScheduler;

// Runs a real loop and clock on a scheduler moved by hand. The scheduler and clock are declared
// before the loop because it is built on them, and so it is also destroyed before them. The
// lambdas hold this, so a fixture must stay where it was made.
struct LoopFixture {
  ManualScheduler sched;
  FrameClock clock;
  bool panel = false, saver = false, calm = false;
  int draws = 0;
  bool moving = false;
  std::unique_ptr<FrameLoop> loop;
  explicit LoopFixture(bool cap = false) {
    // The clock's one standing listener reports whatever the test last put in moving, which is how
    // a test makes the scene look animated or quiet.
    clock.add([this](double) { return moving; });
    // The policy reads the three flags through callbacks, so a test can set them after the loop is
    // built.
    loop = std::make_unique<FrameLoop>(sched, clock, LoopConstants{0.05, 1500, 0.05, 20, cap},
                                       SleepPolicy{[this] { return panel; }, [this] { return saver; },
                                                   [this] { return calm; }},
                                       [this] { draws++; });
  }
  void frames(int n, double ms = 1000.0 / 60) {
    for (int i = 0; i < n; i++) sched.frame(ms);
  }
};

// At 60 frames a second, 60 frames make 1000 ms and 100 make about 1667 ms, either side of the
// 1500 ms idle time.
TEST(FrameLoop, ActiveUntilQuietThenIdleAtTwentyUpdatesASecond) {
  LoopFixture f;
  EXPECT_EQ(f.loop->mode(), LoopMode::active);
  f.frames(60);  // one second: still within the idle time
  EXPECT_EQ(f.loop->mode(), LoopMode::active);
  f.frames(40);
  EXPECT_EQ(f.loop->mode(), LoopMode::idle);
  // An idle loop leaves no frame request waiting; its 20 updates come as the scheduler's time
  // advances.
  EXPECT_EQ(f.sched.pendingFrames(), 0u);
  int before = f.loop->ticks();
  f.sched.advance(1000);
  EXPECT_EQ(f.loop->ticks() - before, 20);
  f.loop->resetActivity();
  EXPECT_EQ(f.loop->mode(), LoopMode::active);
}

// 200 frames last about 3.3 s, over twice the idle time, and each one must draw.
TEST(FrameLoop, SomethingAnimatingKeepsItActive) {
  LoopFixture f;
  f.moving = true;
  f.frames(200);
  EXPECT_EQ(f.loop->mode(), LoopMode::active);
  EXPECT_EQ(f.draws, 200);
}

// A normal frame runs first, so the stall falls between two frames. Its 3 s then move the clock by
// only 0.05 s.
TEST(FrameLoop, TheClockStepIsCappedAfterAStall) {
  LoopFixture f;
  f.moving = true;
  f.frames(1);
  double before = f.clock.time();
  f.sched.frame(3000);
  EXPECT_NEAR(f.clock.time() - before, 0.05, 1e-9);
}

// With a panel open, quiet leads to a full stop instead of the idle rate, so ten seconds bring no
// tick until resetActivity.
TEST(FrameLoop, AnOpenPanelStopsTheLoopAfterQuietAndAPointerMoveStartsIt) {
  LoopFixture f;
  f.panel = true;
  f.frames(100);
  EXPECT_EQ(f.loop->mode(), LoopMode::stopped);
  EXPECT_TRUE(f.loop->asleep());
  int ticks = f.loop->ticks();
  f.sched.advance(10000);
  EXPECT_EQ(f.loop->ticks(), ticks);  // nothing runs
  f.loop->resetActivity();
  EXPECT_EQ(f.loop->mode(), LoopMode::active);
}

// The listener asks for a call in 2 s on every tick, so the request made on the last tick before
// the stop decides the wake-up.
TEST(FrameLoop, ACalmSceneSleepsAndWakesAtTheDueTime) {
  LoopFixture f;
  f.calm = true;
  int calls = 0;
  f.clock.add([&](double) {
    calls++;
    f.clock.callAfter(2);  // a glint in two seconds
    return false;
  });
  while (f.loop->mode() != LoopMode::stopped) f.frames(1);
  int before = calls;
  // Taken while asleep: the wake-up must add the whole 2 s, not the 0.05 s a stalled frame is cut
  // to.
  double t = f.clock.time();
  f.sched.advance(1999);
  EXPECT_EQ(calls, before);
  f.sched.advance(2);
  EXPECT_EQ(calls, before + 1);
  EXPECT_NEAR(f.clock.time() - t, 2, 1e-9);  // the wake-up advances the clock by the wait
}

// Same calm scene, but the listener marks itself as looped on each tick, so quiet takes the loop
// down to idle and not to a stop.
TEST(FrameLoop, ALoopedListenerKeepsACalmSceneAwake) {
  LoopFixture f;
  f.calm = true;
  f.clock.add([&](double) {
    f.clock.markLooped();
    return false;
  });
  f.frames(100);
  EXPECT_EQ(f.loop->mode(), LoopMode::idle);
}

TEST(FrameLoop, HiddenAndLostStopItAndShowingComesBack) {
  LoopFixture f;
  f.loop->setHidden(true);
  EXPECT_EQ(f.loop->mode(), LoopMode::stopped);
  EXPECT_EQ(f.sched.pendingFrames(), 0u);
  // Hidden is cleared before lost is set, so the next stop is due to lost alone.
  f.loop->setHidden(false);
  f.loop->setLost(true);
  EXPECT_EQ(f.loop->mode(), LoopMode::stopped);
  f.loop->setLost(false);
  EXPECT_EQ(f.loop->mode(), LoopMode::active);
}

// The first frame after the swap draws once, so the three frames without a drawing are not made up
// for.
TEST(FrameLoop, SwappingArtTicksWithoutDrawing) {
  LoopFixture f;
  f.loop->setSwapping(true);
  f.frames(3);
  EXPECT_EQ(f.draws, 0);
  f.loop->setSwapping(false);
  f.frames(1);
  EXPECT_EQ(f.draws, 1);
}

// With the cap on, about every second frame of the 120 ticks; the margin of one allows for where
// the count starts.
TEST(FrameLoop, OnTouchScreensFramesAreCappedAtSixty) {
  LoopFixture f(true);
  f.moving = true;
  f.frames(120, 1000.0 / 120);  // a 120 Hz display for one second
  EXPECT_NEAR(f.loop->ticks(), 60, 1);
}

TEST(FrameClock, RemovedListenersStopAndRemovalDuringATickIsSafe) {
  FrameClock c;
  int a = 0, b = 0;
  // Declared before a's listener, which calls it, and filled in only when b is added. a is added
  // first and runs first, so b is gone before its turn.
  std::function<void()> removeB;
  auto removeA = c.add([&](double) {
    a++;
    removeB();
    return false;
  });
  // b's owner goes during a's call (a screen replaced under a scene change's
  // cover): b is not called again, not even later in the same tick.
  removeB = c.add([&](double) {
    b++;
    return true;
  });
  EXPECT_FALSE(c.tick(0.1).animating);
  EXPECT_EQ(b, 0);
  // a calls removeB a second time here, so removing a listener twice must do no harm.
  EXPECT_FALSE(c.tick(0.1).animating);
  removeA();
  c.tick(0.1);
  EXPECT_EQ(a, 2);
  EXPECT_NEAR(c.time(), 0.3, 1e-12);
}

// A request runs at once when nothing holds the screens. Under a hold, two requests and a flush
// run nothing, and together they cost one refresh after it; the second flush finds nothing left.
TEST(ScreenRefresh, AHeldScreenRefreshesOnceAfterTheHold) {
  ScreenRefresh r;
  int runs = 0;
  r.setScreens({[&] { runs++; }});
  r.request();
  EXPECT_EQ(runs, 1);
  r.hold(true);
  r.request();
  r.request();
  r.flush();
  EXPECT_EQ(runs, 1);
  r.hold(false);
  r.flush();
  r.flush();
  EXPECT_EQ(runs, 2);
}

TEST(ScreenRefresh, AStoreWrittenWhileDrawingIsAnError) {
  ScreenRefresh r;
  r.setScreens({[&] { r.checkWrite(); }});
  try {
    r.refresh();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "a store was written while the screens were drawing; move that write into an action");
  }
  // The error leaves through refresh, so the refreshing state must be cleared on that way out too,
  // or every later write would be refused.
  EXPECT_FALSE(r.refreshing());
  EXPECT_NO_THROW(r.checkWrite());
}

TEST(ScenePolicy, TheSceneOfAState) {
  // The rows also fix which field wins: the title screen beats the first flag, and that flag beats
  // a phase of "won". The last flag keeps a lost run on the map.
  struct Case {
    SceneState s;
    std::string scene;
  } cases[] = {
      {{"title", true, false, false, false, "map"}, "title"},
      {{"hud", true, false, false, false, "map"}, "fight"},
      {{"hud", false, false, false, true, "lost"}, "map"},
      {{"hud", false, false, false, false, "lost"}, "end"},
      {{"hud", false, false, false, false, "won"}, "end"},
      {{"hud", true, false, false, false, "won"}, "fight"},
      {{"hud", false, false, false, false, "gunslinger"}, "gunslinger"},
      {{"hud", false, false, false, false, "vault"}, "prizes"},
      {{"hud", false, false, false, false, "place"}, "place"},
      {{"hud", false, false, false, false, "line"}, "fight"},
  };
  for (auto& c : cases) EXPECT_EQ(sceneOf(c.s), c.scene) << c.s.phase;
  EXPECT_EQ(sceneKey("title", true, false), "title:true:false");
}

// One state is changed step by step, so each check also depends on the fields set before it.
TEST(ScenePolicy, TheMoodOfAState) {
  MoodState s;
  s.phase = "map";
  EXPECT_EQ(moodOf(s), (Mood{true, "map", false, false}));
  s.outlawsBeaten = 1;
  EXPECT_EQ(moodOf(s), (Mood{true, "map", true, false}));
  s.phase = "place";
  s.outlawsBeaten = 0;
  EXPECT_EQ(moodOf(s), (Mood{true, "map", true, true}));
  s.phase = "line";
  s.fury = s.furious = true;
  EXPECT_EQ(moodOf(s), (Mood{true, "devil", false, false, true}));
  s.revealing = true;
  EXPECT_FALSE(moodOf(s).change);
  // Fury is still set here, so the herd's name must win over "devil".
  s.herd = true;
  EXPECT_EQ(moodOf(s).name, "herd");
}

// The unchanged screen gives no line, hence two. Values are JSON text, so strings keep their
// quotes and booleans have none. The game time goes in as seconds and comes out as milliseconds
// with one decimal: 1.23456 becomes 1234.6.
TEST(TransitionLog, ChangedFieldsBecomeUpperCasedLines) {
  Snapshot a{{"phase", platform::jsonString("spin")}, {"screen", platform::jsonString("hud")}, {"revealing", "false"}};
  Snapshot b{{"phase", platform::jsonString("line")}, {"screen", platform::jsonString("hud")}, {"revealing", "true"}};
  auto lines = transitionLines(a, b, "2026-01-01T00:00:01.000Z", 1.23456);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SCENE - PHASE - \"SPIN\" -> \"LINE\" - 2026-01-01T00:00:01.000Z - GAME 1234.6ms");
  EXPECT_EQ(lines[1], "UI - REVEALING - FALSE -> TRUE - 2026-01-01T00:00:01.000Z - GAME 1234.6ms");
  EXPECT_EQ(logLine("SCENE", {"boot curtain", "covered"}, "T", 0), "SCENE - BOOT CURTAIN - COVERED - T - GAME 0.0ms");
}

}  // namespace jamboree::view
