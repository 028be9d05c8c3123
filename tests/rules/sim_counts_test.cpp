// The simulator's counts of places, trades, busts and the wheel, on the
// game's own content.
#include <gtest/gtest.h>

#include "rules/sim/simulation.hpp"
#include "shipped_catalog.hpp"

namespace jamboree::rules {
namespace {

TEST(SimCounts, PlacesTradesBustsAndTheWheelAddUp) {
  SimOptions options;
  options.runs = 40;
  options.seed = 7;
  CatalogPtr catalog = testing::shippedCatalog();
  SimSummary s = simulate(options, catalog, gameFightRules(), gameRunRules());
  int visits = 0;
  for (const auto& [id, n] : s.places) {
    EXPECT_NE(catalog->place(id), nullptr) << id;
    visits += n;
  }
  EXPECT_GT(visits, 0);
  EXPECT_GT(s.trades["saddlebag"] + s.trades["charm"] + s.trades["burial"], 0);
  EXPECT_LE(s.wheelSaves, s.wheels);
  EXPECT_LE(s.wheels, s.busts);
  EXPECT_LE(s.lastStandKills, s.lastStands);
  std::string text = summaryText(s, options, *catalog);
  for (const auto& place : catalog->placeList) EXPECT_NE(text.find("  " + place.id + " "), std::string::npos);
  EXPECT_NE(text.find("wheels spun"), std::string::npos);
  // The same seed counts the same.
  EXPECT_EQ(summaryJson(simulate(options, catalog, gameFightRules(), gameRunRules()), options, *catalog),
            summaryJson(s, options, *catalog));
}

}  // namespace
}  // namespace jamboree::rules
