/*
 * Builds the starting state of a run from a seed and a heat. One random holder passes through the
 * forks, trail, saddlebag and curses in turn, so the order of those draws is part of the result:
 * swapping two of them changes the run a given seed yields. Practice starts from a complete fresh
 * run and then replaces its phase, offer, bag and fight.
 */
#include "rules/flow/new_run.hpp"

#include "rules/prizes/draws.hpp"
#include "rules/run/fight_setup.hpp"
#include "rules/trail/trail.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

std::int32_t seedFromTime(std::int64_t nowMs) {
  std::int64_t m = nowMs % 2147483648LL;
  // The remainder takes the sign of the time: -1 stays -1 here and becomes 2147483647, so the cast
  // always fits.
  if (m < 0) m += 2147483648LL;
  return static_cast<std::int32_t>(m);
}

Run newRun(std::int32_t seed, int heat, const Catalog& catalog) {
  RandomHolder holder{seed};
  HeatRules rules = heatRules(catalog, heat);
  std::vector<int> forks = drawForkCounts(holder, catalog, rules);
  Trail trail = drawTrail(holder, catalog, forks);
  std::vector<std::string> saddlebag = drawSaddlebag(holder, catalog, SaddlebagOptions{});
  std::vector<std::string> cursed;
  for (const SymbolDef& s : catalog.symbols)
    if (s.rarity == "cursed") cursed.push_back(s.id);
  std::vector<std::string> curses;
  // Each draw is from the full list, so the same curse can come up twice.
  for (int i = 0; i < rules.curses && !cursed.empty(); ++i)
    curses.push_back(cursed[static_cast<std::size_t>(randomIndex(holder, static_cast<int>(cursed.size())))]);

  Run run;
  run.origin = seed;
  // Read after the last draw, so later draws carry on from there; origin keeps the seed asked for.
  run.seed = holder.seed;
  run.phase = "booster";
  run.gunslinger = "cowboy";
  run.practice = false;
  run.heat = heat;
  run.coins = tuning.START_COINS;
  run.bet = tuning.BETS[0];
  for (const SymbolDef& s : catalog.symbols)
    for (int i = 0; i < s.start; ++i) run.bag.push_back({run.nextUid++, s.id, 0, 0, std::nullopt, std::nullopt});
  for (const auto& kind : curses) run.bag.push_back({run.nextUid++, kind, 0, 0, std::nullopt, std::nullopt});
  run.reels = tuning.START_REELS;
  run.rows = tuning.START_ROWS;
  run.grid.assign(static_cast<std::size_t>(run.reels * run.rows), std::nullopt);
  run.forks = std::move(forks);
  run.trail = std::move(trail);
  run.offer = std::move(saddlebag);
  setUpFight(run, 0, Omen{}, catalog);
  return run;
}

Run practiceRun(std::int32_t seed, const Catalog& catalog) {
  Run run = newRun(seed, 0, catalog);
  run.phase = "spin";
  run.practice = true;
  run.offer.clear();
  run.bag.clear();
  int uid = 1;
  for (const auto& kind : catalog.practiceBag) run.bag.push_back({uid++, kind, 0, 0, std::nullopt, std::nullopt});
  // The counter never moves back: with 5 practice symbols and a counter at 13 it stays 13, so new
  // symbols get unused uids.
  run.nextUid = std::max(run.nextUid, uid);
  setUpFight(run, -1, Omen{}, catalog);
  return run;
}

}  // namespace jamboree::rules
