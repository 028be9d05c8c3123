// Whole fights played by the simple scripted player against every outlaw of
// the shipped content: with a deep purse each outlaw falls, with a thin one
// the player busts. Every step leaves a run that passes the stored-run checks.
#include "rules/fight/scripted_player.hpp"

#include <gtest/gtest.h>

#include "fight_fixture.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {
namespace {

using namespace testing;

class ScriptedFight : public ::testing::Test, public ShippedRules {
 protected:
  // Plays from `run` until the fight is over; the run it stopped in.
  RunPtr playOut(RunPtr run, int* bonuses = nullptr) {
    for (int i = 0; i < 20000 && inFight(*run); ++i) {
      RunPtr next = scriptedStep(run, *catalog);
      if (next == run) break;
      EXPECT_EQ(brokenInvariant(*next, *catalog), "") << "after a step in " << run->phase;
      if (bonuses) *bonuses += count(*next, "bonus-trigger");
      run = next;
    }
    return run;
  }
};

TEST_F(ScriptedFight, EveryOutlawFallsToADeepPurse) {
  mods.luckX = 1;
  for (int outlaw = 0; outlaw < static_cast<int>(catalog->outlaws.size()); ++outlaw) {
    SCOPED_TRACE(catalog->outlaws[static_cast<std::size_t>(outlaw)].id);
    rules::Run r = fightRun(outlaw, 0, 100 + outlaw);
    r.beaten = outlaw;
    r.coins = tuning.MAX_COINS;
    // A bag built for the late fights: guns and guards, no blanks.
    r.bag.clear();
    for (const char* kind : {"sheriff-star", "sheriff-star", "dynamite", "prickly-pear", "gold-nugget"})
      for (int i = 0; i < 12; ++i) r.bag.push_back({r.nextUid++, kind, 0, 0, std::nullopt, std::nullopt});
    int bonuses = 0;
    RunPtr end = playOut(ptr(r), &bonuses);
    EXPECT_EQ(end->fight.hp, 0);
    EXPECT_EQ(end->phase, outlaw + 1 == static_cast<int>(catalog->outlaws.size()) ? "won" : "map");
  }
}

TEST_F(ScriptedFight, EveryOutlawBustsAThinPurse) {
  for (int outlaw = 0; outlaw < static_cast<int>(catalog->outlaws.size()); ++outlaw) {
    SCOPED_TRACE(catalog->outlaws[static_cast<std::size_t>(outlaw)].id);
    rules::Run r = fightRun(outlaw, 0, 200 + outlaw);
    r.beaten = outlaw;
    r.coins = 12;
    r.fight.wheeled = true;  // the wheel was spent earlier in this fight
    RunPtr end = playOut(ptr(r));
    EXPECT_EQ(end->phase, "lost");
    EXPECT_GT(end->fight.hp, 0);
  }
}

TEST_F(ScriptedFight, EveryGunslingersBonusPlaysInsideAFight) {
  for (const auto& g : catalog->gunslingerList) {
    SCOPED_TRACE(g.id);
    rules::Run r = fightRun(7, 0, 300);
    r.gunslinger = g.id;
    r.coins = tuning.MAX_COINS;
    r.charge = 5;  // a full meter calls the herd on the next spin
    int bonuses = 0;
    RunPtr run = ptr(r);
    bool played = false;
    for (int i = 0; i < 400 && inFight(*run) && !played; ++i) {
      RunPtr next = scriptedStep(run, *catalog);
      ASSERT_NE(next, run) << "stuck in " << run->phase;
      ASSERT_EQ(brokenInvariant(*next, *catalog), "");
      bonuses += count(*next, "bonus-trigger");
      if (next->fight.draft && !next->fight.draft->bonuses.empty()) played = next->fight.draft->bonuses[0].id == g.bonus;
      run = next;
    }
    EXPECT_GE(bonuses, 1);
    EXPECT_TRUE(played);
  }
}

}  // namespace
}  // namespace jamboree::rules
