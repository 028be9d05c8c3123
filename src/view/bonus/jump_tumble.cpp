/*
 * Pure arithmetic without kept state: planTumble maps cleared cells to falls, and jumpStart adds
 * up the timings into the opening's moments, so both give the same answer for the same input.
 */
#include "view/bonus/jump_tumble.hpp"

#include <algorithm>

namespace jamboree::view {

std::vector<CellFall> planTumble(int reels, int rows, const std::vector<int>& gone) {
  std::vector<CellFall> out(static_cast<std::size_t>(std::max(0, reels * rows)));
  for (int n = 0; n < reels; ++n) {
    // Flags, not a tally, so a cell listed twice in `gone` counts once. With 3 rows and cell 2
    // gone, cell 0 is fresh and cells 1 and 2 each fall by 1.
    std::vector<bool> cleared(static_cast<std::size_t>(rows));
    for (int c : gone)
      if (c >= n * rows && c < (n + 1) * rows) cleared[static_cast<std::size_t>(c - n * rows)] = true;
    const int emptied = static_cast<int>(std::count(cleared.begin(), cleared.end(), true));
    // The new cells stand on top, each falling the emptied count...
    for (int w = 0; w < emptied; ++w) out[static_cast<std::size_t>(n * rows + w)] = {emptied, true};
    // ...and each kept cell falls by the gaps beneath it.
    int below = 0;
    for (int w = rows - 1; w >= 0; --w) {
      if (cleared[static_cast<std::size_t>(w)]) {
        ++below;
        continue;
      }
      out[static_cast<std::size_t>(n * rows + w + below)] = {below, false};
    }
  }
  return out;
}

JumpStart jumpStart(double setupSaid, int rows, int reels, const JumpTimings& t) {
  JumpStart s;
  const double first = setupSaid + t.afterLanding, row = t.clear + t.fall + t.rowHold;
  s.rowClears.resize(static_cast<std::size_t>(std::max(0, rows)));
  // The bottom row goes first: with 3 rows, row 2 crumbles at `first`, row 0 two row lengths
  // later.
  for (int w = 0; w < rows; ++w) s.rowClears[static_cast<std::size_t>(w)] = first + (rows - 1 - w) * row;
  s.drop = first + std::max(0, rows) * row;
  s.landed = s.drop + t.lead + std::max(0, reels - 1) * t.gap + t.fall;
  s.hold = s.landed + t.settle;
  return s;
}

}  // namespace jamboree::view
