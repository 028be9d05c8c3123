// A guard breaking: how many shards and how big, how fast and how long they
// fly, every third lightened, and the white flash of a guard gone.
#include "view/fight/guard_shards.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

TEST(GuardShards, AFewSmallWhileItStandsElevenLargeWhenItIsGone) {
  struct Case {
    bool gone;
    std::size_t count;
    float slowest, fastest, smallest, largest;
  };
  for (const Case& c : {Case{false, 4, 55, 135, 2.5f, 4}, Case{true, 11, 90, 170, 5, 8}}) {
    for (std::uint32_t seed : {3u, 77u, 0x12345678u}) {
      const auto shards = guardShards(c.gone, seed);
      ASSERT_EQ(shards.size(), c.count);
      float rise = 0;
      for (std::size_t i = 0; i < shards.size(); ++i) {
        const GuardShard& s = shards[i];
        // The speed before the upward lean.
        const float speed = std::hypot(s.vx, s.vy + 40);
        EXPECT_GE(speed, c.slowest - 1e-3);
        EXPECT_LE(speed, c.fastest + 1e-3);
        EXPECT_GE(s.life, 0.55f);
        EXPECT_LE(s.life, 0.85f);
        EXPECT_GE(s.size, c.smallest);
        EXPECT_LE(s.size, c.largest);
        EXPECT_EQ(s.light, i % 3 == 2);
        rise += s.vy;
      }
      EXPECT_LT(rise, 0) << "they lean upwards";
    }
  }
}

TEST(GuardShards, TheyFlyFallAndFadeOverTheirLife) {
  const GuardShard s{60, -120, 0.6f, 3, false};
  EXPECT_FLOAT_EQ(shardOffset(s, 0).x, 0);
  EXPECT_FLOAT_EQ(shardOffset(s, 0.5).x, 30);
  EXPECT_FLOAT_EQ(shardOffset(s, 0.5).y, -120 * 0.5f + 500 * 0.25f / 2);
  EXPECT_FLOAT_EQ(shardAlpha(s, 0), 1);
  EXPECT_NEAR(shardAlpha(s, 0.3), 0.5f, 1e-6);
  EXPECT_NEAR(shardAlpha(s, 0.6), 0, 1e-6);
  EXPECT_FLOAT_EQ(shardAlpha(s, 1), 0);
}

TEST(GuardShards, AGuardGoneFlashesWhiteGrowingSevenTimes) {
  EXPECT_FLOAT_EQ(guardFlash(0).scale, 1);
  EXPECT_FLOAT_EQ(guardFlash(0).alpha, 1);
  EXPECT_NEAR(guardFlash(0.11).scale, 4, 1e-4);
  EXPECT_NEAR(guardFlash(0.11).alpha, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(guardFlash(0.22).alpha, 0);
}

}  // namespace
}  // namespace jamboree::view
