/*
 * Adds symbols and charms to a run in place, with takeCharm using addToBag for the symbols a charm
 * brings.
 */
#include "rules/run/take_charm.hpp"

#include <algorithm>

namespace jamboree::rules {

void addToBag(Run& run, const std::string& kind, int tier, const Catalog& catalog) {
  SymbolInstance sym{run.nextUid++, kind, 0, 0, std::nullopt, std::nullopt};
  const SymbolDef* def = catalog.symbol(kind);
  const RarityDef* rarity = def ? catalog.rarity(def->rarity) : nullptr;
  // A kind whose rarity is fixed has no tiers.
  if (tier > 0 && !(rarity && rarity->fixed)) sym.tier = tier;
  run.bag.push_back(std::move(sym));
}

void takeCharm(Run& run, const std::string& id, const Catalog& catalog) {
  run.charms.push_back(id);
  const CharmDef* charm = catalog.charm(id);
  // The id is already on the list, so an unknown charm stays held without take-time effects.
  if (!charm) return;
  run.removals += charm->removals;
  if (charm->sweepDust) {
    std::erase_if(run.bag, [&](const SymbolInstance& sym) {
      const SymbolDef* def = catalog.symbol(sym.kind);
      return def && def->dust;
    });
  }
  // Runs after the sweep, so Dust the charm itself adds stays in the bag.
  for (const auto& kind : charm->adds) addToBag(run, kind, 0, catalog);
}

}  // namespace jamboree::rules
