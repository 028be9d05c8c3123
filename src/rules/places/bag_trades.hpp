// The trades a place makes on the bag: its groups (the copies of one kind at
// one tier, keyed `{kind}:{tier}`), which groups the Blacksmith, the Fortune
// Teller and the Medicine Show can work on, and merging a pair a tier up.
#pragma once

#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// Every bag group's key, in the order the bag first shows it.
std::vector<std::string> bagGroups(const Run& run);
// How many copies a group holds.
int groupSize(const Run& run, const std::string& kind, int tier);

// A kind whose rarity has tiers (not fixed).
bool tierable(const std::string& kind, const Catalog& catalog);
int topTier();

// Groups of two or more below the top tier, of a tierable kind without hex, fleeting or dust.
std::vector<std::string> upgradeKeys(const Run& run, const Catalog& catalog);

// Symbols of another suit one rarity up or down; none for curses, sins and blanks.
std::vector<std::string> forgeResults(const std::string& kind, const Catalog& catalog);
// `{kind}:0` once per kind in the bag that has forge results.
std::vector<std::string> forgeKeys(const Run& run, const Catalog& catalog);

// Symbols of the same suit one rarity up.
std::vector<std::string> transmuteResults(const std::string& kind, const Catalog& catalog);
// Groups of a kind held two or more times (all tiers together) that has transmute results.
std::vector<std::string> transmuteKeys(const Run& run, const Catalog& catalog);

// Merges the group's first two copies into one a tier up at the end of the
// bag; false (nothing changed) when fewer than two, at the top tier or untierable.
bool mergePair(Run& run, const std::string& kind, int tier, const Catalog& catalog);

}  // namespace jamboree::rules
