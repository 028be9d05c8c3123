/*
 * Pins the seeded generator to known values and checks that the index, shuffle and pick helpers
 * built on it stay in range and give the same result for the same seed.
 */
#include "rules/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace jamboree::rules {
namespace {

// Reference values from the generator's usual JavaScript form.
TEST(Random, MatchesTheReferenceGenerator) {
  struct Case {
    std::int32_t seed;
    double first, second, third;
  };
  for (const Case& c : {Case{0, 0.26642920868471265, 0.0003297457005828619, 0.22327202744781971},
                        Case{1, 0.62707394058816135, 0.0027357211802154779, 0.52744703995995224},
                        Case{-5, 0.48384718922898173, 0.052967495052143931, 0.93903323379345238},
                        Case{2147483647, 0.42909808852709830, 0.12713524978607893, 0.38527749828062952}}) {
    RandomHolder h{c.seed};
    EXPECT_DOUBLE_EQ(nextRandom(h), c.first) << c.seed;
    EXPECT_DOUBLE_EQ(nextRandom(h), c.second) << c.seed;
    EXPECT_DOUBLE_EQ(nextRandom(h), c.third) << c.seed;
    // The state advances by the golden step, wrapping at 32 bits.
    EXPECT_EQ(h.seed, static_cast<std::int32_t>(static_cast<std::uint32_t>(c.seed) + 3u * 0x6D2B79F5u));
  }
}

TEST(Random, IndexShuffleAndPickStayInRangeAndRepeat) {
  RandomHolder a{42};
  for (int i = 0; i < 1000; ++i) {
    int n = randomIndex(a, 7);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 7);
  }
  std::vector<int> items(10);
  std::iota(items.begin(), items.end(), 0);
  auto shuffled = items;
  RandomHolder s1{9}, s2{9};
  shuffle(s1, shuffled);
  auto again = items;
  shuffle(s2, again);
  EXPECT_EQ(shuffled, again);
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), items.begin()));
  RandomHolder p{9};
  auto picked = pickWithoutReplacement(p, items, 4);
  // Picking four gives the first four of a full shuffle from the same seed. The equal end states
  // below show that it also uses up as much randomness as the full shuffle.
  EXPECT_EQ(picked, std::vector<int>(shuffled.begin(), shuffled.begin() + 4));
  EXPECT_EQ(p.seed, s1.seed);
  RandomHolder q{9};
  // Asking for 20 of 10 items returns all 10.
  EXPECT_EQ(pickWithoutReplacement(q, items, 20).size(), 10u);
}

}  // namespace
}  // namespace jamboree::rules
