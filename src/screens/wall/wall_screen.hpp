// The Wanted Wall's update function: the completion line, the filter chips,
// the sections of gunslingers, outlaws, trophies, charms and symbols with
// each entry's state and picture, the card of the entry opened, and the
// buttons. Every tap calls one of the actions it is given.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/catalog.hpp"
#include "rules/records/wall.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

struct WallInput {
  const rules::Meta& meta;
  const rules::UiState& ui;
  const content::Content& content;
  const rules::Catalog& catalog;
  float width = 390;  // the screen in design pixels
};

struct WallActions {
  // A second tap on the same filter, or the empty one (ALL), clears it.
  std::function<void(const std::string& filter)> setFilter;
  std::function<void(const std::string& id, bool known)> openEntry;
  std::function<void()> closeCard, close, pastRuns;
};

decl::Use wallTree(const WallInput& in, const WallActions& act);

// The card of an entry: its picture, name, tag, text and flavour.
struct WallCard {
  std::string pic, name, tag, text, flavor;
  bool operator==(const WallCard&) const = default;
};
WallCard wallCard(const WallInput& in, const rules::WallEntry& entry);

// The entry a wall pick ("wall:{id}") names, if any.
std::optional<rules::WallEntry> pickedEntry(const WallInput& in);

}  // namespace jamboree::screens
