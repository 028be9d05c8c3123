// The Wheel of Second Chances in motion: its pegs, the tease and its edge,
// where every spin comes to rest, and the pointer's ticks.
#include "view/wheel/wheel_motion.hpp"

#include <gtest/gtest.h>

#include "rules/bust/wheel.hpp"
#include "view/wheel/wheel_sheet.hpp"

namespace jamboree::view {
namespace {

std::vector<bool> luckyOf(int coins, int cost) {
  const rules::WheelShape shape = rules::wheelShape(coins, cost);
  rules::Wheel w;
  w.coins = coins;
  w.cost = cost;
  w.wedges = shape.wedges;
  w.lucky = shape.lucky;
  std::vector<bool> out;
  for (int t = 0; t < shape.wedges; ++t) out.push_back(rules::isLucky(w, t));
  return out;
}

TEST(WheelMotion, PegsPerWedgeThinOutOnACrowdedRim) {
  const std::vector<std::pair<int, int>> cases{{2, 3}, {6, 3}, {10, 3}, {12, 3}, {13, 2}, {18, 2}, {19, 1}, {24, 1}};
  for (auto [wedges, pegs] : cases) EXPECT_EQ(pegsPerWedge(wedges), pegs) << wedges << " wedges";
}

TEST(WheelMotion, TheTeaseFollowsTheHashOfTheLandedWedge) {
  struct Case {
    int landed, wedges;
    double hash;
    bool teases;
  };
  const std::vector<Case> cases{{0, 10, 0.013842, true}, {2, 10, 0.08566, true},  {5, 10, 0.534544, false},
                                {1, 6, 0.273304, true},  {3, 6, 0.437167, true},  {23, 24, 0.828831, false}};
  for (const Case& c : cases) {
    EXPECT_NEAR(teaseHash(c.landed, c.wedges), c.hash, 1e-5) << c.landed << " of " << c.wedges;
    EXPECT_EQ(spinTeases(c.landed, c.wedges), c.teases) << c.landed << " of " << c.wedges;
  }
}

TEST(WheelMotion, ATeaseHangsAtTheEdgeWhoseNeighbourHasTheOtherOutcome) {
  // 6 of 10: wedges 1, 3, 4, 6, 8 and 9 save.
  const std::vector<bool> sixOfTen = luckyOf(6, 10);
  ASSERT_EQ(sixOfTen, (std::vector<bool>{false, true, false, true, true, false, true, false, true, true}));
  struct Case {
    int landed;
    TeaseEdge edge;
  };
  const std::vector<Case> cases{
      {2, TeaseEdge::tipsOver},   // busted between two saved: from the saved wedge above, it tips over
      {3, TeaseEdge::fallsBack},  // saved, the wedge above saved too: it crawls to the busted wedge below and falls back
      {4, TeaseEdge::tipsOver},   // saved, a busted wedge above
      {9, TeaseEdge::tipsOver},   // saved, wrapping round to the busted wedge 0
      {8, TeaseEdge::fallsBack},  // saved under a saved wedge, over a busted one
  };
  for (const Case& c : cases) EXPECT_EQ(teaseEdge(sixOfTen, c.landed), c.edge) << "wedge " << c.landed;
  // All one outcome round it: it tips over.
  EXPECT_EQ(teaseEdge(luckyOf(1, 100), 5), TeaseEdge::tipsOver);
}

TEST(WheelMotion, EverySpinComesToRestOnTheLandedWedgeAfterFourTurns) {
  const WheelTimings t;
  for (auto [coins, cost] : std::vector<std::pair<int, int>>{{6, 10}, {3, 6}, {10, 48}, {1, 100}, {1, 2}}) {
    const std::vector<bool> lucky = luckyOf(coins, cost);
    const int wedges = static_cast<int>(lucky.size());
    for (double from : {0.0, 123.4, -50.0})
      for (int landed = 0; landed < wedges; ++landed)
        for (double landAt : {0.3, 0.65}) {
          SCOPED_TRACE(testing::Message() << coins << "/" << cost << " from " << from << " on " << landed << " at " << landAt);
          const WheelSpin s = planWheelSpin(from, landed, lucky, landAt);
          EXPECT_EQ(s.tease, spinTeases(landed, wedges));
          EXPECT_GE(s.stop - from, 360.0 * t.turns - 360.0 / wedges);
          EXPECT_EQ(wedgeUnderPointer(s.stop, wedges), landed);
          EXPECT_DOUBLE_EQ(wheelRotation(s, s.length), s.stop);
          EXPECT_LE(s.length, t.windS + t.spinS + t.rockS + 1e-9);
          // It winds back before it goes.
          EXPECT_LT(wheelRotation(s, t.windS * 0.9), from);
          if (s.tease) {
            // The hang is against the edge's peg, on the far side for a tip-over.
            const double hangAt = s.length - t.tipS - t.hangS / 2;
            EXPECT_DOUBLE_EQ(wheelRotation(s, hangAt), s.hang);
            const int hangWedge = wedgeUnderPointer(s.hang, wedges);
            EXPECT_EQ(hangWedge, s.edge == TeaseEdge::tipsOver ? (landed + 1) % wedges : landed);
          } else {
            // A plain stop lands inside the wedge, rocks past and comes back.
            EXPECT_GT(wheelRotation(s, t.windS + t.spinS), s.stop);
          }
        }
  }
}

TEST(WheelMotion, ThePointerTicksAtThePegsNeverTooFastAndLowerAsItSlows) {
  const std::vector<bool> lucky = luckyOf(6, 10);
  for (int landed : {2, 5}) {
    const WheelSpin s = planWheelSpin(0, landed, lucky, 0.5);
    const std::vector<PegTick> ticks = pegTicks(s, 10);
    ASSERT_FALSE(ticks.empty());
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i].time - ticks[i - 1].time, 0.03 - 1e-9);
      EXPECT_LE(ticks[i].time, s.length + 1e-9);
    }
    // Fast after the let-go (ticks held back to one every 0.03 s), slow and low at the end.
    bool heldBack = false;
    double topPitch = 0;
    for (std::size_t i = 1; i < ticks.size() && ticks[i].time < 1.5; ++i) {
      heldBack = heldBack || ticks[i].time - ticks[i - 1].time < 0.035;
      topPitch = std::max(topPitch, ticks[i].pitch);
    }
    EXPECT_TRUE(heldBack);
    EXPECT_GT(topPitch, ticks.back().pitch + 0.1);
    EXPECT_GT(ticks.back().time, s.length - 1.2);
  }
  // A slow pass over a crowded rim ticks once a peg: the last turn's ticks
  // are the pegs it passed, three a wedge on ten wedges.
  const WheelTimings slow{.spinS = 40};
  const WheelSpin s = planWheelSpin(0, 5, lucky, 0.5, slow);
  const std::vector<PegTick> ticks = pegTicks(s, 10, 0.03, slow);
  const double spacing = 12;
  int passed = 0;
  for (double r = 0; r < s.stop; r += spacing) ++passed;
  EXPECT_NEAR(static_cast<double>(ticks.size()), passed, 3);
}

TEST(WheelSheet, TheShippedSheetGivesTheSpinItsNumbers) {
  const WheelTimings t = WheelSheet::shipped().timings();
  EXPECT_DOUBLE_EQ(t.windDeg, 14);
  EXPECT_DOUBLE_EQ(t.windS, 0.22);
  EXPECT_EQ(t.turns, 4);
  EXPECT_DOUBLE_EQ(t.spinS, 4);
  EXPECT_DOUBLE_EQ(t.hangS, 0.32);
  EXPECT_DOUBLE_EQ(t.tipEase, 2.6);
  EXPECT_DOUBLE_EQ(WheelSheet::shipped()("size-px"), 300);
  EXPECT_DOUBLE_EQ(WheelSheet::shipped()("centre"), 0.45);
  const WheelLook look = WheelSheet::shipped().look();
  EXPECT_DOUBLE_EQ(look.sizePx, 300);
  EXPECT_EQ(look.rays, 6);
  EXPECT_DOUBLE_EQ(look.riseS, 0.85);
}

TEST(WheelSheet, ABadNumberNamesItsVariable) {
  const WheelSheet sheet = WheelSheet::fromText(":root { --wheel-spin-s: 3.5; --wheel-turns: four; --wheel-ease: 2 /* slow */; }");
  EXPECT_DOUBLE_EQ(sheet("spin-s"), 3.5);
  EXPECT_DOUBLE_EQ(sheet("ease"), 2);
  const std::vector<std::pair<std::string, std::string>> cases{
      {"turns", "wheel.css: --wheel-turns is not a number"},
      {"rays", "wheel.css: --wheel-rays is missing; add it to the sheet's :root"}};
  for (const auto& [name, message] : cases) {
    try {
      sheet(name);
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // The spin's numbers are read together, so one bad one stops them all.
  try {
    sheet.timings();
    ADD_FAILURE() << "the timings were read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "wheel.css: --wheel-wind-s is missing; add it to the sheet's :root");
  }
}

}  // namespace
}  // namespace jamboree::view
