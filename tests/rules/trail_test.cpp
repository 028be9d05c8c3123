/*
 * Follows a trail from its rules to the rider's place on it. The heat level gives the rules, the
 * rules may cap the number of forks in each stretch, and those counts decide how many pairs of
 * places are drawn. Drawing moves the seed in a RandomHolder forward, so tests count draws by
 * comparing seeds: one draw more or less would change what the same seed gives afterwards. Fixture
 * content serves for exact counts, and shipped content for the properties real trails must have.
 */
#include "rules/trail/trail.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"
#include "shipped_catalog.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::shippedCatalog;

// How many draws took the generator from `from` to `to` (up to 100).
int drawsBetween(std::int32_t from, std::int32_t to) {
  // Replays the generator on a holder of its own. The seed is compared before each step, so equal
  // seeds give 0, and -1 means the target was not met.
  RandomHolder h{from};
  for (int n = 0; n <= 100; ++n) {
    if (h.seed == to) return n;
    nextRandom(h);
  }
  return -1;
}

TEST(Trail, HeatGathersTheWordsOfEveryLevelUpToIt) {
  auto catalog = fixtureCatalog();
  struct Case {
    int heat, curses;
    std::optional<int> forks;
    bool fury;
  };
  // Levels add up: level 2 brings fury and keeps the curse of level 1, and level 3 adds the cap of
  // one fork and keeps both. No value for forks means no cap.
  for (const Case& c : std::vector<Case>{{0, 0, std::nullopt, false}, {1, 1, std::nullopt, false},
                                         {2, 1, std::nullopt, true}, {3, 1, 1, true}}) {
    HeatRules rules = heatRules(*catalog, c.heat);
    EXPECT_EQ(rules.curses, c.curses) << c.heat;
    EXPECT_EQ(rules.forks, c.forks) << c.heat;
    EXPECT_EQ(rules.fury, c.fury) << c.heat;
  }
}

TEST(Trail, ForkCountsDrawOnlyForARangeAndTheHeatCapsThem) {
  auto catalog = fixtureCatalog();  // envy's gap is 1..3, the rest fixed
  RandomHolder h{42};
  // Default rules carry no cap, so the counts come from the content alone and the single range
  // costs the single draw.
  auto counts = drawForkCounts(h, *catalog, HeatRules{});
  EXPECT_EQ(drawsBetween(42, h.seed), 1);
  ASSERT_EQ(counts.size(), 7u);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 2);
  EXPECT_GE(counts[3], 1);
  EXPECT_LE(counts[3], 3);
  RandomHolder capped{42};
  EXPECT_EQ(drawForkCounts(capped, *catalog, heatRules(*catalog, 3)), (std::vector<int>(7, 1)));
}

TEST(Trail, AChanceOfZeroOrAHundredDrawsNothingAndAnythingBetweenDrawsOnce) {
  auto catalog = fixtureCatalog();
  struct Case {
    std::vector<int> forks;
    int draws;  // one pick per place, plus one per chance strictly between 0 and 100
  };
  // Zeros elsewhere leave one stretch to measure. Greed has two forks of two places, so 4 picks;
  // the chances 10 and 15 add 2 draws and the two of 100 add none, which makes 6. Gluttony has the
  // same 4 picks and no uncertain chance, so it stays at 4.
  for (const Case& c : std::vector<Case>{{{1, 0, 0, 0, 0, 0, 0}, 2},    // sloth: 0 0
                                         {{0, 2, 0, 0, 0, 0, 0}, 4},    // gluttony: 0 0, then 100 100
                                         {{0, 0, 2, 0, 0, 0, 0}, 6},    // greed: 10 15, then 100 100
                                         {{0, 0, 0, 0, 0, 1, 0}, 4}}) { // wrath: 33 33
    RandomHolder h{7};
    auto trail = drawTrail(h, *catalog, c.forks);
    EXPECT_EQ(drawsBetween(7, h.seed), c.draws);
  }
}

TEST(Trail, ShippedTrailsKeepTheirRiskyForksTheirGrowthBudgetAndTwoDifferentPlaces) {
  auto catalog = shippedCatalog();
  for (std::int32_t seed = 1; seed <= 300; ++seed) {
    rules::Run run = newRun(seed, 0, *catalog);
    // These counts add up to the 11 pairs expected next.
    ASSERT_EQ(run.forks, (std::vector<int>{1, 2, 2, 2, 2, 1, 1}));
    ASSERT_EQ(run.trail.size(), 11u);
    // Growth never goes past what the machine can take: once two rows and
    // two reels are on offer, no growth place comes up again.
    int rows = 2, reels = 2;
    for (const auto& fork : run.trail) {
      ASSERT_EQ(fork.size(), 2u) << seed;
      EXPECT_NE(fork[0], fork[1]) << seed;
      for (const auto& id : fork) {
        const PlaceDef* place = catalog->place(id);
        ASSERT_TRUE(place);
        // Tested before this place takes its share. Both places of a fork use up the budget,
        // although the rider visits just one, so no choice of route can outgrow the machine.
        EXPECT_TRUE(growthFits(*place, rows, reels)) << seed << " " << id;
        if (place->does == "machine") rows = std::max(0, rows - 1), reels = std::max(0, reels - 1);
        // Takes from the larger remainder, and from the rows on a tie.
        if (place->does == "grow") (rows >= reels ? rows : reels) -= 1;
      }
    }
    for (const auto& id : run.trail[0]) EXPECT_FALSE(catalog->place(id)->risky) << seed;
    // With fork counts starting 1, 2, index 0 is the first stretch and indexes 1 and 2 are the
    // second, so this is the second stretch's last fork.
    for (const auto& id : run.trail[2]) EXPECT_TRUE(catalog->place(id)->risky) << seed;
  }
}

TEST(Trail, HeatThreeGivesOneForkAStretchACurseAndFury) {
  auto catalog = shippedCatalog();
  rules::Run run = newRun(99, 3, *catalog);
  EXPECT_EQ(run.forks, (std::vector<int>(7, 1)));
  EXPECT_EQ(run.trail.size(), 7u);
  int curses = 0;
  for (const auto& sym : run.bag) curses += catalog->symbol(sym.kind)->rarity == "cursed";
  EXPECT_EQ(curses, 1);
  EXPECT_TRUE(heatRules(*catalog, 3).fury);
}

TEST(Trail, TheSameOriginGivesTheSameTrailAtEveryHeatThatKeepsTheForks) {
  auto catalog = shippedCatalog();
  // Whatever heat 2 adds to the run must leave the draws behind the trail as they are at heat 0.
  EXPECT_EQ(newRun(5, 0, *catalog).trail, newRun(5, 2, *catalog).trail);
  EXPECT_EQ(runToJson(newRun(5, 1, *catalog)), runToJson(newRun(5, 1, *catalog)));
}

TEST(Trail, WhereTheRiderStandsFollowsBeatenAndRoute) {
  rules::Run run;
  run.phase = "map";
  // The stretches cover the trail indexes 0, then 1 and 2, then 3 and 4.
  run.forks = {1, 2, 2};
  run.trail = {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}, {"i", "j"}};
  struct Case {
    int beaten;
    std::vector<std::string> route;
    int fork;
    std::vector<std::string> choices;
    bool ready;
  };
  // beaten tells how many stretches are open and route how many forks are settled. With two
  // beaten, 1 + 2 = 3 forks are due: a route of two leaves fork 2 to choose, and a route of three
  // makes the rider ready while the fork stays at 2. With none beaten there is no fork yet, hence
  // -1.
  for (const Case& c : std::vector<Case>{
           {0, {}, -1, {}, true},
           {1, {}, 0, {"a", "b"}, false},
           {1, {"a"}, 0, {}, true},
           {2, {"a"}, 1, {"c", "d"}, false},
           {2, {"a", "d"}, 2, {"e", "f"}, false},
           {2, {"a", "d", "e"}, 2, {}, true},
           {3, {"a", "d", "e"}, 3, {"g", "h"}, false},
       }) {
    run.beaten = c.beaten;
    run.route = c.route;
    EXPECT_EQ(currentFork(run), c.fork) << c.beaten << " " << c.route.size();
    EXPECT_EQ(forkChoices(run), c.choices) << c.beaten << " " << c.route.size();
    EXPECT_EQ(readyToRide(run), c.ready) << c.beaten << " " << c.route.size();
  }
  run.phase = "place";
  // Nothing beaten was ready on the map, so the phase alone makes the difference here.
  run.beaten = 0;
  EXPECT_FALSE(readyToRide(run));
  // The third stretch starts after 1 + 2 = 3 forks and ends before 3 + 2 = 5.
  EXPECT_EQ(stretchBounds({1, 2, 2}, 3), (std::pair<int, int>{3, 5}));
}

TEST(Trail, AnOldSaveOneStretchShortIsCompletedByTheTrailDraw) {
  auto catalog = shippedCatalog();
  rules::Run run = newRun(1234, 0, *catalog);
  run.phase = "map";
  std::vector<int> oldForks{1, 2, 2, 2, 1, 1, 1};
  // Draws the trail the loader is expected to draw, from the run's present seed and the older
  // counts, without touching run.seed.
  RandomHolder copy{run.seed};
  Trail full = drawTrail(copy, *catalog, oldForks);
  Json stored = runToJson(run);
  stored.erase("forks");
  stored["trail"] = Json::array();
  for (int i = 0; i < 9; ++i) stored["trail"].push_back(run.trail[static_cast<std::size_t>(i)]);
  std::string why;
  auto loaded = loadStoredRun(stored, *catalog, &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(loaded->seed, run.seed);
  ASSERT_EQ(loaded->trail.size(), 10u);
  // The tenth pair must come from that draw, and the ninth below from the save, so completion adds
  // to the trail and does not redraw it.
  EXPECT_EQ(loaded->trail[9], full[9]);
  EXPECT_EQ(loaded->trail[8], run.trail[8]);
}

}  // namespace
}  // namespace jamboree::rules
