// What each cell could make while a line is picked, as the badges standing on
// its bottom edge: the attack, guard and coins it can make (the low end, with a
// star when it may make more), its hex and its bloom.
//
//   auto cells = badgeCellsOf(run, line, catalog);   // from the line rules
//   auto shown = cellBadges(cells, line, reels, rows, rearguard);
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/line/score.hpp"

namespace jamboree::view {

// One cell's facts, taken from the line rules.
struct BadgeCell {
  bool symbol = false;  // a symbol shows there (blind reels show none)
  bool gore = false;    // its symbol has the gore word
  int bloom = 0;        // what its bloom would grow its neighbours by
  std::vector<int> grows;  // the neighbours its bloom would grow
  rules::Amounts low, high;
  int hex = 0;
  bool chance = false;  // an odds word, or a line with a double word
};

struct CellBadge {
  std::string kind;  // "attack", "guard", "coins", "hex", "bloom"
  int value = 0;
  bool star = false;  // it may make more than it shows
  bool operator==(const CellBadge&) const = default;
};

struct CellBadges {
  std::vector<CellBadge> badges;
  bool faded = false;  // off the line in progress
  bool operator==(const CellBadges&) const = default;
};

// The badges of every cell (cells run down each reel, reel by reel).
std::vector<CellBadges> cellBadges(const std::vector<BadgeCell>& cells, const std::vector<int>& line, int reels,
                                   int rows, bool rearguard);

// The cells' facts for the run as it stands: each cell's range over every line
// shape, or the line's own preview for its cells once it is a valid line.
std::vector<BadgeCell> badgeCellsOf(const rules::Run& run, const std::vector<int>& line,
                                    const std::vector<rules::CellRange>& ranges, const rules::Catalog& catalog);

// The badges of a board that stands in for the reels (the blast's, under its
// boulders), no line picked: each cell's range over every line shape on that
// board, and a bloom's arrows as (from, to) cells.
struct BoardBadges {
  std::vector<CellBadges> cells;
  std::vector<std::pair<int, int>> arrows;
};
BoardBadges boardBadges(const rules::Run& run, const rules::Grid& grid, const rules::Catalog& catalog);

// A cell's badges as the browser tests read them: "kind:value", "*" when it
// may make more, "~" when faded.
std::vector<std::string> badgeWords(const CellBadges& cell);

}  // namespace jamboree::view
