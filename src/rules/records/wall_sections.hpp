// The Wanted Wall laid out: its sections (gunslingers, outlaws, trophies,
// charms by rarity, symbols by suit) with their heads, the entries the
// filter passes in the wall's order, and the count behind each filter chip.
// Names come from the content through `nameOf` (an entry, rarity or suit id
// to its name).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rules/records/wall.hpp"

namespace jamboree::rules {

using NameOf = std::function<std::string(const std::string& id)>;

struct WallGroup {
  std::string key;   // the rarity or suit of a sub-group; empty for a section's one group
  std::string head;  // "{RARITY} · {found} / {all}"; empty for a section's one group
  std::vector<WallEntry> items;
};

struct WallSection {
  std::string id;    // gunslingers, outlaws, trophies, charms, symbols
  std::string head;  // "OUTLAWS · {downed} / {all}"...
  std::vector<WallGroup> groups;
};

// Only the sections and groups with entries passing the filter.
std::vector<WallSection> wallSections(const Meta& meta, const Catalog& catalog, const std::string& filter,
                                      const std::vector<std::string>& wallRead, const NameOf& nameOf);

struct WallCounts {
  int fresh = 0, missing = 0, starred = 0;  // over every entry of the wall
};
WallCounts wallCounts(const Meta& meta, const Catalog& catalog, const std::vector<std::string>& wallRead);

// The text shown when a filter leaves the wall empty.
std::string wallEmptyText(const std::string& filter);

}  // namespace jamboree::rules
