/*
 * Turns the line rules' figures into the badges a cell shows. badgeCellsOf reads the visible grid
 * into one BadgeCell per cell and overlays a valid line's own figures. cellBadges then chooses,
 * orders and fades the badges from those facts and the line in progress. boardBadges runs both
 * over a substitute grid with no line picked and derives the bloom arrows from the result. The
 * vectors stay parallel to the grid, and cells run down each reel, so c / rows is the reel.
 */
#include "view/fight/cell_badges.hpp"

#include <algorithm>
#include <cmath>

#include "rules/fight/fight.hpp"
#include "rules/line/path.hpp"
#include "rules/tuning.hpp"

namespace jamboree::view {

namespace {

bool contains(const std::vector<int>& list, int x) { return std::find(list.begin(), list.end(), x) != list.end(); }

}  // namespace

std::vector<CellBadges> cellBadges(const std::vector<BadgeCell>& cells, const std::vector<int>& line, int reels,
                                   int rows, bool rearguard) {
  std::vector<CellBadges> out(cells.size());
  // A gore symbol's attack is the line's guard: it shows only once the line is whole.
  std::vector<bool> reelsCovered(static_cast<std::size_t>(std::max(0, reels)), false);
  // With 3 rows, cell 7 marks reel 7 / 3 = 2; the rows check keeps the division from dividing by
  // zero.
  for (int c : line)
    if (rows > 0 && c / rows < reels) reelsCovered[static_cast<std::size_t>(c / rows)] = true;
  // all_of is true of an empty list, so a machine of no reels has to be ruled out separately.
  const bool whole = reels > 0 && std::all_of(reelsCovered.begin(), reelsCovered.end(), [](bool b) { return b; });
  for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
    const BadgeCell& cell = cells[static_cast<std::size_t>(c)];
    CellBadges& shown = out[static_cast<std::size_t>(c)];
    if (!cell.symbol) continue;
    const bool onLine = contains(line, c);
    // The cell could come next when extending the line with it gives a path exactly one longer.
    const bool candidate = !onLine && !line.empty() &&
                           rules::extendPath(line, c, {reels, rows}, false).size() == line.size() + 1;
    shown.faded = !line.empty() && !onLine && !candidate;
    struct Amount {
      const char* kind;
      int low, high;
    };
    std::vector<Amount> amounts;
    // A gore symbol's attack needs both a cell on every reel and this cell on the line.
    if (cell.high.shoot > 0 && (!cell.gore || (whole && onLine))) amounts.push_back({"attack", cell.low.shoot, cell.high.shoot});
    if (cell.high.guard > 0) amounts.push_back({"guard", cell.low.guard, cell.high.guard});
    if (cell.high.pays > 0) amounts.push_back({"coins", cell.low.pays, cell.high.pays});
    // Strongest high end first; ties keep the order attack, guard, coins. With attack 3 to 6,
    // guard 6 and coins 2, a cell off the line shows attack 3 with a star, plus guard 6 under
    // rearguard; a cell on the line shows all three.
    std::stable_sort(amounts.begin(), amounts.end(), [](const Amount& a, const Amount& b) { return a.high > b.high; });
    const bool all = onLine || candidate;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      const Amount& a = amounts[i];
      const bool guardAnyway = rearguard && std::string(a.kind) == "guard";
      if (i > 0 && !all && !guardAnyway) continue;
      shown.badges.push_back({a.kind, a.low, cell.chance || a.low != a.high});
    }
    // Off the line, a hex shows only where no amount took the place.
    if (cell.hex > 0 && (onLine || shown.badges.empty())) shown.badges.push_back({"hex", cell.hex, false});
    if (cell.bloom > 0) shown.badges.push_back({"bloom", cell.bloom, false});
  }
  return out;
}

std::vector<BadgeCell> badgeCellsOf(const rules::Run& run, const std::vector<int>& line,
                                    const std::vector<rules::CellRange>& ranges, const rules::Catalog& catalog) {
  const rules::Grid grid = rules::visibleGrid(run);
  std::vector<BadgeCell> cells(grid.size());
  for (std::size_t c = 0; c < grid.size(); ++c) {
    const rules::Cell& at = grid[c];
    BadgeCell& b = cells[c];
    const rules::SymbolDef* d = at ? catalog.symbol(at->kind) : nullptr;
    if (!d || d->dust) continue;
    b.symbol = true;
    b.gore = d->has(rules::Word::Gore);
    if (d->has(rules::Word::Bloom)) {
      // Adding 0.5 before the floor rounds halves up: a sum of 3 at a multiplier of 1.5 makes 4.5
      // and shows 5.
      b.bloom = static_cast<int>(std::floor(d->sum(rules::Word::Bloom) * rules::tierMultiplier(at->tierNumber()) + 0.5));
      b.grows = rules::bloomTargets(grid, run.reels, run.rows, static_cast<int>(c), catalog);
    }
    if (c < ranges.size()) {
      b.low = ranges[c].low;
      b.high = ranges[c].high;
      b.hex = ranges[c].hex;
      b.chance = ranges[c].odds;
    }
  }
  // A valid line's own cells read what that line would make.
  if (!line.empty())
    for (const rules::LineCellRange& r : rules::lineRanges(run, line, catalog)) {
      // Slots outside the grid are skipped, as they index the cells directly.
      if (r.slot < 0 || r.slot >= static_cast<int>(cells.size())) continue;
      BadgeCell& b = cells[static_cast<std::size_t>(r.slot)];
      b.low = r.low;
      b.high = r.high;
      b.hex = r.hex;
      b.chance = r.chance;
    }
  return cells;
}

BoardBadges boardBadges(const rules::Run& run, const rules::Grid& grid, const rules::Catalog& catalog) {
  // The board read as if it stood on the reels: no reel is blind to it.
  rules::Run on = run;
  // Only the copy is changed, so the caller's run keeps its grid and blind reels.
  on.grid = grid;
  on.fight.blind.clear();
  const std::vector<BadgeCell> cells = badgeCellsOf(on, {}, rules::cellRanges(on, catalog), catalog);
  const bool rearguard = rules::scoreContextOf(on, catalog).mods.rearguardPct > 0;
  BoardBadges out;
  out.cells = cellBadges(cells, {}, on.reels, on.rows, rearguard);
  for (std::size_t c = 0; c < out.cells.size() && c < cells.size(); ++c)
    if (std::any_of(out.cells[c].badges.begin(), out.cells[c].badges.end(), [](const CellBadge& b) { return b.kind == "bloom"; }))
      for (int to : cells[c].grows) out.arrows.emplace_back(static_cast<int>(c), to);
  return out;
}

std::vector<std::string> badgeWords(const CellBadges& cell) {
  std::vector<std::string> out;
  // A starred attack of 4 on a faded cell reads "attack:4*~".
  for (const CellBadge& b : cell.badges)
    out.push_back(b.kind + ":" + std::to_string(b.value) + (b.star ? "*" : "") + (cell.faded ? "~" : ""));
  return out;
}

}  // namespace jamboree::view
