/*
 * Builds the run directly from tuning and catalog, with bag and machine filled in before
 * modifiersOf and rigOf derive the fight's allowances from them.
 */
#include "rules/run/first_fight.hpp"

#include "rules/machine/machine.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

Run firstFightRun(std::int32_t seed, const Catalog& catalog) {
  Run run;
  run.seed = seed;
  run.origin = seed;
  run.coins = tuning.START_COINS;
  run.bet = tuning.BETS[0];
  // Each copy takes the next uid, which keeps uids distinct and below nextUid, as brokenInvariant
  // demands.
  for (const auto& symbol : catalog.symbols)
    for (int i = 0; i < symbol.start; ++i)
      run.bag.push_back({run.nextUid++, symbol.id, 0, 0, std::nullopt, std::nullopt});
  run.reels = tuning.START_REELS;
  run.rows = tuning.START_ROWS;
  run.grid.assign(static_cast<std::size_t>(run.reels * run.rows), std::nullopt);
  int outlaws = static_cast<int>(catalog.outlaws.size());
  // No forks are drawn: the trail is the flow's to draw when the run rides on.
  run.forks.assign(static_cast<std::size_t>(std::max(0, outlaws - 1)), 0);
  run.fight.outlaw = 0;
  // A catalog without outlaws still gives a target of 1 health, and no index is read from the
  // empty list.
  run.fight.hp = outlaws > 0 ? catalog.outlaws[0].health : 1;
  run.fight.maxHp = run.fight.hp;
  Modifiers mods = modifiersOf(run, catalog);
  Rig rig = rigOf(run, catalog);
  run.fight.respins = static_cast<int>(mods.respins);
  run.fight.freeSpins = static_cast<int>(mods.freeSpins);
  run.fight.switches = rig.betSwitches;
  run.tokens = rig.wilds;
  return run;
}

}  // namespace jamboree::rules
