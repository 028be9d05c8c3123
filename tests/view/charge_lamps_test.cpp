// The charge meter's lamps: where each arc lies and how each lamp looks.
#include <gtest/gtest.h>

#include <cmath>

#include "decl/css/tokens.hpp"
#include "view/fight/charge_lamps.hpp"

namespace jamboree::view {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint32_t token(const char* name) { return css::token(name).rgb; }

TEST(ChargeLamps, ArcsShareTheSweepOverTheTopWithEvenGaps) {
  struct Case {
    int lamps;
    double length;
  };
  for (const Case c : {Case{5, (1.03 * kPi - 0.3) / 5}, Case{3, (1.03 * kPi - 0.15) / 3}, Case{1, 1.03 * kPi}}) {
    SCOPED_TRACE(c.lamps);
    const auto arcs = lampArcs(c.lamps);
    ASSERT_EQ(static_cast<int>(arcs.size()), c.lamps);
    EXPECT_NEAR(arcs.front().start, 0.985 * kPi, 1e-9);
    EXPECT_NEAR(arcs.back().end, 0.985 * kPi + 1.03 * kPi, 1e-9);
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      EXPECT_NEAR(arcs[i].end - arcs[i].start, c.length, 1e-9);
      if (i > 0) {
        EXPECT_NEAR(arcs[i].start - arcs[i - 1].end, 0.075, 1e-9);
      }
    }
    // The sweep is centred on the top of the ring.
    EXPECT_NEAR((arcs.front().start + arcs.back().end) / 2, 1.5 * kPi, 1e-9);
  }
  EXPECT_NEAR(lampArcs(5)[0].end - lampArcs(5)[0].start, 0.587, 0.001);
  EXPECT_TRUE(lampArcs(0).empty());
}

TEST(ChargeLamps, LitUnlitFullBonusAndFlare) {
  const std::uint32_t unlit = mixColour(token("--cabinet-low"), token("--bulb-off"), 0.28);
  LampState s;
  s.lamps = 5;
  s.lit = 3;
  EXPECT_EQ(lampLook(0, s).colour, token("--tease"));
  EXPECT_EQ(lampLook(2, s).colour, token("--tease"));
  EXPECT_EQ(lampLook(3, s).colour, unlit);
  EXPECT_EQ(lampLook(4, s).swell, 0);

  // A full meter pulses between the lamp colour and pale yellow, and swells.
  s.lit = 5;
  s.time = kPi / 14;  // sin 7t = 1
  EXPECT_EQ(lampLook(4, s).colour, token("--art-yellow-light"));
  EXPECT_NEAR(lampLook(4, s).swell, 0.08 * 0.35, 1e-6);
  s.time = 0;
  EXPECT_EQ(lampLook(0, s).colour, mixColour(token("--tease"), token("--art-yellow-light"), 0.5));

  // During a bonus the lamps chase: neighbours are out of step.
  s.bonus = true;
  s.lit = 1;
  s.time = 0.3;
  EXPECT_NE(lampLook(0, s).colour, lampLook(1, s).colour);

  // A flare whitens the lamp and swells it, whatever its state.
  LampState f;
  f.lit = 0;
  f.flare = 1;
  EXPECT_EQ(lampLook(2, f).colour, 0xffffffu);
  EXPECT_NEAR(lampLook(2, f).swell, 0.25 * 0.35, 1e-6);
}

TEST(ChargeLamps, MixingColoursByChannel) {
  EXPECT_EQ(mixColour(0x000000, 0xffffff, 0), 0x000000u);
  EXPECT_EQ(mixColour(0x000000, 0xffffff, 1), 0xffffffu);
  EXPECT_EQ(mixColour(0x102030, 0x304050, 0.5), 0x203040u);
  EXPECT_EQ(mixColour(0x102030, 0x304050, 7), 0x304050u);  // clamped
}

}  // namespace
}  // namespace jamboree::view
