// The simulator's bot in a fight no one can win or lose: Pride at 77 health,
// a bag with nothing left that hurts him, and charms that pay for every spin.
// A player's way out is to end the run from the menu; the bot takes it, and
// a fight it can still win it fights to the end.
#include "rules/sim/bot.hpp"

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "rules/fight/fight.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/meta.hpp"
#include "rules/sim/simulation.hpp"
#include "shipped_catalog.hpp"

namespace jamboree::rules {
namespace {

class NoStorage final : public platform::KeyValueStore {
 public:
  std::optional<std::string> get(const std::string&) override { return std::nullopt; }
  bool set(const std::string&, const std::string&) override { return true; }
  bool remove(const std::string&) override { return true; }
  std::vector<std::string> keys() override { return {}; }
  std::string lastError() const override { return {}; }
};

struct Stalemate {
  const char* name;
  std::vector<std::string> bag;
  bool givesUp;
};

class SimBot : public ::testing::TestWithParam<Stalemate> {};

TEST_P(SimBot, GivesUpOnlyAFightThatCannotMoveOn) {
  const Stalemate& c = GetParam();
  CatalogPtr catalog = testing::shippedCatalog();
  NoStorage storage;
  SessionOptions sessionOptions;
  sessionOptions.newRun = [&](std::int32_t s) { return newRun(s, 0, *catalog); };
  sessionOptions.persist = false;
  GameSession session(catalog, storage, sessionOptions);
  auto meta = std::make_shared<Meta>(newMeta());
  meta->tutored = true;
  session.game().setState(GameState::Patch{.meta = MetaPtr(meta)});
  InstantReveals reveals;
  FlowOptions flowOptions;
  flowOptions.onReveal = [&reveals] { reveals.started(); };
  GameFlow flow(session, catalog, flowOptions);
  flow.startRun(1898408080, false, false);

  // Pride (the seventh outlaw) down to 77 of 600, the purse at one spin's
  // price, and the pan and the saddle horn paying 3 + 3 coins a turn.
  rules::Run r = *startFight(std::make_shared<const rules::Run>(*session.game().getState()->run), 6, Omen{}, *catalog);
  r.phase = "spin";
  r.beaten = 6;
  r.fight.hp = 77;
  r.charms = {"prospectors-pan"};
  r.trophy = "saddle-horn";
  r.bag.clear();
  for (const auto& kind : c.bag) r.bag.push_back({r.nextUid++, kind, 0, 0, std::nullopt, std::nullopt});
  r.grid.assign(static_cast<std::size_t>(r.reels * r.rows), std::nullopt);
  r.coins = spinCost(r, *catalog);
  ASSERT_EQ(r.coins, 6);
  session.game().setState(GameState::Patch{.run = std::make_shared<const rules::Run>(std::move(r))});

  Bot bot(flow, reveals, *catalog, 5);
  BotPlan plan;
  plan.giveUpTurns = 30;
  std::string last;
  int steps = 0;
  for (; steps < 5000; ++steps) {
    std::string did = bot.step(plan);
    if (did.empty()) break;
    last = did;
  }
  ASSERT_LT(steps, 5000) << c.name << ": the bot never ended the fight";
  const rules::Run& end = *session.game().getState()->run;
  if (c.givesUp) {
    EXPECT_EQ(last, "endRun") << c.name;
    EXPECT_TRUE(end.abandoned.value_or(false)) << c.name;
    EXPECT_EQ(end.fight.hp, 77) << c.name;
    EXPECT_EQ(end.coins, 6) << c.name << ": the charms paid for every spin";
    EXPECT_GE(end.fight.turn, 30) << c.name;
    EXPECT_EQ(session.ui().getState()->screen, "title") << c.name;
  } else {
    EXPECT_FALSE(end.abandoned.value_or(false)) << c.name;
    EXPECT_GE(end.beaten, 7) << c.name << ": Pride went down";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fights, SimBot,
    ::testing::Values(
        // Guard and Dust only: Pride's steals find an empty purse or a wall of guard, and he never falls.
        Stalemate{"guard-and-dust", {"prickly-pear", "prickly-pear", "prickly-pear", "dust", "dust", "dust", "dust"}, true},
        // Six-Shooters bring him down however long it takes.
        Stalemate{"six-shooters", {"six-shooter", "six-shooter", "six-shooter", "prickly-pear", "dust", "dust"}, false}),
    [](const ::testing::TestParamInfo<Stalemate>& info) {
      std::string name = info.param.name;
      for (auto& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

TEST(SimBotSummary, AGivenUpRunIsCountedAndNamedAsSuch) {
  CatalogPtr catalog = testing::shippedCatalog();
  SimSummary s;
  s.runs = 2;
  s.abandoned = 1;
  s.losses["gave up on pride (the fight stalled)"] = 1;
  SimOptions options;
  std::string text = summaryText(s, options, *catalog);
  EXPECT_NE(text.find("  runs given up             1 (50.0%)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("gave up on pride (the fight stalled)"), std::string::npos);
  EXPECT_NE(summaryJson(s, options, *catalog).find("\"abandoned\": 1"), std::string::npos);
}

}  // namespace
}  // namespace jamboree::rules
