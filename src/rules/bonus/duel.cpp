// Quick draw: a draw a reel; a clean draw left of centre banks attack, right
// of it guard, dead centre both, each at the growing multiplier. A miss ends it.
#include <cmath>

#include "rules/bonus/bonus_games.hpp"

namespace jamboree::rules::games {

// Sets up a duel of one draw per reel and scores each draw the player makes. startDuel fixes the
// belled base amounts, duelDraw adds to the winnings in run.duelRound until a miss or the last
// turn sets over, and endDuel banks what was won, so a miss keeps earlier winnings.
void startDuel(BonusWork& w) {
  DuelRound round;
  round.base = w.bell(w.bagWorth());
  round.base.pays = 0;
  round.x = 0;
  round.won = Amounts{};
  round.turns = w.run.reels;
  int sins = 0;
  for (const auto& copy : w.run.bag)
    if (const SymbolDef* d = w.catalog.symbol(copy.kind); d && d->suit == "sin") ++sins;
  // The zone shrinks with the share of sins: 3 in a bag of 12 give 0.75. A bag of 12 sins would
  // give 0, so it gets 1/12 instead; an empty bag gives 1.
  round.zoneX = 1 - static_cast<double>(sins) / std::max<std::size_t>(1, w.run.bag.size());
  if (*round.zoneX <= 0) round.zoneX = 1.0 / std::max<std::size_t>(1, w.run.bag.size());
  w.run.duelRound = round;
  w.emit(Json{{"type", "duel-start"}, {"base", amountsToJson(round.base)}, {"turns", *round.turns},
              {"zoneX", *round.zoneX}});
}

bool duelDraw(BonusWork& w, std::optional<double> offset) {
  DuelRound& round = *w.run.duelRound;
  if (round.over) return false;
  if (offset && (!std::isfinite(*offset) || std::fabs(*offset) > 1)) return false;
  std::string hit = !offset ? "miss" : std::fabs(*offset) * 100 <= tuning.DUEL_CENTRE_PCT ? "both" : *offset < 0 ? "shoot" : "guard";
  // Raised before paying, so the first side hit pays the base once. With a base of 4 attack and 3
  // guard, a left then a right draw win 4 and 6.
  double x = round.x.value_or(0) + (hit == "both" ? tuning.DUEL_CENTRE_X : hit == "miss" ? 0 : 1);
  round.x = x;
  Amounts won = round.won.value_or(Amounts{});
  if (hit == "both" || hit == "shoot") won.shoot += roundUp(round.base.shoot * x);
  if (hit == "both" || hit == "guard") won.guard += roundUp(round.base.guard * x);
  round.won = won;
  round.draws += 1;
  if (hit != "miss") round.clean += 1;
  round.over = hit == "miss" || round.draws >= round.turns.value_or(w.run.reels);
  w.emit(Json{{"type", "duel-draw"}, {"clean", round.clean}, {"draws", round.draws}, {"hit", hit},
              {"multiplier", x}, {"totals", amountsToJson(won)}});
  return true;
}

void endDuel(BonusWork& w) {
  Amounts totals = w.run.duelRound->won.value_or(Amounts{});
  w.emit(Json{{"type", "duel-end"}, {"totals", amountsToJson(totals)}});
  w.endBonus("quick-draw", totals);
}

}  // namespace jamboree::rules::games
