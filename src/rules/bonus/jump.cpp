// Buffalo jump: touching groups of one suit clear and pay, wilds clear alone,
// raise the multiplier and blow up the Sin in their row and reel; the board
// falls and refills for the next wave.
#include <algorithm>
#include <cmath>
#include <set>

#include "rules/bonus/bonus_games.hpp"
#include "rules/machine/drawer.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules::games {

namespace {

// A fresh board from the bag with no Dust, real or virtual.
Grid freshBoard(BonusWork& w) {
  // The drawer gets the run's own random state through w.rng, so the board follows from the seed
  // and from the order in which cells are drawn.
  Drawer drawer(w.run, w.catalog, w.mods, {}, w.rng, true);
  Grid grid(static_cast<std::size_t>(w.cells()));
  // One draw record per reel, shared by that reel's cells. Cells are numbered reel by reel from
  // the top, so with 3 rows cell 7 is row 1 of reel 2.
  std::vector<Drawer::ReelDraws> draws(static_cast<std::size_t>(w.run.reels));
  for (int cell = 0; cell < w.cells(); ++cell)
    grid[static_cast<std::size_t>(cell)] = drawer.draw(cell / w.run.rows, draws[static_cast<std::size_t>(cell / w.run.rows)]);
  return grid;
}

// The totals are copied before endBonus runs, so the event and the payout carry the same amounts
// whatever endBonus does to the round.
void endJump(BonusWork& w) {
  Amounts totals = w.run.buffaloRound->totals;
  w.emit(Json{{"type", "buffalo-end"}, {"totals", amountsToJson(totals)}});
  w.endBonus("buffalo-jump", totals);
}

}  // namespace

// Only lays out the board and the round; the first wave is played by the first stepJump, which
// needs buffaloRound to be set already.
void startJump(BonusWork& w) {
  w.run.fight.hearts.clear();
  w.run.fight.blind.clear();
  w.run.grid = freshBoard(w);
  BuffaloRound round;
  round.extra = 0;
  w.run.buffaloRound = round;
  w.emit(Json{{"type", "buffalo-start"}, {"grid", gridToJson(w.run.grid)}});
}

// Plays one wave per call, at most one for each reel. The end is tested on entry, so after the
// last wave one more call pays out; a board with neither a group nor a wild ends the game early.
void stepJump(BonusWork& w) {
  Run& run = w.run;
  BuffaloRound& round = *run.buffaloRound;
  if (round.step >= run.reels) {
    endJump(w);
    return;
  }
  const int rows = run.rows, cells = w.cells();
  // An empty cell keeps an empty class, so it neither starts a group nor joins one.
  std::vector<std::string> cls(static_cast<std::size_t>(cells));
  for (int cell = 0; cell < cells; ++cell)
    if (const Cell& c = run.grid[static_cast<std::size_t>(cell)]) cls[static_cast<std::size_t>(cell)] = bonusClass(*c, w.catalog);
  // Touching groups of one class, found in cell order.
  std::vector<int> groupOf(static_cast<std::size_t>(cells), -1);
  // groups and groupClass run in parallel: entry g of one belongs to entry g of the other, and
  // groupOf holds that same g for each member cell.
  std::vector<std::vector<int>> groups;
  std::vector<std::string> groupClass;
  for (int start = 0; start < cells; ++start) {
    const std::string& c = cls[static_cast<std::size_t>(start)];
    if (c.empty() || c == "wild" || groupOf[static_cast<std::size_t>(start)] >= 0) continue;
    // A flood fill with frontier as its stack. seen starts afresh for each start cell, so a group
    // that proved too small is walked again from its other members and dropped again.
    std::vector<int> members{start}, frontier{start};
    std::vector<bool> seen(static_cast<std::size_t>(cells), false);
    seen[static_cast<std::size_t>(start)] = true;
    while (!frontier.empty()) {
      int at = frontier.back();
      frontier.pop_back();
      int reel = at / rows, row = at % rows;
      // The first two steps move along the reel, the last two to the neighbouring reels; diagonal
      // cells do not touch.
      const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
      for (const auto& s : steps) {
        int r = reel + s[0], q = row + s[1];
        // Reel and row are checked apart because neighbouring cell numbers need not touch: with 3
        // rows, cell 2 ends reel 0 and cell 3 begins reel 1.
        if (r < 0 || r >= run.reels || q < 0 || q >= rows) continue;
        int next = r * rows + q;
        if (seen[static_cast<std::size_t>(next)] || cls[static_cast<std::size_t>(next)] != c) continue;
        seen[static_cast<std::size_t>(next)] = true;
        members.push_back(next);
        frontier.push_back(next);
      }
    }
    // Cells of a group that is too small keep -1 in groupOf, which leaves their Sin open to a
    // wild's blast below.
    if (static_cast<int>(members.size()) < tuning.BUFFALO_MIN_GROUP) continue;
    std::sort(members.begin(), members.end());
    // Must run before the push, while groups.size() is still the index this group is about to get.
    for (int m : members) groupOf[static_cast<std::size_t>(m)] = static_cast<int>(groups.size());
    groups.push_back(members);
    groupClass.push_back(c);
  }
  std::vector<int> wilds;
  for (int cell = 0; cell < cells; ++cell)
    if (cls[static_cast<std::size_t>(cell)] == "wild") wilds.push_back(cell);
  if (groups.empty() && wilds.empty()) {
    endJump(w);
    return;
  }
  // Wilds of this wave already count for its own groups: 2 extra from earlier waves and 1 wild now
  // give 1 + 2 + 1 = 4.
  int x = 1 + round.extra.value_or(0) + static_cast<int>(wilds.size());
  BelledSum shoot(w), guard(w), pays(w);
  Json groupsJson = Json::array(), awards = Json::array();
  Amounts wave;
  std::set<int> cleared;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    double worth = 0;
    for (int cell : groups[g]) {
      worth += w.worth(*run.grid[static_cast<std::size_t>(cell)]);
      cleared.insert(cell);
    }
    // The multiplier is applied to the whole group's worth before rounding, so a group is rounded
    // once, not per cell. The 1e-9 under the ceiling keeps a product such as 6.0000000001 at 6
    // instead of 7. A class without a branch here, such as sin, earns nothing but still clears.
    Amounts award;
    if (groupClass[g] == "cowboy") award.shoot = shoot.add(roundUp(worth * x));
    else if (groupClass[g] == "desert") award.guard = guard.add(std::ceil(worth * x * w.mods.guardPct / 100 - 1e-9));
    else if (groupClass[g] == "gold") award.pays = pays.add(roundUp(worth * x));
    wave = wave + award;
    groupsJson.push_back(Json{{"suit", groupClass[g]}, {"cells", groups[g]}});
    awards.push_back(amountsToJson(award));
  }
  for (int cell : wilds) cleared.insert(cell);
  // Sin in no group that shares a row or a reel with a wild is blown up.
  for (int cell = 0; cell < cells; ++cell) {
    if (cls[static_cast<std::size_t>(cell)] != "sin" || groupOf[static_cast<std::size_t>(cell)] >= 0) continue;
    if (std::any_of(wilds.begin(), wilds.end(), [&](int v) { return v / rows == cell / rows || v % rows == cell % rows; }))
      cleared.insert(cell);
  }
  Grid before = run.grid, after = run.grid;
  Drawer drawer(run, w.catalog, w.mods, {}, w.rng, true);
  for (int reel = 0; reel < run.reels; ++reel) {
    // Kept cells hold their order and sink, with new ones on top: if row 1 of 3 clears, the column
    // becomes the new cell, old row 0, old row 2.
    std::vector<Cell> kept;
    for (int row = 0; row < rows; ++row)
      if (!cleared.count(reel * rows + row)) kept.push_back(before[static_cast<std::size_t>(reel * rows + row)]);
    int fresh = rows - static_cast<int>(kept.size());
    // The record starts with the uids of the copies that stay, so the drawer is told what already
    // stands on this reel before it fills the gaps.
    Drawer::ReelDraws draws;
    for (const auto& c : kept)
      if (c) draws.uids.insert(c->uid);
    std::vector<Cell> column;
    for (int i = 0; i < fresh; ++i) column.push_back(drawer.draw(reel, draws));
    column.insert(column.end(), kept.begin(), kept.end());
    for (int row = 0; row < rows; ++row) after[static_cast<std::size_t>(reel * rows + row)] = column[static_cast<std::size_t>(row)];
  }
  round.totals = round.totals + wave;
  // Stored only after x was worked out; done earlier, this wave's wilds would count twice.
  round.extra = round.extra.value_or(0) + static_cast<int>(wilds.size());
  round.step += 1;
  run.grid = after;
  w.emit(Json{{"type", "buffalo-wave"}, {"grid", gridToJson(before)}, {"after", gridToJson(after)}, {"groups", groupsJson},
              {"cleared", std::vector<int>(cleared.begin(), cleared.end())}, {"awards", awards}, {"step", round.step},
              {"x", x}, {"totals", amountsToJson(round.totals)}, {"extra", *round.extra}, {"left", run.reels - round.step}});
}

}  // namespace jamboree::rules::games
