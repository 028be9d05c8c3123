/*
 * Plays out what happens when the purse cannot pay for a spin. goBust leaves a paying purse alone,
 * or else offers the wheel, grants a last stand, or ends the run. An offered wheel must be spun by
 * spinSecondChance before collectSecondChance settles it, and both hand back the same run when
 * called out of turn. The shape tests cover how coins and cost become wedges, on which the odds
 * rest.
 */
#include "rules/bust/wheel.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::fixtureRun;

// While the cost fits, there is a wedge for each coin of it and a lucky one for each coin in the
// purse, so 3 of 6 is not reduced to 1 of 2. Larger costs end at 24 wedges here, and the lucky
// count stays between one and all but one, so both outcomes remain possible.
TEST(WheelShape, WedgesAndLuckyFollowThePurseShareOfTheCost) {
  struct Case {
    int coins, cost;
    WheelShape shape;
  } cases[] = {
      {6, 10, {10, 6}},    // the cost fits the wheel
      {3, 6, {6, 3}},
      {10, 48, {24, 5}},   // reduced by the common divisor
      {7, 30, {24, 6}},    // 24 wedges, round(5.6) lucky
      {1, 100, {24, 1}},   // round(0.24) is raised to one lucky wedge
      {99, 100, {24, 23}}, // round(23.76) is kept below all
      {1, 2, {2, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(wheelShape(c.coins, c.cost), c.shape) << c.coins << " of " << c.cost;
}

TEST(WheelShape, LuckyWedgesSpreadEvenlyRoundTheWheel) {
  auto lucky = [](int wedges, int count) {
    std::vector<int> out;
    Wheel w{1, 1, wedges, count, std::nullopt};
    for (int t = 0; t < wedges; ++t)
      if (isLucky(w, t)) out.push_back(t);
    return out;
  };
  // The list fits a running share: wedge t is lucky when (t + 1) * 6 / 10, rounded down, is more
  // than t * 6 / 10 rounded down. Wedge 3 goes from 1 to 2 and is lucky; wedge 5 stays at 3 and is
  // not.
  EXPECT_EQ(lucky(10, 6), (std::vector<int>{1, 3, 4, 6, 8, 9}));
  EXPECT_EQ(lucky(6, 3), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(lucky(24, 1), (std::vector<int>{23}));
  EXPECT_FALSE(isLucky(Wheel{1, 1, 6, 3, std::nullopt}, 6));
}

class Bust : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = fixtureCatalog();
  rules::Run run = fixtureRun(*catalog);
  void SetUp() override {
    // The Dead Man's Switch, as the content's fold gives it.
    catalog->charms.insert("dead-mans-switch");
    // Worked out from the charms at each call, so a test turns the switch on by changing
    // run.charms alone.
    catalog->modifiers = [](const rules::Run& r) {
      Modifiers m;
      for (const auto& c : r.charms)
        if (c == "dead-mans-switch") m.deadSwitch = 25;
      return m;
    };
  }
  int cost() const { return bustCost(run, *catalog); }
};

TEST_F(Bust, CoinsLeftOfferTheWheelOnceAFight) {
  run.coins = 3;
  ASSERT_EQ(cost(), tuning.SPIN_COST_COINS);
  rules::Run busted = run;
  goBust(busted, *catalog, true);
  EXPECT_EQ(busted.phase, "wheel");
  ASSERT_TRUE(busted.wheel);
  EXPECT_EQ(*busted.wheel, (Wheel{3, 6, 6, 3, std::nullopt}));
  EXPECT_TRUE(busted.fight.wheeled);
  EXPECT_EQ(busted.events.back(), (Json{{"type", "busted"}, {"reprieve", true}}));
  EXPECT_EQ(brokenInvariant(busted, *catalog), "");

  // The second bust of the fight has no wheel.
  rules::Run again = run;
  // Starts from the run before its first bust with this flag set, which shows that the flag by
  // itself rules the wheel out.
  again.fight.wheeled = true;
  goBust(again, *catalog, true);
  EXPECT_EQ(again.phase, "lost");
  EXPECT_FALSE(again.wheel);
  EXPECT_EQ(again.events.back(), (Json{{"type", "busted"}}));
}

TEST_F(Bust, AnEmptyPurseNeverSeesTheWheelAndAPayingPurseIsLeftAlone) {
  run.coins = 0;
  rules::Run busted = run;
  goBust(busted, *catalog, true);
  EXPECT_EQ(busted.phase, "lost");
  // No wheel was offered, so the fight's one chance is not marked as used.
  EXPECT_FALSE(busted.fight.wheeled);

  // A purse equal to the cost still pays, and the comparison of whole runs shows that not even an
  // event is added.
  run.coins = cost();
  rules::Run fine = run;
  goBust(fine, *catalog, true);
  EXPECT_EQ(fine, run);
}

TEST_F(Bust, TheSwitchGivesOneLastStandOnlyWhenAllowed) {
  run.charms = {"dead-mans-switch"};
  run.coins = 0;
  run.bet = 1;
  rules::Run stand = run;
  goBust(stand, *catalog, true);
  EXPECT_EQ(stand.phase, "spin");
  EXPECT_TRUE(stand.lastStand);
  EXPECT_EQ(stand.fight.freeSpins, run.fight.freeSpins + 1);
  EXPECT_EQ(stand.bet, tuning.BETS[0]);
  // A last stand is not announced as a bust.
  EXPECT_TRUE(stand.events.empty());

  // Riding on into a fight busts without the last stand.
  rules::Run riding = run;
  goBust(riding, *catalog, false);
  EXPECT_EQ(riding.phase, "lost");

  // A second bust while the last stand runs loses the run.
  rules::Run second = stand;
  // Without the free spin the empty purse cannot pay again. The charm is still held, so it is the
  // running last stand that bars another one.
  second.fight.freeSpins = 0;
  goBust(second, *catalog, true);
  EXPECT_EQ(second.phase, "lost");
}

TEST_F(Bust, TheWheelSavesAsOftenAsThePurseCoversTheCost) {
  run.coins = 3;
  goBust(run, *catalog, true);
  int saved = 0, trials = 2000;
  for (int i = 0; i < trials; ++i) {
    rules::Run r = run;
    // Spreads the trials over different seeds; the largest, 7919 * 1999 + 1, is below 16 million
    // and fits the 32-bit seed.
    r.seed = 7919 * i + 1;
    RunPtr spun = spinSecondChance(std::make_shared<const rules::Run>(r));
    ASSERT_EQ(spun->phase, "wheel");
    ASSERT_TRUE(spun->wheel->landed);
    bool won = spun->events.back()["won"];
    // The wedge shown agrees with the outcome drawn.
    EXPECT_EQ(isLucky(*spun->wheel, *spun->wheel->landed), won);
    saved += won;
    // It spins once.
    EXPECT_EQ(spinSecondChance(spun), spun);
  }
  // 3 lucky wedges of 6 give 0.5. Over 2000 trials one standard deviation is about 0.011, so 0.04
  // leaves room for chance but not for wrong odds, and fixed seeds make the result repeatable.
  EXPECT_NEAR(static_cast<double>(saved) / trials, 0.5, 0.04);
}

TEST_F(Bust, CollectingALuckyWedgeSpendsThePurseOnAFreeSpin) {
  run.coins = 3;
  goBust(run, *catalog, true);
  auto wheelRun = std::make_shared<rules::Run>(run);
  // With 3 lucky wedges of 6 the odd indexes are the lucky ones.
  wheelRun->wheel->landed = 1;  // lucky
  RunPtr saved = collectSecondChance(wheelRun, *catalog);
  EXPECT_EQ(saved->phase, "spin");
  EXPECT_EQ(saved->coins, 0);
  EXPECT_EQ(saved->fight.freeSpins, 1);
  EXPECT_FALSE(saved->wheel);
  // The list is compared whole: the busted event that goBust left on the run is gone, so
  // collecting starts a new list.
  EXPECT_EQ(saved->events, (std::vector<Json>{Json{{"type", "wheeled"}, {"won", true}}}));
  EXPECT_EQ(brokenInvariant(*saved, *catalog), "");
  // That free spin is the only one: the next bust goes straight past the wheel.
  rules::Run after = *saved;
  after.fight.freeSpins = 0;
  goBust(after, *catalog, true);
  EXPECT_EQ(after.phase, "lost");
}

TEST_F(Bust, AnEmptyWedgeTurnsThePlayerAwayToTheLastStandOrALoss) {
  run.coins = 3;
  goBust(run, *catalog, true);
  for (bool hasSwitch : {false, true}) {
    auto wheelRun = std::make_shared<rules::Run>(run);
    if (hasSwitch) wheelRun->charms = {"dead-mans-switch"};
    wheelRun->wheel->landed = 0;  // empty
    RunPtr after = collectSecondChance(wheelRun, *catalog);
    EXPECT_TRUE(after->fight.turnedAway);
    EXPECT_FALSE(after->wheel);
    // Looks at the first event because the bust that follows may add its own behind it.
    EXPECT_EQ(after->events.front(), (Json{{"type", "wheeled"}, {"won", false}}));
    EXPECT_EQ(after->phase, hasSwitch ? "spin" : "lost");
    EXPECT_EQ(after->lastStand, hasSwitch);
  }
}

TEST_F(Bust, TheWheelRefusesOutOfTurn) {
  RunPtr fighting = std::make_shared<const rules::Run>(run);
  // Comparing shared pointers checks that the very same run came back, not an equal copy.
  EXPECT_EQ(spinSecondChance(fighting), fighting);
  EXPECT_EQ(collectSecondChance(fighting, *catalog), fighting);
  run.coins = 3;
  goBust(run, *catalog, true);
  RunPtr unspun = std::make_shared<const rules::Run>(run);
  // The phase is right here, but the wheel has not landed, so there is nothing to collect.
  EXPECT_EQ(collectSecondChance(unspun, *catalog), unspun);
}

}  // namespace
}  // namespace jamboree::rules
