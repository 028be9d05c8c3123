// The orbs a fired symbol sends to the HUD: which kinds leave and when, and
// the arc they fly.
#include "view/fight/orb_flight.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

TEST(OrbFlight, EachKindLeavesInItsTurn) {
  struct Case {
    int shots, guard, coins;
    std::vector<OrbLaunch> want;
  };
  const std::vector<Case> cases{
      {8, 0, 0, {{"shots", 8, 0}}},
      {8, 5, 2, {{"shots", 8, 0}, {"guard", 5, 0.08}, {"coins", 2, 0.16}}},
      {0, 5, 2, {{"guard", 5, 0}, {"coins", 2, 0.08}}},
      {3, 0, 2, {{"shots", 3, 0}, {"coins", 2, 0.08}}},
      {0, 0, 0, {}},
      {-2, 0, 4, {{"coins", 4, 0}}},  // a hex's loss sends no orb
  };
  for (const Case& c : cases) {
    const auto got = orbLaunches(c.shots, c.guard, c.coins);
    ASSERT_EQ(got.size(), c.want.size()) << c.shots << " " << c.guard << " " << c.coins;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.want[i].kind);
      EXPECT_EQ(got[i].amount, c.want[i].amount);
      EXPECT_NEAR(got[i].delay, c.want[i].delay, 1e-9);
    }
  }
}

TEST(OrbFlight, TheArcLeavesAndLandsOnItsPointsAndRisesMidway) {
  const render::Point from{100, 400}, to{300, 100};
  struct Case {
    double u;
    float x, y;
  };
  // Midway: half the way across, lifted 50 + 0.15 × 200 = 80 above the line.
  const std::vector<Case> cases{{0, 100, 400}, {1, 300, 100}, {0.5, 200, 250 - 80}, {-1, 100, 400}, {2, 300, 100}};
  for (const Case& c : cases) {
    const render::Point p = orbPoint(from, to, c.u);
    EXPECT_NEAR(p.x, c.x, 1e-3) << c.u;
    EXPECT_NEAR(p.y, c.y, 1e-3) << c.u;
  }
  // Eased: a tenth of the time covers less than a tenth of the way.
  EXPECT_LT(orbPoint(from, to, 0.1).x, 120);
}

}  // namespace
}  // namespace jamboree::view
