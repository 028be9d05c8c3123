#include <gtest/gtest.h>

#include "rules/tuning.hpp"

using namespace jamboree::rules;

TEST(Tuning, ListsReadPastTheirEndsAsTheRulesSay) {
  EXPECT_EQ(cascadeMultiplier(1), 1.5);
  EXPECT_EQ(cascadeMultiplier(3), 3);
  EXPECT_EQ(cascadeMultiplier(7), 3);  // a step beyond the third uses 3
  EXPECT_EQ(bountyShareForSpin(1), 100);
  EXPECT_EQ(bountyShareForSpin(3), 33);
  EXPECT_EQ(bountyShareForSpin(4), 0);  // no share from the fourth spin on
  EXPECT_EQ(tierMultiplier(1), 2);
  EXPECT_EQ(tierMultiplier(5), 1);  // a tier past the list counts 1
  EXPECT_EQ(atOrLast(tuning.DUEL_ZONE_PCT, 9), 18);
  EXPECT_EQ(tuning.BONUS_WORTH.of("legendary"), 10);  // other rarities take the epic value
  EXPECT_EQ(tuning.BONUS_PAYS_WORTH.of("rare"), 3);
}

TEST(Tuning, CoinsStayWithinTheirBounds) {
  EXPECT_EQ(clampCoins(1200), 999);
  EXPECT_EQ(clampCoins(999), 999);
  EXPECT_EQ(clampCoins(-4), 0);
  EXPECT_EQ(clampCoins(55), 55);
}
