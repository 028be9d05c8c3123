// The machine's timings: reel stops and teases, the reel easing, and the
// beats a reveal plays at each game speed.
#include <gtest/gtest.h>

#include "view/fight/beats.hpp"
#include "view/fight/reel_motion.hpp"

namespace jamboree::view {
namespace {

using rules::Json;

// Each reel stops 0.18 s after the one before it, and the spin settles 0.2 s after the last stop:
// 1.64 + 0.2 = 1.84.
TEST(ReelMotion, FiveReelsStopInTurnAndTheSpinSettlesAfterTheLast) {
  const SpinPlan plan = planSpin(std::vector<bool>(5, false), std::vector<int>(5, 0), 3, 3);
  const double want[] = {0.92, 1.10, 1.28, 1.46, 1.64};
  for (int n = 0; n < 5; ++n) {
    EXPECT_NEAR(plan.reels[n].dur, want[n], 1e-9);
    EXPECT_FALSE(plan.reels[n].tease);
  }
  EXPECT_NEAR(plan.length, 1.84, 1e-9);
  // 17.5 symbols a second over the spin, and one more per reel.
  EXPECT_EQ(plan.reels[0].strip, 14);
  // Both strip lengths agree with the stop time less 0.12 s at 17.5 symbols a second: 0.8 × 17.5 =
  // 14 for reel 0, and 1.52 × 17.5 + 4 = 30.6, rounded to 31, for reel 4.
  EXPECT_EQ(plan.reels[4].strip, 31);
}

TEST(ReelMotion, TwoTriggersBeforeAReelMakeItTeaseAndHoldTheRestBack) {
  const SpinPlan plan = planSpin(std::vector<bool>(5, false), {1, 1, 0, 0, 0}, 3, 3);
  EXPECT_FALSE(plan.reels[1].tease);
  EXPECT_TRUE(plan.reels[2].tease);
  EXPECT_NEAR(plan.reels[2].dur, 1.28 + 1.25, 1e-9);
  EXPECT_NEAR(plan.reels[3].dur, 1.46 + 1.25, 1e-9);
  EXPECT_NEAR(plan.reels[4].dur, 1.64 + 1.25, 1e-9);
}

// With the third reel held, the last moving reel stops at 1.10 s and sets the length. With every
// reel held there is nothing to wait for, so the length is exactly 0, without the 0.2 s settle.
TEST(ReelMotion, AHeldReelStaysAndDoesNotCountTowardsTheSpinsLength) {
  const SpinPlan plan = planSpin({false, false, true}, {0, 0, 0}, 3, 3);
  EXPECT_FALSE(plan.reels[2].moving);
  EXPECT_NEAR(plan.length, 1.10 + 0.2, 1e-9);
  EXPECT_EQ(planSpin({true, true, true}, {0, 0, 0}, 3, 3).length, 0);
}

// The strip travels from 10 down to 1, so a value above 10 is the kick-back. The kick is over at
// 0.12, where the strip is level with its start again.
TEST(ReelMotion, TheStripKicksBackThenEasesToItsStop) {
  EXPECT_DOUBLE_EQ(reelTop(10, 1, 0, 1, false), 10);
  EXPECT_GT(reelTop(10, 1, 0.06, 1, false), 10);  // the kick goes the other way first
  EXPECT_NEAR(reelTop(10, 1, 0.12, 1, false), 10, 1e-9);
  const double mid = reelTop(10, 1, 0.5, 1, false);
  EXPECT_LT(mid, 10);
  EXPECT_GT(mid, 1);
  EXPECT_DOUBLE_EQ(reelTop(10, 1, 1, 1, false), 1);
  EXPECT_NEAR(reelEase(0), 0, 1e-9);
  // The easing itself may end a hair off 1, but the check above needs reelTop to land exactly on
  // its stop.
  EXPECT_NEAR(reelEase(1), 1, 1e-6);
  EXPECT_NEAR(teaseEase(0.74), 0.86, 1e-9);
  EXPECT_NEAR(teaseEase(1), 1, 1e-9);
}

// Builds the events of one fired line in the order they are played: the shot, the acts, the hit,
// then the outlaw's turn. Acts take slots 0, 3, 6 and so on, so a caller's path must list the same
// cells or blank beats appear between them.
std::vector<Json> firedLine(int acts) {
  std::vector<Json> events{Json{{"type", "fired"}, {"coins", 90}, {"hp", 100}, {"path", {0, 3, 6, 9}}}};
  for (int i = 0; i < acts; ++i) events.push_back(Json{{"type", "act"}, {"slot", i * 3}});
  events.push_back(Json{{"type", "hit"}, {"damage", 12}, {"blocked", 0}, {"open", false}});
  events.push_back(Json{{"type", "outlaw"}});
  return events;
}

// Acts start after the 0.15 s lead and step by 0.32 s, and the hit takes the next step: 0.15 + 4 ×
// 0.32 = 1.43. The outlaw follows 0.5 s after the hit.
TEST(Beats, AFiredLineStepsThroughItsActsThenTheHit) {
  const auto beats = scheduleBeats(firedLine(4), {0, 3, 6, 9}, 4, 1, 0.15);
  ASSERT_GE(beats.size(), 7u);
  const double acts[] = {0.15, 0.47, 0.79, 1.11};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(beats[i].name, "act");
    EXPECT_NEAR(beats[i].at, acts[i], 1e-9);
  }
  EXPECT_EQ(beats[4].name, "hit");
  EXPECT_NEAR(beats[4].at, 1.43, 1e-9);
  EXPECT_EQ(beats[5].name, "outlaw");
  EXPECT_NEAR(beats[5].at, 1.93, 1e-9);
  EXPECT_NEAR(beats[6].at, 1.93 + 1.1, 1e-9);
  EXPECT_EQ(beats.back().name, "end");
}

// Measures the gap between two acts, so the lead before the first one drops out: 0.32 / 1.25 =
// 0.256 s.
TEST(Beats, TheFastPaceShortensTheStepsOfAFiredLine) {
  const auto beats = scheduleBeats(firedLine(2), {0, 3}, 2, 1.25, 0.15);
  EXPECT_NEAR(beats[1].at - beats[0].at, 0.32 / 1.25, 1e-9);
}

// The path has cells 0, 3 and 6 but only 0 and 6 act, so the schedule must fill in cell 3 from the
// path itself.
TEST(Beats, ABlankCellOnTheLineGetsABeatBeforeTheNextAct) {
  std::vector<Json> events{Json{{"type", "fired"}}, Json{{"type", "act"}, {"slot", 0}}, Json{{"type", "act"}, {"slot", 6}},
                           Json{{"type", "hit"}, {"damage", 0}}};
  const auto beats = scheduleBeats(events, {0, 3, 6}, 3, 1, 0.15);
  ASSERT_GE(beats.size(), 4u);
  EXPECT_EQ(beats[0].name, "act");
  EXPECT_EQ(beats[1].name, "blank");
  EXPECT_EQ(beats[1].cell, 3);
  EXPECT_EQ(beats[2].name, "act");
  EXPECT_EQ(beats[2].cell, 6);
}

TEST(Beats, AKillHushesThenShowsTheKillThenPaysRewardAndBounty) {
  std::vector<Json> events{Json{{"type", "defeated"}, {"reward", 20}, {"bounty", 20}}};
  const auto beats = scheduleBeats(events, {}, 3, 1, 0.15);
  ASSERT_EQ(beats.size(), 4u);
  EXPECT_EQ(beats[0].name, "hush");
  EXPECT_EQ(beats[1].name, "kill-cam");
  EXPECT_EQ(beats[2].name, "bounty");
  // Ten coins each: 0.6 + 9 x 0.07 s, and 0.35 s between the two.
  EXPECT_NEAR(payoutTime(20, 20), 2 * (0.6 + 9 * 0.07) + 0.35, 1e-9);
  // For 20 and 20 the payout takes 2 × 1.23 + 0.35 = 2.81 s, and the beat holds 0.5 s longer. A
  // kill that pays nothing still gets its bounty beat, held for 1 s.
  EXPECT_NEAR(beats[2].hold, payoutTime(20, 20) + 0.5, 1e-9);
  EXPECT_NEAR(scheduleBeats({Json{{"type", "defeated"}}}, {}, 3, 1, 0)[2].hold, 1, 1e-9);
}

// The spun event makes no beat of its own, so the first beat is the coins' at 1.5 s, the lead
// passed in.
TEST(Beats, ASpinsBeatsWaitForTheReelsAndEveryBatchEnds) {
  const auto beats = scheduleBeats({Json{{"type", "spun"}}, Json{{"type", "turn-coins"}, {"coins", 3}}}, {}, 3, 1, 1.5);
  ASSERT_EQ(beats.size(), 2u);
  EXPECT_NEAR(beats[0].at, 1.5, 1e-9);
  EXPECT_EQ(beats[1].name, "end");
  EXPECT_NEAR(beats[1].at, 1.5 + 0.64, 1e-9);
}

// A nudge scrolls one cell down onto the new top symbol, so the old bottom
// one leaves below; a reroll scrolls the whole old window away.
TEST(ReelMotion, ANudgeScrollsACellAndARerollAWholeWindow) {
  // Every strip opens with an empty cell, so the new symbols start at index 1 and the scroll runs
  // from its start index down to 1: one cell for a nudge (2 to 1), three for a reroll (4 to 1).
  struct Case {
    bool nudge;
    std::vector<std::string> shown, fresh, strip;
    double from, dur;
  };
  const std::vector<Case> cases{
      {true, {"a", "b", "c"}, {"n", "a", "b"}, {"", "n", "a", "b", "c"}, 2, 0.22},
      {false, {"a", "b", "c"}, {"x", "y", "z"}, {"", "x", "y", "z", "a", "b", "c"}, 4, 0.4},
      {true, {"a", "", "c"}, {"n", "a", ""}, {"", "n", "a", "", "c"}, 2, 0.22},
  };
  for (const Case& c : cases) {
    const ReelScroll got = scrollOf(c.shown, c.fresh, c.nudge);
    EXPECT_EQ(got.strip, c.strip) << c.nudge;
    EXPECT_DOUBLE_EQ(got.from, c.from);
    EXPECT_DOUBLE_EQ(got.dur, c.dur);
    // Where it starts the window shows what it showed before the move.
    for (std::size_t w = 0; w < c.shown.size(); ++w)
      EXPECT_EQ(got.strip[static_cast<std::size_t>(got.from) + w], c.shown[w]) << c.nudge << " row " << w;
    // Where it stops, the new symbols.
    for (std::size_t w = 0; w < c.fresh.size(); ++w) EXPECT_EQ(got.strip[1 + w], c.fresh[w]);
  }
}

}  // namespace
}  // namespace jamboree::view
