/*
 * Records finished turns and closes a fight that has been won. logTurn completes the turn's draft
 * and appends it to the fight's log. defeatOutlaw copies that log into the run's history, so the
 * winning turn has to be logged first to be part of it. It then pays out, tidies the bag and moves
 * the run to its next phase.
 */
#include <algorithm>
#include <cmath>

#include "rules/fight/fight.hpp"
#include "rules/fight/fight_internal.hpp"
#include "rules/machine/machine.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

TurnFigures turnFigures(const Run& run, const Catalog& catalog) {
  return {run.coins, run.fight.hp, bountyNow(run, catalog)};
}

void addCoins(TurnLog& draft, const char* id, int n) {
  if (n != 0) draft.coins.push_back({id, n});
}

void logTurn(Run& run, const Catalog& catalog, std::optional<Reply> reply) {
  FightRecord& f = run.fight;
  TurnLog log;
  // A draft brings the figures from when it was opened. Without one, before and after are the same
  // and no coins need explaining.
  if (f.draft) log = std::move(*f.draft);
  else log.before = turnFigures(run, catalog);
  // Entries must add up to the real change: from 50 to 62 coins with 10 explained, 2 go under
  // "other".
  int explained = 0;
  for (const auto& c : log.coins) explained += c.n;
  // Whatever the entries do not explain (tithes, scraps...) is "other".
  addCoins(log, "other", run.coins - log.before.coins - explained);
  log.after = turnFigures(run, catalog);
  log.maxHp = f.maxHp.value_or(f.hp);
  log.reply = std::move(reply);
  log.turn = static_cast<int>(f.log.size()) + 1;
  f.log.push_back(std::move(log));
  f.draft.reset();
}

void defeatOutlaw(Run& run, const Catalog& catalog, const Modifiers& mods) {
  FightRecord& f = run.fight;
  const OutlawDef& outlaw = catalog.outlawAt(f.outlaw);
  // Practice pays nothing, keeps no history and leaves the beaten count alone; the run returns to
  // spinning.
  if (f.outlaw < 0) {
    run.events.push_back(Json{{"type", "defeated"}, {"outlaw", outlaw.id}, {"reward", 0}, {"bounty", 0}});
    run.phase = "spin";
    run.held.clear();
    f.hp = 0;
    return;
  }
  int reward = outlaw.reward;
  int bounty = bountyNow(run, catalog);
  run.events.push_back(Json{{"type", "defeated"}, {"outlaw", outlaw.id}, {"reward", reward}, {"bounty", bounty}});
  int interest = 0;
  // Interest is taken on the coins with reward and bounty included: 80 + 15 + 10 at 10% is 10, or
  // 8 under a cap of 8.
  if (mods.interestPct > 0)
    interest = std::min(static_cast<int>(mods.interestCap),
                        static_cast<int>(std::floor((run.coins + reward + bounty) * mods.interestPct / 100 + 1e-9)));
  FightEntry entry;
  entry.outlaw = f.outlaw;
  entry.turns = f.log;
  entry.reward = reward;
  entry.bounty = bounty;
  if (interest > 0) entry.interest = interest;
  if (!run.fights) run.fights.emplace();
  run.fights->push_back(std::move(entry));
  // This count also picks the next outlaw, so the bounty is read above, before it changes.
  run.beaten += 1;
  run.coins = clampCoins(static_cast<long>(run.coins) + reward + bounty + interest);
  run.held.clear();
  if (mods.saw > 0) run.removals += 1;
  run.lastStand = false;
  // Fleeting curses leave with the outlaw; the devil's due stays for good.
  run.bag.erase(std::remove_if(run.bag.begin(), run.bag.end(),
                               [&](const SymbolInstance& s) {
                                 // Symbols the catalog does not know stay in the bag.
                                 const SymbolDef* d = catalog.symbol(s.kind);
                                 return d && d->fleeting;
                               }),
                run.bag.end());
  if (catalog.symbol("devils-due"))
    for (int i = 0; i < static_cast<int>(mods.fightDue); ++i)
      run.bag.push_back({run.nextUid++, "devils-due", 0, 0, std::nullopt, std::nullopt});
  if (run.beaten >= static_cast<int>(catalog.outlaws.size())) {
    run.events.push_back(Json{{"type", "won"}});
    run.phase = "won";
  } else {
    run.phase = "map";
  }
}

}  // namespace jamboree::rules
