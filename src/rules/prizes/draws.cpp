/*
 * Draws what is offered, without repeats, and reads and writes offer keys. drawSaddlebag filters
 * the symbols, draws kinds by weight through drawByRarity, swaps in a common or an epic where the
 * rules ask for one, then gives each kind a tier; drawTrophies ignores rarity and draws evenly.
 * All random numbers come from the caller's holder, so changing the number or order of draws
 * changes what follows from the same seed.
 */
#include "rules/prizes/draws.hpp"

#include <algorithm>

#include "rules/tuning.hpp"

namespace jamboree::rules {

// The rank is the place in the catalog's list, undrawn rarities included; an unknown one gives -1,
// below all others.
int rarityRank(const Catalog& catalog, const std::string& rarity) {
  for (std::size_t i = 0; i < catalog.rarities.size(); ++i)
    if (catalog.rarities[i].id == rarity) return static_cast<int>(i);
  return -1;
}

namespace {

double weightOf(const Catalog& catalog, const std::string& rarity, int beaten, const Modifiers& mods) {
  const RarityDef* def = catalog.rarity(rarity);
  if (!def) return 0;
  // Weight 10 with climb 0.1 gives 15 after 5 beaten, and 18 with 20 percent luck. Luck skips
  // rarities that do not climb, and an unknown rarity weighs 0, so it is not drawn.
  double w = def->weight * (1 + def->climb * beaten);
  if (def->climb > 0) w *= 1 + mods.rarityLuckPct / 100;
  return w;
}

bool atLeast(const Catalog& catalog, const std::string& rarity, const std::string& floor) {
  return rarityRank(catalog, rarity) >= rarityRank(catalog, floor);
}

}  // namespace

std::vector<std::string> drawByRarity(RandomHolder& holder, const Catalog& catalog,
                                      const std::vector<std::string>& candidates, const RarityOf& rarityOf, int count,
                                      int beaten, const Modifiers& mods) {
  std::vector<std::pair<std::string, double>> left;
  for (const auto& id : candidates) {
    double w = weightOf(catalog, rarityOf(id), beaten, mods);
    if (w > 0) left.emplace_back(id, w);
  }
  std::vector<std::string> drawn;
  while (static_cast<int>(drawn.size()) < count && !left.empty()) {
    double total = 0;
    for (const auto& item : left) total += item.second;
    double rest = nextRandom(holder) * total;
    // If rounding leaves rest at 0 or more after the whole walk, the last item is drawn.
    std::size_t at = left.size() - 1;
    for (std::size_t i = 0; i < left.size(); ++i) {
      // Weights 6, 3 and 1 total 10; a random 0.7 starts rest at 7, then 1, then -2, so the second
      // item is drawn.
      rest -= left[i].second;
      if (rest < 0) {
        at = i;
        break;
      }
    }
    drawn.push_back(left[at].first);
    left.erase(left.begin() + static_cast<long>(at));
  }
  return drawn;
}

std::vector<std::string> sureEpic(RandomHolder& holder, const Catalog& catalog, std::vector<std::string> offer,
                                  const std::vector<std::string>& candidates, const RarityOf& rarityOf, int beaten,
                                  const Modifiers& mods, const std::optional<std::string>& protectedItem) {
  // Without the modifier or with an empty offer no random number is spent.
  if (!mods.sureEpic || offer.empty()) return offer;
  for (const auto& id : offer)
    if (atLeast(catalog, rarityOf(id), "epic")) return offer;
  std::vector<std::string> pool;
  for (const auto& id : candidates)
    if (std::find(offer.begin(), offer.end(), id) == offer.end() && atLeast(catalog, rarityOf(id), "epic"))
      pool.push_back(id);
  auto drawn = drawByRarity(holder, catalog, pool, rarityOf, 1, beaten, mods);
  if (drawn.empty()) return offer;
  // Walks from the last slot back, so the epic takes the last place that is not protected; if the
  // protected item is all there is, the offer stays.
  for (std::size_t i = offer.size(); i-- > 0;) {
    if (protectedItem && offer[i] == *protectedItem) continue;
    offer[i] = drawn[0];
    break;
  }
  return offer;
}

std::string offerKey(const std::string& kind, int tier) { return kind + ":" + std::to_string(tier); }

std::optional<OfferKey> parseOfferKey(const std::string& key) {
  // The last colon splits, so a kind may contain colons: a:b:2 is kind a:b at tier 2.
  auto colon = key.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= key.size()) return std::nullopt;
  std::string digits = key.substr(colon + 1);
  // At most three digits, which keeps stoi in range; whether the tier exists is not checked.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 3)
    return std::nullopt;
  return OfferKey{key.substr(0, colon), std::stoi(digits)};
}

std::vector<std::string> drawSaddlebag(RandomHolder& holder, const Catalog& catalog, const SaddlebagOptions& options) {
  int size = options.size < 0 ? tuning.BOOSTER_SIZE : options.size;
  RarityOf rarityOf = [&catalog](const std::string& id) {
    const SymbolDef* s = catalog.symbol(id);
    return s ? s->rarity : std::string();
  };
  std::vector<std::string> candidates;
  for (const SymbolDef& s : catalog.symbols) {
    const RarityDef* r = catalog.rarity(s.rarity);
    if (!r || r->weight <= 0) continue;
    if (options.floor && !atLeast(catalog, s.rarity, *options.floor)) continue;
    candidates.push_back(s.id);
  }
  auto offer = drawByRarity(holder, catalog, candidates, rarityOf, size, options.beaten, options.mods);
  auto isCommon = [&](const std::string& id) { return rarityOf(id) == "common"; };
  // A plain saddlebag always holds a common.
  if (!options.floor && static_cast<int>(offer.size()) >= tuning.BOOSTER_MIN_FOR_COMMON &&
      std::none_of(offer.begin(), offer.end(), isCommon)) {
    std::vector<std::string> commons;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(commons), isCommon);
    // Drawn with 0 beaten and default modifiers. No kind can repeat, as the offer holds no common
    // at this point.
    auto common = drawByRarity(holder, catalog, commons, rarityOf, 1, 0, Modifiers{});
    if (!common.empty()) offer.back() = common[0];
  }
  // A lone common is protected, or the sure epic could replace the one just secured.
  std::optional<std::string> onlyCommon;
  if (std::count_if(offer.begin(), offer.end(), isCommon) == 1) onlyCommon = *std::find_if(offer.begin(), offer.end(), isCommon);
  offer = sureEpic(holder, catalog, offer, candidates, rarityOf, options.beaten, options.mods, onlyCommon);

  std::vector<std::string> keys;
  int tiers = static_cast<int>(tuning.TIERS.size());
  int top = tiers - 1, topsDrawn = 0;
  for (const auto& kind : offer) {
    const RarityDef* r = catalog.rarity(rarityOf(kind));
    // Fixed rarities get tier 0 without spending a random number.
    if (r && r->fixed) {
      keys.push_back(offerKey(kind, 0));
      continue;
    }
    std::vector<double> weights;
    double total = 0;
    for (int t = 0; t < tiers; ++t) {
      double w = t < static_cast<int>(tuning.BOOSTER_TIER_WEIGHTS.size()) ? tuning.BOOSTER_TIER_WEIGHTS[static_cast<std::size_t>(t)] : 0;
      if (t < options.minTier) w = 0;
      // Once enough top tiers are drawn the top weight drops to 0, unless minTier already is the
      // top, when no other tier would be left.
      if (t == top && top > options.minTier && topsDrawn >= tuning.BOOSTER_MAX_TOP) w = 0;
      weights.push_back(w);
      total += w;
    }
    double rest = nextRandom(holder) * total;
    // Weights 70, 25 and 5 with minTier 1 become 0, 25 and 5; a random 0.9 gives 27, then 2, then
    // -3, so tier 2. If all weights are 0 the top tier stands.
    int tier = tiers - 1;
    for (int t = 0; t < tiers; ++t) {
      if (weights[static_cast<std::size_t>(t)] <= 0) continue;
      tier = t;
      rest -= weights[static_cast<std::size_t>(t)];
      if (rest < 0) break;
    }
    if (tier == top) ++topsDrawn;
    keys.push_back(offerKey(kind, tier));
  }
  return keys;
}

std::vector<std::string> drawTrophies(RandomHolder& holder, const Run& run, const Catalog& catalog, int count) {
  std::vector<std::string> left;
  for (const TrophyDef& t : catalog.trophies) {
    if (run.trophy && *run.trophy == t.id) continue;
    if (std::find(run.locked.begin(), run.locked.end(), t.id) != run.locked.end()) continue;
    left.push_back(t.id);
  }
  std::vector<std::string> drawn;
  while (static_cast<int>(drawn.size()) < count && !left.empty()) {
    auto at = static_cast<std::size_t>(randomIndex(holder, static_cast<int>(left.size())));
    drawn.push_back(left[at]);
    left.erase(left.begin() + static_cast<long>(at));
  }
  return drawn;
}

}  // namespace jamboree::rules
