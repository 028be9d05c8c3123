/*
 * Sets up a fight and works out the figures shown before and after it. startFight builds a fresh
 * fight record on a copy of the run, and arriveAtFight adds the empty board, the bet and the check
 * for going bust. The upcoming figures use the run's beaten count as the index of the next outlaw,
 * just as arriveAtFight does. The last functions read finished or running fights from the logs.
 */
#include <algorithm>
#include <cmath>

#include "rules/fight/bust.hpp"
#include "rules/fight/fight.hpp"
#include "rules/fight/fight_internal.hpp"
#include "rules/machine/machine.hpp"
#include "rules/machine/rig.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {
}  // namespace

int fightHealth(const OutlawDef& outlaw, const Omen& omen, const Modifiers& mods) {
  // Health 40 with hardPct 25 and outlawHpPct 90 gives 40 * 1.25 * 0.9 = 45. The floor of 1 below
  // keeps a fight from starting already won.
  double h = roundHalfUp(outlaw.health * (1 + omen.hardPct / 100.0) * mods.outlawHpPct / 100.0);
  return std::max(1, static_cast<int>(h));
}

RunPtr startFight(const RunPtr& input, int index, const Omen& omen, const Catalog& catalog) {
  Run run = *input;
  run.events.clear();
  Modifiers mods = modifiersOf(run, catalog);
  Rig rig = rigOf(run, catalog);
  const OutlawDef& outlaw = catalog.outlawAt(index);
  FightRecord f;
  // A negative index, or an empty catalog, is stored as -1, which marks practice. An index past
  // the end means the last outlaw: 12 of 10 becomes 9.
  f.outlaw = index < 0 || catalog.outlaws.empty() ? -1 : std::min<int>(index, static_cast<int>(catalog.outlaws.size()) - 1);
  f.hp = fightHealth(outlaw, omen, mods);
  f.maxHp = f.hp;
  f.rage = omen.rage + run.deals.rage;
  f.respins = static_cast<int>(mods.respins);
  f.freeSpins = static_cast<int>(mods.freeSpins);
  f.bountyX = omen.bountyX;
  f.switches = rig.betSwitches;
  // A heat outside the table brings no fury, and an outlaw without fury turns ignores it.
  bool heatFury = run.heat >= 0 && run.heat < static_cast<int>(catalog.heatFury.size()) &&
                  catalog.heatFury[static_cast<std::size_t>(run.heat)];
  f.fury = heatFury && outlaw.hasFury();
  run.fight = std::move(f);
  run.bet = tuning.BETS[0];
  run.tokens = rig.wilds;
  // The charge carries over from the last fight unless the rig names a starting value; either way
  // it cannot exceed the rig's size.
  run.charge = std::min(chargeSize(rig), rig.chargeStart ? *rig.chargeStart : run.charge);
  run.gaugeRound.reset();
  return std::make_shared<const Run>(std::move(run));
}

RunPtr arriveAtFight(const RunPtr& input, const Catalog& catalog) {
  RunPtr started = startFight(input, input->beaten, input->omen, catalog);
  Run run = *started;
  run.phase = "spin";
  run.grid.assign(static_cast<std::size_t>(run.reels * run.rows), std::nullopt);
  run.held.clear();
  // The omen has already gone into the health, rage and bounty of the fight record, so clearing it
  // now confines it to one fight.
  run.omen = Omen{};
  run.bet = affordableBet(run, catalog);
  if (cannotPaySpin(run, catalog)) goBust(run, catalog, false);  // riding in: no last stand
  return std::make_shared<const Run>(std::move(run));
}

int upcomingBounty(const Run& run, const Catalog& catalog) {
  Modifiers mods = modifiersOf(run, catalog);
  const OutlawDef& outlaw = catalog.outlawAt(run.beaten);
  // The ledger raises the bounty per beaten outlaw: 20 with an omen of 1.5, ledgerPct 5 and 4
  // beaten is 20 * 1.5 * 1.2 = 36.
  return static_cast<int>(
      roundHalfUp(outlaw.bounty * run.omen.bountyX * mods.bountyX * (1 + mods.ledgerPct * run.beaten / 100.0)));
}

int upcomingHealth(const Run& run, const Catalog& catalog) {
  return fightHealth(catalog.outlawAt(run.beaten), run.omen, modifiersOf(run, catalog));
}

TrailStats trailStats(const Run& run, const Catalog& catalog) {
  TrailStats s;
  s.coins = run.coins;
  s.spin = spinCost(run, catalog);
  s.health = upcomingHealth(run, catalog);
  s.bounty = upcomingBounty(run, catalog);
  s.steal = run.deals.rage + run.omen.rage;
  s.jams = run.deals.jams;
  s.income = run.deals.income;
  s.bag = static_cast<int>(run.bag.size());
  return s;
}

// No index means the current fight; an index out of range gives null. The pointer leads into the
// run's data, so the run has to outlive its use.
const std::vector<TurnLog>* fightLog(const Run& run, std::optional<int> index) {
  if (!index) return &run.fight.log.items();
  if (!run.fights || *index < 0 || *index >= static_cast<int>(run.fights->size())) return nullptr;
  return &(*run.fights)[static_cast<std::size_t>(*index)].turns.items();
}

FightSummary fightSummary(const Run& run, std::optional<int> index) {
  FightSummary s;
  const std::vector<TurnLog>* log = fightLog(run, index);
  if (!log) return s;
  // Sums the change within each turn, so coins that move between turns are not counted.
  for (const auto& t : *log) s.played += t.after.coins - t.before.coins;
  if (index) {
    const FightEntry& e = (*run.fights)[static_cast<std::size_t>(*index)];
    s.paid = e.reward.value_or(0) + e.bounty.value_or(0) + e.interest.value_or(0);
  }
  s.net = s.played + s.paid;
  return s;
}

}  // namespace jamboree::rules
