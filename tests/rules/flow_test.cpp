/*
 * Walks GameFlow through whole journeys of a player, from the title through practice, the church,
 * the map and its places to a lost run, and checks the run, the screen state and the lasting meta.
 * The flow, the session and the tests share one in-memory store, one clock that moves only when a
 * test moves it, and one list of played sounds. Calling open() again rebuilds session and flow on
 * the same store, which acts as a restart. Other states are reached by copying the current run,
 * editing the copy and putting it back with setState.
 */
#include "rules/flow/game_flow.hpp"

#include "rules/flow/fight_actions.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "platform/headless/headless.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/run/meta.hpp"
#include "rules/trail/trail.hpp"

namespace jamboree::rules {
namespace {

// Members are destroyed in reverse order, so the flow goes before the session, and both go before
// the store, clock and sound list that their callbacks reach through this.
class Flow : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = testing::fixtureCatalog();
  platform::headless::MemoryStore storage;
  // Both now callbacks read this at each call, so adding to it moves time for session and flow
  // together.
  std::int64_t clock = 1'700'000'000'000;
  std::vector<std::string> sounds;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<GameFlow> flow;

  void SetUp() override { open(); }

  // The old flow was built on *session, so it is destroyed before that session is replaced; on the
  // first call reset() has nothing to do. The store is left alone, so load() finds what an earlier
  // session wrote.
  void open() {
    flow.reset();
    SessionOptions options;
    options.newRun = [this](std::int32_t seed) { return newRun(seed, 0, *catalog); };
    options.now = [this] { return clock; };
    session = std::make_unique<GameSession>(catalog, storage, options);
    session->load();
    FlowOptions flowOptions;
    flowOptions.now = [this] { return clock; };
    // Only the id is kept and the two numbers are dropped, so tests compare which sounds played
    // and in what order.
    flowOptions.play = [this](const std::string& id, double, double) { sounds.push_back(id); };
    flow = std::make_unique<GameFlow>(*session, catalog, flowOptions);
  }

  // A reference into the current state may not outlive the next change. A test that needs an older
  // value copies it or keeps the RunPtr.
  const rules::Run& run() const { return *session->game().getState()->run; }
  const UiState& ui() const { return *session->ui().getState(); }
  const Meta& meta() const { return *session->game().getState()->meta; }
  // Edits a copy, since the state holds its Meta by shared pointer and earlier holders must not
  // see it change. The patch names only meta, so the run stays as it was.
  void setMeta(const std::function<void(Meta&)>& change) {
    auto m = std::make_shared<Meta>(meta());
    change(*m);
    session->game().setState(GameState::Patch{.meta = MetaPtr(m)});
  }
};

TEST_F(Flow, ANewPlayerPractisesFirstThenSkippingGoesToChurchThenToTheGunslingerChoice) {
  flow->newGame();
  EXPECT_TRUE(run().practice);
  EXPECT_EQ(run().phase, "spin");
  // Practice has no outlaw from the catalog's list, which -1 marks; the first real one is index 0.
  EXPECT_EQ(run().fight.outlaw, -1);
  EXPECT_EQ(run().bag.size(), catalog->practiceBag.size());
  EXPECT_EQ(ui().screen, "run");
  flow->skipPractice();
  EXPECT_TRUE(meta().tutored);
  EXPECT_FALSE(run().practice);
  EXPECT_EQ(run().phase, "church");
  EXPECT_EQ(run().gunslinger, "cowboy");
  EXPECT_EQ(run().heat, 0);
  EXPECT_EQ(run().startedAt, clock);
  flow->endRun();
  EXPECT_EQ(ui().screen, "title");
  // Skipping set tutored, so this second new game starts at the gunslinger choice and not in
  // practice.
  flow->newGame();
  EXPECT_EQ(run().phase, "gunslinger");
}

TEST_F(Flow, NewGameDuringARunAsksFirstAndConfirmingRecordsTheOldRunAsEnded) {
  setMeta([](Meta& m) { m.tutored = true; });
  flow->newGame();
  std::int64_t firstOrigin = run().origin;
  // Moves time on so that the second game does not begin at the same instant as the first.
  clock += 5;
  // With a run in progress newGame() only opens the panel. The run is replaced in
  // confirmStartOver(), which is why origin and the run count are still unchanged after
  // closePanel().
  flow->newGame();
  EXPECT_EQ(ui().panel, "abandon");
  EXPECT_EQ(ui().startOver, "run");
  flow->closePanel();  // KEEP CURRENT RUN
  EXPECT_EQ(ui().panel, "none");
  EXPECT_EQ(run().origin, firstOrigin);
  EXPECT_EQ(meta().runs, 0);
  flow->newGame();
  flow->confirmStartOver();
  EXPECT_EQ(meta().runs, 1);
  // A run given up counts as played but not as won.
  EXPECT_EQ(meta().wins, 0);
  EXPECT_EQ(run().phase, "gunslinger");
  EXPECT_NE(run().origin, firstOrigin);
  EXPECT_EQ(ui().panel, "none");
}

TEST_F(Flow, SaveAndQuitThenContinueReturnsToTheSameRunFromStorage) {
  setMeta([](Meta& m) { m.tutored = true; });
  flow->newGame();
  flow->chooseGunslinger("trapper");
  flow->leaveChurch(true);
  flow->openSaddlebag();
  // Holding the pointer keeps the run from before the quit alive through open(), which destroys
  // the session that held it.
  RunPtr before = session->game().getState()->run;
  flow->saveAndQuit();
  EXPECT_EQ(ui().screen, "title");
  EXPECT_TRUE(flow->runInProgress());
  clock += 600'000;  // time on the title counts nothing
  open();            // a restart reads the run back from storage
  ASSERT_TRUE(flow->runInProgress());
  flow->continueRun();
  EXPECT_EQ(ui().screen, "run");
  EXPECT_EQ(run().phase, "draft");
  EXPECT_EQ(run().coins, before->coins);
  EXPECT_EQ(run().offer, before->offer);
  EXPECT_EQ(run().gunslinger, "trapper");
  // playedMs may be absent, which counts as 0 here. The ten minutes added to the clock must not
  // show up in it.
  EXPECT_EQ(run().playedMs.value_or(0), before->playedMs.value_or(0));
}

TEST_F(Flow, TheChurchGivesTheGiftsOrLetsThePlayerRideWithout) {
  setMeta([](Meta& m) { m.tutored = true; });
  flow->skipPractice();
  // Taken by value, because leaving the church replaces the run.
  auto startBag = run().bag;
  flow->askDecline(true);
  EXPECT_TRUE(ui().churchDecline);
  flow->askDecline(false);  // let me reconsider
  EXPECT_FALSE(ui().churchDecline);
  flow->askDecline(true);
  // Leaving with false declines the gifts: no booster phase, an unchanged bag and an empty offer,
  // straight to the map.
  flow->leaveChurch(false);
  EXPECT_EQ(run().phase, "map");
  EXPECT_EQ(run().bag, startBag);
  EXPECT_TRUE(run().offer.empty());
  EXPECT_FALSE(ui().churchDecline);
  EXPECT_TRUE(readyToRide(run()));

  flow->startRun(9, false, true);
  flow->leaveChurch(true);
  EXPECT_EQ(run().phase, "booster");
  EXPECT_EQ(run().offer.size(), 3u);
  flow->openSaddlebag();
  // Drops the sounds made so far so that only those of the picks below are compared.
  sounds.clear();
  while (run().phase == "draft") flow->draftPick(run().offer.front());
  EXPECT_EQ(run().charms.size(), 3u);
  flow->vaultPick(run().offer.front());
  EXPECT_EQ(run().phase, "map");
  EXPECT_EQ(ui().flyover, "linger");
  // Three draft picks and one vault pick make four sounds.
  EXPECT_EQ(sounds, (std::vector<std::string>(4, "charm")));
}

TEST_F(Flow, PracticeEndsInAChurchRunFromItsSeedThatSetsUpSlothOnLeaving) {
  flow->startTutorial();
  auto beaten = std::make_shared<rules::Run>(run());
  // An opponent at 0 hp counts as beaten, so finishPractice() can be called without playing the
  // practice out.
  beaten->fight.hp = 0;
  session->game().setState(GameState::Patch{.run = RunPtr(beaten)});
  // Read before finishPractice(), which replaces the run; the practice seed becomes the origin of
  // the new one.
  std::int32_t seed = run().seed;
  flow->finishPractice();
  EXPECT_FALSE(run().practice);
  EXPECT_EQ(run().phase, "church");
  EXPECT_EQ(run().origin, seed);
  EXPECT_EQ(run().fight.outlaw, -1);
  EXPECT_TRUE(meta().tutored);
  EXPECT_EQ(run().startedAt, clock);
  flow->leaveChurch(true);
  // No fight is set up while the player is in the church; leaving it moves outlaw from -1 to 0 and
  // fills in that outlaw's health.
  EXPECT_EQ(run().fight.outlaw, 0);
  EXPECT_EQ(run().fight.hp, catalog->outlaws[0].health);
}

TEST_F(Flow, RidingAtRandomDrawsARiderAndEveryGiftTheSameWayForTheSameOrigin) {
  setMeta([](Meta& m) { m.tutored = true; });
  // The lambda returns a Run by value, so the first ride is copied out before the second replaces
  // it.
  auto ride = [&] {
    flow->startRun(4242, false, false);
    flow->rideAtRandom();
    return run();
  };
  rules::Run a = ride();
  EXPECT_EQ(a.phase, "map");
  EXPECT_TRUE(catalog->gunslingers.count(a.gunslinger));
  EXPECT_EQ(a.charms.size(), 3u);
  EXPECT_TRUE(a.trophy.has_value());
  EXPECT_TRUE(a.offer.empty());
  rules::Run b = ride();
  EXPECT_EQ(a.gunslinger, b.gunslinger);
  EXPECT_EQ(a.charms, b.charms);
  EXPECT_EQ(a.trophy, b.trophy);
}

TEST_F(Flow, TheGunslingerChoiceCyclesAndTheHeatRemakesTheRunFromItsOrigin) {
  setMeta([](Meta& m) {
    m.tutored = true;
    m.heat = 3;
  });
  flow->newGame();
  rules::Run atStart = run();
  // The offered heat comes from meta.heat, set to 3 above, and changeHeat(+1) cannot pass it. Two
  // steps down then give 1.
  EXPECT_EQ(flow->heatInForce(), 3);  // offered at the highest heat unlocked
  flow->cycleGunslinger(-1);
  EXPECT_EQ(ui().gunslingerChoice, "random");
  // The choice wraps around: one step back from the start lands on random, and two steps on from
  // there reach trapper.
  flow->cycleGunslinger(2);
  EXPECT_EQ(ui().gunslingerChoice, "trapper");
  flow->changeHeat(+1);
  EXPECT_EQ(flow->heatInForce(), 3);
  flow->changeHeat(-1);
  flow->changeHeat(-1);
  EXPECT_EQ(flow->heatInForce(), 1);
  flow->chooseGunslinger("trapper");
  EXPECT_EQ(run().heat, 1);
  EXPECT_EQ(run().phase, "church");
  EXPECT_EQ(run().origin, atStart.origin);
  // The run is made anew for the chosen heat but from the same origin, so the trail matches the
  // one newRun() gives for that origin at the start, and startedAt is carried over.
  EXPECT_EQ(run().trail, newRun(static_cast<std::int32_t>(atStart.origin), 0, *catalog).trail);
  EXPECT_EQ(run().startedAt, atStart.startedAt);
  // The church is not ready until churchShown() reports that it is on screen.
  EXPECT_EQ(ui().churchReady, false);
  flow->churchShown();
  EXPECT_EQ(ui().churchReady, true);
}

TEST_F(Flow, RidingOnSetsUpTheNextFightAndAnEmptyPurseBustsAtOnce) {
  setMeta([](Meta& m) { m.tutored = true; });
  flow->skipPractice();
  flow->leaveChurch(false);
  auto poor = std::make_shared<rules::Run>(run());
  // The omen adds 50 percent health, 3 rage and a bounty factor of 2 to the next fight, and is
  // used up by it.
  poor->omen = Omen{50, 3, 2};
  session->game().setState(GameState::Patch{.run = RunPtr(poor)});
  flow->rideOn();
  EXPECT_EQ(run().phase, "spin");
  EXPECT_EQ(run().fight.outlaw, 0);
  EXPECT_EQ(run().fight.hp, 180);  // 120 and half again
  EXPECT_EQ(run().fight.rage, 3);
  EXPECT_EQ(run().fight.bountyX, 2);
  EXPECT_EQ(run().omen, Omen{});
  flow->rideOn();  // not on the map
  EXPECT_EQ(run().phase, "spin");

  auto broke = std::make_shared<rules::Run>(run());
  broke->phase = "map";
  broke->beaten = 1;
  // One outlaw beaten means one fork to choose, and the route already holds that choice. Riding on
  // is therefore allowed, and only the empty purse ends the run.
  broke->route = {broke->trail[0][0]};
  broke->coins = 0;
  session->game().setState(GameState::Patch{.run = RunPtr(broke)});
  flow->rideOn();
  EXPECT_EQ(run().phase, "lost");
  EXPECT_TRUE(ui().revealing);
  EXPECT_EQ(meta().runs, 1);
}

TEST_F(Flow, PlacesAreVisitedOnlyAtTheCurrentForkInOrder) {
  setMeta([](Meta& m) { m.tutored = true; });
  flow->skipPractice();
  flow->leaveChurch(false);
  auto onTrail = std::make_shared<rules::Run>(run());
  // Two beaten outlaws open two forks. The route holds a place for the first, so fork 1 is the
  // current one: fork 2 is refused, and so is riding on.
  onTrail->beaten = 2;
  onTrail->route = {onTrail->trail[0][0]};
  session->game().setState(GameState::Patch{.run = RunPtr(onTrail)});
  flow->goToPlace(run().trail[2][0]);  // a later fork
  EXPECT_EQ(run().phase, "map");
  flow->rideOn();  // forks unchosen
  EXPECT_EQ(run().phase, "map");
  flow->goToPlace(run().trail[1][1]);
  EXPECT_EQ(run().phase, "place");
  EXPECT_EQ(run().route, (std::vector<std::string>{run().trail[0][0], run().trail[1][1]}));
}

TEST_F(Flow, APlacesTradesGoThroughTheActionsAndBackToTheMap) {
  setMeta([](Meta& m) { m.tutored = true; });
  flow->skipPractice();
  flow->leaveChurch(false);
  auto onTrail = std::make_shared<rules::Run>(run());
  onTrail->beaten = 1;
  onTrail->route.clear();
  // Sets the first fork by hand so that the saloon is sure to be one of its places.
  onTrail->trail.set(0, {"saloon", "bank"});
  session->game().setState(GameState::Patch{.run = RunPtr(onTrail)});
  sounds.clear();
  flow->goToPlace("saloon");
  ASSERT_EQ(run().phase, "place");
  EXPECT_EQ(sounds, (std::vector<std::string>{"walk-wood"}));  // a charm offer plays nothing more
  ASSERT_FALSE(run().offer.empty());
  session->ui().setState(UiState::Patch{.pick = std::optional<std::string>("charm:x")});
  RunPtr before = session->game().getState()->run;
  flow->takeOffer("not-offered");
  // Compares pointers: a refused act leaves the very same run in the state, not an equal copy.
  EXPECT_EQ(session->game().getState()->run, before);
  EXPECT_TRUE(ui().pick);  // a refused act clears nothing
  // Copied before takeOffer() replaces the run that holds the offer.
  std::string charm = run().offer.front();
  flow->takeOffer(charm);
  EXPECT_EQ(run().phase, "map");
  EXPECT_EQ(run().charms.back(), charm);
  EXPECT_FALSE(ui().pick);
  // Removals bury from the bag on the map too.
  auto withRemoval = std::make_shared<rules::Run>(run());
  withRemoval->removals = 1;
  session->game().setState(GameState::Patch{.run = RunPtr(withRemoval)});
  std::size_t bag = run().bag.size();
  flow->cutSymbol(run().bag.front().uid);
  EXPECT_EQ(run().bag.size(), bag - 1);
  // The one removal is spent along with the symbol.
  EXPECT_EQ(run().removals, 0);
}

TEST_F(Flow, TheBackKeyClosesWhatIsOpenInOrderThenOpensTheSettings) {
  flow->goBack();
  EXPECT_EQ(ui().panel, "preferences");  // the title with no panel
  flow->goBack();
  EXPECT_EQ(ui().panel, "none");
  setMeta([](Meta& m) { m.tutored = true; });
  flow->newGame();
  flow->openAbandon();
  flow->goBack();
  EXPECT_EQ(ui().panel, "settings");  // the abandon panel steps back to the settings
  flow->goBack();
  EXPECT_EQ(ui().panel, "none");
  flow->fight().setLine({0, 3, 6});
  session->ui().setState(UiState::Patch{.pick = std::optional<std::string>("charm:lantern")});
  // One press clears both the fired-line choice and the pick, and opens no panel while there was
  // something to clear.
  flow->goBack();
  EXPECT_TRUE(ui().line.empty());
  EXPECT_FALSE(ui().pick);
  auto wheel = std::make_shared<rules::Run>(run());
  wheel->phase = "wheel";
  wheel->wheel = Wheel{3, 6, 6, 3, std::nullopt};
  session->game().setState(GameState::Patch{.run = RunPtr(wheel)});
  flow->goBack();
  EXPECT_EQ(ui().panel, "none");  // no settings during the wheel
}

TEST_F(Flow, AFinishedRunIsReviewedAndItsEndShowRunsOnce) {
  setMeta([](Meta& m) { m.tutored = true; });
  flow->newGame();
  auto lost = std::make_shared<rules::Run>(run());
  lost->phase = "lost";
  session->commitRun(lost);
  // A run whose phase is lost no longer counts as in progress, so openAbandon() has nothing to
  // give up and opens no panel.
  EXPECT_FALSE(flow->runInProgress());
  flow->openAbandon();
  EXPECT_EQ(ui().panel, "none");
  flow->viewMap();
  EXPECT_TRUE(ui().review);
  // Looking at the map marks the end card as seen on the run itself.
  EXPECT_TRUE(run().cardSeen.value_or(false));
  flow->goBack();
  EXPECT_FALSE(ui().review);
  flow->mainMenu();
  EXPECT_EQ(ui().screen, "title");
  EXPECT_FALSE(session->game().getState()->active);
  // After mainMenu() no run is active, so continuing leaves the player on the title.
  flow->continueRun();
  EXPECT_EQ(ui().screen, "title");
}

}  // namespace
}  // namespace jamboree::rules
