// Gold rush: free spins whose wilds stick and raise the multiplier; each
// spin pays the worth of its best line.
#include <algorithm>

#include "rules/bonus/bonus_games.hpp"
#include "rules/line/path.hpp"
#include "rules/machine/drawer.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules::games {

// Sets up one free spin per reel at multiplier 1 and pays nothing yet. The spins themselves, and
// the end of the game, are left to stepRush.
void startRush(BonusWork& w) {
  w.run.fight.hearts.clear();
  w.run.fight.blind.clear();
  RushRound round;
  round.remaining = w.run.reels;
  round.multiplier = 1;
  w.run.rushRound = round;
  w.emit(Json{{"type", "rush-start"}});
}

// Each call plays one free spin. The call that finds none left only banks the totals, so a game on
// 5 reels takes 6 calls.
void stepRush(BonusWork& w) {
  Run& run = w.run;
  RushRound& round = *run.rushRound;
  if (round.remaining <= 0) {
    Amounts totals = round.totals;
    w.emit(Json{{"type", "rush-end"}, {"totals", amountsToJson(totals)}});
    w.endBonus("gold-rush", totals);
    return;
  }
  // The free spin draws from the bag less the sticky copies; sticky cells stay.
  Run drawFrom = run;
  // The last spin's grid tells which copies the sticky cells hold. Taking them out of the draw
  // keeps a copy from landing again while it still stands on the grid; the run's own bag keeps
  // them.
  std::vector<int> stickyUids;
  for (int cell : round.sticky)
    if (const Cell& c = run.grid[static_cast<std::size_t>(cell)]) stickyUids.push_back(c->uid);
  drawFrom.bag.erase(std::remove_if(drawFrom.bag.begin(), drawFrom.bag.end(),
                                    [&](const SymbolInstance& s) {
                                      return std::find(stickyUids.begin(), stickyUids.end(), s.uid) != stickyUids.end();
                                    }),
                     drawFrom.bag.end());
  Drawer drawer(drawFrom, w.catalog, w.mods, {}, w.rng);
  Grid grid(static_cast<std::size_t>(w.cells()));
  std::vector<Drawer::ReelDraws> draws(static_cast<std::size_t>(run.reels));
  // Cells are numbered reel by reel: with 3 rows, cell 7 belongs to reel 7 / 3 = 2, counted from
  // 0. The cells of a reel share one ReelDraws.
  for (int cell = 0; cell < w.cells(); ++cell) {
    bool sticky = std::find(round.sticky.begin(), round.sticky.end(), cell) != round.sticky.end();
    grid[static_cast<std::size_t>(cell)] =
        sticky ? run.grid[static_cast<std::size_t>(cell)] : drawer.draw(cell / run.rows, draws[static_cast<std::size_t>(cell / run.rows)]);
  }
  // Only this spin's new wilds go in `stuck`. They raise the multiplier before the pay is worked
  // out, so two wilds on the first spin already pay it at 1 + 2 = 3.
  std::vector<int> stuck;
  for (int cell = 0; cell < w.cells(); ++cell) {
    const SymbolDef* d = w.def(grid[static_cast<std::size_t>(cell)]);
    if (!d || !d->wild || std::find(round.sticky.begin(), round.sticky.end(), cell) != round.sticky.end()) continue;
    stuck.push_back(cell);
    round.sticky.push_back(cell);
    round.multiplier += 1;
  }
  std::sort(round.sticky.begin(), round.sticky.end());
  // The best line: the first, in line order, with the largest worth.
  Path best;
  Amounts bestAmounts;
  // Starting below zero lets the first line win even when it is worth 0, so the event still has a
  // line to show.
  int bestSum = -1;
  for (const Path& line : allLines({run.reels, run.rows})) {
    double shoot = 0, guard = 0, pays = 0;
    for (int cell : line) {
      const Cell& c = grid[static_cast<std::size_t>(cell)];
      const SymbolDef* d = w.def(c);
      // A wild adds no worth to its line; it helps only through the multiplier.
      if (!d || d->wild) continue;
      if (d->suit == "cowboy") shoot += w.worth(*c);
      else if (d->suit == "desert") guard += w.worth(*c);
      else if (d->suit == "gold") pays += w.worth(*c) * tuning.RUSH_PAYS_X;
    }
    // Guard is cut and rounded down, so 10 at 75 percent gives 7, while the other two round to
    // nearest. The tiny addend keeps a whole product from losing one to floating-point error.
    Amounts a{roundUp(shoot), static_cast<int>(std::floor(guard * w.mods.guardPct / 100 + 1e-9)), roundUp(pays)};
    if (a.shoot + a.guard + a.pays > bestSum) {
      bestSum = a.shoot + a.guard + a.pays;
      best = line;
      bestAmounts = a;
    }
  }
  // Multiplying before the bell rounds only once: 5 at multiplier 3 under a bell of 150 percent is
  // 22.5, paid as 23.
  Amounts paid{w.bell(bestAmounts.shoot * static_cast<double>(round.multiplier)),
               w.bell(bestAmounts.guard * static_cast<double>(round.multiplier)),
               w.bell(bestAmounts.pays * static_cast<double>(round.multiplier))};
  // Added after the multiplier, so the echo counts once a spin however many wilds have stuck.
  paid = paid + w.echo();
  round.totals = round.totals + paid;
  round.remaining -= 1;
  round.spins += 1;
  // The next spin reads its sticky copies from this grid.
  run.grid = grid;
  w.emitLater("rush-spin", [grid, best, paid, totals = round.totals, multiplier = round.multiplier, stuck,
                            sticky = round.sticky, remaining = round.remaining, spins = round.spins] {
    return Json{{"type", "rush-spin"}, {"grid", gridToJson(grid)}, {"line", best}, {"amounts", amountsToJson(paid)},
                {"totals", amountsToJson(totals)}, {"multiplier", multiplier}, {"stuck", stuck},
                {"sticky", sticky}, {"remaining", remaining}, {"spins", spins}};
  });
}

}  // namespace jamboree::rules::games
