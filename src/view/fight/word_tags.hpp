// The word tags a symbol wears while a line is picked through it or next to
// it: small pills stacked at the cell's top right that say what its words do
// to the line ("×2" for a boost, "+2 EACH" for kin, "50%" for odds, "+1" for
// a next-turn bonus, "+1" for respins).
//
//   auto tags = lineWordTags(run, line, catalog, tileOf);  // per cell
//   wordTagStack(layer, tags[cell]);                       // origin at the cell's top right
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"
#include "view/render/node.hpp"

namespace jamboree::view {

struct WordTag {
  std::string kind;    // "boost", "kin", "odds", "next", "respin"
  std::string text;    // what the pill reads
  std::string colour;  // its palette token
  bool operator==(const WordTag&) const = default;
};

// A symbol's tags at a tier, in the order boost, kin, odds, next, respin.
// `tile`: its suit's tile token (kin wears it; the others are lucky green).
std::vector<WordTag> wordTags(const rules::SymbolDef& symbol, int tier, const std::string& tile);

// The tags of every cell (cells run down each reel, reel by reel): on the
// line's cells and the cells that could extend it; none without a line, on
// blind reels or on blanks.
std::vector<std::vector<WordTag>> lineWordTags(const rules::Run& run, const std::vector<int>& line,
                                               const rules::Catalog& catalog,
                                               const std::function<std::string(const std::string& suit)>& tileOf);

// Draws one cell's tags as pills 17 apart from the origin down, right-aligned
// on it (a cell's top right, inset), or centred on it (a link's tag). None
// when it has none.
std::shared_ptr<render::Node> wordTagStack(render::Node& parent, const std::vector<WordTag>& tags, bool centred = false);

}  // namespace jamboree::view
