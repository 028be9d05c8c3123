// A screen of about 500 nodes: a scrolling list of 60 charm cards under a
// title, built from the shared prefabs. The benchmarks and the browser's
// measurements use the same screen.
#pragma once
#include <string>

#include "decl/engine/use.hpp"

namespace jamboree::decl {

// The extra document the list needs (the cards themselves are shared prefabs).
inline constexpr const char* kCardListDocument = R"KDL(
prefab "card-list" {
  panel class="card-list" {
    text class="card-list-title" bind="title"
    panel class="card-list-scroll" slot="cards"
  }
}
)KDL";

inline constexpr const char* kCardListSheet = R"CSS(
.card-list { width: 100%; height: 100%; padding: 12px; gap: 8px; background-color: var(--ink); }
.card-list-title { font-family: var(--title-font); font-size: 22px; font-color: var(--gold); }
.card-list-scroll { width: 100%; flex-grow: 1; flex-shrink: 1; flex-basis: 0; overflow: scroll; gap: 8px; }
)CSS";

// `changed` names the card whose text differs (-1: none).
inline Use cardList(int cards, int changed, int version) {
  std::vector<Use> list;
  for (int i = 0; i < cards; ++i) {
    const std::string n = std::to_string(i);
    list.push_back(use("card", {{"key", n},
                                {"rarity", i % 3 == 0 ? "rare charm" : "common charm"},
                                {"tap", none},
                                {"pic", i % 2 ? "charm-horseshoe" : "symbol-gold"},
                                {"name", "CHARM NUMBER " + n},
                                {"tag", i % 3 == 0 ? "RARE" : "COMMON"},
                                {"text", i == changed ? "Pays " + std::to_string(version) + " coins more."
                                                      : "Pays one coin more for every Gold symbol."},
                                {"flavor", "Found on the trail."}}));
  }
  return use("card-list", {{"title", "CHARMS"}}, {{"cards", list}});
}

}  // namespace jamboree::decl
