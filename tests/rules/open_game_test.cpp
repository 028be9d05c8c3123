// A page load opens the game: a stored run in progress picks up exactly where
// it stood, whatever its phase; a shared seed can ride straight to its first
// outlaw; anything else opens on the title.
#include "rules/flow/open_game.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "platform/headless/headless.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/run/meta.hpp"

namespace jamboree::rules {
namespace {

class OpenGame : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = testing::fixtureCatalog();
  platform::headless::MemoryStore storage;
  std::int64_t clock = 1'700'000'000'000;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<GameFlow> flow;

  void SetUp() override { reload(); }

  // A page load: the stores read back from storage, a new flow over them.
  void reload() {
    flow.reset();
    SessionOptions options;
    options.newRun = [this](std::int32_t seed) { return newRun(seed, 0, *catalog); };
    options.now = [this] { return clock; };
    session = std::make_unique<GameSession>(catalog, storage, options);
    session->load();
    FlowOptions flowOptions;
    flowOptions.now = [this] { return clock; };
    flow = std::make_unique<GameFlow>(*session, catalog, flowOptions);
  }

  const rules::Run& run() const { return *session->game().getState()->run; }
  const UiState& ui() const { return *session->ui().getState(); }
  void tutored() {
    auto m = std::make_shared<Meta>(*session->game().getState()->meta);
    m->tutored = true;
    session->game().setState(GameState::Patch{.meta = MetaPtr(m)});
  }
};

TEST_F(OpenGame, AFirstVisitOpensOnTheTitle) {
  EXPECT_EQ(openGame(*flow, {}), OpenedOn::title);
  EXPECT_EQ(ui().screen, "title");
  EXPECT_FALSE(flow->runInProgress());
}

// Each way a run may stand when the page goes away, and the phase it must be found in again.
TEST_F(OpenGame, ARunInProgressContinuesWhereItStoodWhateverItsPhase) {
  struct Case {
    const char* name;
    std::function<void(GameFlow&, GameSession&)> reach;
    const char* phase;
  };
  const std::vector<Case> cases{
      {"the gunslinger choice", [](GameFlow& f, GameSession&) { f.newGame(); }, "gunslinger"},
      {"the church", [](GameFlow& f, GameSession&) { f.newGame(); f.chooseGunslinger("trapper"); }, "church"},
      {"the strongbox",
       [](GameFlow& f, GameSession&) {
         f.newGame();
         f.chooseGunslinger("trapper");
         f.leaveChurch(true);
         f.openSaddlebag();
       },
       "draft"},
      {"the map", [](GameFlow& f, GameSession&) { f.newGame(); f.rideAtRandom(); }, "map"},
      {"a place",
       [](GameFlow& f, GameSession& s) {
         f.newGame();
         f.rideAtRandom();
         // Past the first outlaw, at a fork of the saloon and the bank.
         auto onTrail = std::make_shared<rules::Run>(*s.game().getState()->run);
         onTrail->beaten = 1;
         onTrail->trail.set(0, {"saloon", "bank"});
         s.game().setState(GameState::Patch{.run = RunPtr(onTrail)});
         f.goToPlace("saloon");
       },
       "place"},
      {"a fight", [](GameFlow& f, GameSession&) { f.newGame(); f.rideAtRandom(); f.rideOn(); }, "spin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage.values.clear();
    reload();
    tutored();
    c.reach(*flow, *session);
    ASSERT_EQ(run().phase, c.phase);
    const RunPtr before = session->game().getState()->run;
    clock += 60'000;
    reload();
    EXPECT_EQ(openGame(*flow, {}), OpenedOn::continued);
    EXPECT_EQ(ui().screen, "run");
    EXPECT_EQ(run().phase, c.phase);
    EXPECT_EQ(run().origin, before->origin);
    EXPECT_EQ(run().coins, before->coins);
    EXPECT_EQ(run().route, before->route);
    EXPECT_EQ(run().gunslinger, before->gunslinger);
    EXPECT_EQ(run().bag.size(), before->bag.size());
  }
}

TEST_F(OpenGame, AFinishedRunLeavesTheTitleToOfferANewGame) {
  tutored();
  flow->newGame();
  flow->rideAtRandom();
  flow->openAbandon();
  flow->endRun();
  reload();
  EXPECT_EQ(openGame(*flow, {}), OpenedOn::title);
  EXPECT_EQ(ui().screen, "title");
}

// A page closed during a finished run's end show brings the card back; once
// its show was seen through, the title offers a new game instead.
TEST_F(OpenGame, AFinishedRunShowsItsEndCardUntilTheCardWasSeen) {
  struct Case {
    const char* phase;
    bool seen;
    OpenedOn on;
    const char* screen;
  } cases[] = {{"won", false, OpenedOn::endCard, "run"},
               {"lost", false, OpenedOn::endCard, "run"},
               {"won", true, OpenedOn::title, "title"},
               {"lost", true, OpenedOn::title, "title"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.phase) + (c.seen ? " seen" : " unseen"));
    storage.values.clear();
    reload();
    tutored();
    flow->newGame();
    flow->rideAtRandom();
    auto finished = std::make_shared<rules::Run>(run());
    finished->phase = c.phase;
    if (c.seen) finished->cardSeen = true;
    session->game().setState(GameState::Patch{.run = RunPtr(finished)});
    reload();
    EXPECT_EQ(openGame(*flow, {}), c.on);
    EXPECT_EQ(ui().screen, c.screen);
    EXPECT_EQ(run().phase, c.phase);
  }
}

TEST_F(OpenGame, ASharedSeedRidesStraightToItsFirstOutlawOnlyWhenAsked) {
  EXPECT_EQ(openGame(*flow, {.seed = 7, .straightToFight = true, .trophy = ""}), OpenedOn::straightToFight);
  EXPECT_EQ(run().phase, "spin");
  EXPECT_EQ(run().origin, 7);
  EXPECT_EQ(run().fight.outlaw, 0);
  // The same seed without the straight ride continues the run just ridden in.
  reload();
  EXPECT_EQ(openGame(*flow, {.seed = 7, .straightToFight = false, .trophy = ""}), OpenedOn::continued);
  EXPECT_EQ(run().phase, "spin");
}

}  // namespace
}  // namespace jamboree::rules
