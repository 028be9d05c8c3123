// The word tags a symbol wears on a line being picked: what each word's pill
// reads and in which colour, a tier's kin doubled, and which cells wear them
// (the line's and its next candidates', never a blind reel's or a blank's).
#include "view/fight/word_tags.hpp"

#include <gtest/gtest.h>

#include "../rules/fixture_catalog.hpp"

namespace jamboree::view {
namespace {

using rules::testing::fixtureCatalog;
using rules::testing::symbolDef;

std::string shown(const std::vector<WordTag>& tags) {
  std::string out;
  for (const WordTag& t : tags) out += (out.empty() ? "" : " | ") + t.text + " " + t.colour;
  return out;
}

TEST(WordTags, EachWordSaysWhatItDoesToTheLine) {
  struct Case {
    const char* name;
    std::string words;
    int tier;
    std::string want;
  };
  const std::vector<Case> cases{
      {"kin wears its suit's tile", "guard 6,kin 2", 0, "+2 EACH --tile-desert"},
      {"an upgraded copy's kin doubles", "guard 6,kin 2", 1, "+4 EACH --tile-desert"},
      {"odds read as a chance", "shoot 4,odds 50 3", 0, "50% --tile-luck"},
      {"boost, next and respin, in that order", "respin 1,next 3,boost 2", 0,
       "\u00d72 --tile-luck | +3 --tile-luck | +1 --tile-luck"},
      {"two boosts multiply", "boost 2,boost 1.5", 0, "\u00d73 --tile-luck"},
      {"a half boost keeps its decimal", "boost 1.5", 0, "\u00d71.5 --tile-luck"},
      {"words without a tag wear none", "shoot 5,once,wreck 50", 0, ""},
  };
  for (const Case& c : cases) {
    const rules::SymbolDef d = symbolDef("x", "desert", "common", 0, c.words);
    EXPECT_EQ(shown(wordTags(d, c.tier, "--tile-desert")), c.want) << c.name;
  }
}

// A 3-by-3 machine: cells 0-2 are reel 0, 3-5 reel 1, 6-8 reel 2; every cell
// holds a Prickly Pear but the spur in the middle and a blank at the bottom right.
TEST(WordTags, OnlyTheLineAndItsCandidatesWearThem) {
  auto catalog = fixtureCatalog();
  catalog->symbols.push_back(symbolDef("spur", "cowboy", "rare", 0, "shoot 3,boost 2"));
  catalog->index();
  rules::Run run;
  run.reels = run.rows = 3;
  run.grid.assign(9, std::nullopt);
  for (int c = 0; c < 8; ++c) run.grid[static_cast<std::size_t>(c)] = rules::SymbolInstance{c + 1, c == 4 ? "spur" : "prickly-pear", 0, 0, std::nullopt, std::nullopt};
  const auto tile = [](const std::string& suit) { return "--tile-" + suit; };
  struct Case {
    const char* name;
    std::vector<int> line;
    std::vector<int> blind;
    std::vector<int> wearing;
  };
  const std::vector<Case> cases{
      {"no line: none", {}, {}, {}},
      {"a first cell and the reel after's three within a row", {1}, {}, {1, 3, 4, 5}},
      {"from the top row: the two cells it can reach", {0}, {}, {0, 3, 4}},
      {"a whole line: its cells alone", {0, 4, 6}, {}, {0, 4, 6}},
      {"from the middle reel both sides; the blank has nothing to wear", {4}, {}, {0, 1, 2, 4, 6, 7}},
      {"a blind reel shows none", {1}, {1}, {1}},
  };
  for (const Case& c : cases) {
    run.fight.blind = c.blind;
    const auto tags = lineWordTags(run, c.line, *catalog, tile);
    ASSERT_EQ(tags.size(), 9u) << c.name;
    std::vector<int> wearing;
    for (int cell = 0; cell < 9; ++cell)
      if (!tags[static_cast<std::size_t>(cell)].empty()) wearing.push_back(cell);
    EXPECT_EQ(wearing, c.wearing) << c.name;
    if (std::find(wearing.begin(), wearing.end(), 4) != wearing.end()) {
      EXPECT_EQ(shown(tags[4]), "\u00d72 --tile-luck") << c.name;
    }
    if (std::find(wearing.begin(), wearing.end(), 0) != wearing.end()) {
      EXPECT_EQ(shown(tags[0]), "+2 EACH --tile-desert") << c.name;
    }
  }
}

}  // namespace
}  // namespace jamboree::view
