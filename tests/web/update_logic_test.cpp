/*
 * These tests cover the decisions behind offering a new build: whether to check at all, what a
 * check's result means, how the player's stored answer is read, when a running update counts as
 * stalled, and how often progress is passed on. Times are handed in as plain milliseconds, so
 * nothing here waits on a real clock.
 */
#include "web/update_logic.hpp"

#include <gtest/gtest.h>

using namespace jamboree::web;

// An empty answer means the check goes on. Forcing overrides a pause but not a missing connection.
TEST(UpdateLogic, TheGateAnswersBeforeTheListsAreRead) {
  struct Case {
    bool forced, paused, online;
    const char* answer;
  } cases[] = {
      {false, true, true, "none"},    // the offer is paused
      {true, true, true, ""},         // the player asks: go on
      {false, false, false, "offline"},
      {true, true, false, "offline"},
      {false, false, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(checkGate(c.forced, {"", c.paused}, c.online), c.answer) << c.forced << c.paused << c.online;
}

TEST(UpdateLogic, ACheckFindsANewBuildUnlessItIsTheRunningOneOrDismissed) {
  const std::string running = "aaaaaaaaaaaaaaaa", fresh = "bbbbbbbbbbbbbbbb";
  // Its game is 1.0.2 while the check below reports 1.0.3, so the row expecting `shown` proves the
  // old status was kept, not rebuilt.
  const UpdateStatus shown{"ready", "1.0.2", fresh, 0, 0};
  // The 10 and 20 must be back at 0 once the build is offered afresh.
  const UpdateStatus failed{"failed", "1.0.2", fresh, 10, 20};
  struct Case {
    std::optional<UpdateStatus> shown;
    std::string freshVersion;
    const char* dismissed;
    bool forced;
    std::string result;
    std::optional<UpdateStatus> update;
  } cases[] = {
      {std::nullopt, running, "", false, "none", std::nullopt},
      {shown, running, "", true, "none", std::nullopt},  // the same build clears the offer
      {std::nullopt, fresh, "", false, "found", UpdateStatus{"ready", "1.0.3", fresh, 0, 0}},
      {std::nullopt, fresh, "bbbbbbbbbbbbbbbb", false, "none", std::nullopt},
      {std::nullopt, fresh, "bbbbbbbbbbbbbbbb", true, "found", UpdateStatus{"ready", "1.0.3", fresh, 0, 0}},
      {shown, fresh, "", false, "found", shown},  // kept as shown
      {failed, fresh, "", false, "found", UpdateStatus{"ready", "1.0.3", fresh, 0, 0}},  // a failed one is offered afresh
  };
  for (const auto& c : cases) {
    auto out = checkOutcome(c.shown, running, c.freshVersion, "1.0.3", UpdatePrefs{c.dismissed, false}, c.forced);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.update, c.update);
  }
}

TEST(UpdateLogic, TheStoredAnswerReadsBackAndBadTextMeansNone) {
  UpdatePrefs p{"bbbbbbbbbbbbbbbb", true};
  EXPECT_EQ(parseUpdatePrefs(updatePrefsJson(p)), p);
  EXPECT_EQ(parseUpdatePrefs("{oops"), UpdatePrefs{});
  // Valid JSON with wrong types also falls back to the defaults.
  EXPECT_EQ(parseUpdatePrefs(R"({"dismissed":3,"paused":"yes"})"), UpdatePrefs{});
}

TEST(UpdateLogic, TheWatchdogFailsAnUpdateAfterThirtySecondsWithoutProgress) {
  UpdateWatchdog w;
  EXPECT_FALSE(w.stalled(1e9));  // not started
  w.start(0);
  EXPECT_FALSE(w.stalled(25000));
  w.progress(25000);
  EXPECT_FALSE(w.stalled(50000));
  // Counted from the progress at 25000, not from the start: 55000-25000 is exactly 30000, and the
  // limit itself already counts as stalled.
  EXPECT_TRUE(w.stalled(55000));
  EXPECT_FALSE(w.stalled(60000));  // once
  w.start(0);
  w.stop();
  EXPECT_FALSE(w.stalled(60000));
}

TEST(UpdateLogic, TheThrottlePassesTheFirstTheDueAndTheLast) {
  Throttle t(250);
  EXPECT_TRUE(t.due(0, false));
  EXPECT_FALSE(t.due(100, false));
  // The final update passes though only 120 ms have gone by, and it restarts the interval: 300 is
  // 180 ms later and held back, 370 is exactly 250 ms later and passes.
  EXPECT_TRUE(t.due(120, true));
  EXPECT_FALSE(t.due(300, false));
  EXPECT_TRUE(t.due(370, false));
}
