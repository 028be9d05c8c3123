// The piece of health that breaks off the bar: the span it takes, the white
// flash's timing, its jump and fall, its fade, and the bar's colours.
#include "view/fight/health_chip.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

// A bar 200 wide and 30 high at (100, 50): its well is 22.8 high.
constexpr render::Rect kBar{100, 50, 200, 30};

TEST(HealthChip, ThePieceRunsFromTheNewHealthToTheOld) {
  struct Case {
    const char* name;
    int before, after, max;
    float x, width;
  };
  const std::vector<Case> cases{
      {"a quarter of the bar", 100, 50, 200, 150, 50},
      {"a sliver is still 3 wide", 100, 99, 1000, 117, 3},
      {"a sliver at the bar's start stays on it", 1, 0, 1000, 100, 3},
      {"past zero and past full are held to the bar", 250, -20, 200, 100, 200},
  };
  for (const Case& c : cases) {
    const HealthChip chip = healthChip(kBar, c.before, c.after, c.max, 7);
    EXPECT_NEAR(chip.piece.x, c.x, 1e-3) << c.name;
    EXPECT_NEAR(chip.piece.width, c.width, 1e-3) << c.name;
    EXPECT_NEAR(chip.piece.height, 30 * 0.76f, 1e-3) << c.name;
    EXPECT_NEAR(chip.piece.y + chip.piece.height / 2, 65, 1e-3) << c.name;
  }
}

TEST(HealthChip, ItFlashesWhiteJumpsFallsAndFades) {
  for (std::uint32_t seed : {1u, 99u, 0xdeadbeefu}) {
    const HealthChip chip = healthChip(kBar, 100, 80, 100, seed);
    EXPECT_GE(chip.vx, 30);
    EXPECT_LE(chip.vx, 60);
    EXPECT_GE(chip.spin, 3);
    EXPECT_LE(chip.spin, 6);
    struct Step {
      double t;
      float white, alpha;
    };
    // White until 0.08 s, gone 0.15 s later; whole till 0.3 s, gone at 0.7 s.
    for (const Step& s : std::vector<Step>{{0, 1, 1}, {0.08, 1, 1}, {0.155, 0.5f, 1}, {0.23, 0, 1}, {0.3, 0, 1}, {0.5, 0, 0.5f}, {0.7, 0, 0}}) {
      const ChipPose p = chipPose(chip, s.t);
      EXPECT_NEAR(p.white, s.white, 1e-4) << "at " << s.t;
      EXPECT_NEAR(p.alpha, s.alpha, 1e-4) << "at " << s.t;
    }
    // Up at 170 px/s under 900 px/s²: highest after 0.189 s, 16 px up, back level at 0.378 s.
    const double top = kChipRise / kChipGravity;
    EXPECT_NEAR(chipPose(chip, top).dy, -16.06, 0.01);
    EXPECT_LT(chipPose(chip, top).dy, chipPose(chip, top - 0.05).dy);
    EXPECT_LT(chipPose(chip, top).dy, chipPose(chip, top + 0.05).dy);
    EXPECT_NEAR(chipPose(chip, 2 * top).dy, 0, 1e-3);
    EXPECT_NEAR(chipPose(chip, 0.5).dx, chip.vx * 0.5, 1e-3);
    EXPECT_NEAR(chipPose(chip, 0.5).angle, chip.spin * 0.5, 1e-3);
    // The bits fly apart from where it broke, every one falling back in the end.
    const ChipPose late = chipPose(chip, 0.6);
    for (const render::Point& b : late.bits) EXPECT_GT(b.y, -40);
    EXPECT_EQ(chipPose(chip, 0).bits[0].x, 0);
  }
}

TEST(HealthChip, TheBarsColourFollowsTheHealthLeft) {
  EXPECT_STREQ(hpToken(0.51), "--hp-high");
  EXPECT_STREQ(hpToken(0.5), "--gold");
  EXPECT_STREQ(hpToken(0.26), "--gold");
  EXPECT_STREQ(hpToken(0.25), "--hp-low");
  EXPECT_STREQ(hpToken(0), "--hp-low");
}

}  // namespace
}  // namespace jamboree::view
