// The Wanted Wall over the lifetime record: its entries, which of them are
// known, found, new or starred, the wall's filters and the title's totals.
#pragma once

#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

enum class WallKind { Gunslinger, Outlaw, Trophy, Charm, Symbol };

struct WallEntry {
  WallKind kind = WallKind::Symbol;
  std::string id;
  bool operator==(const WallEntry&) const = default;
};

// Gunslingers, outlaws, trophies, charms and the symbols that are not tokens.
std::vector<WallEntry> wallEntries(const Catalog& catalog);

// A gunslinger is known once won with; an outlaw once brought down; the rest once met.
bool entryKnown(const Meta& meta, const WallEntry& entry);
bool entryFound(const Meta& meta, const std::string& id);
// Known and not yet noticed (the noticed list plus what was opened this time).
bool entryNew(const Meta& meta, const WallEntry& entry, const std::vector<std::string>& wallRead);
bool entryLocked(const Meta& meta, const WallEntry& entry, const Catalog& catalog);

// `new`, `missing` (trophies, charms and symbols not found) or `starred` (won
// with); any other filter passes every entry.
bool passesWallFilter(const std::string& filter, const Meta& meta, const WallEntry& entry,
                      const std::vector<std::string>& wallRead);

struct Progress {
  int have = 0, of = 0;
  bool operator==(const Progress&) const = default;
};

struct Completion {
  Progress outlaws, found, riders;
  bool operator==(const Completion&) const = default;
};

Completion completion(const Meta& meta, const Catalog& catalog);
// Every outlaw brought down and every entry met.
bool wallComplete(const Meta& meta, const Catalog& catalog);
// Complete, and won with every gunslinger and every entry but the sinful symbols.
bool wallStarred(const Meta& meta, const Catalog& catalog);

}  // namespace jamboree::rules
