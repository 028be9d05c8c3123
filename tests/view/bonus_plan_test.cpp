// The hunt's and the blast's clocks and small rules of play.
#include <gtest/gtest.h>

#include <cmath>

#include "view/bonus/blast_plan.hpp"
#include "view/bonus/hunt_plan.hpp"
#include "view/bonus/show_holds.hpp"
#include "view/fight/beats.hpp"

namespace jamboree::view {
namespace {

TEST(BlastOrder, FarthestFirstTiesInCellOrderChosenLast) {
  struct Case {
    int rows, reels, chosen;
    std::vector<int> order;
  };
  // Cells run down each reel: cell = reel x rows + row.
  const Case cases[] = {
      {3, 3, 4, {1, 3, 5, 7, 4}},                  // the middle: four at distance 1, in cell order
      {3, 3, 0, {2, 6, 1, 3, 0}},                  // a corner: the reel's and the row's far ends first
      {3, 5, 7, {1, 13, 4, 6, 8, 10, 7}},          // a wide machine: distance 2 before distance 1
      {4, 3, 11, {8, 3, 9, 7, 10, 11}},            // the last cell of a four-row machine
  };
  for (const Case& c : cases) EXPECT_EQ(blastOrder(c.rows, c.reels, c.chosen), c.order) << "chosen " << c.chosen;
}

TEST(BlastPlan, BurstsOnTheFuseClockThenTheBigOneThenRowReelAndChains) {
  BlastShape s;
  s.rows = 3;
  s.reels = 3;
  s.chosen = 4;
  s.rowActs = 2;
  s.columnActs = 1;
  s.chains = {{1, {0, 1, 2}, 3}};  // a wild at cell 1 carries the blast down reel 0
  const BlastTiming t;
  const BlastPlan p = blastPlan(s, t);
  // Four cells around the chosen one, 0.22 s apart from 1.15 s, rising a semitone each.
  ASSERT_GE(p.bursts.size(), 5u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(p.bursts[static_cast<std::size_t>(k)].at, 1.15 + 0.22 * k, 1e-9);
    EXPECT_NEAR(p.bursts[static_cast<std::size_t>(k)].pitch, 0.9 * std::pow(2.0, k / 12.0), 1e-9);
  }
  EXPECT_NEAR(p.chargeAt, 1.15 + 0.22 * 4, 1e-9);
  EXPECT_NEAR(p.finalAt, p.chargeAt + 2.2, 1e-9);
  EXPECT_NEAR(p.tensionHoldAt, p.finalAt - 0.46, 1e-9);
  EXPECT_TRUE(p.bursts[4].big);
  EXPECT_EQ(p.bursts[4].cell, 4);
  // The chain blows only what the row and reel left standing, by distance from its wild.
  std::vector<int> chainCells;
  for (const auto& b : p.bursts)
    if (b.chain == 0) chainCells.push_back(b.cell);
  EXPECT_EQ(chainCells, (std::vector<int>{0, 2}));
  ASSERT_EQ(p.counts.size(), 3u);
  EXPECT_EQ(p.counts[0].what, "row");
  EXPECT_NEAR(p.counts[0].lightAt, p.finalAt + 0.6, 1e-9);
  EXPECT_NEAR(p.counts[0].bankedAt, p.counts[0].firstActAt + 2 * t.actStep, 1e-9);
  EXPECT_EQ(p.counts[1].what, "column");
  EXPECT_NEAR(p.counts[1].lightAt, p.counts[0].bankedAt + 0.7, 1e-9);
  EXPECT_EQ(p.counts[2].what, "chain");
  EXPECT_NEAR(p.counts[2].lightAt, p.counts[2].fuseAt + 0.35 + 0.09 + 0.3, 1e-9);
  EXPECT_NEAR(p.end, p.counts[2].bankedAt + 0.7, 1e-9);
}

TEST(DynamiteHops, SameSeedSameHopsAlwaysToAnotherCell) {
  DynamiteHops a(1234, 9), b(1234, 9);
  for (int i = 0; i < 40; ++i) {
    const int before = a.cell();
    const double gap = a.nextGap();
    EXPECT_GE(gap, 0.18);
    EXPECT_LE(gap, 0.24);
    EXPECT_EQ(gap, b.nextGap());
    const int to = a.hop();
    EXPECT_EQ(to, b.hop());
    EXPECT_NE(to, before);
    EXPECT_GE(to, 0);
    EXPECT_LT(to, 9);
  }
}

TEST(HuntGate, FiresOnlyLoadedReadyOnAStandingHeadAfterTheLastShot) {
  struct Case {
    const char* why;
    HuntGate gate;
    bool fires;
  };
  const Case cases[] = {
      {"loaded and ready", {true, true, false, 1.0, true}, true},
      {"just past the shot gap", {true, true, false, 0.15, true}, true},
      {"too soon after the last shot", {true, true, false, 0.1, true}, false},
      {"not loaded", {true, false, false, 1.0, true}, false},
      {"not ready", {false, true, false, 1.0, true}, false},
      {"hunt over", {true, true, true, 1.0, true}, false},
      {"head already shot", {true, true, false, 1.0, false}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(huntMayShoot(c.gate), c.fires) << c.why;
}

TEST(HuntClock, TheHerdIsInAfterItsRunThenTheGunIsRackedAndLoaded) {
  EXPECT_NEAR(herdInAt(3), 3.15, 1e-9);
  EXPECT_NEAR(huntRackAt(3), 3.15 + 0.28 + 0.4, 1e-9);
  EXPECT_NEAR(huntLoadedAt(3), huntRackAt(3) + 0.3, 1e-9);
  // The herd runs in from far off and stands still once settled.
  EXPECT_GT(herdLag(0.2), 10);
  EXPECT_EQ(herdLag(herdInAt(3)), 0);
  // A golden shot waits for the cards it boosts to grow.
  EXPECT_NEAR(huntShotLength(false, 0), 1.24, 1e-9);
  EXPECT_NEAR(huntShotLength(true, 1), 1.24, 1e-9);
  EXPECT_NEAR(huntShotLength(true, 6), 0.38 + 0.3 + 5 * 0.09 + 0.4, 1e-9);
}

TEST(HuntCard, SaysWhatTheShotFound) {
  struct Case {
    const char* action;
    int value, multiplier;
    const char* text;
  };
  const Case cases[] = {
      {"shoot", 12, 3, "36"},       {"guard", 500, 4, "2,000"}, {"pays", 0, 3, "MISSED"},
      {"golden", 2, 5, "+2\u00d7"}, {"spooked", 0, 3, "SPOOKED!"},
  };
  for (const Case& c : cases) EXPECT_EQ(huntCardText(c.action, c.value, c.multiplier), c.text) << c.action;
}

TEST(ShowHolds, TheRevealWaitsForTheShowsOfTheirEvents) {
  using rules::Json;
  EXPECT_NEAR(*bonusShowHold(Json{{"type", "hunt-start"}, {"multiplier", 3}}, 5), huntLoadedAt(3), 1e-9);
  EXPECT_NEAR(*bonusShowHold(Json{{"type", "hunt-shot"}, {"action", "shoot"}, {"remaining", 4}}, 5), 1.24, 1e-9);
  const Json round{{"grid", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9})}, {"chosen", 4}, {"rowActs", Json::array()},
                   {"columnActs", Json::array()}, {"chain", Json::array()}};
  EXPECT_NEAR(*bonusShowHold(Json{{"type", "blast-choice"}, {"round", round}}, 3),
              blastPlan(blastShape(round, 3)).end, 1e-9);
  EXPECT_FALSE(bonusShowHold(Json{{"type", "act"}}, 3).has_value());
}

TEST(ShowHolds, TheRevealEndsOnlyOnceTheShowHasPlayed) {
  using rules::Json;
  const std::vector<Json> events{Json{{"type", "hunt-shot"}, {"action", "guard"}, {"remaining", 2}}};
  const auto beats = scheduleBeats(events, {}, 3, 1, 0.15, {}, [](const Json& e) { return bonusShowHold(e, 3).value_or(0); });
  ASSERT_EQ(beats.size(), 2u);
  EXPECT_EQ(beats[0].name, "show");
  EXPECT_EQ(beats[1].name, "end");
  EXPECT_NEAR(beats[1].at, 0.15 + 1.24, 1e-9);
}

}  // namespace
}  // namespace jamboree::view
