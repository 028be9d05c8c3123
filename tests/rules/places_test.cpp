/*
 * These tests walk runs through the visits to places between fights, mostly on the shipped
 * catalog. A run is put on the map with the wanted place at its current fork, goToPlace settles
 * the price and moves it to the "place" phase, and a pick, a swap, a cut or a departure carries it
 * on. Each step hands back a run pointer and leaves the run it was given as it was, so one visit
 * can be tried in several ways. A refused step returns the very pointer it was given, which is why
 * so many checks compare pointers instead of fields.
 */
#include "rules/places/places.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "rules/places/bag_trades.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/tuning.hpp"
#include "shipped_catalog.hpp"

namespace jamboree::rules {
namespace {

// The shipped content, with the charm modifiers a test asks for on top.
struct Places : ::testing::Test {
  using Run = rules::Run;  // not the test's own Run()
  // A copy of the Catalog object, because SetUp replaces its modifiers and addPlace extends its
  // place lists; the one shippedCatalog() returned keeps its own.
  std::shared_ptr<Catalog> catalog = std::make_shared<Catalog>(*testing::shippedCatalog());
  // Percentage points added to trailBossPct. The wrapper from SetUp reads it afresh at each call,
  // so a test may change it between two visits.
  double trailBoss = 0;
  int extraSlots = 0;

  void SetUp() override {
    // The shipped function is copied out before it is replaced. The new one calls that copy;
    // calling catalog->modifiers from inside it would recurse without end.
    auto fold = catalog->modifiers;
    catalog->modifiers = [this, fold](const Run& run) {
      Modifiers m = fold(run);
      m.trailBossPct += trailBoss;
      return m;
    };
  }

  // A run on the map after Sloth, the first fork of its stretch offering `a` and `b`.
  RunPtr mapRun(const std::string& a, const std::string& b = "bank") const {
    Run r = testing::fixtureRun(*catalog);
    r.phase = "map";
    r.beaten = 1;
    // Eleven forks with the same harmless pair, then the first is overwritten. With beaten at 1,
    // trail[0] is the fork that goToPlace reads.
    std::vector<std::vector<std::string>> trail(11, {"trading-post", "bank"});
    trail[0] = {a, b};
    r.trail = trail;
    // Outlaw 0 at 0 hp agrees with beaten being 1: the first fight is over and the run stands
    // between outlaws.
    r.fight.outlaw = 0;
    r.fight.hp = 0;
    return std::make_shared<const Run>(std::move(r));
  }

  // Edits a copy, so the run passed in can still serve as the "before" of a comparison. Nothing is
  // validated here: a change to reels or rows must resize the grid itself.
  RunPtr with(RunPtr run, const std::function<void(Run&)>& change) const {
    Run r = *run;
    change(r);
    return std::make_shared<const Run>(std::move(r));
  }

  // Without a tier, copies of every tier count. With one, tierNumber() is compared, so a copy
  // stored with no tier counts as tier 0.
  static int count(const Run& run, const std::string& kind, std::optional<int> tier = std::nullopt) {
    return static_cast<int>(std::count_if(run.bag.begin(), run.bag.end(), [&](const SymbolInstance& s) {
      return s.kind == kind && (!tier || s.tierNumber() == *tier);
    }));
  }

  // brokenInvariant answers with text, and an empty answer means that the run is sound. Comparing
  // strings makes a failure print what was broken.
  void valid(const RunPtr& run) const { EXPECT_EQ(brokenInvariant(*run, *catalog), ""); }

  // A place of a kind the shipped trail does not use.
  void addPlace(const std::string& id, const std::string& does, int amount = 0, double chance = 50, int stake = 0) {
    // The id goes into both the set of known ids and the list of definitions, so call this before
    // riding to the place. What amount means depends on does: picks for "upgrade", coins for
    // "duel", income for "income". The chance is a percentage.
    PlaceDef def;
    def.id = id;
    def.does = does;
    def.amount = amount;
    def.chance = chance;
    def.stake = stake;
    catalog->places.insert(id);
    catalog->placeList.push_back(std::move(def));
  }
};

// Each row gives the purse and trail boss cut on the way in, then everything the price may touch.
// Columns a place does not use stay at 0, so a price that leaks into another field fails too.
TEST_F(Places, ThePriceIsPaidOnRidingInAndTheTrailBossCutsIt) {
  struct Case {
    std::string place;
    int coins;
    double boss;
    int coinsAfter;
    std::string curse;
    int curses;
    int jams, spinTax, rage, hardPct;
  } cases[] = {
      {"cemetery", 75, 0, 45, "", 0, 0, 0, 0, 0},               // 40% of 75, rounded down
      {"cemetery", 75, 50, 60, "", 0, 0, 0, 0, 0},              // 20% of 75 is 15
      {"cursed-mine", 50, 0, 50, "fools-gold", 3, 0, 0, 0, 0},
      {"cursed-mine", 50, 50, 50, "fools-gold", 1, 0, 0, 0, 0},  // floor(3 x 50 / 100)
      {"stagecoach-holdup", 50, 50, 50, "", 0, 1, 0, 0, 0},     // a jam is never scaled
      {"train-robbery", 50, 0, 100, "", 0, 0, 2, 0, 0},
      {"outlaw-hideout", 50, 0, 50, "", 0, 0, 0, 5, 0},
      {"bounty-board", 50, 50, 50, "", 0, 0, 0, 0, 10},
      {"crossroads", 50, 0, 50, "devils-due", 2, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Must be set before goToPlace, which folds the modifiers while it works out the price.
    trailBoss = c.boss;
    RunPtr run = with(mapRun(c.place), [&](Run& r) { r.coins = c.coins; });
    RunPtr at = goToPlace(run, c.place, *catalog);
    ASSERT_NE(at, run) << c.place;
    EXPECT_EQ(at->phase, "place");
    EXPECT_EQ(at->place, c.place);
    EXPECT_EQ(at->route, (std::vector<std::string>{c.place}));
    EXPECT_EQ(at->coins, c.coinsAfter) << c.place << " " << c.boss;
    if (!c.curse.empty()) {
      // Counted as a difference, since the starting bag might already hold the same curse.
      EXPECT_EQ(count(*at, c.curse) - count(*run, c.curse), c.curses) << c.place << " " << c.boss;
    }
    EXPECT_EQ(at->deals.jams, c.jams) << c.place;
    EXPECT_EQ(at->deals.spinTax, c.spinTax) << c.place;
    EXPECT_EQ(at->deals.rage, c.rage) << c.place;
    EXPECT_EQ(at->omen.hardPct, c.hardPct) << c.place;
    ASSERT_TRUE(at->arrival);
    // The arrival keeps two snapshots. The first is from before the price: for the cemetery it
    // still says 75 coins, although the run itself is already down to 45.
    EXPECT_EQ(at->arrival->before.coins, c.coins);
    EXPECT_EQ(at->arrival->before.bag, static_cast<int>(run->bag.size()));
    EXPECT_EQ(at->arrival->after.bag, static_cast<int>(run->bag.size()) + c.curses);
    valid(at);
  }
  // The cemetery's burials come after its tithe.
  RunPtr at = goToPlace(with(mapRun("cemetery"), [](Run& r) { r.coins = 75; }), "cemetery", *catalog);
  // The last row left trailBoss at 0, so this visit pays the full tithe.
  EXPECT_EQ(at->cuts, 4);
  EXPECT_EQ(at->arrival->after.spin, at->arrival->before.spin);
}

TEST_F(Places, OnlyAPlaceOfTheCurrentForkCanBeVisited) {
  RunPtr run = mapRun("bank", "undertaker");
  EXPECT_EQ(goToPlace(run, "cemetery", *catalog), run);
  // The bank is on the fork here, so only the "spin" phase can be what stops the visit.
  EXPECT_EQ(goToPlace(with(run, [](Run& r) { r.phase = "spin"; }), "bank", *catalog)->place, std::nullopt);
  RunPtr bank = goToPlace(run, "bank", *catalog);
  EXPECT_EQ(bank->coins, run->coins + 25);
  EXPECT_EQ(bank->events.front()["type"], "took");
  // Once the fork is chosen it offers nothing more.
  RunPtr back = leavePlace(bank);
  EXPECT_EQ(back->phase, "map");
  // The undertaker was the other half of the same fork. The run is on the map again, but its one
  // choice there has been spent on the bank.
  EXPECT_EQ(goToPlace(back, "undertaker", *catalog), back);
}

TEST_F(Places, TheUnmarkedDoorNeverLeadsToGrowthAFullMachineCannotTake) {
  std::set<std::string> reached;
  for (int seed = 1; seed <= 300; ++seed) {
    RunPtr run = with(mapRun("unmarked-door"), [&](Run& r) {
      // Spreads the seeds far apart; the largest, 300 x 7919 = 2,375,700, still fits an int.
      r.seed = seed * 7919;
      // A 5 by 5 machine has no room for a reel or a row, and its grid needs 25 cells to match.
      r.reels = r.rows = 5;
      r.grid.assign(25, std::nullopt);
    });
    RunPtr at = goToPlace(run, "unmarked-door", *catalog);
    ASSERT_EQ(at->phase, "place");
    // The route remembers the door that was chosen, while place names where it led.
    EXPECT_EQ(at->route.back(), "unmarked-door");
    reached.insert(*at->place);
  }
  EXPECT_FALSE(reached.count("wheelwright"));
  EXPECT_FALSE(reached.count("dynamite-shack"));
  EXPECT_FALSE(reached.count("unmarked-door"));
  // Guards the three checks above, which would pass trivially if the door led to the same few
  // places for all 300 seeds.
  EXPECT_GT(reached.size(), 10u);
}

TEST_F(Places, TheBlacksmithMergesOnePairAndLeavesWithItsOnePick) {
  RunPtr run = with(mapRun("blacksmith"), [](Run& r) {
    r.bag.clear();
    // Growth of 0, 1, 2 and 3 reveals which pair merges: a merged bonus of 1 means the first two
    // copies, where the last two would give 3.
    for (int i = 0; i < 4; ++i) r.bag.push_back({r.nextUid++, "six-shooter", i, 0, std::nullopt, std::nullopt});
    r.bag.push_back({r.nextUid++, "golden-buffalo", 0, 0, std::nullopt, std::nullopt});
    r.bag.push_back({r.nextUid++, "golden-buffalo", 0, 0, std::nullopt, std::nullopt});
  });
  RunPtr at = goToPlace(run, "blacksmith", *catalog);
  // A legendary has no tiers.
  EXPECT_EQ(at->offer, (std::vector<std::string>{"six-shooter:0"}));
  EXPECT_EQ(at->picks, 1);
  ASSERT_EQ(tradeView(*at, *catalog)->keys, at->offer);
  // Keys read kind:tier. One merge turns four copies of tier 0 into two of tier 0 and one of tier
  // 1, and spending the only pick ends the visit.
  RunPtr merged = takeOffer(at, "six-shooter:0", *catalog);
  EXPECT_EQ(count(*merged, "six-shooter", 0), 2);
  EXPECT_EQ(count(*merged, "six-shooter", 1), 1);
  EXPECT_EQ(merged->bag.back().bonus, 1);  // the larger of the pair's growth
  EXPECT_EQ(merged->bag.back().uid, run->nextUid);
  EXPECT_EQ(merged->phase, "map");
  EXPECT_EQ(merged->events, (std::vector<Json>{Json{{"type", "merged"}, {"kind", "six-shooter"}, {"tier", 1}}}));
  valid(merged);
}

TEST_F(Places, ABlacksmithWithPicksLeftOffersThePairsTheBagStillHolds) {
  // An amount of 3 gives three picks, one more than four copies can use.
  addPlace("forge-yard", "upgrade", 3);
  RunPtr run = with(mapRun("forge-yard"), [](Run& r) {
    r.bag.clear();
    for (int i = 0; i < 4; ++i) r.bag.push_back({r.nextUid++, "six-shooter", 0, 0, std::nullopt, std::nullopt});
    r.bag.push_back({r.nextUid++, "dust", 0, 0, std::nullopt, std::nullopt});
  });
  RunPtr at = goToPlace(run, "forge-yard", *catalog);
  ASSERT_EQ(at->picks, 3);
  // The offer is rebuilt from the bag after each merge: two plain copies remain, so the same key
  // is offered again.
  RunPtr once = takeOffer(at, "six-shooter:0", *catalog);
  EXPECT_EQ(once->phase, "place");
  EXPECT_EQ(once->picks, 2);
  EXPECT_EQ(once->offer, (std::vector<std::string>{"six-shooter:0"}));
  RunPtr twice = takeOffer(once, "six-shooter:0", *catalog);
  // Two Upgraded copies, but the top tier merges no further: nothing is left to offer.
  EXPECT_EQ(count(*twice, "six-shooter", 1), 2);
  // One pick would remain, but with no pair left the visit closes by itself and clears it, so the
  // player is not stuck at an empty offer.
  EXPECT_EQ(twice->phase, "map");
  EXPECT_EQ(twice->picks, 0);
  EXPECT_EQ(takeOffer(at, "dust:0", *catalog), at);  // not offered
}

TEST_F(Places, TheKindsNoShippedPlaceUses) {
  // Chances of 100 and 0 fix the outcome of the duel, so neither test depends on a seed.
  addPlace("well-of-luck", "duel", 30, 100, 20);
  addPlace("bad-luck-gulch", "duel", 30, 0, 20);
  addPlace("old-graves", "trophy");
  addPlace("claim-office", "income", 3);
  addPlace("sawmill", "row");
  addPlace("cooper", "reel");

  RunPtr won = goToPlace(mapRun("well-of-luck"), "well-of-luck", *catalog);
  EXPECT_EQ(won->gamble, "won");
  // A win adds the full 30 and does not charge the stake of 20. The place name "x" is just a
  // filler for a fresh run with the starting purse.
  EXPECT_EQ(won->coins, mapRun("x")->coins + 30);
  EXPECT_EQ(won->offer.size(), 3u);
  EXPECT_EQ(won->events, (std::vector<Json>{Json{{"type", "gamble"}, {"won", true}, {"coins", 30}}}));
  RunPtr loot = takeOffer(won, won->offer[1], *catalog);
  EXPECT_EQ(loot->charms.back(), won->offer[1]);
  EXPECT_EQ(loot->phase, "map");

  // With 12 coins against a stake of 20, the loss stops at 0 instead of reaching -8.
  RunPtr lost = goToPlace(with(mapRun("bad-luck-gulch"), [](Run& r) { r.coins = 12; }), "bad-luck-gulch", *catalog);
  EXPECT_EQ(lost->gamble, "lost");
  EXPECT_EQ(lost->coins, 0);  // the stake never takes the purse below 0
  EXPECT_TRUE(lost->offer.empty());

  RunPtr graves = goToPlace(with(mapRun("old-graves"), [](Run& r) {
                              // One trophy carried and one locked: both must be kept out of the
                              // offer.
                              r.trophy = "detonator";
                              r.locked = {"loaded-dice"};
                            }),
                            "old-graves", *catalog);
  ASSERT_EQ(graves->offer.size(), 3u);
  for (const auto& id : graves->offer) {
    EXPECT_NE(id, "detonator");
    EXPECT_NE(id, "loaded-dice");
  }
  // Only one trophy can be carried, so the pick waits in swap until giveUp names the old one.
  RunPtr asking = takeOffer(graves, graves->offer[0], *catalog);
  EXPECT_EQ(asking->swap, graves->offer[0]);
  EXPECT_EQ(tradeView(*asking, *catalog)->keys, (std::vector<std::string>{"detonator"}));
  EXPECT_EQ(giveUp(asking, "hitching-post", *catalog), asking);  // not the trophy carried
  RunPtr swapped = giveUp(asking, "detonator", *catalog);
  EXPECT_EQ(swapped->trophy, graves->offer[0]);
  EXPECT_EQ(swapped->phase, "map");

  RunPtr income = goToPlace(mapRun("claim-office"), "claim-office", *catalog);
  EXPECT_EQ(income->deals.income, 3);
  EXPECT_EQ(income->arrival->after.income, 3);

  RunPtr row = goToPlace(mapRun("sawmill"), "sawmill", *catalog);
  EXPECT_EQ(std::make_pair(row->reels, row->rows), std::make_pair(3, 4));
  RunPtr full = with(mapRun("cooper"), [](Run& r) {
    r.reels = tuning.MAX_REELS;
    // The grid is resized along with the reels, so the full machine is well formed and only the
    // limit holds back the cooper.
    r.grid.assign(static_cast<std::size_t>(r.reels * r.rows), std::nullopt);
  });
  EXPECT_EQ(goToPlace(full, "cooper", *catalog)->reels, tuning.MAX_REELS);
}

TEST_F(Places, TheWishingWellDoublesAGroup) {
  RunPtr at = goToPlace(mapRun("wishing-well"), "wishing-well", *catalog);
  // Pins the starting count, so that the 6 below is known to be a doubling.
  ASSERT_EQ(count(*at, "prickly-pear"), 3);
  RunPtr done = takeOffer(at, "prickly-pear:0", *catalog);
  EXPECT_EQ(count(*done, "prickly-pear"), 6);
  EXPECT_EQ(done->phase, "map");
  valid(done);
}

TEST_F(Places, TheMedicineShowTurnsAStackRarerOneFewer) {
  RunPtr run = with(mapRun("medicine-show"), [](Run& r) {
    std::erase_if(r.bag, [](const SymbolInstance& s) { return s.kind == "prickly-pear"; });
    r.bag.push_back({r.nextUid++, "prickly-pear", 0, 0, std::nullopt, std::nullopt});
    // One copy of tier 1 between two plain ones shows how tiers survive the trade: three copies
    // become two, one of tier 1 and one plain, so a plain one is lost.
    r.bag.push_back({r.nextUid++, "prickly-pear", 0, 0, std::nullopt, 1});
    r.bag.push_back({r.nextUid++, "prickly-pear", 0, 0, std::nullopt, std::nullopt});
  });
  RunPtr at = goToPlace(run, "medicine-show", *catalog);
  ASSERT_TRUE(std::count(at->offer.begin(), at->offer.end(), "prickly-pear:0"));
  // The key names tier 1, yet copies of both tiers are traded: the whole kind is the stack.
  RunPtr done = takeOffer(at, "prickly-pear:1", *catalog);
  EXPECT_EQ(count(*done, "prickly-pear"), 0);
  ASSERT_EQ(done->events.size(), 1u);
  // The new kind is read from the event, and the checks rest on its suit and rarity, not on a
  // particular symbol.
  std::string result = done->events[0]["result"];
  EXPECT_EQ(catalog->symbol(result)->suit, "desert");
  EXPECT_EQ(catalog->symbol(result)->rarity, "rare");
  EXPECT_EQ(count(*done, result, 1), 1);
  EXPECT_EQ(count(*done, result, 0), 1);
  valid(done);
}

TEST_F(Places, TheFortuneTellerTurnsACopyAnotherSuitOneRarityAway) {
  RunPtr at = goToPlace(mapRun("fortune-teller"), "fortune-teller", *catalog);
  EXPECT_FALSE(std::count(at->offer.begin(), at->offer.end(), "dust:0"));
  RunPtr done = takeOffer(at, "six-shooter:0", *catalog);
  ASSERT_EQ(done->events.size(), 1u);
  const Json& e = done->events[0];
  EXPECT_EQ(e["type"], "forged");
  // Any symbol outside the two barred suits will do, as long as it is rare. Unlike the medicine
  // show, this trade uses up a single copy.
  const SymbolDef* result = catalog->symbol(e["result"]);
  EXPECT_NE(result->suit, "cowboy");
  EXPECT_NE(result->suit, "sin");
  EXPECT_EQ(result->rarity, "rare");
  EXPECT_EQ(count(*done, "six-shooter"), count(*at, "six-shooter") - 1);
  EXPECT_EQ(done->phase, "map");
}

TEST_F(Places, AFourthCharmAsksWhatItReplacesAndCancellingLeavesEmptyHanded) {
  RunPtr run = with(mapRun("general-store"), [&](Run& r) {
    // Three charms fill the slots, so taking another has to open a swap.
    r.charms = {catalog->charmList[0].id, catalog->charmList[1].id, catalog->charmList[2].id};
  });
  RunPtr at = goToPlace(run, "general-store", *catalog);
  ASSERT_EQ(at->offer.size(), 3u);
  for (const auto& c : at->offer) EXPECT_FALSE(std::count(run->charms.begin(), run->charms.end(), c));
  const std::string wanted = at->offer[0];
  RunPtr asking = takeOffer(at, wanted, *catalog);
  EXPECT_EQ(asking->swap, wanted);
  EXPECT_EQ(asking->phase, "place");
  EXPECT_EQ(tradeView(*asking, *catalog)->keys, run->charms);
  // Cancelling ends the visit as well: the pick is gone and the three charms are untouched.
  RunPtr cancelled = cancelSwap(asking);
  EXPECT_EQ(cancelled->phase, "map");
  EXPECT_EQ(cancelled->charms, run->charms);
  EXPECT_TRUE(cancelled->offer.empty());
  // Naming a charm not carried is refused; naming one trades it.
  EXPECT_EQ(giveUp(asking, "not-a-charm", *catalog), asking);
  RunPtr traded = giveUp(asking, run->charms[1], *catalog);
  // The charm given up is removed and the new one goes to the end, so the others keep their order.
  EXPECT_EQ(traded->charms, (std::vector<std::string>{run->charms[0], run->charms[2], wanted}));
  EXPECT_EQ(traded->phase, "map");
}

TEST_F(Places, TheStrangersBargainWithTheSaddleHornTakesTwoCharmsAndTheTrophy) {
  RunPtr run = with(mapRun("strangers-bargain"), [&](Run& r) {
    // The saddle horn raises the charm slots to four, which lets the run hold all four charms
    // added below.
    r.trophy = "saddle-horn";
    r.tokens = 2;
    for (int i = 0; i < 4; ++i) r.charms.push_back(catalog->charmList[static_cast<std::size_t>(i)].id);
  });
  ASSERT_EQ(charmSlots(*run, *catalog), 4);
  RunPtr at = goToPlace(run, "strangers-bargain", *catalog);
  // Every charm not already carried is on offer, hence the whole list less four.
  EXPECT_EQ(at->offer.size(), catalog->charmList.size() - 4);
  EXPECT_EQ(at->trophy, "saddle-horn");  // nothing goes until a charm is taken
  RunPtr asking = takeOffer(at, at->offer[0], *catalog);
  ASSERT_EQ(asking->swap, at->offer[0]);
  RunPtr one = giveUp(asking, run->charms[0], *catalog);
  EXPECT_EQ(one->phase, "place");
  // The bargain costs two charms. The first is only noted in barterDrops and the run stays at the
  // place until a second, different one is named.
  EXPECT_EQ(one->barterDrops, (std::vector<std::string>{run->charms[0]}));
  EXPECT_EQ(giveUp(one, run->charms[0], *catalog), one);  // the same charm twice
  RunPtr two = giveUp(one, run->charms[3], *catalog);
  EXPECT_EQ(two->phase, "map");
  // Four less two plus one leaves three charms. The trophy and its tokens go in the same step as
  // the second charm.
  EXPECT_EQ(two->charms, (std::vector<std::string>{run->charms[1], run->charms[2], at->offer[0]}));
  EXPECT_EQ(two->trophy, std::nullopt);
  EXPECT_EQ(two->tokens, 0);
  valid(two);

  // Riding on without a pick keeps the trophy.
  EXPECT_EQ(leavePlace(at)->trophy, "saddle-horn");
}

TEST_F(Places, TheCrossroadsMergesEveryPairItCan) {
  RunPtr run = with(mapRun("crossroads"), [](Run& r) {
    r.bag.clear();
    for (int i = 0; i < 4; ++i) r.bag.push_back({r.nextUid++, "gold-nugget", 0, 0, std::nullopt, std::nullopt});
    r.bag.push_back({r.nextUid++, "dust", 0, 0, std::nullopt, std::nullopt});
    r.bag.push_back({r.nextUid++, "dust", 0, 0, std::nullopt, std::nullopt});
  });
  RunPtr at = goToPlace(run, "crossroads", *catalog);
  // The merges happen on riding in, with no takeOffer: four nuggets of tier 0 become two of tier
  // 1.
  EXPECT_EQ(count(*at, "gold-nugget", 1), 2);
  EXPECT_EQ(count(*at, "gold-nugget", 0), 0);
  EXPECT_EQ(count(*at, "dust"), 2);  // blanks never merge
  EXPECT_EQ(count(*at, "devils-due"), 2);
  auto view = tradeView(*at, *catalog);
  ASSERT_TRUE(view);
  // One entry per merge, each with the tier reached, so two equal merges are listed twice.
  EXPECT_EQ(view->merged, (std::vector<Merge>{{"gold-nugget", 1}, {"gold-nugget", 1}}));
  valid(at);
}

TEST_F(Places, GrowingTheMachineStopsAtItsLimits) {
  RunPtr at = goToPlace(with(mapRun("wheelwright"), [](Run& r) {
                          r.rows = 5;
                          r.grid.assign(static_cast<std::size_t>(r.reels * r.rows), std::nullopt);
                        }),
                        "wheelwright", *catalog);
  // Five rows is the limit, so only the reel is left to choose; 4 reels x 5 rows then need the 20
  // grid cells checked below.
  EXPECT_EQ(at->offer, (std::vector<std::string>{"reel"}));
  RunPtr grown = takeOffer(at, "reel", *catalog);
  EXPECT_EQ(grown->reels, 4);
  EXPECT_EQ(grown->grid.size(), 20u);
  EXPECT_EQ(grown->phase, "map");
  valid(grown);
  RunPtr shack = goToPlace(mapRun("dynamite-shack"), "dynamite-shack", *catalog);
  EXPECT_EQ(shack->reels, 4);
  EXPECT_EQ(shack->rows, 4);
  // The "grew" event carries the size before the growth, 3 by 3, while the run already stands at 4
  // by 4.
  EXPECT_EQ(shack->events[1], (Json{{"type", "grew"}, {"reels", 3}, {"rows", 3}}));
  valid(shack);
}

TEST_F(Places, BurialsAndRemovals) {
  RunPtr at = goToPlace(mapRun("undertaker"), "undertaker", *catalog);
  ASSERT_EQ(at->cuts, 2);
  int uid = at->bag.front().uid;
  RunPtr cut = cutSymbol(at, uid, *catalog);
  EXPECT_EQ(cut->cuts, 1);
  EXPECT_EQ(cut->sawn, 1);
  EXPECT_EQ(cut->bag.size(), at->bag.size() - 1);
  EXPECT_EQ(cutSymbol(cut, uid, *catalog), cut);  // already gone
  // Without burials a removal is spent; without removals nothing happens.
  RunPtr map = leavePlace(cut);
  // One burial was still unused on leaving, but it does not follow the run onto the map, so this
  // cut is refused.
  EXPECT_EQ(cutSymbol(map, map->bag.front().uid, *catalog), map);
  RunPtr withRemoval = with(map, [](Run& r) { r.removals = 1; });
  EXPECT_EQ(cutSymbol(withRemoval, map->bag.front().uid, *catalog)->removals, 0);
  // A bag of one symbol cannot be cut; nor can a finished run.
  RunPtr lone = with(at, [](Run& r) { r.bag.resize(1); });
  // This run still has its two burials, so the size of the bag alone causes the refusal.
  EXPECT_EQ(cutSymbol(lone, lone->bag.front().uid, *catalog), lone);
  RunPtr lost = with(at, [](Run& r) { r.phase = "lost"; });
  EXPECT_EQ(cutSymbol(lost, uid, *catalog), lost);
  // Target practice buries only Dust.
  RunPtr practice = with(withRemoval, [](Run& r) { r.practice = true; });
  EXPECT_EQ(cutSymbol(practice, practice->bag.front().uid, *catalog), practice);
  // The iterator is dereferenced on the next line, so the starting bag has to hold a Dust.
  auto dust = std::find_if(practice->bag.begin(), practice->bag.end(), [](const auto& s) { return s.kind == "dust"; });
  EXPECT_NE(cutSymbol(practice, dust->uid, *catalog), practice);
}

TEST_F(Places, ASaddlebagOpensIntoTheBag) {
  RunPtr at = goToPlace(mapRun("stagecoach-holdup"), "stagecoach-holdup", *catalog);
  ASSERT_EQ(at->offer.size(), 1u);
  // symbol() looks up a bare kind, so the key is cut at its colon: "golden-buffalo:0" would split
  // into "golden-buffalo" and ":0".
  EXPECT_EQ(catalog->symbol(at->offer[0].substr(0, at->offer[0].find(':')))->rarity, "legendary");
  EXPECT_EQ(at->offer[0].substr(at->offer[0].find(':')), ":0");
  RunPtr opened = openPlaceSaddlebag(at, *catalog);
  EXPECT_EQ(opened->bag.size(), at->bag.size() + 1);
  EXPECT_EQ(opened->phase, "map");
  EXPECT_EQ(opened->events[0]["type"], "opened");
  valid(opened);
}

}  // namespace
}  // namespace jamboree::rules
