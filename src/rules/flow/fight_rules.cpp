#include "rules/flow/fight_rules.hpp"

#include <array>
#include <string_view>

#include "rules/fight/fight.hpp"

namespace jamboree::rules {

Json bonusTallyJson(const BonusProgress& p) {
  return Json{{"attack", p.attack}, {"block", p.block}, {"coins", p.coins}, {"remaining", p.remaining},
              {"multiplier", p.multiplier}};
}

bool isBonusGamePhase(const std::string& phase) {
  static constexpr std::array<std::string_view, 9> phases{"stampede",  "buffalo-jump", "buffalo-hunt",
                                                          "buffalo-blast", "buffalo-spin", "gold-rush",
                                                          "quick-draw", "big-sky",      "drop"};
  for (auto p : phases)
    if (p == phase) return true;
  return false;
}

std::string gunslingerBonus(const Run& run, const Catalog& catalog) {
  for (const auto& g : catalog.gunslingerList)
    if (g.id == run.gunslinger) return g.bonus;
  return catalog.gunslingerList.empty() ? std::string("stampede") : catalog.gunslingerList.front().bonus;
}

FightRules gameFightRules() {
  FightRules rules;
  rules.fireLine = [](const RunPtr& run, const Path& path, const Catalog& catalog) { return fireLine(run, path, catalog); };
  rules.intentGuard = [](const Run& run, const Catalog& catalog) {
    return static_cast<int>(outlawTurn(run, catalog).guard.value_or(0));
  };
  return rules;
}

}  // namespace jamboree::rules
