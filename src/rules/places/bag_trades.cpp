/*
 * Works out which groups of the bag can be upgraded, forged or transmuted, and merges a pair. The
 * key functions walk the bag and return offer keys in the order the bag first shows them; the
 * result functions return symbol ids in catalog order. Apart from mergePair nothing here changes
 * the run, so the keys must be asked for again after a trade. Forge and transmute count rarity
 * steps among the drawn rarities, so one with weight 0 is no step at all.
 */
#include "rules/places/bag_trades.hpp"

#include <algorithm>
#include <cstdlib>

#include "rules/prizes/draws.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {

// Curses, blanks and one-fight copies are never traded up.
bool untradeable(const SymbolDef& def) { return def.has(Word::Hex) || def.fleeting || def.dust; }

// The rarities that are drawn (weight above 0), lowest first: common, rare, epic, legendary.
std::vector<std::string> drawnRarities(const Catalog& catalog) {
  std::vector<std::string> out;
  for (const auto& r : catalog.rarities)
    if (r.weight > 0) out.push_back(r.id);
  return out;
}

int indexIn(const std::vector<std::string>& list, const std::string& id) {
  auto it = std::find(list.begin(), list.end(), id);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int kindCount(const Run& run, const std::string& kind) {
  return static_cast<int>(std::count_if(run.bag.begin(), run.bag.end(), [&](const auto& s) { return s.kind == kind; }));
}

}  // namespace

std::vector<std::string> bagGroups(const Run& run) {
  std::vector<std::string> out;
  for (const auto& sym : run.bag) {
    std::string key = offerKey(sym.kind, sym.tierNumber());
    if (std::find(out.begin(), out.end(), key) == out.end()) out.push_back(key);
  }
  return out;
}

int groupSize(const Run& run, const std::string& kind, int tier) {
  return static_cast<int>(std::count_if(run.bag.begin(), run.bag.end(),
                                        [&](const auto& s) { return s.kind == kind && s.tierNumber() == tier; }));
}

bool tierable(const std::string& kind, const Catalog& catalog) {
  const SymbolDef* def = catalog.symbol(kind);
  const RarityDef* rarity = def ? catalog.rarity(def->rarity) : nullptr;
  // A kind the catalog lacks is not tierable, but a known kind whose rarity is not listed is.
  return def && !(rarity && rarity->fixed);
}

int topTier() { return static_cast<int>(tuning.TIERS.size()) - 1; }

std::vector<std::string> upgradeKeys(const Run& run, const Catalog& catalog) {
  std::vector<std::string> out;
  for (const auto& key : bagGroups(run)) {
    // The key comes straight from offerKey, so it is dereferenced unchecked; that holds for a
    // non-empty kind and a tier of 0 to 999, which is what parseOfferKey accepts.
    auto k = parseOfferKey(key);
    const SymbolDef* def = catalog.symbol(k->kind);
    if (!def || untradeable(*def) || !tierable(k->kind, catalog) || k->tier >= topTier()) continue;
    if (groupSize(run, k->kind, k->tier) >= 2) out.push_back(key);
  }
  return out;
}

std::vector<std::string> forgeResults(const std::string& kind, const Catalog& catalog) {
  const SymbolDef* def = catalog.symbol(kind);
  const auto rarities = drawnRarities(catalog);
  std::vector<std::string> out;
  if (!def || def->suit == "sin" || untradeable(*def)) return out;
  int rank = indexIn(rarities, def->rarity);
  if (rank < 0) return out;
  for (const auto& other : catalog.symbols) {
    if (other.suit == def->suit || other.suit == "sin" || untradeable(other)) continue;
    int r = indexIn(rarities, other.rarity);
    // With common 0, rare 1 and epic 2, a rare kind gets commons and epics, while a common gets
    // rares alone.
    if (r >= 0 && std::abs(r - rank) == 1) out.push_back(other.id);
  }
  return out;
}

std::vector<std::string> forgeKeys(const Run& run, const Catalog& catalog) {
  std::vector<std::string> out;
  for (const auto& sym : run.bag) {
    // Tier 0 stands for the whole kind, since takeOffer picks the copy, and with it the tier, at
    // random later.
    std::string key = offerKey(sym.kind, 0);
    if (std::find(out.begin(), out.end(), key) == out.end() && !forgeResults(sym.kind, catalog).empty())
      out.push_back(key);
  }
  return out;
}

std::vector<std::string> transmuteResults(const std::string& kind, const Catalog& catalog) {
  const SymbolDef* def = catalog.symbol(kind);
  const auto rarities = drawnRarities(catalog);
  std::vector<std::string> out;
  if (!def || untradeable(*def)) return out;
  int rank = indexIn(rarities, def->rarity);
  if (rank < 0 || rank + 1 >= static_cast<int>(rarities.size())) return out;
  for (const auto& other : catalog.symbols)
    if (other.suit == def->suit && other.rarity == rarities[static_cast<std::size_t>(rank + 1)]) out.push_back(other.id);
  return out;
}

std::vector<std::string> transmuteKeys(const Run& run, const Catalog& catalog) {
  std::vector<std::string> out;
  for (const auto& key : bagGroups(run)) {
    auto k = parseOfferKey(key);
    // Copies count across tiers, so one copy at tier 0 and one at tier 1 give two keys although
    // each group holds a single copy.
    if (kindCount(run, k->kind) >= 2 && !transmuteResults(k->kind, catalog).empty()) out.push_back(key);
  }
  return out;
}

bool mergePair(Run& run, const std::string& kind, int tier, const Catalog& catalog) {
  // Every refusal comes before the loop, which moves symbols out of run.bag and could not be
  // undone.
  if (tier >= topTier() || !tierable(kind, catalog) || groupSize(run, kind, tier) < 2) return false;
  int bonus = 0, taken = 0;
  std::vector<SymbolInstance> kept;
  for (auto& sym : run.bag) {
    if (taken < 2 && sym.kind == kind && sym.tierNumber() == tier) {
      // The merged copy keeps the larger bonus, not the sum: 2 and 5 give 5.
      bonus = std::max(bonus, sym.bonus);
      ++taken;
      continue;
    }
    kept.push_back(std::move(sym));
  }
  run.bag = std::move(kept);
  // The fresh uid means the uids of the two merged copies are no longer in the bag. kind must not
  // refer into run.bag, whose old symbols are gone by now.
  SymbolInstance merged{run.nextUid++, kind, bonus, 0, std::nullopt, tier + 1};
  run.bag.push_back(std::move(merged));
  return true;
}

}  // namespace jamboree::rules
