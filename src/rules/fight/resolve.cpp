/*
 * Settles one fired line against the outlaw's turn and returns the figures, leaving the run as it
 * was. The player's side comes first: attack, damage and coins. If that brings the outlaw down, or
 * the chain cascades, the function returns early and the fields of the outlaw's reply keep their
 * defaults. Otherwise the steal, the guard, the healing and the thorns follow, and the final coins
 * and health include them.
 */
#include <algorithm>
#include <cmath>

#include "rules/fight/fight.hpp"
#include "rules/fight/fight_internal.hpp"
#include "rules/machine/machine.hpp"
#include "rules/machine/rig.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {

// Guard the line's Desert symbols made (the rest of its guard is "other guard").
double desertGuard(const LineResult& line, const Catalog& catalog) {
  double sum = 0;
  for (const auto& act : line.acts)
    if (const SymbolDef* d = catalog.symbol(act.kind); d && d->suit == "desert") sum += act.amounts.guard;
  return sum;
}

}  // namespace

TurnOutcome resolveTurn(const Run& run, const Amounts& t, int curse, bool completeChain, const LineResult& line,
                        const Catalog& catalog) {
  Modifiers mods = modifiersOf(run, catalog);
  Rig rig = rigOf(run, catalog);
  const FightRecord& f = run.fight;
  TurnOutcome o;
  bool lulls = line.lull > 0 || (run.gaugeRound && run.gaugeRound->lull > 0);
  o.turn = lulls ? dozeTurn(catalog) : outlawTurn(run, catalog);
  o.open = o.turn.open;
  // Held as the share that remains: 30 from the combo and 20 from the line give 0.5. The limit of
  // 100 keeps it from going negative.
  o.weakness = 1 - std::min(100.0, f.combo.weakness.value_or(0) + line.weakness) / 100;
  // Every floor of a weakened figure forgives the float's last bit.
  auto weakened = [&](double x) { return static_cast<int>(std::floor(x * o.weakness + 1e-9)); };

  bool guardDown = mods.pierce || (mods.sandstorm > 0 && f.armor >= mods.sandstorm);
  o.guard = guardDown ? 0 : std::max(0, weakened(o.turn.guard.value_or(0)) - f.combo.braced);
  int shot = o.open ? roundHalfUp(t.shoot * (1 + tuning.OPEN_PCT / 100.0)) : t.shoot;
  o.attack = shot + roundHalfUp(f.combo.attack.value_or(0));
  o.used = std::min(o.attack, o.guard);
  int left = o.guard - o.used;
  int volleyDamage = 0;
  // Volley shots meet what guard the main attack left, in order. With 3 left, shots of 2 and 4 are
  // blocked by 2 and 1, so 3 gets through.
  for (const auto& v : line.volley) {
    int s = o.open ? roundHalfUp(v.shot * 1.5) : v.shot;
    int b = std::min(s, left);
    left -= b;
    o.volleys.push_back({v.slot, v.from, s - b, b, v.lucky});
    volleyDamage += s - b;
  }
  o.blocked = o.guard - left;
  // The flat part is added after blocking, so guard does not reduce it.
  o.damage = o.attack - o.used + line.flat + volleyDamage;
  o.coinsAfterLine = clampCoins(static_cast<long>(run.coins) + t.pays + roundHalfUp(f.combo.coins.value_or(0)) - curse);
  o.hpAfterLine = std::max(0, f.hp - o.damage);
  o.coins = o.coinsAfterLine;
  o.hp = o.hpAfterLine;
  bool practice = f.outlaw < 0;
  int payout = practice ? 0 : catalog.outlawAt(f.outlaw).reward + bountyNow(run, catalog);
  if (o.hp == 0) {
    o.down = true;
    o.coins = clampCoins(static_cast<long>(o.coinsAfterLine) + payout);
    return o;
  }
  // A cascade postpones the outlaw's reply, as long as the combo's step is below the rig's limit.
  if (completeChain && f.combo.step < rig.cascades) {
    o.cascades = true;
    return o;
  }
  o.acts = true;
  o.steal = weakened(stealAmount(run, o.turn, mods));
  o.pool = std::min(tuning.GUARD_MAX, f.combo.guard + t.guard + f.armor);
  o.guarded = std::min(o.steal, o.pool);
  int unused = o.pool - o.guarded;
  o.armorKept = mods.armor ? unused : 0;
  o.spare = static_cast<int>(std::floor(unused * mods.sparePaysPct / 100 + 1e-9));
  // Limited to the coins held, so a large steal empties the purse without going below zero.
  o.stolen = std::min(o.coinsAfterLine, o.steal - o.guarded);
  int maxHp = f.maxHp.value_or(f.hp);
  o.healed = std::max(0, std::min(maxHp - o.hpAfterLine, weakened(o.turn.heal.value_or(0))));
  // This line's guard from other suits is counted as absorbing first, and thorns work on the rest.
  // With a pool of 10, 2 of other guard and 5 guarded, min(5, 8) is 5, and thorns of 50% reflect
  // 2.
  int otherGuard = std::max(0, t.guard - static_cast<int>(std::floor(desertGuard(line, catalog) + 1e-9)));
  o.reflected = static_cast<int>(std::floor(std::min(o.guarded, std::max(0, o.pool - otherGuard)) * mods.thornsPct / 100 + 1e-9));
  o.hp = std::max(0, o.hpAfterLine + o.healed - o.reflected);
  o.down = o.hp == 0;
  // Thorns can finish the outlaw after it has acted, and the payout is then added here.
  o.coins = clampCoins(static_cast<long>(o.coinsAfterLine) - o.stolen + o.spare + (o.down ? payout : 0));
  return o;
}

}  // namespace jamboree::rules
