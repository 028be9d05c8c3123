// The weighted draws of the prize boxes: items by rarity (rarer items climb
// as outlaws go down), the saddlebag of symbols with its tiers, and the
// safe's trophies.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/modifiers.hpp"
#include "rules/random.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

using RarityOf = std::function<std::string(const std::string& id)>;

// A draw without replacement, each item weighted by its rarity; fewer than
// `count` when the candidates of weight above 0 run out.
std::vector<std::string> drawByRarity(RandomHolder& holder, const Catalog& catalog,
                                      const std::vector<std::string>& candidates, const RarityOf& rarityOf, int count,
                                      int beaten, const Modifiers& mods);

// With the `sureEpic` mod and no epic or better on offer, one epic or better
// replaces the last item that is not `protectedItem`.
std::vector<std::string> sureEpic(RandomHolder& holder, const Catalog& catalog, std::vector<std::string> offer,
                                  const std::vector<std::string>& candidates, const RarityOf& rarityOf, int beaten,
                                  const Modifiers& mods, const std::optional<std::string>& protectedItem);

struct SaddlebagOptions {
  int size = -1;                      // -1: the booster size
  std::optional<std::string> floor;   // the lowest rarity
  int minTier = 0;
  int beaten = 0;
  Modifiers mods{};
};

// The saddlebag's `{kind}:{tier}` keys.
std::vector<std::string> drawSaddlebag(RandomHolder& holder, const Catalog& catalog, const SaddlebagOptions& options);

// `count` trophies drawn uniformly, none carried or locked.
std::vector<std::string> drawTrophies(RandomHolder& holder, const Run& run, const Catalog& catalog, int count);

// Rank of a rarity (its place in the rarity list); -1 when unknown.
int rarityRank(const Catalog& catalog, const std::string& rarity);

// A symbol offer key and its parts.
std::string offerKey(const std::string& kind, int tier);
struct OfferKey {
  std::string kind;
  int tier = 0;
};
std::optional<OfferKey> parseOfferKey(const std::string& key);

}  // namespace jamboree::rules
