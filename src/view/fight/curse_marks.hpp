// The marks the outlaw's curses leave on the cells: lips on kissed cells while
// the reels spin or a line fires, the rest of a kissed reel veiled while the
// line is picked, card backs over blind reels, and a no-entry sign over every
// symbol of the snubbed kind.
#pragma once
#include <string>
#include <vector>

namespace jamboree::view {

struct CurseInput {
  std::string phase;
  bool revealing = false, firing = false, history = false;
  int reels = 0, rows = 0;
  std::vector<bool> moving;        // per reel
  std::vector<std::string> kinds;  // per cell ("" empty)
  std::vector<int> hearts, blind;  // kissed cells, blind reels
  std::string snubbing;            // the snubbed symbol kind, if any
};

struct CurseMarks {
  std::vector<int> lips, veiled, blind, snubbed;  // cells, in order
  bool operator==(const CurseMarks&) const = default;
};

CurseMarks curseMarks(const CurseInput& in);

}  // namespace jamboree::view
