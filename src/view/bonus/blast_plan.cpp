/*
 * Turns a blast round into a timetable: the round, as JSON or as a typed value, is reduced to a
 * shape, and the plan walks one running time through the bursts, the row and column counts and
 * then each chain. Cells are numbered down each reel in turn, so cell / rows is the reel and cell
 * % rows the row. The seeded hop generator at the end works apart from the plan.
 */
#include "view/bonus/blast_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace jamboree::view {

using rules::Json;

namespace {

// Steps along reels plus steps along rows: with 3 rows, cells 7 (reel 2, row 1) and 3 (reel 1, row
// 0) are 2 apart.
int distance(int a, int b, int rows) { return std::abs(a / rows - b / rows) + std::abs(a % rows - b % rows); }

int intOf(const Json& j, const char* key, int fallback) {
  return j.contains(key) && j[key].is_number() ? j[key].get<int>() : fallback;
}

int sizeOf(const Json& j, const char* key) {
  return j.contains(key) && j[key].is_array() ? static_cast<int>(j[key].size()) : 0;
}

}  // namespace

BlastShape blastShape(const Json& round, int reels) {
  BlastShape s;
  s.reels = std::max(1, reels);
  // A grid of 15 cells on 5 reels gives 3 rows. The floor of 1 keeps later divisions by rows valid
  // when the grid is missing.
  s.rows = std::max(1, sizeOf(round, "grid") / s.reels);
  s.chosen = intOf(round, "chosen", 0);
  s.rowActs = sizeOf(round, "rowActs");
  s.columnActs = sizeOf(round, "columnActs");
  if (round.contains("chain") && round["chain"].is_array())
    for (const Json& l : round["chain"]) {
      BlastChainShape c;
      c.from = intOf(l, "from", 0);
      for (const Json& p : l.value("path", Json::array()))
        if (p.is_number()) c.path.push_back(p.get<int>());
      c.acts = sizeOf(l, "acts");
      s.chains.push_back(std::move(c));
    }
  return s;
}

BlastShape blastShape(const rules::BlastRound& round, int rows, int reels) {
  BlastShape s;
  s.rows = std::max(1, rows);
  s.reels = std::max(1, reels);
  s.chosen = round.chosen.value_or(0);
  s.rowActs = static_cast<int>(round.rowActs.size());
  s.columnActs = static_cast<int>(round.columnActs.size());
  for (const auto& l : round.chain) s.chains.push_back({l.from, l.path, static_cast<int>(l.acts.size())});
  return s;
}

std::vector<int> blastOrder(int rows, int reels, int chosen) {
  std::vector<int> cells;
  const int row = chosen % rows, reel = chosen / rows;
  for (int c = 0; c < rows * reels; ++c)
    if (c % rows == row || c / rows == reel) cells.push_back(c);
  // Farthest first, ties in cell order, so a chosen cell on the grid comes last at distance 0.
  // With 3 rows, 5 reels and cell 7 chosen: 1, 13, 4, 6, 8, 10, 7.
  std::stable_sort(cells.begin(), cells.end(),
                   [&](int a, int b) { return distance(a, chosen, rows) > distance(b, chosen, rows); });
  return cells;
}

BlastPlan blastPlan(const BlastShape& s, const BlastTiming& t) {
  BlastPlan plan;
  const std::vector<int> order = blastOrder(s.rows, s.reels, s.chosen);
  const int n = static_cast<int>(order.size()) - 1;  // every cell but the chosen one
  // The third value grows by a factor of 2^(1/12) per burst, doubling after twelve.
  for (int k = 0; k < n; ++k)
    plan.bursts.push_back({order[static_cast<std::size_t>(k)], t.fuse + t.cadence * k, 0.9 * std::pow(2.0, k / 12.0)});
  plan.chargeAt = t.fuse + t.cadence * n;
  plan.finalAt = plan.chargeAt + t.pause;
  // Counted back from the final burst, so a change to the pause moves it too.
  plan.tensionHoldAt = plan.finalAt - t.hold;
  plan.bursts.push_back({s.chosen, plan.finalAt, 0.82, true});

  // The running time: each count starts here and moves it past its own banking, so the order of
  // the calls below sets the order on the timeline.
  double at = plan.finalAt + t.settle;
  auto count = [&](const std::string& what, int acts, int chain) {
    BlastCount c;
    c.what = what;
    c.chain = chain;
    c.lightAt = at;
    c.firstActAt = at + t.light;
    c.acts = acts;
    c.bankedAt = c.firstActAt + acts * t.actStep;
    plan.counts.push_back(c);
    at = c.bankedAt + t.bankGap;
  };
  count("row", s.rowActs, -1);
  count("column", s.columnActs, -1);

  // Starts with the row and reel already blown up; a chain cell bursts only if it can still be
  // inserted, so no cell bursts twice, even across chains.
  std::set<int> open(order.begin(), order.end());
  for (std::size_t i = 0; i < s.chains.size(); ++i) {
    const BlastChainShape& c = s.chains[i];
    const double fuseAt = at;
    // Gives a chain with no new cells a valid end time.
    double last = fuseAt + t.chainLead;
    for (int cell : c.path) {
      if (!open.insert(cell).second) continue;
      const int d = distance(cell, c.from, s.rows);
      // Timed by distance from the chain's start, not by place in the path, so equally distant
      // cells burst together.
      const double when = fuseAt + t.chainLead + t.chainStep * d;
      plan.bursts.push_back({cell, when, 1 + 0.05 * d, false, static_cast<int>(i)});
      last = std::max(last, when);
    }
    at = last + t.chainLight;
    count("chain", c.acts, static_cast<int>(i));
    // The count helper does not know the fuse time, so it is filled in on the entry just added.
    plan.counts.back().fuseAt = fuseAt;
  }
  plan.end = at;
  return plan;
}

double blastEndLength(int rows, const BlastTiming& t) {
  return t.endDelay + std::max(0, rows - 1) * t.endRowGap + t.endFade + t.endHold;
}

DynamiteHops::DynamiteHops(std::uint32_t seed, int cells)
    : state_(seed ? seed : 0x6d2b79f5u), cells_(std::max(1, cells)) {
  cell_ = static_cast<int>(unit() * cells_) % cells_;
}

double DynamiteHops::unit() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The low 24 bits over 2^24 give a value from 0 up to but not including 1. Each call advances
  // the state, so gaps and hops drawn in another order give another sequence.
  return (state_ & 0xffffff) / static_cast<double>(0x1000000);
}

double DynamiteHops::nextGap(const BlastTiming& t) { return t.hopMin + (t.hopMax - t.hopMin) * unit(); }

int DynamiteHops::hop() {
  if (cells_ < 2) return cell_;
  // Another cell: one of the others, evenly.
  int next = static_cast<int>(unit() * (cells_ - 1)) % (cells_ - 1);
  // Skips the current cell: with 5 cells and the current one 2, draws 0, 1, 2, 3 become 0, 1, 3,
  // 4.
  if (next >= cell_) ++next;
  cell_ = next;
  return cell_;
}

}  // namespace jamboree::view
