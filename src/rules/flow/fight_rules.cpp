/*
 * Binds the fight and bonus functions into one record of callables and supplies the small lookups
 * that go with them. The entries hold no state of their own, so a fight lives in the run passed in
 * and the run handed back. Progress is worked out here rather than forwarded: it reads whichever
 * bonus round the run carries and reduces it to five common figures, which can then be turned into
 * JSON for the HUD's tally.
 */
#include "rules/flow/fight_rules.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "rules/bonus/bonus.hpp"
#include "rules/fight/fight.hpp"

namespace jamboree::rules {

Json bonusTallyJson(const BonusProgress& p) {
  return Json{{"attack", p.attack}, {"block", p.block}, {"coins", p.coins}, {"remaining", p.remaining},
              {"multiplier", p.multiplier}};
}

// The match is exact. Phases such as `line`, `map` or `wheel` are not in the list, so they answer
// false.
bool isBonusGamePhase(const std::string& phase) {
  static constexpr std::array<std::string_view, 9> phases{"stampede",  "buffalo-jump", "buffalo-hunt",
                                                          "buffalo-blast", "buffalo-spin", "gold-rush",
                                                          "quick-draw", "big-sky",      "drop"};
  for (auto p : phases)
    if (p == phase) return true;
  return false;
}

// An id the catalog does not list falls back to the first gunslinger's bonus, and an empty list
// falls back to `stampede`, so a lookup never fails outright.
std::string gunslingerBonus(const Run& run, const Catalog& catalog) {
  for (const auto& g : catalog.gunslingerList)
    if (g.id == run.gunslinger) return g.bonus;
  return catalog.gunslingerList.empty() ? std::string("stampede") : catalog.gunslingerList.front().bonus;
}

namespace {

// What the HUD tallies while a bonus plays.
BonusProgress bonusProgress(const Run& run) {
  // The rounds are tested in a fixed order and the first one present supplies the figures. With
  // none under way the defaults stand: zeros and a multiplier of 1.
  BonusProgress p;
  auto set = [&](const Amounts& a, int remaining, double x) {
    p.attack = a.shoot;
    p.block = a.guard;
    p.coins = a.pays;
    p.remaining = remaining;
    p.multiplier = x;
  };
  if (const auto& r = run.stampedeRound) {
    // The stampede's amounts are multiplied here, while the other branches pass their amounts on
    // as stored: damage 4 with an x of 3 shows an attack of 12.
    int x = r->x.value_or(1);
    set({r->damage * x, r->guard * x, r->coins * x}, r->remaining, x);
  } else if (const auto& r = run.spinRound) {
    set(r->totals, r->remaining, r->multiplier);
  } else if (const auto& r = run.blastRound) {
    set(r->totals, r->chosen ? 0 : 1, 1);
  } else if (const auto& r = run.huntRound) {
    // Starts from `x0`, or from the number of rows when that is unset, and adds the golden value
    // of each picked cell. With 3 rows and picks worth 2 and 0 the multiplier is 5. A cell past
    // the end of `golden` adds nothing.
    int x = r->x0.value_or(run.rows);
    for (int cell : r->picked)
      if (cell < static_cast<int>(r->golden.size())) x += r->golden[static_cast<std::size_t>(cell)];
    set(r->totals, std::max(0, r->shots - static_cast<int>(r->picked.size())), x);
  } else if (const auto& r = run.rushRound) {
    set(r->totals, r->remaining, r->multiplier);
  } else if (const auto& r = run.duelRound) {
    set(r->won.value_or(Amounts{}), r->over ? 0 : std::max(0, r->turns.value_or(5) - r->draws), r->x.value_or(0));
  } else if (const auto& r = run.skyRound) {
    set(r->totals, r->remaining, r->mult);
  } else if (const auto& r = run.dropRound) {
    set(r->sums, std::max(0, r->balls - static_cast<int>(r->landed.size())), r->mult);
  } else if (const auto& r = run.buffaloRound) {
    set(r->totals, std::max(0, run.reels - r->step), 1 + r->extra.value_or(0));
  }
  return p;
}

}  // namespace

// `fireLine` doubles as the mark of a filled record: GameFlow's constructor swaps in this whole
// record when that entry is empty, even if others were set.
FightRules gameFightRules() {
  FightRules rules;
  rules.fireLine = [](const RunPtr& run, const Path& path, const Catalog& catalog) { return fireLine(run, path, catalog); };
  rules.fireGaugeRow = [](const RunPtr& run, const Path& path, const Catalog& catalog) { return fireGaugeRow(run, path, catalog); };
  rules.startBonus = [](const RunPtr& run, const std::string& bonus, const Catalog& catalog) {
    return startBonus(run, bonus, catalog);
  };
  rules.advanceBonus = [](const RunPtr& run, const Catalog& catalog) { return advanceBonus(run, catalog); };
  rules.practiceBonus = [](const RunPtr& run, const Catalog& catalog) { return practiceBonus(run, catalog); };
  rules.spinWheel = [](const RunPtr& run, const Catalog& catalog) { return spinWheel(run, catalog); };
  rules.bank = [](const RunPtr& run, const Catalog& catalog) { return bank(run, catalog); };
  rules.skySpin = [](const RunPtr& run, const Catalog& catalog) { return skySpin(run, catalog); };
  rules.chooseBlast = [](const RunPtr& run, int cell, const Catalog& catalog) { return chooseBlast(run, cell, catalog); };
  rules.huntShot = [](const RunPtr& run, int cell, const Catalog& catalog) { return huntShot(run, cell, catalog); };
  rules.duelDraw = [](const RunPtr& run, std::optional<double> offset, const Catalog& catalog) {
    return duelDraw(run, offset, catalog);
  };
  rules.dropBall = [](const RunPtr& run, int bucket, const Catalog& catalog) { return dropBall(run, bucket, catalog); };
  rules.interactive = [](const std::string& bonus) { return isInteractiveBonus(bonus); };
  rules.progress = [](const Run& run, const Catalog&) { return bonusProgress(run); };
  rules.intentGuard = [](const Run& run, const Catalog& catalog) {
    return static_cast<int>(outlawTurn(run, catalog).guard.value_or(0));
  };
  return rules;
}

}  // namespace jamboree::rules
