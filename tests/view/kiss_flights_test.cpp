// Lips fly in for each newly kissed cell, 0.18 s apart, and each landing
// empties the rest of its reel, sparing kissed and blank cells.
#include "view/fight/kiss_flights.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

TEST(KissFlights, NewKissesFlyInTurnAndEmptyTheirReels) {
  const std::vector<bool> full(9, true);
  std::vector<bool> holed = full;
  holed[5] = false;  // reel 1's bottom cell shows nothing
  struct Case {
    const char* name;
    std::vector<int> before, after;
    std::vector<bool> filled;
    std::vector<KissFlight> want;
  };
  const std::vector<Case> cases{
      {"one kiss", {}, {4}, full, {{4, 0, {3, 5}}}},
      {"two reels, in the turn's order", {}, {7, 1}, full, {{7, 0, {6, 8}}, {1, 0.18, {0, 2}}}},
      {"an old kiss sends no lips", {4}, {4, 1}, full, {{1, 0, {0, 2}}}},
      {"two on one reel: neither vanishes", {}, {3, 4}, full, {{3, 0, {5}}, {4, 0.18, {}}}},
      {"a blank cell has nothing to lose", {}, {4}, holed, {{4, 0, {3}}}},
      {"no new kiss", {2}, {2}, full, {}},
      {"a cell off the grid sends nothing", {}, {-1}, full, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = kissFlights(c.before, c.after, 3, c.filled);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].cell, c.want[i].cell);
      EXPECT_NEAR(got[i].delay, c.want[i].delay, 1e-9);
      EXPECT_EQ(got[i].vanish, c.want[i].vanish);
    }
  }
}

// After a fired line each kissed reel keeps only its kisses: the rest go
// blank, and those still showing a symbol (not emptied by a landing) puff.
TEST(KissFlights, AFiredLineEmptiesTheKissedReels) {
  const std::vector<bool> full(9, true);
  std::vector<bool> landed = full;
  landed[6] = landed[8] = false;  // lips already emptied reel 2 but for its kiss
  struct Case {
    const char* name;
    std::vector<int> hearts;
    std::vector<bool> filled;
    KissedReels want;
  };
  const std::vector<Case> cases{
      {"no kisses: nothing changes", {}, full, {}},
      {"one kiss", {4}, full, {{3, 5}, {3, 5}}},
      {"reels in order, whatever the kisses' order", {7, 1}, full, {{0, 2, 6, 8}, {0, 2, 6, 8}}},
      {"two kisses on a reel keep each other", {3, 5}, full, {{4}, {4}}},
      {"cells a landing emptied go blank without a puff", {7, 1}, landed, {{0, 2, 6, 8}, {0, 2}}},
      {"a cell off the grid empties nothing", {-1, 12}, full, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KissedReels got = kissedReels(c.hearts, 3, c.filled);
    EXPECT_EQ(got.blank, c.want.blank);
    EXPECT_EQ(got.puff, c.want.puff);
  }
}

}  // namespace
}  // namespace jamboree::view
