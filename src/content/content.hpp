// Content: every content record of the game, read-only once loaded.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "content/charms.hpp"
#include "content/practice.hpp"
#include "content/suits.hpp"
#include "content/symbols.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct Content {
  Table<Suit> suits;
  Table<Rarity> rarities;  // in rank order
  Table<Symbol> symbols;
  Table<Charm> charms;

  // The practice script.
  Table<PracticeSpin> practiceSpins;  // by number
  Table<PracticeStep> practiceSteps;  // document order

  // How many records of each kind were loaded, in load order ("symbol", 25).
  std::vector<std::pair<std::string, size_t>> counts;

  // What the symbol texts and cards read.
  SymbolTables symbolTables() const { return {suits, rarities, symbols}; }
};

}  // namespace jamboree::content
