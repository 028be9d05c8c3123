/*
 * Decides what the outlaw does this turn and puts it into the figures shown to the player.
 * outlawTurn picks the turn and scales it, stealAmount works out how much it takes, and intent
 * lists the result as moves. Nothing here changes the run, so the intent can be asked for before
 * the line is fired.
 */
#include <cctype>
#include <cmath>

#include "rules/fight/fight.hpp"
#include "rules/fight/fight_internal.hpp"
#include "rules/machine/machine.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {


OutlawTurn plainDoze() {
  OutlawTurn t;
  t.name = "doze";
  t.text = "Dozes off";
  t.brief = "dozes";
  t.tag = "rest";
  t.open = true;
  return t;
}

// Scaling without the content's texts: the numbers only.
OutlawTurn scaleNumbers(OutlawTurn turn, double x) {
  // A turn with none of these three figures has nothing to scale. The rampage cap stays as
  // written: at x 1.5 a steal of 5 becomes 8, while a cap of 20 remains 20.
  if (x == 1 || !(turn.steal || turn.guard || turn.heal)) return turn;
  for (auto* v : {&turn.steal, &turn.guard, &turn.heal})
    if (*v) **v = roundHalfUp(**v * x);
  return turn;
}

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

OutlawTurn dozeTurn(const Catalog& catalog) { return catalog.doze ? *catalog.doze : plainDoze(); }

OutlawTurn outlawTurn(const Run& run, const Catalog& catalog) {
  const FightRecord& f = run.fight;
  // Dozing wins over everything else, fury included, so it is tested before the outlaw is looked
  // up.
  if (f.dozing > 0) return dozeTurn(catalog);
  const OutlawDef& outlaw = catalog.outlawAt(f.outlaw);
  const std::vector<OutlawTurn>& cycle = f.fury && outlaw.hasFury() ? outlaw.furyTurns : outlaw.turns;
  if (cycle.empty()) return dozeTurn(catalog);
  // The cycle repeats: turn 5 of a three-turn cycle gives entry 2. The empty test above keeps the
  // modulo from dividing by zero.
  const OutlawTurn& turn = cycle[static_cast<std::size_t>(f.turn) % cycle.size()];
  double x = modifiersOf(run, catalog).outlawX;
  if (x == 1) return turn;
  return catalog.scaleTurn ? catalog.scaleTurn(turn, x) : scaleNumbers(turn, x);
}

int stealAmount(const Run& run, const OutlawTurn& turn, const Modifiers& mods) {
  if (!turn.steal) return 0;
  double base = *turn.steal;
  // A rampage doubles the steal for each point of enraged, up to its cap: 3 with enraged at 2 is
  // 12, held to a cap of 10. Rage is added after the cap, so the total can pass it.
  if (turn.rampage) base = std::min(*turn.rampage, *turn.steal * std::pow(2.0, run.fight.enraged));
  return static_cast<int>(roundHalfUp((base + run.fight.rage) * mods.stealX));
}

Intent intent(const Run& run, const Catalog& catalog) {
  OutlawTurn turn = outlawTurn(run, catalog);
  Modifiers mods = modifiersOf(run, catalog);
  Intent out;
  out.tag = turn.tag;
  auto add = [&](const std::string& kind, double n) {
    IntentMove m;
    m.kind = kind;
    m.amount = static_cast<int>(n);
    m.label = catalog.moveLabel ? catalog.moveLabel(kind, n) : upper(kind);
    m.help = catalog.moveHelp ? catalog.moveHelp(kind, n) : std::string();
    out.moves.push_back(std::move(m));
  };
  if (turn.guard) add("guard", *turn.guard);
  if (turn.steal) add("steal", stealAmount(run, turn, mods));
  // Announced only while the doubling is still below the cap.
  if (turn.rampage && *turn.steal * std::pow(2.0, run.fight.enraged) < *turn.rampage) add("rampage", *turn.rampage);
  if (turn.heal) add("heal", *turn.heal);
  if (turn.corrupt) add("corrupt", *turn.corrupt);
  if (turn.hearts) add("hearts", std::min<double>(turn.hearts->max, run.reels));
  if (turn.blind) add("blind", *turn.blind);
  if (turn.snub) add("snub", 1);
  if (turn.enrage) add("enrage", *turn.enrage);
  if (turn.tax) add("tax", *turn.tax);
  // Tested before "open" is added, so an open turn with no other move still reads as a doze.
  if (out.moves.empty()) add("doze", 0);
  if (turn.open) add("open", tuning.OPEN_PCT);
  return out;
}

}  // namespace jamboree::rules
