#include "rules/run/fight_setup.hpp"

#include <algorithm>
#include <cmath>

#include "rules/machine/machine.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

void setUpFight(Run& run, int index, const Omen& omen, const Catalog& catalog) {
  Modifiers mods = modifiersOf(run, catalog);
  Rig rig = rigOf(run, catalog);
  int health = index < 0 ? catalog.practiceHealth
               : index < static_cast<int>(catalog.outlaws.size()) ? catalog.outlaws[static_cast<std::size_t>(index)].health
                                                                 : 1;
  double hard = health * (1 + omen.hardPct / 100.0) * mods.outlawHpPct / 100.0;
  int hp = std::max(1, static_cast<int>(std::floor(hard + 0.5)));
  FightRecord fight;
  fight.outlaw = index;
  fight.hp = hp;
  fight.maxHp = hp;
  fight.rage = omen.rage + run.deals.rage;
  fight.respins = static_cast<int>(mods.respins);
  fight.freeSpins = static_cast<int>(mods.freeSpins);
  fight.bountyX = omen.bountyX;
  fight.switches = rig.betSwitches;
  run.fight = std::move(fight);
  run.bet = tuning.BETS[0];
  run.tokens = rig.wilds;
  run.charge = std::min(chargeSize(rig), rig.chargeStart.value_or(run.charge));
  run.gaugeRound.reset();
}

}  // namespace jamboree::rules
