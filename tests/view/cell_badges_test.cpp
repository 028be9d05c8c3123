// The badges a cell shows while a line is picked: which amounts, in what
// order, with a star when it may make more, the gore, hex and bloom rules, and
// which cells stand faded off the line in progress.
#include "view/fight/cell_badges.hpp"

#include <gtest/gtest.h>

#include "../rules/fixture_catalog.hpp"

namespace jamboree::view {
namespace {

BadgeCell cellOf(rules::Amounts low, rules::Amounts high) {
  BadgeCell c;
  c.symbol = true;
  c.low = low;
  c.high = high;
  return c;
}

std::string shown(const CellBadges& b) {
  std::string out;
  for (const CellBadge& x : b.badges)
    out += (out.empty() ? "" : " ") + x.kind + ":" + std::to_string(x.value) + (x.star ? "*" : "");
  return out + (b.faded ? " (faded)" : "");
}

// A 3-by-3 machine: cells 0-2 are reel 0, 3-5 reel 1, 6-8 reel 2.
TEST(CellBadges, WhatEachCellShowsOnAndOffTheLine) {
  struct Case {
    std::string name;
    BadgeCell cell;
    int at;
    std::vector<int> line;
    bool rearguard;
    std::string want;
  };
  BadgeCell gunAndCoins = cellOf({4, 0, 2}, {4, 0, 6});
  BadgeCell guardy = cellOf({6, 2, 0}, {6, 2, 0});
  BadgeCell lucky = cellOf({4, 0, 0}, {4, 0, 0});
  lucky.chance = true;
  BadgeCell gore = cellOf({9, 3, 0}, {9, 3, 0});
  gore.gore = true;
  BadgeCell hexed = cellOf({3, 0, 0}, {3, 0, 0});
  hexed.hex = 2;
  BadgeCell onlyHex;
  onlyHex.symbol = true;
  onlyHex.hex = 1;
  BadgeCell bloom;
  bloom.symbol = true;
  bloom.bloom = 3;
  BadgeCell blank = cellOf({5, 0, 0}, {5, 0, 0});
  blank.symbol = false;
  const std::vector<Case> cases{
      {"no line: only the largest amount, by its high end", gunAndCoins, 0, {}, false, "coins:2*"},
      {"on the line: every amount, largest first", gunAndCoins, 0, {0}, false, "coins:2* attack:4"},
      {"a candidate of the line shows all of them too", gunAndCoins, 4, {0}, false, "coins:2* attack:4"},
      {"off the line in progress: the largest, faded", gunAndCoins, 8, {0}, false, "coins:2* (faded)"},
      {"the rearguard shows guard on every cell", guardy, 8, {0}, true, "attack:6 guard:2 (faded)"},
      {"without it only the largest", guardy, 8, {0}, false, "attack:6 (faded)"},
      {"a chance is starred even when its ends agree", lucky, 1, {}, false, "attack:4*"},
      {"gore shows no attack before the line is whole", gore, 3, {0, 3}, false, "guard:3"},
      {"nor on a whole line that leaves it out", gore, 4, {0, 3, 6}, false, "guard:3 (faded)"},
      {"a whole line through it shows its attack", gore, 3, {0, 3, 6}, false, "attack:9 guard:3"},
      {"a hex shows on the line's cells", hexed, 0, {0}, false, "attack:3 hex:2"},
      {"and off it only when nothing else shows", hexed, 0, {}, false, "attack:3"},
      {"nothing else: the hex alone", onlyHex, 0, {}, false, "hex:1"},
      {"a bloom shows what it grows by", bloom, 1, {}, false, "bloom:3"},
      {"a cell without a symbol shows nothing", blank, 1, {}, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<BadgeCell> cells(9);
    cells[static_cast<std::size_t>(c.at)] = c.cell;
    const auto got = cellBadges(cells, c.line, 3, 3, c.rearguard);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(shown(got[static_cast<std::size_t>(c.at)]), c.want) << c.name;
  }
}

// The blast's board stands in for the reels: its cells show what they could
// make on that board, though the reels hold something else and a reel is blind.
TEST(CellBadges, ABoardStandingInForTheReels) {
  auto catalog = rules::testing::fixtureCatalog();
  rules::Run run = rules::testing::fixtureRun(*catalog);
  run.phase = "buffalo-blast";
  int uid = 900;
  auto copy = [&uid](const std::string& kind) { return rules::Cell{rules::SymbolInstance{uid++, kind, 0, 0, std::nullopt, std::nullopt}}; };
  for (auto& c : run.grid) c = copy("prickly-pear");
  run.fight.blind = {0};
  rules::Grid board(9);
  board[1] = copy("six-shooter");
  board[4] = copy("gold-nugget");
  const BoardBadges got = boardBadges(run, board, *catalog);
  ASSERT_EQ(got.cells.size(), 9u);
  std::vector<std::string> want(9, "");
  want[1] = "attack:4*";  // on the blind reel all the same; a chance, so starred
  want[4] = "coins:3";
  for (int c = 0; c < 9; ++c) EXPECT_EQ(shown(got.cells[static_cast<std::size_t>(c)]), want[static_cast<std::size_t>(c)]) << "cell " << c;
  EXPECT_TRUE(got.arrows.empty());
}

}  // namespace
}  // namespace jamboree::view
