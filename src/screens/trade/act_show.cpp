/*
 * Maps each kind of act to a fixed list of stages, with sound cues timed in seconds from the start
 * of their own stage. Kinds that gain a card pass their stages through one helper that appends the
 * shared ending, while a cut gains nothing and returns its stages as they are.
 */
#include "screens/trade/act_show.hpp"

namespace jamboree::screens {

namespace {

// The list is taken by value, so the closing stages are added to a copy of the caller's. Epic and
// legendary share one reveal sound; any other rarity, an empty one included, gets the plain one.
std::vector<ActStage> gained(std::vector<ActStage> stages, const std::string& rarity) {
  const bool grand = rarity == "epic" || rarity == "legendary";
  stages.push_back({"got", 0.75, {{0, grand ? "prize-epic" : "opener-reveal"}}});
  stages.push_back({"bag", 0.55, {{0.35, "bag"}}});
  return stages;
}

}  // namespace

std::vector<ActStage> actStages(const std::string& kind, const std::string& gainedRarity) {
  const ActStage stand{"stand", 0.25, {{0, "pick"}}};
  if (kind == "upgrade")
    return gained({stand,
                   {"slam", 0.25, {{0.2, "slab"}}},
                   {"heat", 0.8, {{0.1, "burn", 0.8}, {0.5, "burn", 0.9}}},
                   {"blow", 1.14, {{0, "clank"}, {0.38, "clank", 1.05}, {0.76, "clank", 1.1}}},
                   {"cool", 0.5, {{0, "desert-goo", 1.2}}}},
                  gainedRarity);
  if (kind == "cut") return {stand, {"shudder", 0.25, {{0, "crumble"}}}, {"drop", 0.5, {{0, "cut"}}}};
  if (kind == "double")
    return gained({stand,
                   {"glow", 0.3, {{0, "wish"}}},
                   {"twin", 0.35, {{0, "slide"}}},
                   {"hold", 0.3, {}},
                   {"stack", 0.25, {{0.2, "coin-plop"}}}},
                  gainedRarity);
  if (kind == "transmute")
    return gained({stand, {"tremble", 0.8, {{0, "potion-sizzle"}}}, {"burst", 0.3, {{0, "potion-burst"}}}}, gainedRarity);
  if (kind == "forge")
    return gained({stand,
                   {"sink", 0.35, {{0, "card-tap"}}},
                   {"deal", 1.05, {{0, "card-deal"}}},
                   {"shuffle", 0.75, {{0, "card-gather"}, {0.15, "card-shuffle"}, {0.4, "card-shuffle", 1.1}, {0.6, "card-shuffle", 1.2}}},
                   {"ask", 0, {{0, "card-deal", 1.1}}},
                   {"turn", 0.6, {{0, "card-turn"}}}},
                  gainedRarity);
  // An unknown kind gives an empty list, so a caller can't count on a first stage.
  return {};
}

std::string applyStage(const std::string& kind) { return kind == "cut" ? "drop" : ""; }

}  // namespace jamboree::screens
