// The buffalo blast's clock once the dynamite is locked, kept apart from the
// drawing: which cells blow and when (the row and reel farthest first, the
// chosen cell last and biggest), when the row, the reel and each fuse chain
// are counted and banked, and where the dynamite hops while it waits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::view {

struct BlastTiming {
  double fuse = 1.15, cadence = 0.22, pause = 2.2, hold = 0.46, settle = 0.6;
  double light = 0.15, actStep = 0.32, bankGap = 0.7;
  double chainLead = 0.35, chainStep = 0.09, chainLight = 0.3;
  double hopMin = 0.18, hopMax = 0.24;
  double startDelay = 0.8;  // the boulders land before the dynamite comes
  double endDelay = 0.12, endRowGap = 0.04, endFade = 0.35, endHold = 0.9;
};

// What the blast's rules decided, as far as the clock needs it.
struct BlastChainShape {
  int from = 0;
  std::vector<int> path;
  int acts = 0;
};
struct BlastShape {
  int rows = 3, reels = 3, chosen = 0;
  int rowActs = 0, columnActs = 0;
  std::vector<BlastChainShape> chains;
};
// The shape of a round in the rules' JSON form (the `blast-choice` event's `round`).
BlastShape blastShape(const rules::Json& round, int reels);
BlastShape blastShape(const rules::BlastRound& round, int rows, int reels);

// The chosen cell's row and reel, farthest first by Manhattan distance from
// it, ties in cell order; the chosen cell itself comes last.
std::vector<int> blastOrder(int rows, int reels, int chosen);

struct BlastBurst {
  int cell = 0;
  double at = 0, pitch = 1;
  bool big = false;    // the chosen cell's own explosion
  int chain = -1;      // the fuse chain that set it off, or -1
};
// A group counted and banked: the row, the reel, or a fuse chain.
struct BlastCount {
  std::string what;  // "row", "column" or "chain"
  int chain = -1;
  double fuseAt = 0;   // a chain's fuse catching at its source
  double lightAt = 0;  // the group lights
  double firstActAt = 0;
  int acts = 0;
  double bankedAt = 0;  // "ROW BANKED" and the like
};
struct BlastPlan {
  std::vector<BlastBurst> bursts;
  double chargeAt = 0, tensionHoldAt = 0, finalAt = 0;
  std::vector<BlastCount> counts;
  double end = 0;
};
BlastPlan blastPlan(const BlastShape& shape, const BlastTiming& t = {});

// How long the end holds the board: the rest of the boulders go row by row.
double blastEndLength(int rows, const BlastTiming& t = {});

// The dynamite's hops: a small generator of its own, seeded from the run so a
// replay hops alike; each hop lands on another cell after 0.18 to 0.24 s.
class DynamiteHops {
 public:
  DynamiteHops(std::uint32_t seed, int cells);
  int cell() const { return cell_; }
  // The wait before the next hop, and the hop itself.
  double nextGap(const BlastTiming& t = {});
  int hop();

 private:
  double unit();
  std::uint32_t state_;
  int cells_, cell_ = 0;
};

}  // namespace jamboree::view
