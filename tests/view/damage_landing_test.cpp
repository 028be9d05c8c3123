// A hit's damage comes through share by share as its shots land, the block
// soaking first, and the hit beat settles the rest to the hit's own totals.
#include "view/fight/damage_landing.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

using rules::Json;

TEST(DamageLanding, SharesComeThroughAsTheShotsLandAndTheHitSettlesTheRest) {
  struct Case {
    const char* name;
    DamageLanding start;
    std::vector<int> lands;
    std::vector<LandingShare> want;  // one per landing, then the settle
  };
  // A start gives damage, blocked and the landing due; a share gives what is soaked, then the
  // damage. The running total is the whole hit times landed over due: 12 of 20 on a hit of 40
  // makes 24, so 10 soaked and 14 damage. Rounding that total, not each share, keeps the sum
  // exact: 1.5 becomes 2, and the next landing brings 3 - 2 = 1.
  const std::vector<Case> cases{
      {"the block soaks first", {30, 10, 20}, {12, 8}, {{10, 14}, {0, 16}, {0, 0}}},
      {"no guard", {20, 0, 20}, {5, 5, 10}, {{0, 5}, {0, 5}, {0, 10}, {0, 0}}},
      {"fully blocked lowers no health", {0, 15, 15}, {5, 10}, {{5, 0}, {10, 0}, {0, 0}}},
      {"rounded halves up", {3, 0, 2}, {1, 1}, {{0, 2}, {0, 1}, {0, 0}}},
      {"nothing to land: the hit brings it all", {40, 5, 0}, {}, {{5, 40}}},
      {"shots short of the damage: the hit brings the rest", {50, 0, 20}, {10}, {{0, 25}, {0, 25}}},
      {"more landing than was due stops at the whole", {10, 0, 4}, {4, 3}, {{0, 10}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DamageLanding rec = c.start;
    std::vector<LandingShare> got;
    for (int n : c.lands) {
      auto [next, share] = landShare(rec, n);
      // The updated record must be carried into the next landing, which is measured against what
      // has already come through.
      rec = next;
      got.push_back(share);
    }
    auto [done, rest] = settleLanding(rec);
    got.push_back(rest);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(done.applied, c.start.damage);
    EXPECT_EQ(done.soaked, c.start.blocked);
  }
}

TEST(DamageLanding, EachHitGathersTheActsAndGoreBeforeIt) {
  const std::vector<Json> events{
      {{"type", "spun"}},
      {{"type", "act"}, {"amounts", {{"shoot", 10}}}, {"gored", 4}},
      {{"type", "act"}, {"amounts", {{"guard", 3}}}},
      {{"type", "gore"}, {"damage", 4}},
      {{"type", "hit"}, {"damage", 12}, {"blocked", 2}},
      {{"type", "outlaw"}},
      {{"type", "act"}, {"amounts", {{"shoot", 7}}}},
      {{"type", "hit"}, {"damage", 7}, {"blocked", 0}},
  };
  // The 10 due is the shoot amount alone, without the guard's 3 or the gore's 4. recordOf has one
  // entry per event, with -1 for an event that leads to no hit.
  const LandingPlan plan = landingPlan(events);
  const std::vector<DamageLanding> records{{12, 2, 10}, {7, 0, 7}};
  EXPECT_EQ(plan.records, records);
  EXPECT_EQ(plan.recordOf, (std::vector<int>{-1, 0, 0, 0, 0, -1, 1, 1}));
}

}  // namespace
}  // namespace jamboree::view
