// The stampede's spins: when each free cell stops and how long a spin holds.
#include <gtest/gtest.h>

#include "view/bonus/herd_timing.hpp"

namespace jamboree::view {
namespace {

TEST(HerdTiming, CellsStopOneAfterAnotherAndOnlyTheLastTeases) {
  struct Case {
    int cells;
    bool final;
    double lastTease;  // what the last cell adds
  };
  for (const Case& c : {Case{15, false, 0}, Case{15, true, 0.8}, Case{3, false, 0.48}, Case{3, true, 0.8},
                        Case{1, true, 0.8}}) {
    SCOPED_TRACE(c.cells);
    const auto stops = herdStops(c.cells, c.final);
    ASSERT_EQ(static_cast<int>(stops.size()), c.cells);
    for (std::size_t k = 1; k < stops.size(); ++k) EXPECT_GT(stops[k], stops[k - 1]);
    const double gap = c.cells > 1 ? std::min(0.35, 2.2 / (c.cells - 1)) : 0.35;
    const int k = c.cells - 1;
    EXPECT_NEAR(stops.back(), std::min(k, 6) * 0.05 + 0.7 + k * gap + c.lastTease, 1e-9);
  }
}

TEST(HerdTiming, ManyCellsSqueezeTheirStopsIntoTheLimit) {
  const auto stops = herdStops(25, false);
  // 24 gaps of 2.2 / 24: the stops fit in 2.2 s after the staggered starts.
  EXPECT_NEAR(stops.back() - stops.front(), 6 * 0.05 + 2.2, 1e-9);
}

TEST(HerdTiming, ASpinHoldsForItsStopsAndTheSettle) {
  // One cell left on the final spin: the spin, the tease and the settle.
  EXPECT_NEAR(herdHold(1, 1, true), 0.7 + 0.8 + 1.1, 1e-9);
  // The larger of this spin's and the last spin's free cells sets the gaps.
  EXPECT_NEAR(herdHold(4, 9, false), 0.7 + 0 + 1.1 + 6 * 0.05 + 0.275 * 8, 1e-9);
  // Every stop lies inside the hold.
  for (int cells : {1, 2, 5, 15, 25})
    for (bool final : {false, true}) EXPECT_LT(herdStops(cells, final).back(), herdHold(cells, cells, final));
}

}  // namespace
}  // namespace jamboree::view
