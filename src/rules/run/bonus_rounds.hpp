// The pending round of each bonus game, as the run record holds it while the
// game plays (the phase is the bonus id). The bonus rules give their meaning.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jamboree::rules {

// A fired symbol's act as a bonus round keeps it (amounts rounded).
struct RoundAct {
  int slot = 0, uid = 0;
  std::string kind;
  Amounts amounts;
  int hex = 0, chain = 0;
  double mult = 1;
  bool lucky = false;
  int next = 0, respin = 0, grows = 0;
  bool burnt = false, broke = false, back = false;
  int gored = 0;
  bool operator==(const RoundAct&) const = default;
};

struct StampedeLock {
  int slot = 0;
  std::string coin;  // nugget, shield, minor (major in old saves)
  int damage = 0, guard = 0, pays = 0;
  bool operator==(const StampedeLock&) const = default;
};

struct StampedeRound {
  std::optional<bool> banked;
  int remaining = 0;
  std::vector<StampedeLock> locked;
  std::optional<int> x;  // the multiplier; absent reads as 1
  int damage = 0, guard = 0, coins = 0;
  bool first = false;
  bool operator==(const StampedeRound&) const = default;
};

struct SpinRound {
  std::vector<std::string> wedges;  // cowboy, desert, gold, blank, wild or sin
  int remaining = 0, multiplier = 1, spins = 0;
  std::optional<int> landed;
  Amounts totals;
  std::optional<Amounts> base;  // the bag's worth
  bool operator==(const SpinRound&) const = default;
};

struct BlastLink {
  std::string along;  // row or column
  int from = 0;       // the wild it follows
  std::vector<int> path;
  std::vector<RoundAct> acts;
  Amounts amounts;
  bool operator==(const BlastLink&) const = default;
};

struct BlastRound {
  Grid grid;
  std::optional<int> chosen;
  Amounts row, column, totals;
  std::vector<RoundAct> rowActs, columnActs;
  std::vector<BlastLink> chain;
  bool operator==(const BlastRound&) const = default;
};

struct HuntRound {
  std::vector<std::optional<std::string>> deck;  // per cell: shoot, guard, pays, spooked, or none (golden)
  std::vector<int> golden;                       // per cell: the multiplier it adds, 0 if not golden
  std::vector<int> picked;
  int shots = 0;
  std::optional<int> x0;  // the starting multiplier
  Amounts values, totals;
  std::optional<bool> banked;
  bool operator==(const HuntRound&) const = default;
};

struct BuffaloRound {
  int step = 0;
  Amounts totals;
  std::optional<int> extra;  // wilds of the waves so far
  bool operator==(const BuffaloRound&) const = default;
};

struct SkyRound {
  int remaining = 0, spins = 0;
  std::optional<std::string> suit;
  std::vector<std::vector<Cell>> reels;        // per reel a tower of drawn cells
  std::vector<std::pair<int, int>> hits;        // [reel, index]
  Amounts amounts, totals;
  int mult = 1;
  Amounts won;
  bool fired = false;
  bool operator==(const SkyRound&) const = default;
};

struct DuelRound {
  Amounts base;
  int draws = 0, clean = 0;
  bool over = false;
  std::optional<double> x;
  std::optional<Amounts> won;
  std::optional<double> zoneX;
  std::optional<int> turns;
  bool operator==(const DuelRound&) const = default;
};

struct DropBucket {
  std::string kind;  // attack, guard, coins, multiplier, reducer, empty
  double value = 0, w = 1;
  bool operator==(const DropBucket&) const = default;
};

struct DropRound {
  std::vector<DropBucket> buckets;
  int balls = 0;
  std::vector<int> landed;
  Amounts sums;
  double mult = 1;
  bool operator==(const DropRound&) const = default;
};

struct RushRound {
  int remaining = 0, spins = 0, multiplier = 1;
  std::vector<int> sticky;
  Amounts totals;
  bool operator==(const RushRound&) const = default;
};

}  // namespace jamboree::rules
