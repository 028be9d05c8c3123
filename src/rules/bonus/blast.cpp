// Buffalo blast: a fresh board with a hidden x10 wild; the player's cell
// blows its row and its column, and every wild they catch carries the blast
// down its own column or row.
#include <algorithm>
#include <deque>
#include <set>

#include "rules/bonus/bonus_games.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/drawer.hpp"
#include "rules/run/bonus_rounds_json.hpp"

namespace jamboree::rules::games {

namespace {

// Marks the planted wild; chooseBlast checks this kind so that the piece doesn't carry the blast
// on.
const char* kBlastPiece = "blast-multiplier";

// Copies a scored act into the form the round stores, with its amounts rounded up. Acts in a chain
// link get their amounts replaced afterwards by belled shares.
RoundAct roundAct(const Act& a) {
  RoundAct r;
  r.slot = a.slot;
  r.uid = a.uid;
  r.kind = a.kind;
  r.amounts = {roundUp(a.amounts.shoot), roundUp(a.amounts.guard), roundUp(a.amounts.pays)};
  r.hex = a.hex;
  r.chain = a.chain;
  r.mult = a.mult;
  r.lucky = a.lucky;
  r.next = a.next;
  r.respin = a.respin;
  r.grows = a.grows;
  r.burnt = a.burnt;
  r.broke = a.broke;
  r.back = a.back;
  r.gored = a.gored;
  return r;
}

// Scores the cells as a group, for rewards only and with no fixed luck. Scoring is handed the
// bonus's own random generator, so changing the order of these calls can change the results.
LineResult scoreGroup(BonusWork& w, const Grid& grid, const std::vector<int>& cells) {
  ScoreContext ctx = scoreContextOf(w.run, w.catalog);
  ctx.rng = &w.rng;
  ctx.group = true;
  ctx.rewardsOnly = true;
  ctx.fixedLuck.reset();
  return scoreLine(grid, cells, w.run.rows, ctx, w.catalog);
}

// Cells are numbered down each reel in turn: with 3 rows and 5 reels, row 1 is cells 1, 4, 7, 10,
// 13 and reel 2 is cells 6, 7, 8.
std::vector<int> rowCells(const Run& run, int row) {
  std::vector<int> out;
  for (int reel = 0; reel < run.reels; ++reel) out.push_back(reel * run.rows + row);
  return out;
}

std::vector<int> columnCells(const Run& run, int reel) {
  std::vector<int> out;
  for (int row = 0; row < run.rows; ++row) out.push_back(reel * run.rows + row);
  return out;
}

}  // namespace

void startBlast(BonusWork& w) {
  Run& run = w.run;
  Drawer drawer(run, w.catalog, w.mods, {}, w.rng);
  BlastRound round;
  round.grid.assign(static_cast<std::size_t>(w.cells()), std::nullopt);
  // One record per reel, passed to each draw on that reel so that later draws there can take the
  // earlier ones into account.
  std::vector<Drawer::ReelDraws> draws(static_cast<std::size_t>(run.reels));
  for (int cell = 0; cell < w.cells(); ++cell)
    round.grid[static_cast<std::size_t>(cell)] = drawer.draw(cell / run.rows, draws[static_cast<std::size_t>(cell / run.rows)]);
  int hidden = randomIndex(w.rng, w.cells());
  // Replaces whatever was drawn at that cell, so the board stays full and holds exactly one
  // planted piece.
  round.grid[static_cast<std::size_t>(hidden)] = SymbolInstance{run.nextUid++, kBlastPiece, 0, 0, std::nullopt, std::nullopt};
  run.blastRound = std::move(round);
  w.emit(Json{{"type", "blast-start"}});
}

// Needs a round from startBlast. A second choice or a cell off the board returns false before
// anything changes.
bool chooseBlast(BonusWork& w, int cell) {
  BlastRound& round = *w.run.blastRound;
  if (round.chosen || cell < 0 || cell >= w.cells()) return false;
  const Run& run = w.run;
  round.chosen = cell;
  int row = cell % run.rows, reel = cell / run.rows;
  Amounts echo = w.echo();
  // Echo is added to the row and to the column separately, so it counts twice in the totals; chain
  // links get none.
  auto scored = [&](const std::vector<int>& cells, std::vector<RoundAct>& acts) {
    LineResult line = scoreGroup(w, round.grid, cells);
    for (const auto& a : line.acts) acts.push_back(roundAct(a));
    return w.bell(line.totals) + echo;
  };
  round.row = scored(rowCells(run, row), round.rowActs);
  round.column = scored(columnCells(run, reel), round.columnActs);
  auto isChainWild = [&](int at) {
    const Cell& c = round.grid[static_cast<std::size_t>(at)];
    const SymbolDef* d = w.def(c);
    return d && d->wild && c->kind != kBlastPiece;
  };
  // The chosen row and column count as done from the start, so the chain can't score them again.
  std::set<int> rowsDone{row}, columnsDone{reel};
  struct Follow {
    int cell;
    bool alongColumn;
  };
  // Worked through first in, first out. A wild caught by a row goes on along its column, and one
  // caught by a column along its row. With 3 rows and cell 7 chosen (row 1, reel 2), a wild at
  // cell 4 blows reel 1: cells 3, 4, 5.
  std::deque<Follow> queue;
  for (int at : rowCells(run, row))
    if (isChainWild(at)) queue.push_back({at, true});
  for (int at : columnCells(run, reel))
    if (isChainWild(at)) queue.push_back({at, false});
  while (!queue.empty()) {
    Follow f = queue.front();
    queue.pop_front();
    int index = f.alongColumn ? f.cell / run.rows : f.cell % run.rows;
    // Each row and column blows at most once, which also makes the loop end when wilds point back
    // at each other.
    if (!(f.alongColumn ? columnsDone : rowsDone).insert(index).second) continue;
    BlastLink link;
    link.along = f.alongColumn ? "column" : "row";
    link.from = f.cell;
    link.path = f.alongColumn ? columnCells(run, index) : rowCells(run, index);
    LineResult line = scoreGroup(w, round.grid, link.path);
    // One running sum per amount for the whole link. The acts store the shares that add returns,
    // and the link's amounts are the sum of those shares, so the two agree.
    BelledSum shoot(w), guard(w), pays(w);
    for (const auto& a : line.acts) {
      RoundAct act = roundAct(a);
      act.amounts = {shoot.add(a.amounts.shoot), guard.add(a.amounts.guard), pays.add(a.amounts.pays)};
      link.amounts = link.amounts + act.amounts;
      link.acts.push_back(act);
    }
    for (int at : link.path)
      if (at != f.cell && isChainWild(at)) queue.push_back({at, !f.alongColumn});
    round.chain.push_back(std::move(link));
  }
  round.totals = round.row + round.column;
  for (const auto& link : round.chain) round.totals = round.totals + link.amounts;
  // Captures a copy of the round, so the event shows it as it stands now even if the run changes
  // before the JSON is built.
  w.emitLater("blast-choice", [round] { return Json{{"type", "blast-choice"}, {"round", blastRoundToJson(round)}}; });
  return true;
}

void endBlast(BonusWork& w) {
  // A copy, so the event and the totals paid below don't depend on the run still holding the
  // round.
  BlastRound round = *w.run.blastRound;
  w.emitLater("blast-end", [round] {
    return Json{{"type", "blast-end"}, {"round", blastRoundToJson(round)}, {"totals", amountsToJson(round.totals)}};
  });
  w.endBonus("buffalo-blast", round.totals);
}

}  // namespace jamboree::rules::games
