/*
 * Runs the fight's actions through a real GameFlow and GameSession and checks what every reveal
 * leaves in the run and in the UI state. Most tests swap the fight rules for a small counting
 * fake; the gauge test builds a second flow with the game's own. A test puts the run into the
 * phase it needs, calls an action, then settles, which plays out the pending reveals at once. The
 * onReveal callback links the two halves: it counts the reveal and tells InstantReveals that one
 * has begun. Assertions placed before settling therefore see the state while the reveal is still
 * showing.
 */
#include "rules/flow/fight_actions.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "platform/headless/headless.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/flow/instant_reveals.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/line/path.hpp"
#include "rules/machine/machine.hpp"

namespace jamboree::rules {
namespace {

// A small fight standing in for the real one: a bonus of `rounds` automatic
// steps, a fired line that only counts, and an intent that guards `guard`.
struct FakeFight {
  int advances = 0, fired = 0, guard = 0;
  bool interactive = false;

  // The lambdas capture `this` and read `interactive` and `guard` at call time, so a test may
  // change them after the flow was built. The FakeFight must outlive any flow holding these rules.
  FightRules rules() {
    FightRules r;
    r.fireLine = [this](const RunPtr& run, const Path&, const Catalog&) {
      ++fired;
      auto next = std::make_shared<rules::Run>(*run);
      next->phase = "spin";
      return RunPtr(next);
    };
    r.startBonus = [](const RunPtr& run, const std::string& bonus, const Catalog&) {
      auto next = std::make_shared<rules::Run>(*run);
      next->phase = bonus;
      if (bonus == "buffalo-hunt") next->huntRound.emplace().shots = 3;
      else next->stampedeRound.emplace().remaining = 3;
      return RunPtr(next);
    };
    r.advanceBonus = [this](const RunPtr& run, const Catalog&) {
      // Handing back the same pointer signals that nothing moved, and the step is not counted.
      if (interactive && run->phase == "buffalo-hunt") return run;  // waits for the player's shots
      ++advances;
      auto next = std::make_shared<rules::Run>(*run);
      int last = 1;  // any other round ends on its next step
      // `left` refers to the counter inside the copy, never the shared run. A stampede goes 3, 2,
      // 1, 0 and so ends on the third call; with neither round present the local `last` goes from
      // 1 to 0 at once.
      int& left = next->huntRound ? next->huntRound->shots : next->stampedeRound ? next->stampedeRound->remaining : last;
      left -= 1;
      if (left == 0 || run->phase == "quick-draw") {
        // `left` may refer into one of these rounds, so it is not read again after this.
        clearRounds(*next);
        next->phase = "line";
      }
      return RunPtr(next);
    };
    r.practiceBonus = [](const RunPtr& run, const Catalog&) {
      auto next = std::make_shared<rules::Run>(*run);
      next->phase = "line";
      next->events = {Json{{"type", "practice-bonus"}}};
      return RunPtr(next);
    };
    r.interactive = [this](const std::string& bonus) { return interactive && bonus == "buffalo-hunt"; };
    r.progress = [](const rules::Run&, const Catalog&) { return BonusProgress{0, 0, 0, 3, 1}; };
    r.intentGuard = [this](const rules::Run&, const Catalog&) { return guard; };
    return r;
  }
};

class Reveals : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = testing::fixtureCatalog();
  platform::headless::MemoryStore storage;
  FakeFight fake;
  InstantReveals instant;
  bool autoFinish = true;
  int reveals = 0;
  std::vector<std::string> sounds;
  std::unique_ptr<GameSession> session;
  // Declared last and so destroyed first: its callbacks use the fake, the reveals and the counters
  // above, and it works on the session.
  std::unique_ptr<GameFlow> flow;

  void SetUp() override {
    SessionOptions options;
    options.newRun = [this](std::int32_t seed) { return newRun(seed, 0, *catalog); };
    session = std::make_unique<GameSession>(catalog, storage, options);
    session->load();
    FlowOptions f;
    f.fight = fake.rules();
    f.play = [this](const std::string& id, double, double) { sounds.push_back(id); };
    f.onReveal = [this] {
      ++reveals;
      instant.started();
    };
    flow = std::make_unique<GameFlow>(*session, catalog, f);
    flow->startRun(11, false, false);
  }

  FightActions& fight() { return flow->fight(); }
  const rules::Run& run() const { return *session->game().getState()->run; }
  const UiState& ui() const { return *session->ui().getState(); }
  // Publishes a changed copy instead of editing the shared run. That is why tests can compare
  // RunPtrs to prove that an action did nothing.
  void setRun(const std::function<void(rules::Run&)>& change) {
    auto next = std::make_shared<rules::Run>(run());
    change(*next);
    session->game().setState(GameState::Patch{.run = RunPtr(next)});
  }
  // A failed ASSERT here leaves only this helper; the calling test carries on with its next line.
  void settle() { ASSERT_TRUE(instant.settle(fight())); }
};

TEST_F(Reveals, AnAutomaticBonusPlaysEveryRoundThenHandsTheTurnBack) {
  setRun([](rules::Run& r) {
    r.phase = "bonus";
    r.gunslinger = "cowboy";
  });
  fight().beginBonus();
  EXPECT_EQ(ui().bonusMode, "stampede");
  EXPECT_TRUE(ui().revealing);
  settle();
  // startBonus sets three rounds, and the third advance brings the counter to 0 and the phase back
  // to the line.
  EXPECT_EQ(fake.advances, 3);
  EXPECT_EQ(reveals, 4);  // the start and each round
  EXPECT_EQ(run().phase, "line");
  EXPECT_FALSE(ui().revealing);
  EXPECT_FALSE(ui().bonusMode);
}

TEST_F(Reveals, AnInteractiveBonusWaitsForThePlayerAndCannotBeHurried) {
  fake.interactive = true;
  setRun([](rules::Run& r) {
    r.phase = "bonus";
    r.gunslinger = "trapper";
  });
  fight().beginBonus();
  settle();
  EXPECT_EQ(run().phase, "buffalo-hunt");
  EXPECT_TRUE(ui().revealing);  // the hunt's show goes on
  EXPECT_EQ(fake.advances, 0);
  fight().hurryAction();
  EXPECT_FALSE(ui().bonusFast);

  fake.interactive = false;
  setRun([](rules::Run& r) {
    r.phase = "bonus";
    // The hunt is still unfinished in the run; without this its round would be carried into the
    // stampede's run.
    clearRounds(r);
    r.gunslinger = "cowboy";
  });
  fight().beginBonus();  // not settled: the stampede is still showing
  fight().hurryAction();
  EXPECT_TRUE(ui().bonusFast);
  fight().hurryAction();
  // The count spans all three hurries, so it also shows that the refused one during the hunt made
  // no sound.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "select"), 1);  // once only
}

TEST_F(Reveals, TheResultCardShowsWhatTheGameBanked) {
  setRun([](rules::Run& r) {
    r.phase = "bonus";
    r.gunslinger = "cowboy";
  });
  fight().beginBonus();
  settle();
  // The game ended and banked its totals into the turn's draft.
  setRun([](rules::Run& r) {
    r.fight.draft.emplace().bonuses.push_back({"stampede", Amounts{12, 4, 30}});
  });
  // Settling cleared the mode, so it is set again by hand to tell the card which game's totals to
  // look up.
  session->ui().setState(UiState::Patch{.bonusMode = std::optional<std::string>("stampede")});
  fight().resultShown();
  ASSERT_TRUE(ui().bonusTally);
  EXPECT_EQ((*ui().bonusTally)["attack"], 12);
  EXPECT_EQ((*ui().bonusTally)["block"], 4);
  EXPECT_EQ((*ui().bonusTally)["coins"], 30);
  EXPECT_TRUE(ui().bonusResult);

  // Another game's totals are not this card's.
  session->ui().setState(UiState::Patch{.bonusMode = std::optional<std::string>("drop"), .bonusTally = std::optional<Json>(Json{{"attack", 0}})});
  // The draft holds totals for the stampede alone, so nothing matches "drop" and the tally of 0
  // stays instead of becoming 12.
  fight().resultShown();
  EXPECT_EQ((*ui().bonusTally)["attack"], 0);
}

TEST_F(Reveals, PracticeBonusesReturnToTheLine) {
  setRun([](rules::Run& r) {
    r.practice = true;
    r.phase = "bonus";
  });
  fight().beginBonus();
  settle();
  EXPECT_EQ(run().phase, "line");
  // A practice bonus is resolved in a single step, so there is one reveal and no rounds after it.
  EXPECT_EQ(reveals, 1);
}

TEST_F(Reveals, AFiredLineStartsFromTheGuardsItMeets) {
  struct Case {
    int intentGuard;
    double comboWeakness;
    int enemyGuard;
  };
  // Weakness takes a percentage off the intent's guard: 10 less 30% is 7, and 5 less 80% is 1. The
  // player's own side is the same in every case, combo guard 4 plus armor 2, giving 6.
  for (const Case& c : std::vector<Case>{{10, 30, 7}, {5, 80, 1}, {0, 0, 0}}) {
    fake.guard = c.intentGuard;
    setRun([&](rules::Run& r) {
      r.phase = "line";
      r.grid.assign(9, std::nullopt);
      r.fight.combo.weakness = c.comboWeakness;
      r.fight.combo.guard = 4;
      r.fight.armor = 2;
    });
    fight().setLine({0, 3, 6});
    fight().fireAction();
    ASSERT_TRUE(ui().revealing);
    // Absent values read as 0, so the last case passes whether a zero guard is written or left
    // out.
    Json extra = ui().tallyExtra.value_or(Json::object());
    EXPECT_EQ(extra.value("guard", 0), 6);
    EXPECT_EQ(extra.value("enemyGuard", 0), c.enemyGuard) << c.intentGuard << " " << c.comboWeakness;
    EXPECT_TRUE(ui().line.empty());
    // A second fire during the reveal does nothing.
    fight().setLine({0, 3, 6});
    // The fake moved the phase on to "spin". Putting it back leaves the running reveal as the
    // reason for refusing the second fire.
    setRun([](rules::Run& r) { r.phase = "line"; });
    fight().fireAction();
    settle();
  }
  // One fire for each of the three cases; a second fire let through would raise this.
  EXPECT_EQ(fake.fired, 3);
}

TEST_F(Reveals, WhileRevealingTheSpinIsRefusedAndTheStandardBetDoesNotCycle) {
  setRun([](rules::Run& r) {
    r.phase = "spin";
    r.coins = 100;
  });
  session->ui().setState(UiState::Patch{.revealing = true});
  RunPtr before = session->game().getState()->run;
  fight().spinAction();
  EXPECT_EQ(session->game().getState()->run, before);
  sounds.clear();
  fight().cycleBet();
  EXPECT_EQ(session->game().getState()->run, before);
  EXPECT_TRUE(sounds.empty());
  // Phase and coins are untouched since the refusal, so the same call succeeding now shows that
  // the flag alone held it back.
  session->ui().setState(UiState::Patch{.revealing = false});
  fight().spinAction();
  EXPECT_EQ(run().phase, "line");
  EXPECT_TRUE(ui().revealing);
}

TEST_F(Reveals, TheLinePayingTheMostCoinsIsDrawnWhenTheTurnComesBack) {
  setRun([](rules::Run& r) {
    r.phase = "line";
    r.grid.assign(9, std::nullopt);
    // The uids run from 100 to 108, the nugget below takes 200, and nextUid stays above them all
    // so that no later symbol can repeat one.
    for (int cell = 0; cell < 9; ++cell) r.grid[static_cast<std::size_t>(cell)] = SymbolInstance{100 + cell, "dust", 0, 0, std::nullopt, std::nullopt};
    r.grid[4] = SymbolInstance{200, "gold-nugget", 0, 0, 5, std::nullopt};
    r.nextUid = 300;
  });
  // No reveal was started here, so the flag is set by hand and revealFinished is called directly
  // instead of settling.
  session->ui().setState(UiState::Patch{.revealing = true});
  fight().revealFinished();
  EXPECT_FALSE(ui().revealing);
  ASSERT_EQ(ui().line.size(), 3u);
  EXPECT_EQ(ui().line[1], 4);  // through the middle of the middle reel
}

TEST_F(Reveals, ContinuingInAFinishedDuelSettlesItAtOnce) {
  setRun([](rules::Run& r) {
    r.phase = "quick-draw";
    r.gunslinger = "cowboy";
    r.duelRound.emplace().over = true;
  });
  fight().resume();
  // Checked without settling: the run has already moved on while its reveal is still showing.
  EXPECT_EQ(run().phase, "line");
  EXPECT_TRUE(ui().revealing);
  EXPECT_EQ(fake.advances, 1);
}

// The gauge with the game's own fight rules: a free respin, then every
// straight row fired as a reveal of its own with no tap between, and the
// outlaw's one turn after the last.
TEST_F(Reveals, AGaugeVolleyFiresEveryRowAsItsOwnReveal) {
  FlowOptions f;
  f.fight = gameFightRules();
  f.onReveal = [this] {
    ++reveals;
    instant.started();
  };
  // The run belongs to the session, so it survives the change of flow and needs no new startRun.
  flow = std::make_unique<GameFlow>(*session, catalog, f);
  setRun([](rules::Run& r) {
    r.phase = "spin";
    r.trophy = "twelve-gauge";
    r.fight.outlaw = 0;
    r.fight.hp = 500;
    r.fight.maxHp = 500;
    r.coins = 50;
  });
  session->ui().setState(UiState::Patch{.screen = std::string("run")});
  fight().spinAction();
  settle();
  ASSERT_EQ(run().phase, "line");
  // Read after the spin has settled and before the volley, so the differences below come from the
  // gauge alone.
  const int turn = run().fight.turn, hp = run().fight.hp;
  reveals = 0;
  fight().gaugeAction();
  EXPECT_TRUE(ui().revealing);
  int rows = 0;  // the straight rows the respun board lets fire
  for (int row = 0; row < run().rows; ++row) {
    Path path;
    // Cells are numbered reel by reel: with three rows, row 1 is the path 1, 4, 7. The count is
    // taken before settling, while the respun board is still in the run.
    for (int reel = 0; reel < run().reels; ++reel) path.push_back(reel * run().rows + row);
    rows += isValidLine(run(), path, *catalog, modifiersOf(run(), *catalog));
  }
  // With a single row, one turn for the whole volley would look the same as one turn per row.
  ASSERT_GT(rows, 1);
  settle();
  EXPECT_EQ(reveals, 1 + rows);  // the respin, then each row
  EXPECT_FALSE(run().gaugeRound);
  EXPECT_TRUE(run().fight.gaugeReload);
  EXPECT_EQ(run().fight.turn, turn + 1);  // one outlaw's turn, after the last row
  EXPECT_LT(run().fight.hp, hp);
  EXPECT_FALSE(ui().revealing);
}

}  // namespace
}  // namespace jamboree::rules
