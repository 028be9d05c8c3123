/*
 * Folds the rule words of the catalog's heat levels into one HeatRules record, and clamps a heat
 * to the levels there are.
 */
#include "rules/trail/heat.hpp"

#include <algorithm>

namespace jamboree::rules {

int clampHeat(const Catalog& catalog, int heat) {
  int levels = std::max(catalog.heatLevels, static_cast<int>(catalog.heat.size()));
  return std::clamp(heat, 0, levels);
}

HeatRules heatRules(const Catalog& catalog, int heat) {
  HeatRules rules;
  // Entry 0 holds level 1, so heat 2 reads entries 0 and 1.
  for (int level = 0; level < heat && level < static_cast<int>(catalog.heat.size()); ++level) {
    for (const RigWord& word : catalog.heat[static_cast<std::size_t>(level)]) {
      int n = word.args.empty() ? 0 : static_cast<int>(word.args[0]);
      // Curses add up over the levels, but the lowest forks cap wins: 3 then 2 gives 2.
      if (word.name == "curse") rules.curses += n;
      else if (word.name == "forks") rules.forks = rules.forks ? std::min(*rules.forks, n) : n;
      else if (word.name == "fury") rules.fury = true;
    }
  }
  return rules;
}

}  // namespace jamboree::rules
