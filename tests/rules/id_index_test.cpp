#include <gtest/gtest.h>

#include <string>

#include "rules/id_index.hpp"

namespace jamboree::rules {
namespace {

// Every id finds its own place, through growth and through ids the hash
// cannot tell apart (the same length, first and last eight bytes).
TEST(IdIndex, EveryIdFindsItsPlace) {
  IdIndex index;
  EXPECT_FALSE(index.find("six-shooter"));
  const std::vector<std::string> ids{"",
                                     "a",
                                     "six-shooter",
                                     "golden-buffalo",
                                     "blast-multiplier",
                                     "rattlesnake-oil",  // sixteen bytes with the round's digit
                                     "rattlesnake_oil",
                                     "stagecoach-AAAA-holdup",
                                     "stagecoach-BBBB-holdup",
                                     "stagecoach-CCCC-holdup"};
  for (int round = 0; round < 5; ++round)  // enough ids to grow the table twice
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_TRUE(index.emplace(ids[i] + std::to_string(round), round * 100 + i));
  EXPECT_EQ(index.size(), 5 * ids.size());
  for (int round = 0; round < 5; ++round)
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(index.find(ids[i] + std::to_string(round)), round * 100 + i);
  EXPECT_FALSE(index.find("stagecoach-DDDD-holdup0"));
  EXPECT_FALSE(index.find("six-shooter"));
}

// The first place given for an id is kept, as the catalog's first entry wins.
TEST(IdIndex, TheFirstPlaceIsKept) {
  IdIndex index;
  EXPECT_TRUE(index.emplace("bank", 2));
  EXPECT_FALSE(index.emplace("bank", 7));
  EXPECT_EQ(index.find("bank"), 2u);
  index.clear();
  EXPECT_FALSE(index.find("bank"));
  EXPECT_EQ(index.size(), 0u);
}

}  // namespace
}  // namespace jamboree::rules
