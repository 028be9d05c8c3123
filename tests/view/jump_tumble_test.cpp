// The buffalo jump's tumble: which cells fall how far once the cleared cells
// shatter, and when the start's rows crumble and its new grid drops in.
#include <gtest/gtest.h>

#include "view/bonus/jump_tumble.hpp"

namespace jamboree::view {
namespace {

std::vector<int> drops(const std::vector<CellFall>& plan) {
  std::vector<int> out;
  for (const CellFall& c : plan) out.push_back(c.fresh ? -c.drop : c.drop);  // negative: a new cell
  return out;
}

TEST(JumpTumble, OnlyCellsAboveAGapFallAndNewOnesFillTheTop) {
  struct Case {
    const char* name;
    std::vector<int> gone;
    std::vector<int> want;  // per resting cell (two reels of four rows): drop, negative for a new cell
  };
  const Case cases[] = {
      {"nothing cleared", {}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"the bottom cell: the three above fall one", {3}, {-1, 1, 1, 1, 0, 0, 0, 0}},
      {"the top cell: only a new one falls", {0}, {-1, 0, 0, 0, 0, 0, 0, 0}},
      {"two gaps: the cells fall by the gaps beneath them", {1, 3}, {-2, -2, 2, 1, 0, 0, 0, 0}},
      {"a second reel's own gap", {5, 6}, {0, 0, 0, 0, -2, -2, 2, 0}},
      {"a whole reel: it drops in anew", {4, 5, 6, 7}, {0, 0, 0, 0, -4, -4, -4, -4}},
      {"cells outside the grid count for nothing", {-1, 8, 40}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drops(planTumble(2, 4, c.gone)), c.want);
  }
}

TEST(JumpTumble, TheStartCrumblesTheRowsFromTheBottomUpThenDropsTheGrid) {
  // "jump-setup" said for 1.5 s, a grid of five reels of three rows.
  const JumpStart s = jumpStart(1.5, 3, 5);
  const double row = 0.14 + 0.42 + 0.08;
  ASSERT_EQ(s.rowClears.size(), 3u);
  EXPECT_NEAR(s.rowClears[2], 1.5 + 0.2, 1e-9);  // the bottom row goes first
  EXPECT_NEAR(s.rowClears[1], 1.7 + row, 1e-9);
  EXPECT_NEAR(s.rowClears[0], 1.7 + 2 * row, 1e-9);
  EXPECT_NEAR(s.drop, 1.7 + 3 * row, 1e-9);
  // The reels drop in one after another after the tumble's lead, each over the fall.
  EXPECT_NEAR(s.landed, s.drop + 0.14 + 4 * 0.11 + 0.42, 1e-9);
  EXPECT_GT(s.hold, s.landed);
  // A longer setup sound moves everything later by as much.
  EXPECT_NEAR(jumpStart(2.5, 3, 5).hold - s.hold, 1.0, 1e-9);
}

}  // namespace
}  // namespace jamboree::view
