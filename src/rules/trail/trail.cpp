/*
 * Draws the forks between outlaws and finds where a run stands among them. drawForkCounts sets how
 * many forks each gap gets, and drawTrail fills them into one flat list with no marks between
 * gaps. stretchBounds cuts that list up again from the counts, so a run's forks and trail must
 * come from the same draw. Both draws advance the same holder, so adding or reordering random
 * calls changes later results.
 */
#include "rules/trail/trail.hpp"

#include <algorithm>

#include "rules/tuning.hpp"

namespace jamboree::rules {

std::vector<int> drawForkCounts(RandomHolder& holder, const Catalog& catalog, const HeatRules& heat) {
  std::vector<int> counts;
  // Gaps lie between outlaws: 5 outlaws give 4 gaps, and one or none gives 0.
  int gaps = std::max(0, static_cast<int>(catalog.outlaws.size()) - 1);
  for (int b = 0; b < gaps; ++b) {
    const GapDef* gap = b < static_cast<int>(catalog.gaps.size()) ? &catalog.gaps[static_cast<std::size_t>(b)] : nullptr;
    int count = gap ? gap->min : 0;
    // The + 1 keeps max within reach: min 2 and max 4 choose among 3 counts. A fixed gap draws
    // nothing.
    if (gap && gap->max > gap->min) count += randomIndex(holder, gap->max - gap->min + 1);
    // Capped after the draw, so heat does not alter how many random numbers are used; the cap may
    // go below the gap's min.
    if (heat.forks) count = std::min(count, *heat.forks);
    counts.push_back(count);
  }
  return counts;
}

bool growthFits(const PlaceDef& place, int rowsLeft, int reelsLeft) {
  if (place.does == "row") return rowsLeft > 0;
  if (place.does == "reel") return reelsLeft > 0;
  if (place.does == "machine" || place.does == "grow") return rowsLeft > 0 || reelsLeft > 0;
  return true;
}

namespace {

// Walks the candidates by weight: the first whose share the draw falls in,
// the last when rounding runs the walk out.
const PlaceDef* pickByWeight(RandomHolder& holder, const std::vector<const PlaceDef*>& candidates) {
  double total = 0;
  for (const PlaceDef* p : candidates) total += p->weight;
  // Weights 1 and 3 with a draw of 0.5 start at 2, fall to 1, then to -2, so the second is taken.
  // The candidates must not be empty.
  double left = nextRandom(holder) * total;
  for (const PlaceDef* p : candidates) {
    left -= p->weight;
    if (left < 0) return p;
  }
  return candidates.back();
}

}  // namespace

Trail drawTrail(RandomHolder& holder, const Catalog& catalog, const std::vector<int>& forkCounts) {
  std::vector<const PlaceDef*> safe, risky;
  for (const PlaceDef& place : catalog.placeList) (place.risky ? risky : safe).push_back(&place);
  // Room for growth is shared by the whole trail, and each place offered spends it, whether or not
  // the player picks it.
  int rowsLeft = tuning.MAX_ROWS - tuning.START_ROWS;
  int reelsLeft = tuning.MAX_REELS - tuning.START_REELS;

  auto candidatesFrom = [&](const std::vector<const PlaceDef*>& pool, const Fork& fork) {
    std::vector<const PlaceDef*> out;
    for (const PlaceDef* p : pool) {
      if (p->weight <= 0 || std::find(fork.begin(), fork.end(), p->id) != fork.end()) continue;
      if (!growthFits(*p, rowsLeft, reelsLeft)) continue;
      out.push_back(p);
    }
    return out;
  };

  Trail trail;
  for (std::size_t b = 0; b < forkCounts.size(); ++b) {
    const GapDef* gap = b < catalog.gaps.size() ? &catalog.gaps[b] : nullptr;
    for (int k = 0; k < forkCounts[b]; ++k) {
      const std::vector<double>* chances = nullptr;
      // Forks beyond the last row of chances reuse that row: with 2 rows, the fork at k = 3 reads
      // row 1.
      if (gap && !gap->risky.empty())
        chances = &gap->risky[std::min(static_cast<std::size_t>(k), gap->risky.size() - 1)];
      Fork fork;
      for (int j = 0; j < tuning.FORK_SIZE; ++j) {
        double c = chances && static_cast<std::size_t>(j) < chances->size() ? (*chances)[static_cast<std::size_t>(j)] : 0;
        // Chances are percentages; 0 and 100 are settled without a random number.
        bool isRisky = c >= 100 || (c > 0 && nextRandom(holder) * 100 < c);
        auto candidates = candidatesFrom(isRisky ? risky : safe, fork);
        // A risky slot with nothing left falls back to the safe places.
        if (candidates.empty() && isRisky) candidates = candidatesFrom(safe, fork);
        if (candidates.empty()) break;  // the fork stays short
        const PlaceDef* taken = pickByWeight(holder, candidates);
        fork.push_back(taken->id);
        const std::string& does = taken->does;
        if (does == "row" || does == "machine") rowsLeft = std::max(0, rowsLeft - 1);
        if (does == "reel" || does == "machine") reelsLeft = std::max(0, reelsLeft - 1);
        if (does == "grow") {
          // Takes from the side with more room, rows on a tie. growthFits let the place in, so
          // that side has at least 1 left.
          if (rowsLeft >= reelsLeft) rowsLeft = std::max(0, rowsLeft - 1);
          else reelsLeft = std::max(0, reelsLeft - 1);
        }
      }
      trail.push_back(std::move(fork));
    }
  }
  return trail;
}

// Gives a half-open range into the flat trail. Forks {2, 3} with 2 beaten give {2, 5}; with 3
// beaten, past the last gap, the range is the empty {5, 5}.
std::pair<int, int> stretchBounds(const std::vector<int>& forks, int beaten) {
  if (beaten <= 0) return {0, 0};
  int start = 0;
  for (int i = 0; i < beaten - 1 && i < static_cast<int>(forks.size()); ++i) start += forks[static_cast<std::size_t>(i)];
  int count = beaten - 1 < static_cast<int>(forks.size()) ? forks[static_cast<std::size_t>(beaten - 1)] : 0;
  return {start, start + count};
}

// The route's length serves as the index of the next fork to choose. A finished stretch gives its
// last fork, an empty one -1.
int currentFork(const Run& run) {
  auto [first, end] = stretchBounds(run.forks, run.beaten);
  if (first >= end) return -1;
  for (int i = first; i < end; ++i)
    if (i >= static_cast<int>(run.route.size())) return i;
  return end - 1;
}

std::vector<std::string> forkChoices(const Run& run) {
  int fork = currentFork(run);
  // A fork below the route's length is already chosen, which is how a finished stretch ends up
  // with no choices.
  if (fork < 0 || fork < static_cast<int>(run.route.size()) || fork >= static_cast<int>(run.trail.size())) return {};
  return run.trail[static_cast<std::size_t>(fork)];
}

bool readyToRide(const Run& run) {
  if (run.phase != "map") return false;
  auto [first, end] = stretchBounds(run.forks, run.beaten);
  // An empty stretch is ready at once, however short the route is.
  return static_cast<int>(run.route.size()) >= end || first >= end;
}

}  // namespace jamboree::rules
