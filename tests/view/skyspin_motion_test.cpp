// The big sky's beats and the buffalo spin's wheel: where every spin comes to
// rest, when it may tease, how the wheel rolls in, and when the sky's towers
// stop and its hits fire.
#include <gtest/gtest.h>

#include <cmath>

#include "view/bonus/sky_beats.hpp"
#include "view/bonus/sky_sheet.hpp"
#include "view/bonus/spin_wheel.hpp"

// Checks the motion rules of the buffalo spin's wheel and the big sky's towers, and how the sky's
// numbers are read from its sheet. The wheel tests follow one path: buffaloMayTease gives
// permission, buffaloTimings turns that into times, planBuffaloSpin plans the stop and
// wheelRotation plays the plan back. The sky tests ask skyBeats for a whole schedule in seconds
// and compare it with sums written out here, so retuning a beat means changing these numbers too.
// The sheet tests edit copies of kSkySheet, which is declared outside the namespaces because
// inside them it would name a different variable.
extern const char* const kSkySheet;

namespace jamboree::view {
namespace {

// A wheel of n wedges dealt round the suits, as a bag of every class deals it.
std::vector<std::string> wheelOf(int n) {
  static const std::vector<std::string> suits{"cowboy", "desert", "gold", "wild", "sin", "cowboy", "gold"};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(suits[static_cast<std::size_t>(i) % suits.size()]);
  return out;
}

// The inverse of a pitch ratio of 2^(s/12): a ratio of 1 gives 0 and a doubled pitch gives 12, so
// the sound tests can compare in whole semitones.
double semitones(double pitch) { return 12 * std::log2(pitch); }

TEST(BuffaloSpinWheel, EverySpinComesToRestOnTheLandedWedge) {
  for (int n : {1, 2, 3, 5, 8, 13, 20, 31, 47, 60}) {
    const auto wedges = wheelOf(n);
    for (int landed : {0, n / 2, n - 1})
      for (bool last : {false, true})
        for (double from : {0.0, 123.4, 1441.0})
          for (double landAt : {0.3, 0.65}) {
            // wheelRotation must be given timings that match the plan, so they come from the same
            // wedges, landing and last flag that planBuffaloSpin gets.
            const WheelTimings timings = buffaloTimings(buffaloMayTease(wedges, landed, last));
            const WheelSpin spin = planBuffaloSpin(from, wedges, landed, last, landAt);
            const std::string where = std::to_string(landed) + " of " + std::to_string(n) + (last ? ", last" : "");
            EXPECT_EQ(wedgeUnderPointer(spin.stop, n), landed) << where;
            EXPECT_NEAR(wheelRotation(spin, spin.length, timings), spin.stop, 1e-6) << where;
            // The way to the landed wedge may cut the turns short by up to one wedge: 6 degrees on
            // 60 wedges, a full turn on a wheel of one.
            EXPECT_GE(spin.stop - from, 360.0 * timings.turns - 360.0 / n) << where << ": it turns its whole turns";
          }
  }
}

TEST(BuffaloSpinWheel, ASpinMayTeaseBesideAWildOrOnTheLastSpin) {
  struct Case {
    std::vector<std::string> wedges;
    int landed;
    bool last, mayTease;
  };
  const std::vector<Case> cases{
      {{"cowboy", "wild", "desert", "gold"}, 0, false, true},   // the wild just after
      {{"cowboy", "wild", "desert", "gold"}, 2, false, true},   // the wild just before
      {{"wild", "desert", "gold", "cowboy"}, 3, false, true},   // round the wheel's seam
      {{"cowboy", "wild", "desert", "gold"}, 1, false, false},  // the wild itself, no wild beside it
      {{"cowboy", "desert", "gold", "sin"}, 1, false, false},
      {{"cowboy", "desert", "gold", "sin"}, 1, true, true},     // the last spin always may
      {{"sin"}, 0, false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(buffaloMayTease(c.wedges, c.landed, c.last), c.mayTease) << "wedge " << c.landed;
}

// None of these ten wedges is wild, so only the last flag can permit a tease. Permission is not
// yet a tease: spinTeases still picks by the landed wedge.
TEST(BuffaloSpinWheel, OnlyASpinThatMayTeaseTeasesAndTakesTheLongerTime) {
  const std::vector<std::string> plain{"cowboy", "desert", "gold", "sin", "cowboy", "desert", "gold", "sin", "gold", "sin"};
  int teased = 0;
  for (int landed = 0; landed < 10; ++landed) {
    EXPECT_FALSE(planBuffaloSpin(0, plain, landed, false, 0.5).tease) << "wedge " << landed;
    const WheelSpin last = planBuffaloSpin(0, plain, landed, true, 0.5);
    teased += last.tease ? 1 : 0;
    EXPECT_EQ(last.tease, spinTeases(landed, 10)) << "on the last spin the hash decides, wedge " << landed;
  }
  // Without this, the loop would also pass if neither the plan nor the hash ever teased.
  EXPECT_GT(teased, 0);
  EXPECT_DOUBLE_EQ(buffaloTimings(false).spinS, 1.65);
  EXPECT_DOUBLE_EQ(buffaloTimings(true).spinS, 3);
}

TEST(BuffaloSpinWheel, WedgesPayByTheirSuit) {
  const std::vector<std::pair<std::string, bool>> cases{{"cowboy", true}, {"desert", true}, {"gold", true},
                                                        {"wild", true},   {"sin", false},   {"blank", false}};
  for (const auto& [suit, pays] : cases) EXPECT_EQ(wedgePays(suit), pays) << suit;
}

// The argument counts the landings before this one, so the first sounds at the base pitch and the
// seventh, with six before it, a full octave up.
TEST(BuffaloSpinWheel, EachLandingSoundsTwoSemitonesAboveTheLast) {
  const std::vector<std::pair<int, double>> cases{{0, 0}, {1, 2}, {2, 4}, {5, 10}, {6, 12}};
  for (const auto& [before, up] : cases) EXPECT_NEAR(semitones(landingPitch(before)), up, 1e-9) << before;
}

TEST(BuffaloSpinWheel, TheWheelRollsInTurningAndBouncingLowerEachTime) {
  const BuffaloSpinLook look;
  const WheelRoll start = wheelRollIn(0), end = wheelRollIn(look.rollS);
  EXPECT_DOUBLE_EQ(start.left, 1);
  EXPECT_DOUBLE_EQ(start.rotation, -look.rollTurns * 360);
  EXPECT_DOUBLE_EQ(end.left, 0);
  EXPECT_DOUBLE_EQ(end.rotation, 0);
  EXPECT_DOUBLE_EQ(end.lift, 0);
  // The highest point of each bounce is lower than the one before.
  double lastPeak = 1e9;
  for (int k = 0; k < look.bounces; ++k) {
    // Samples the middle of each of the equal time slices, one per bounce; with three bounces that
    // would be 1/6, 3/6 and 5/6 of rollS.
    const double peak = wheelRollIn((k + 0.5) / look.bounces * look.rollS).lift;
    EXPECT_LT(peak, lastPeak) << "bounce " << k;
    EXPECT_LE(peak, look.bouncePx + 1e-9);
    lastPeak = peak;
  }
}

TEST(SkyBeats, TowersStopInTurnAndTheHitsFireAfterTheLast) {
  struct Case {
    int towers, hits;
    bool multiplied;
    double gap, totalAt, nextAt;
  };
  // The pick 0.85, the race 0.6, a stop every 0.26, the last settling 0.2 + 0.15.
  const double stopsEnd5 = 0.85 + 0.6 + 4 * 0.26 + 0.35;
  // Five towers stop from 1.45 to 2.49 and are settled at 2.84. Ten hits 0.09 apart put the last
  // at 3.65, the total at 3.90 and the next spin at 5.00, since a multiplier adds 0.5 to the usual
  // 0.6. Thirty hits at 0.09 would overrun the 1.3 cap, so their gap shrinks to 1.3 / 30. With no
  // hits the 0.25 before the total drops out as well.
  const std::vector<Case> cases{
      {5, 0, false, 0.09, stopsEnd5, stopsEnd5 + 0.6},
      {5, 10, true, 0.09, stopsEnd5 + 9 * 0.09 + 0.25, stopsEnd5 + 9 * 0.09 + 0.25 + 0.5 + 0.6},
      {5, 30, true, 1.3 / 30, stopsEnd5 + 29 * 1.3 / 30 + 0.25, stopsEnd5 + 29 * 1.3 / 30 + 0.25 + 1.1},
      {3, 1, false, 0.09, 0.85 + 0.6 + 2 * 0.26 + 0.35 + 0.25, 0.85 + 0.6 + 2 * 0.26 + 0.35 + 0.25 + 0.6},
  };
  for (const Case& c : cases) {
    const SkyBeats b = skyBeats(c.towers, c.hits, c.multiplied);
    const std::string where = std::to_string(c.towers) + " towers, " + std::to_string(c.hits) + " hits";
    // Asserted, not just expected: the loop below indexes by the tower count and would read past
    // the end of a shorter list.
    ASSERT_EQ(b.stops.size(), static_cast<std::size_t>(c.towers)) << where;
    for (int k = 0; k < c.towers; ++k) EXPECT_NEAR(b.stops[static_cast<std::size_t>(k)], 0.85 + 0.6 + 0.26 * k, 1e-9) << where;
    ASSERT_EQ(b.fires.size(), static_cast<std::size_t>(c.hits)) << where;
    for (int k = 0; k < c.hits; ++k) {
      EXPECT_NEAR(b.fires[static_cast<std::size_t>(k)], b.stopsEnd + c.gap * k, 1e-9) << where << ", hit " << k;
      EXPECT_LE(b.fires[static_cast<std::size_t>(k)] - b.stopsEnd, 1.3 + 1e-9) << where << ": every hit fires within the cap";
    }
    EXPECT_NEAR(b.totalAt, c.totalAt, 1e-9) << where;
    EXPECT_NEAR(b.nextAt, c.nextAt, 1e-9) << where;
  }
}

TEST(SkyBeats, ThePickFlicksNineTimesSlowingOntoTheSuit) {
  const SkyBeats b = skyBeats(5, 0, false);
  ASSERT_EQ(b.flicks.size(), 9u);
  EXPECT_DOUBLE_EQ(b.flicks.back(), 0.85);
  for (std::size_t i = 1; i < b.flicks.size(); ++i) {
    const double gap = b.flicks[i] - b.flicks[i - 1];
    // The first flick has no flick before it, so its own time, counted from zero, stands in as the
    // previous gap.
    const double before = i >= 2 ? b.flicks[i - 1] - b.flicks[i - 2] : b.flicks[0];
    EXPECT_GT(gap, before) << "flick " << i;
  }
}

TEST(SkyBeats, FirePitchClimbsToFourteenSemitones) {
  // The climb is spread over the hits: 14 * k / (hits - 1), so k = 7 of 15 is halfway at 7. A lone
  // hit would make that divisor zero and must stay at the base pitch.
  const std::vector<std::tuple<int, int, double>> cases{{0, 1, 0}, {0, 8, 0}, {7, 8, 14}, {14, 15, 14}, {7, 15, 7}};
  for (const auto& [k, hits, up] : cases) EXPECT_NEAR(semitones(skyFirePitch(k, hits)), up, 1e-9) << k << " of " << hits;
}

TEST(SkyBeats, CheersFollowHitsTimesTheMultiplier) {
  // The product counts, not the hits alone: 7 x 2 cheers like 14 x 1. Big starts at 14 and huge at
  // 30, with 13 and 29 just below each step.
  const std::vector<std::tuple<int, int, SkyCheer>> cases{{13, 1, SkyCheer::none}, {14, 1, SkyCheer::big}, {7, 2, SkyCheer::big},
                                                          {29, 1, SkyCheer::big},  {10, 3, SkyCheer::huge}, {0, 9, SkyCheer::none}};
  for (const auto& [hits, mult, cheer] : cases) EXPECT_EQ(skyCheer(hits, mult), cheer) << hits << " x" << mult;
}

TEST(SkyBeats, WildsClimbThePentatonicUpToItsCap) {
  // The steps are 0, 2, 4, 7 and 9 semitones; past the cap the pitch holds, so n = 9 with a cap of
  // 4 still sounds at 9.
  const std::vector<std::tuple<int, int, double>> cases{{0, 4, 0}, {1, 4, 2}, {2, 4, 4}, {3, 4, 7}, {4, 4, 9}, {9, 4, 9}};
  for (const auto& [n, cap, up] : cases) EXPECT_NEAR(semitones(pentatonicPitch(n, cap)), up, 1e-9) << n;
}

TEST(SkyBeats, TheFirstSpinWaitsLongerBeforeItSpinsItself) {
  EXPECT_DOUBLE_EQ(skyAutoWait(0), 2.6);
  EXPECT_DOUBLE_EQ(skyAutoWait(1), 1.1);
  EXPECT_DOUBLE_EQ(skyAutoWait(4), 1.1);
}

TEST(SkySheet, TheShippedSheetHoldsTheSkysNumbersAndSounds) {
  const SkyLook& shipped = shippedSkyLook();
  // Ties the sheet to the struct's defaults: a number changed in one has to be changed in the
  // other. The two literal checks below catch some changes made to both alike.
  EXPECT_EQ(shipped, SkyLook{});
  EXPECT_EQ(shipped.fireSound, "sky-fire");
  EXPECT_DOUBLE_EQ(shipped.pickS, 0.85);
}

// The shipped sheet with one value changed.
std::string shippedWith(const std::string& from, const std::string& to) {
  std::string css = kSkySheet;
  const auto at = css.find(from);
  // An ASSERT cannot be used in a function that returns a value, so a missing text is recorded as
  // a failure here and the sheet goes back unchanged.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? css : css.replace(at, from.size(), to);
}

TEST(SkySheet, ABadNumberIsNamed) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {shippedWith("--pick-s: 0.85", "--pick-s: soon"), "--pick-s"},
      {shippedWith("--tall-rows: 6", "--tall-rows: six"), "--tall-rows"},
      {".sky { --stars: 28; }", "--symbol-fill"},
  };
  for (const auto& [css, named] : cases) {
    try {
      readSkyLook(css);
      // Reached only if the bad sheet was accepted; without it a reader that never threw would
      // pass.
      ADD_FAILURE() << css << " was read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("sky.css"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace jamboree::view
