/*
 * Plays the reel machine's rules on small hand-made runs and checks grids, coins, phases and
 * events. The rules take a shared const run and the catalog and return a new run, or the same
 * pointer when they refuse, so tests compare pointers to tell the two apart. Chance comes from the
 * run's seed: a test either keeps one seed or loops over many and checks ranges. Cells are
 * numbered reel * 3 + row on the three by three grid. A spin leaves the spin phase, so tests copy
 * its result and set the phase back before spinning again.
 */
#include "rules/machine/machine.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::fixtureRun;

// Hooks the catalog's modifiers callback to the mods member. The callback reads mods at each call,
// so a test can change a modifier between two spins without touching the run or the catalog.
class Machine : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = fixtureCatalog();
  Modifiers mods;
  Machine() {
    catalog->modifiers = [this](const rules::Run&) { return mods; };
  }
  rules::Run base() { return fixtureRun(*catalog); }
  // Numbers the copies from 1 in the order given and leaves nextUid one past the last: three kinds
  // get uids 1, 2 and 3, and nextUid is 4. Tests rely on these numbers to tell copies of the same
  // kind apart.
  static rules::Run withBag(rules::Run r, const std::vector<std::string>& kinds) {
    r.bag.clear();
    r.nextUid = 1;
    for (const auto& k : kinds) r.bag.push_back({r.nextUid++, k, 0, 0, std::nullopt, std::nullopt});
    return r;
  }
  RunPtr ptr(rules::Run r) { return std::make_shared<const rules::Run>(std::move(r)); }
  // Adds one for each event whose type matches, since a true comparison counts as 1.
  static int countEvents(const rules::Run& r, const std::string& type) {
    int n = 0;
    for (const auto& e : r.events) n += e["type"] == type;
    return n;
  }
  // Returns the first match or null. The pointer reaches into r.events, so the run must be kept in
  // a variable for as long as the event is used.
  static const Json* event(const rules::Run& r, const std::string& type) {
    for (const auto& e : r.events)
      if (e["type"] == type) return &e;
    return nullptr;
  }
};

TEST_F(Machine, ASpinPaysDrawsAndMovesToTheLine) {
  auto before = ptr(base());
  auto after = spin(before, *catalog);
  ASSERT_NE(after, before);
  EXPECT_EQ(after->phase, "line");
  // The run starts with 100 coins and a spin at the plain bet costs 6.
  EXPECT_EQ(after->coins, 94);
  EXPECT_EQ(after->spins, 1);
  EXPECT_EQ(after->fight.spun, 1);
  // The seed moves on with the spin, so the next one does not repeat the same draw.
  EXPECT_NE(after->seed, before->seed);
  ASSERT_EQ(after->grid.size(), 9u);
  const Json* spun = event(*after, "spun");
  ASSERT_TRUE(spun);
  EXPECT_EQ((*spun)["cost"], 6);
  EXPECT_EQ((*spun)["respin"], false);
  ASSERT_TRUE(after->fight.draft);
  // The price is also entered in the turn's draft, under its own name and as a negative amount.
  EXPECT_EQ(after->fight.draft->coins, (std::vector<CoinEntry>{{"spin", -6}}));
  // The same seed and choices give the same run, byte for byte.
  EXPECT_EQ(runToJson(*spin(ptr(base()), *catalog)).dump(), runToJson(*after).dump());
  // Every copy on a reel is distinct while the bag is big enough.
  for (int reel = 0; reel < 3; ++reel) {
    // A new set for each reel: a copy may show on several reels at once, but not twice on the same
    // one. insert() reports false in second when the uid is already there.
    std::set<int> uids;
    for (int row = 0; row < 3; ++row) {
      if (const auto& c = after->grid[static_cast<std::size_t>(reel * 3 + row)]) {
        EXPECT_TRUE(uids.insert(c->uid).second);
      }
    }
  }
}

// The comparisons are between shared pointers, so each one asks for the very same run back and not
// merely an equal one.
TEST_F(Machine, RefusalsGiveTheSameRun) {
  auto r = base();
  // One coin short of the price of 6.
  r.coins = 5;
  auto poor = ptr(r);
  EXPECT_EQ(spin(poor, *catalog), poor);
  auto line = ptr([&] { auto x = base(); x.phase = "line"; return x; }());
  EXPECT_EQ(spin(line, *catalog), line);
  EXPECT_EQ(respin(line, *catalog), line);  // no respins
  EXPECT_EQ(nudge(line, 0, *catalog), line);  // no nudges
  EXPECT_EQ(reroll(line, 1, *catalog), line);
  EXPECT_EQ(placeToken(line, 0, *catalog), line);  // no trophy token
  EXPECT_EQ(toggleHold(line, 0, *catalog), line);
  auto spinPhase = ptr(base());
  EXPECT_EQ(switchBet(spinPhase, 2, *catalog), spinPhase);
  // An opponent with no hp left takes no more spins.
  auto dead = ptr([&] { auto x = base(); x.fight.hp = 0; return x; }());
  EXPECT_EQ(spin(dead, *catalog), dead);
}

TEST_F(Machine, DustLandsBlankAndEveryReelCanShowAllOfIt) {
  // One coin for each Dust turned blank. Each reel draws from the whole bag, so three Dust fill
  // all nine cells.
  mods.titheCoins = 1;
  auto r = withBag(base(), {"dust", "dust", "dust"});
  auto after = spin(ptr(r), *catalog);
  for (const auto& cell : after->grid) EXPECT_FALSE(cell);
  // Nine Dust turned blank: the tithe pays for each.
  const Json* tithe = event(*after, "turn-coins");
  ASSERT_TRUE(tithe);
  EXPECT_EQ((*tithe)["coins"], 9);
  EXPECT_EQ(after->coins, 100 - 6 + 9);
}

TEST_F(Machine, ASmallBagRepeatsOnlyAfterUsingEveryCopy) {
  auto after = spin(ptr(withBag(base(), {"six-shooter", "prickly-pear"})), *catalog);
  for (int reel = 0; reel < 3; ++reel) {
    std::set<int> uids;
    // Two copies for three rows: rows 0 and 1 must show both, and only row 2 may repeat one.
    for (int row = 0; row < 2; ++row) uids.insert(after->grid[static_cast<std::size_t>(reel * 3 + row)]->uid);
    EXPECT_EQ(uids.size(), 2u) << reel;
    EXPECT_TRUE(after->grid[static_cast<std::size_t>(reel * 3 + 2)]);
  }
}

TEST_F(Machine, ASteadyReelNeverDrawsSin) {
  // One steady reel, the leftmost, which holds cells 0 to 2. Passing over dust and fools-gold
  // leaves one copy, so it fills all three rows; when the bag has nothing else, the reel stays
  // blank.
  mods.steady = 1;
  auto after = spin(ptr(withBag(base(), {"dust", "fools-gold", "six-shooter"})), *catalog);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(after->grid[static_cast<std::size_t>(row)]->kind, "six-shooter");
  auto onlySin = spin(ptr(withBag(base(), {"dust", "fools-gold"})), *catalog);
  for (int row = 0; row < 3; ++row) EXPECT_FALSE(onlySin->grid[static_cast<std::size_t>(row)]);
}

TEST_F(Machine, TheBlankerSparesBonusSymbolsAndAFewOthers) {
  auto r = withBag(base(), {"golden-buffalo", "golden-buffalo", "golden-buffalo"});
  // Even at 200 percent, bonus symbols stand, so the buffalo grid stays full and triggers the
  // bonus once.
  r.deals.blankPct = 200;
  auto after = spin(ptr(r), *catalog);
  for (const auto& cell : after->grid) EXPECT_TRUE(cell);
  EXPECT_EQ(after->phase, "bonus");
  EXPECT_EQ(countEvents(*after, "bonus-trigger"), 1);
  EXPECT_TRUE(after->fight.herded);
  // Nine cells show only three different copies, and each is listed once.
  EXPECT_EQ(after->fight.playedWilds.size(), 3u);

  // standing counts the filled cells, while spins counts all cells dealt: 400 seeds of 9 cells
  // make 3600. The bounds below are therefore more than 72 and fewer than 324 filled cells, wide
  // enough for chance and still proof that a few survive.
  int standing = 0, spins = 0;
  auto guns = withBag(base(), {"six-shooter", "six-shooter", "six-shooter"});
  guns.deals.blankPct = 200;
  for (int seed = 0; seed < 400; ++seed) {
    guns.seed = seed;
    auto spun = spin(ptr(guns), *catalog);
    for (const auto& cell : spun->grid) standing += cell.has_value();
    spins += 9;
  }
  EXPECT_GT(standing, spins * 2 / 100);
  EXPECT_LT(standing, spins * 9 / 100);
}

TEST_F(Machine, HoldsKeepOnlyTheLatestGranted) {
  // Grants a single hold, so holding a second reel lets go of the first.
  catalog->trophies.push_back({"spurs", std::nullopt, std::nullopt, {{"hold", {1}}}});
  // Runs again after the list of trophies has changed, so that the new one is covered by the
  // index.
  catalog->index();
  auto r = base();
  r.trophy = "spurs";
  auto spun = spin(ptr(r), *catalog);
  auto back = std::make_shared<rules::Run>(*spun);
  // A spin ends in the line phase; going back to spin stands for the line having been fired.
  back->phase = "spin";
  auto one = toggleHold(back, 0, *catalog);
  auto two = toggleHold(one, 2, *catalog);
  EXPECT_EQ(two->held, (std::vector<int>{2}));
  EXPECT_TRUE(toggleHold(two, 2, *catalog)->held.empty());
  auto again = spin(two, *catalog);
  // Reel 2 is cells 6 to 8, which must come through the spin exactly as they were.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(again->grid[static_cast<std::size_t>(6 + row)], two->grid[static_cast<std::size_t>(6 + row)]);
}

TEST_F(Machine, ASnubEmptiesHeldReelsToo) {
  auto r = withBag(base(), {"six-shooter", "prickly-pear", "gold-nugget"});
  // Puts the six-shooter in cell 0, on the held reel, so a hold that protected it from the snub
  // would show.
  r.grid = {r.bag[0], r.bag[1], r.bag[2], std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  r.held = {0};
  r.fight.snubbing = "six-shooter";
  auto after = spin(ptr(r), *catalog);
  for (const auto& cell : after->grid) {
    if (cell) {
      EXPECT_NE(cell->kind, "six-shooter");
    }
  }
  const Json* snubbed = event(*after, "snubbed");
  ASSERT_TRUE(snubbed);
  EXPECT_EQ((*snubbed)["slots"][0], 0);
  EXPECT_EQ(after->fight.snub, "six-shooter");
  // The snub is announced in snubbing and moves to snub on the spin that carries it out.
  EXPECT_EQ(after->fight.snubbing, "");
}

TEST_F(Machine, SpinPrices) {
  // Each case changes one or two things that bear on the plain price of 6. Taxes add up, as in 6 +
  // 2 + 3 = 11; factors round to the nearest coin, as in 6 * 1.3 = 7.8, which gives 8. A rebate or
  // discount larger than the price stops at 0, and a free spin also waives the fight's tax.
  struct Case {
    double discount, spinTax, spinCostX;
    int dealTax, fightTax, rebate, freeSpins;
    bool house;
    int want;
  };
  for (const Case& c : {Case{0, 0, 1, 0, 0, 0, 0, false, 6}, Case{2, 0, 1, 0, 0, 0, 0, false, 4},
                        Case{0, 4, 1, 0, 0, 0, 0, false, 10}, Case{0, 0, 1.3, 0, 0, 0, 0, false, 8},
                        Case{0, 0, 1.25, 0, 0, 0, 0, false, 8},  // 7.5 rounds up
                        Case{0, 0, 1, 2, 3, 0, 0, false, 11}, Case{0, 0, 1, 0, 0, 20, 0, false, 0},
                        Case{0, 0, 1, 0, 5, 0, 1, false, 0}, Case{0, 0, 1, 0, 0, 0, 0, true, 0},
                        Case{9, 0, 1, 0, 0, 0, 0, false, 0}}) {
    // Starts each case from plain modifiers so that nothing carries over from the one before.
    mods = Modifiers{};
    mods.discount = c.discount;
    mods.spinTax = c.spinTax;
    mods.spinCostX = c.spinCostX;
    mods.houseSpins = c.house;
    auto r = base();
    r.deals.spinTax = c.dealTax;
    r.fight.tax = c.fightTax;
    r.fight.rebate = c.rebate;
    r.fight.freeSpins = c.freeSpins;
    EXPECT_EQ(spinCost(r, *catalog), c.want) << c.discount << " " << c.spinCostX << " " << c.fightTax;
  }
  mods = Modifiers{};
  mods.houseSpins = true;
  // With the last argument true, house spins no longer waive the price.
  EXPECT_EQ(spinCost(base(), *catalog, std::nullopt, true), 6);
}

// A bag of nothing but Dust gives an empty grid, which would otherwise bring on the rosary's
// prayer. That prayer is a matter of chance, so many seeds are tried. The tax of 7 is wiped
// without being paid, as the coins stay at 100.
TEST_F(Machine, AFreeSpinClearsTheTaxAndSkipsLastRites) {
  auto r = withBag(base(), {"dust"});
  r.trophy = "rosary";
  r.fight.freeSpins = 1;
  r.fight.tax = 7;
  for (int seed = 0; seed < 30; ++seed) {
    r.seed = seed;
    auto after = spin(ptr(r), *catalog);
    EXPECT_EQ(after->coins, 100);
    EXPECT_EQ(after->fight.tax, 0);
    EXPECT_EQ(after->fight.freeSpins, 0);
    EXPECT_EQ(countEvents(*after, "last-rites") + countEvents(*after, "last-rites-snuffed"), 0);
  }
}

TEST_F(Machine, LastRitesOnAnEmptyGridTurnsItToGold) {
  auto r = withBag(base(), {"dust"});
  r.trophy = "rosary";
  // Every seed gives an empty grid, so each paid spin is a chance to pray. With about a third
  // answered, 60 seeds give some 20 golden grids, far enough from the lower bound of 5.
  int gold = 0, snuffed = 0;
  for (int seed = 0; seed < 60; ++seed) {
    r.seed = seed;
    auto after = spin(ptr(r), *catalog);
    snuffed += countEvents(*after, "last-rites-snuffed");
    if (const Json* rites = event(*after, "last-rites")) {
      ++gold;
      // On an empty grid, gold is the only outcome an answered prayer may have.
      EXPECT_EQ((*rites)["outcome"], "gold");
      for (const auto& cell : after->grid) {
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->kind, "gold-nugget");
        EXPECT_GE(*cell->coinValue, 1);
        EXPECT_LE(*cell->coinValue, 5);
        // The new nuggets take their uids from nextUid, which must end up past all of them, or a
        // later piece could share a uid.
        EXPECT_LT(cell->uid, after->nextUid);
      }
    }
  }
  EXPECT_GT(gold, 5);
  EXPECT_GT(snuffed, gold);  // a third of the prayers come in
}

TEST_F(Machine, LastRitesVulturesCopyTheCommonestOnAReel) {
  // Six Dust among eight copies keep the grid sparse, while the other two give the vultures
  // something to copy. The two outcomes checked below come by chance, hence the 400 seeds.
  auto r = withBag(base(), {"dust", "dust", "dust", "dust", "dust", "dust", "six-shooter", "dynamite"});
  r.trophy = "rosary";
  int vultures = 0, shots = 0;
  for (int seed = 0; seed < 400; ++seed) {
    r.seed = seed;
    auto after = spin(ptr(r), *catalog);
    const Json* rites = event(*after, "last-rites");
    if (!rites) {
      continue;
    }
    if ((*rites)["outcome"] == "vultures") {
      ++vultures;
      for (int target : (*rites)["targets"]) {
        // Targets are cell numbers, so dividing by 3 gives the reel: cell 7 is on reel 2, in the
        // middle row. After the copying, all three rows of that reel show the same kind.
        int reel = target / 3;
        std::string kind = after->grid[static_cast<std::size_t>(target)]->kind;
        for (int row = 0; row < 3; ++row) EXPECT_EQ(after->grid[static_cast<std::size_t>(reel * 3 + row)]->kind, kind);
      }
    } else if ((*rites)["outcome"] == "shots") {
      ++shots;
      // The bag holds no multiplier, so any on the grid were put there by the rites.
      int multipliers = 0;
      for (const auto& cell : after->grid) multipliers += cell && cell->kind == "multiplier";
      EXPECT_GE(multipliers, 2);
      EXPECT_LE(multipliers, 3);
    }
  }
  EXPECT_GT(vultures, 0);
  EXPECT_GT(shots, 0);
}

TEST_F(Machine, ANudgeOnAKissedReelKeepsOnlyTheKiss) {
  auto r = base();
  catalog->trophies.push_back({"spurs", std::nullopt, std::nullopt, {{"nudge", {1}}}});
  catalog->index();
  r.trophy = "spurs";
  // Cell 4 is the middle of reel 1, so its neighbours on that reel are cells 3 and 5, and both
  // must stay blank through the spin and the nudge.
  r.fight.hearts = {4};
  auto spun = spin(ptr(r), *catalog);
  EXPECT_FALSE(spun->grid[3]);
  EXPECT_FALSE(spun->grid[5]);
  auto nudged = nudge(spun, 1, *catalog);
  ASSERT_NE(nudged, spun);
  EXPECT_FALSE(nudged->grid[3]);
  EXPECT_FALSE(nudged->grid[5]);
  EXPECT_EQ(nudged->fight.nudged, (std::vector<int>{1}));
  EXPECT_EQ(nudge(nudged, 1, *catalog), nudged);  // one nudge per reel per spin
  // A plain nudge moves the reel down a row.
  auto plain = nudge(nudged, 0, *catalog);
  // Row 0 moves to row 1 and row 1 to row 2. The new top cell is left unchecked, as it is not
  // taken from the grid before.
  EXPECT_EQ(plain->grid[1], nudged->grid[0]);
  EXPECT_EQ(plain->grid[2], nudged->grid[1]);
}

TEST_F(Machine, PracticeSpinsFollowTheScript) {
  PracticeSpin script;
  script.n = 1;
  // Rows in a script count from 1, so 2, 2, 2 is the middle row on every reel: cells 1, 4 and 7.
  script.line = {2, 2, 2};
  // Written row by row, with one entry for each reel and "-" for a blank. The dust in the first
  // row is thus reel 1, row 0, which is cell 3, and the nugget in the last row is cell 8.
  script.rows = {{{"-"}, {"dust"}, {"-"}},
                 {{"six-shooter"}, {"six-shooter"}, {"six-shooter", true}},
                 {{"-"}, {"-"}, {"gold-nugget"}}};
  catalog->practice = {script};
  auto r = withBag(base(), {"six-shooter", "six-shooter", "dust"});
  r.practice = true;
  r.fight.outlaw = -1;
  auto after = spin(ptr(r), *catalog);
  // All three reels show the first matching copy in the bag, uid 1, although a second one exists.
  EXPECT_EQ(after->grid[1]->uid, 1);
  EXPECT_EQ(after->grid[4]->uid, 1);
  EXPECT_EQ(after->grid[7]->uid, 1);
  EXPECT_FALSE(after->grid[3]);  // Dust lands blank
  EXPECT_EQ(after->grid[8]->kind, "gold-nugget");
  // The bag has no nugget to show and its copies use uids 1 to 3, so the scripted one is made with
  // a number from 4 up.
  EXPECT_GE(after->grid[8]->uid, 4);  // a new piece
  EXPECT_EQ(practiceLine(*after, *catalog), (Path{1, 4, 7}));
  // In practice a line of good shape is still refused unless it is the scripted one.
  EXPECT_FALSE(isValidLine(*after, {0, 3, 6}, *catalog, mods));
  EXPECT_TRUE(isValidLine(*after, {1, 4, 7}, *catalog, mods));
}

TEST_F(Machine, TokensAndBets) {
  auto r = base();
  r.trophy = "wild-deck";
  r.tokens = 1;
  auto spun = spin(ptr(r), *catalog);
  auto placed = placeToken(spun, 4, *catalog);
  ASSERT_NE(placed, spun);
  EXPECT_EQ(placed->grid[4]->kind, "wild-card");
  EXPECT_EQ(placed->tokens, 0);
  // The only token is spent, so a second placement is refused.
  EXPECT_EQ(placeToken(placed, 3, *catalog), placed);

  catalog->trophies.push_back({"high-stakes", std::nullopt, std::nullopt, {{"bet-switch", {3, 2}}}});
  catalog->index();
  auto b = base();
  b.trophy = "high-stakes";
  // Set by hand, as this run takes up the trophy without going through the start of a fight.
  b.fight.switches = 2;
  EXPECT_EQ(offeredBets(b, *catalog), (std::vector<int>{1, 3}));
  auto three = switchBet(ptr(b), 3, *catalog);
  EXPECT_EQ(three->bet, 3);
  EXPECT_EQ(three->fight.switches, 1);
  // The bet multiplies the price: 6 * 3.
  EXPECT_EQ(spinCost(*three, *catalog), 18);
  auto poor = *three;
  // Ten coins cover the single bet of 6 but not the triple bet of 18, so the answer falls back to
  // 1. Exactly 18 coins are enough for 3.
  poor.coins = 10;
  EXPECT_EQ(affordableBet(poor, *catalog), 1);
  poor.coins = 18;
  EXPECT_EQ(affordableBet(poor, *catalog), 3);
}

// A respin deals the grid again and charges 6 once more, but it belongs to the same turn: the spin
// counters and the open draft must stay as the first spin left them.
TEST_F(Machine, RespinsKeepTheTurn) {
  auto r = base();
  r.fight.respins = 1;
  auto spun = spin(ptr(r), *catalog);
  auto again = respin(spun, *catalog);
  ASSERT_NE(again, spun);
  EXPECT_EQ(again->fight.respins, 0);
  EXPECT_EQ(again->spins, spun->spins);
  EXPECT_EQ(again->fight.spun, spun->fight.spun);
  EXPECT_EQ(again->fight.draft, spun->fight.draft);
  EXPECT_EQ(again->coins, spun->coins - 6);
  EXPECT_EQ((*event(*again, "spun"))["respin"], true);
}

TEST_F(Machine, DrawOddsCountSuitsWithWilds) {
  auto r = withBag(base(), {"six-shooter", "six-shooter", "dust", "golden-buffalo", "prickly-pear", "dust"});
  DrawOdds odds = drawOdds(r, *catalog);
  EXPECT_EQ(odds.total, 6);
  // Every copy but the two Dust.
  EXPECT_EQ(odds.live, 4);
  // Cowboy: 3 of 6 with the wild; miss = 3/6 * 2/5 * 1/4.
  EXPECT_EQ(odds.pct.at("cowboy"), 95);
  // One copy of six, with three drawn on a reel: miss = 5/6 * 4/5 * 3/4 = 1/2.
  EXPECT_EQ(odds.pct.at("gold"), 50);
  EXPECT_EQ(odds.worth.at("cowboy"), 6);
}

TEST(Paths, LineShapesAndBuilding) {
  MachineSize m{3, 3};
  // A line takes one cell on each reel and moves at most one row between neighbours. Counting
  // lines that end in each row gives 1, 1, 1 after one reel, then 2, 3, 2, then 5, 7, 5, which is
  // 17 in all. The same count on five by five gives 259.
  EXPECT_EQ(allLines(m).size(), 17u);
  EXPECT_EQ(allLines({5, 5}).size(), 259u);
  EXPECT_EQ(allLines(m)[0], (Path{0, 3, 6}));
  EXPECT_TRUE(isLineShape({6, 4, 0}, m));   // right to left, scored sorted
  EXPECT_FALSE(isLineShape({0, 5, 6}, m));  // a jump of two rows
  EXPECT_FALSE(isLineShape({0, 3}, m));
  EXPECT_FALSE(isLineShape({0, 1, 6}, m));  // two cells on the first reel, none on the second
  EXPECT_FALSE(isLineShape({3, 4, 6}, m));  // the same in the middle, out of order
  EXPECT_FALSE(isLineShape({0, 3, 9}, m));  // a cell off the grid
  EXPECT_TRUE(isLineShape({5, 1, 7}, m));   // in any order, each reel once
  // The last argument is true for a drag and false for a tap. extendPath() returns the new path
  // and does not change the one passed in, so the later checks all start from the same 0, 4.
  Path p = extendPath({}, 0, m, true);
  p = extendPath(p, 4, m, true);
  EXPECT_EQ(p, (Path{0, 4}));
  EXPECT_EQ(extendPath(p, 3, m, true), (Path{0, 3}));  // same reel, within a row of the first
  EXPECT_EQ(extendPath(p, 5, m, true), (Path{0, 4}));  // two rows from the first: unchanged
  EXPECT_EQ(extendPath(p, 1, m, true), (Path{1}));     // dragging back undoes
  EXPECT_EQ(extendPath({0, 4, 8}, 4, m, false), (Path{0, 4}));  // a tap cuts back
  EXPECT_EQ(extendPath({0, 4}, 2, m, false), (Path{2}));        // a tap elsewhere starts anew
  // An empty path has no cell to move from, so the first key press starts at the top of the first
  // reel.
  EXPECT_EQ(stepPath({}, "up", m), (Path{0}));
  // "on" goes to the next reel in the same row, here from cell 1 to cell 4; "up" and "down" move
  // the last cell within its reel.
  EXPECT_EQ(stepPath({1}, "on", m), (Path{1, 4}));
  EXPECT_EQ(stepPath({7}, "on", m), (Path{7, 4}));  // from the last reel, leftwards
  EXPECT_EQ(stepPath({1, 4}, "down", m), (Path{1, 5}));
  EXPECT_EQ(stepPath({0, 3}, "down", m), (Path{0, 4}));
  EXPECT_EQ(stepPath({0, 4}, "down", m), (Path{0, 4}));  // two rows from the previous cell
}

}  // namespace
}  // namespace jamboree::rules

namespace jamboree::rules {
namespace {

// A run stored mid-fight and loaded again continues exactly as the one kept in memory.
TEST(Continuation, ASavedRunContinuesExactly) {
  auto catalog = testing::fixtureCatalog();
  // One trophy grants nudges, rerolls and holds, so the play below can use several kinds of move
  // after loading.
  catalog->trophies.push_back({"spurs", std::nullopt, std::nullopt, {{"nudge", {1}}, {"reroll", {1}}, {"hold", {2}}}});
  catalog->index();
  rules::Run start = testing::fixtureRun(*catalog);
  start.trophy = "spurs";
  start.fight.respins = 3;
  // Runs the same fixed moves on whichever run it is given. Each move starts from the result of
  // the one before, so any difference in seed or state carries through to the end.
  auto play = [&](RunPtr run) {
    run = spin(run, *catalog);
    run = nudge(run, 1, *catalog);
    run = reroll(run, 2, *catalog);
    run = respin(run, *catalog);
    return run;
  };
  // One spin comes first, so that the stored run has a filled grid, a used seed and fight state to
  // lose.
  RunPtr kept = spin(std::make_shared<const rules::Run>(start), *catalog);
  auto back = std::make_shared<rules::Run>(*kept);
  back->phase = "spin";  // as if the line had been fired
  RunPtr inMemory = back;
  std::string why;
  // Goes all the way to text and back, as a real save does, so a value that does not survive
  // printing or parsing would show up.
  auto loaded = loadStoredRun(Json::parse(runToJson(*inMemory).dump()), *catalog, &why);
  ASSERT_TRUE(loaded) << why;
  RunPtr a = play(inMemory), b = play(std::make_shared<const rules::Run>(*loaded));
  EXPECT_EQ(runToJson(*a).dump(), runToJson(*b).dump());
  EXPECT_EQ(a->events, b->events);
  // Guards the checks above: if every move were refused, both runs would stay as they were and
  // match without proving anything.
  EXPECT_NE(runToJson(*a).dump(), runToJson(*inMemory).dump());
}

}  // namespace
}  // namespace jamboree::rules

namespace jamboree::rules {
namespace {

// Takes over the fixture as it is, with its mods hook and helpers, under a second suite name.
class MachineMore : public Machine {};

TEST_F(MachineMore, StickyAndWalkingWildsArePinned) {
  auto r = withBag(base(), {"dust", "dust", "dust"});
  // The bag holds only Dust, which lands blank, so a filled cell 4 can only be this wild kept in
  // place. Its uid of 50 is outside the bag, and nextUid is moved past it.
  r.grid[4] = SymbolInstance{50, "multiplier", 0, 0, std::nullopt, std::nullopt};
  r.nextUid = 51;
  mods.stickyWilds = 2;
  auto first = spin(ptr(r), *catalog);
  ASSERT_TRUE(first->grid[4]);
  // Two spins were granted and this one has used the first. The next brings left to 0 with the
  // wild still in place, and the spin after that lets it go.
  EXPECT_EQ(first->fight.pins[0].left, 1);
  ASSERT_TRUE(event(*first, "pinned"));
  auto again = std::make_shared<rules::Run>(*first);
  again->phase = "spin";
  auto second = spin(again, *catalog);
  ASSERT_TRUE(second->grid[4]);
  EXPECT_EQ(second->fight.pins[0].left, 0);
  auto third = std::make_shared<rules::Run>(*second);
  third->phase = "spin";
  EXPECT_FALSE(spin(third, *catalog)->grid[4]);  // its spins are used up
  // A wild fired in the line does not stick.
  auto played = std::make_shared<rules::Run>(*first);
  played->phase = "spin";
  // Lists the wild by its uid as fired in the line, which frees it although it had a spin left.
  played->fight.playedWilds = {50};
  EXPECT_FALSE(spin(played, *catalog)->grid[4]);

  mods = Modifiers{};
  mods.walkingWilds = true;
  auto walked = spin(ptr(r), *catalog);
  // A walking wild moves one reel to the left in the same row, from cell 4 to cell 1.
  ASSERT_TRUE(walked->grid[1]);
  EXPECT_EQ(walked->grid[1]->kind, "multiplier");
  EXPECT_EQ((*event(*walked, "pinned"))["walked"], true);
}

TEST_F(MachineMore, ScrapsCostCoinsAndLeaveTheBag) {
  auto r = withBag(base(), {"table-scraps"});
  auto after = spin(ptr(r), *catalog);
  const Json* scrapped = event(*after, "scrapped");
  ASSERT_TRUE(scrapped);
  EXPECT_EQ((*scrapped)["coins"], 3);
  EXPECT_TRUE(after->bag.empty());
  // The price of the spin and the cost of the scraps are both paid: 100 - 6 - 3 = 91.
  EXPECT_EQ(after->coins, 100 - 6 - 3);
  // With the idol set, the same bag costs nothing extra and keeps its copy.
  mods.idolShot = 13;
  auto idol = spin(ptr(r), *catalog);
  EXPECT_FALSE(event(*idol, "scrapped"));
  EXPECT_EQ(idol->bag.size(), 1u);
}

TEST_F(MachineMore, AFullMeterCallsTheHerd) {
  auto r = base();
  // Five is a full meter here. The spin empties it, puts at least three buffalo on the grid and so
  // goes to the bonus, not to the line.
  r.charge = 5;
  r.held = {};
  auto after = spin(ptr(r), *catalog);
  EXPECT_EQ(after->charge, 0);
  int buffalo = 0;
  for (const auto& cell : after->grid) buffalo += cell && cell->kind == "golden-buffalo";
  EXPECT_GE(buffalo, 3);
  EXPECT_EQ(after->phase, "bonus");
  ASSERT_TRUE(event(*after, "called"));
  // Pieces the herd adds must also be numbered below nextUid, so that later ones cannot repeat a
  // uid.
  for (const auto& cell : after->grid) EXPECT_TRUE(!cell || cell->uid < after->nextUid);
}

TEST_F(MachineMore, BlindsAndJamsPickReels) {
  auto r = base();
  r.fight.blinding = 2;
  r.held = {0};
  r.grid = Grid(9, SymbolInstance{1, "prickly-pear", 0, 0, std::nullopt, std::nullopt});
  catalog->trophies.push_back({"spurs", std::nullopt, std::nullopt, {{"hold", {1}}}});
  catalog->index();
  auto after = spin(ptr(r), *catalog);
  // Reel 0 is held, so the two blinds fall on the other two reels, and the pending count goes back
  // to 0.
  EXPECT_EQ(after->fight.blind, (std::vector<int>{1, 2}));
  EXPECT_EQ(after->fight.blinding, 0);

  auto jammed = base();
  // Which reel jams is up to the seed, so the loop only counts the reels with no symbol in any
  // row.
  jammed.deals.jams = 1;
  auto j = spin(ptr(jammed), *catalog);
  int emptyReels = 0;
  for (int reel = 0; reel < 3; ++reel) {
    bool empty = true;
    for (int row = 0; row < 3; ++row) empty = empty && !j->grid[static_cast<std::size_t>(reel * 3 + row)];
    emptyReels += empty;
  }
  EXPECT_GE(emptyReels, 1);
}

TEST_F(MachineMore, TheGaugeFiresEveryStraightRow) {
  auto r = base();
  r.trophy = "twelve-gauge";
  auto spun = spin(ptr(r), *catalog);
  auto fired = gaugeFire(spun, *catalog);
  ASSERT_NE(fired, spun);
  EXPECT_TRUE(fired->gaugeRound);
  EXPECT_TRUE(fired->fight.gaugeReload);
  EXPECT_EQ(fired->coins, spun->coins);  // the respin was free
  // A round already under way cannot be started a second time.
  EXPECT_EQ(gaugeFire(fired, *catalog), fired);
  std::vector<Path> shots;
  // Records each path and hands the run back unchanged, so only the order of the shots and the end
  // of the round are tested, not what a shot does.
  FireLine fire = [&](const RunPtr& run, const Path& path) {
    shots.push_back(path);
    return run;
  };
  RunPtr step = fired;
  // The cap of five steps makes a round that fails to end show up as a failed check below and not
  // as an endless loop.
  for (int i = 0; i < 5 && step->gaugeRound; ++i) step = gaugeStep(step, *catalog, fire);
  EXPECT_EQ(shots, (std::vector<Path>{{0, 3, 6}, {1, 4, 7}, {2, 5, 8}}));
  EXPECT_FALSE(step->gaugeRound);
  // The next spin reloads: one or two reels blanked, no holds.
  auto reload = std::make_shared<rules::Run>(*step);
  reload->phase = "spin";
  auto next = spin(reload, *catalog);
  // The pending reload is spent by this spin and leaves its blanked reels in gaugeBlanks.
  EXPECT_FALSE(next->fight.gaugeReload);
  EXPECT_GE(next->fight.gaugeBlanks.size(), 1u);
  EXPECT_LE(next->fight.gaugeBlanks.size(), 2u);
  for (int reel : next->fight.gaugeBlanks)
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(next->grid[static_cast<std::size_t>(reel * 3 + row)]);
  EXPECT_EQ(nudge(next, next->fight.gaugeBlanks[0], *catalog), next);
}

}  // namespace
}  // namespace jamboree::rules

namespace jamboree::rules {
namespace {

// The first spin leaves the bounty whole and each one after it takes off a third: with 30, four
// spins give 30, 20, 10 and 0. fullBounty switches the shrinking off, and bountyX then multiplies
// the result, as in 30 * 1.5 = 45.
TEST_F(MachineMore, TheBountyShrinksWithEachSpin) {
  catalog->outlaws[0].bounty = 30;
  auto r = base();
  struct Case {
    int spun;
    double bountyX;
    bool full;
    int want;
  };
  for (const Case& c : {Case{0, 1, false, 30}, Case{1, 1, false, 30}, Case{2, 1, false, 20}, Case{3, 1, false, 10},
                        Case{4, 1, false, 0}, Case{4, 1, true, 30}, Case{4, 1.5, false, 45}}) {
    r.fight.spun = c.spun;
    r.fight.bountyX = c.bountyX;
    mods.fullBounty = c.full;
    EXPECT_EQ(bountyNow(r, *catalog), c.want) << c.spun << " " << c.bountyX;
  }
  // The loop left its last case in mods and in the fight, so all three values are put back before
  // the real spin.
  mods = Modifiers{};
  r.fight.spun = 0;
  r.fight.bountyX = 1;
  auto after = spin(ptr(r), *catalog);
  // These are the coins, health and bounty from before the spin: 100 coins, not the 94 left once
  // the price is paid.
  EXPECT_EQ(after->fight.draft->before, (TurnFigures{100, 120, 30}));
}

}  // namespace
}  // namespace jamboree::rules
