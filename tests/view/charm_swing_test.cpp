// A tapped charm swings about the top of its cord and settles by itself.
#include <gtest/gtest.h>

#include <cmath>

#include "view/fight/charm_swing.hpp"

namespace jamboree::view {
namespace {

// Steps a swing at 60 frames a second until it settles; gives the frames taken.
int settle(CharmSwing& s, double* widest = nullptr) {
  int frames = 0;
  while (s.step(1.0 / 60) && frames < 6000) {
    ++frames;
    if (widest) *widest = std::max(*widest, std::abs(s.angle));
  }
  return frames;
}

TEST(CharmSwing, ATapSetsItRockingAndItSettlesAtRest) {
  CharmSwing s;
  EXPECT_FALSE(s.step(1.0 / 60)) << "a charm at rest stays still";
  s.tap();
  EXPECT_DOUBLE_EQ(s.speed, 1.3) << "forward from rest";
  double widest = 0;
  const int frames = settle(s, &widest);
  EXPECT_GT(frames, 60) << "it rocks for more than a second";
  EXPECT_LT(frames, 600) << "and settles within ten";
  EXPECT_GT(widest, 0.1);
  EXPECT_LE(widest, 0.25) << "never past the clamp";
  EXPECT_EQ(s.angle, 0);
  EXPECT_EQ(s.speed, 0);
}

TEST(CharmSwing, TapsPushTheWayItAlreadySwingsAndPileUpToTheClamp) {
  struct Case {
    double speed, after;
  };
  for (const Case c : {Case{0, 1.3}, Case{0.5, 1.8}, Case{-0.5, -1.8}}) {
    CharmSwing s{0.01, c.speed};
    s.tap();
    EXPECT_DOUBLE_EQ(s.speed, c.after) << c.speed;
  }
  CharmSwing s;
  for (int i = 0; i < 6; ++i) s.tap();
  for (int i = 0; i < 30; ++i) s.step(1.0 / 60);
  EXPECT_LE(std::abs(s.angle), 0.25);
}

TEST(CharmSwing, TheTagTurnsAboutTheTopOfItsCord) {
  EXPECT_EQ(CharmSwing{}.style(37), "") << "nothing at rest";
  const CharmSwing s{0.2, 0};
  EXPECT_EQ(s.style(37), "rotate: 11.46deg; translate: -7.35px -0.74px");
  // The top of the node, 37 above its centre, turned with it and shifted, stays where it hung.
  const double dx = -7.35, dy = -0.74;
  EXPECT_NEAR(37 * std::sin(0.2) + dx, 0, 0.01);
  EXPECT_NEAR(-37 * std::cos(0.2) + dy, -37, 0.01);
}

}  // namespace
}  // namespace jamboree::view
