// The buffalo jump's falling cells, as pure numbers shared by the machine
// view, the jump show and their tests: which cells of a reel fall how far once
// its cleared cells shatter, and the start's clock (the rows crumbling from the
// bottom up, then the new grid dropping in).
#pragma once
#include <vector>

namespace jamboree::view {

// One cell of the grid after a tumble, at its resting place (cells run down
// each reel, reel by reel).
struct CellFall {
  int drop = 0;        // cells it falls from where it stood (0: it stays put)
  bool fresh = false;  // drawn afresh: it falls in from above the window
};

// Only the cells above a gap fall, each by the cleared cells below it; the
// reel's top is filled by as many new cells, falling in from above by that
// count. Cells outside the grid in `gone` are ignored.
std::vector<CellFall> planTumble(int reels, int rows, const std::vector<int>& gone);

struct JumpTimings {
  double afterLanding = 0.2;  // JUMP_AFTER_LANDING_S: after the setup sound
  double clear = 0.14;        // BUFFALO_CLEAR_S: a row crumbles
  double fall = 0.42;         // TUMBLE_FALL_S: its dust falls, as a reel falls
  double rowHold = 0.08;      // BUFFALO_ROW_HOLD_S: before the next row goes
  double gap = 0.11;          // TUMBLE_GAP_S: between two reels' drops
  double lead = 0.14;         // a tumble's first reel waits this long
  double settle = 0.6;        // the grid rests before the first wave
};

struct JumpStart {
  std::vector<double> rowClears;  // by row (0 is the top): when it crumbles
  double drop = 0;                // the new grid starts dropping in
  double landed = 0;              // the last reel has landed
  double hold = 0;                // the reveal holds the start this long
};

// `setupSaid`: the said length of the start's "jump-setup".
JumpStart jumpStart(double setupSaid, int rows, int reels, const JumpTimings& t = {});

}  // namespace jamboree::view
