/*
 * Checks a fight turn by turn: a line is fired, the outlaw's guard and reply are settled, and the
 * run moves on to the next spin, the map, the wheel or a loss. Some tests hand made-up totals to
 * resolveTurn to pin down the arithmetic; others pay for a spin, lay out a known board and fire a
 * line through fireLine, then read the run, its events and its turn log. Stored runs are loaded
 * back as well, to show that a turn survives being saved even halfway through a cascade.
 */
#include "rules/fight/fight.hpp"

#include <gtest/gtest.h>

#include "fight_fixture.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {
namespace {

using namespace testing;

// googletest builds a new fixture for each test, so the catalog copy and mods start afresh each
// time. The catalog's modifiers callback returns mods at the moment it is called, so a test may
// change mods at any point before the rule it checks.
class Fight : public ::testing::Test, public ShippedRules {
 protected:
  // A line result of the given totals, as resolveTurn reads it.
  static LineResult lineOf(Amounts totals, std::vector<int> volley = {}, double weakness = 0, int lull = 0, int flat = 0) {
    // The guard figure is given twice, in the totals and in the act of the symbol that made it. A
    // test that built only the totals would leave the guard without a source.
    LineResult line;
    line.totals = totals;
    for (int shot : volley) line.volley.push_back({0, shot, std::nullopt, 0});
    line.weakness = weakness;
    line.lull = lull;
    line.flat = flat;
    Act pear;  // the guard comes from a Desert symbol
    pear.kind = "prickly-pear";
    pear.amounts.guard = totals.guard;
    line.acts.push_back(pear);
    return line;
  }
  // Wraps a copy in a new pointer, so r stays usable afterwards. Tests that must see whether the
  // same run comes back call fireLine themselves.
  RunPtr fire(const rules::Run& r, const std::vector<int>& path) { return fireLine(ptr(r), path, *catalog); }
};

// Follows one turn through every record it leaves. The spin takes 6 of 100 coins; three
// six-shooters of 8 make 24, and the dozing outlaw takes half again, 36, which leaves 64 of his
// 100 health. A doze steals nothing, so the purse stays at 94.
TEST_F(Fight, FirstTurnAgainstSlothHitsHimWhileHeDozes) {
  rules::Run start = fightRun(0);
  EXPECT_EQ(start.fight.hp, 100);
  rules::Run r = spunOnto(start, {"six-shooter six-shooter six-shooter", "dust dust dust", "- - -"});
  EXPECT_EQ(r.coins, 94);
  RunPtr after = fire(r, kTop);
  const rules::Run& a = *after;
  const Json* hit = event(a, "hit");
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit)["damage"], 36);  // 24 attack, opened by half
  EXPECT_EQ((*hit)["open"], true);
  EXPECT_EQ(a.fight.hp, 64);
  EXPECT_EQ(a.coins, 94);
  EXPECT_EQ(a.phase, "spin");
  ASSERT_EQ(a.fight.log.size(), 1u);
  const TurnLog& log = a.fight.log[0];
  EXPECT_EQ(log.turn, 1);
  EXPECT_EQ(log.before, (TurnFigures{100, 100, 20}));
  EXPECT_EQ(log.after.coins, 94);
  EXPECT_EQ(log.after.hp, 64);
  // The spin's price belongs to the turn's log, though it was paid before the line was fired.
  EXPECT_EQ(log.coins, (std::vector<CoinEntry>{{"spin", -6}}));
  ASSERT_TRUE(log.reply);
  EXPECT_EQ(log.reply->text, "Dozes off");
  EXPECT_EQ(log.reply->did, (std::vector<ReplyMove>{{"doze", 0}}));
  ASSERT_EQ(log.plays.size(), 1u);
  const PlayRecord& play = log.plays[0];
  EXPECT_EQ(play.path, kTop);
  ASSERT_EQ(play.slots.size(), 3u);
  // Slots are recorded by grid cell, not by place in the line: the second symbol of the top row
  // stands in cell 3.
  EXPECT_EQ(play.slots[1].slot, 3);
  EXPECT_EQ(play.slots[1].shoot, 8);
  ASSERT_TRUE(play.slots[1].why);
  // The ledger explains how the figure came about, and its last entry must end on the same 8 that
  // the slot reports.
  EXPECT_EQ(play.slots[1].why->at("shoot").back(), (LedgerEntry{"round", '=', 8}));
  EXPECT_EQ(play.hit, (PlayHit{36, true, 0, 36}));
  // Read from the run after the turn, so it announces the outlaw's next move, the steal of 13 that
  // the table below meets at turn 1.
  Intent next = intent(a, *catalog);
  ASSERT_FALSE(next.moves.empty());
  EXPECT_EQ(next.moves[0].label, "STEAL 13");
  EXPECT_EQ(next.tag, "attack");
}

TEST_F(Fight, ResolvesALineAgainstTheOutlawsTurn) {
  struct Case {
    const char* name;
    int outlaw, turn;
    Amounts totals;
    std::vector<int> volley;
    std::function<void(rules::Run&, Modifiers&)> set;
    // The expected outcome, in the order of the checks in the loop. Rows may leave out the two
    // fields after it, which then expect 0.
    int damage, blocked, stolen, guarded, healed, hp;
    int armorKept = 0, reflected = 0;
  };
  auto none = [](rules::Run&, Modifiers&) {};
  // In the second row the outlaw guards 15: the line's 10 is soaked whole, the remaining 5 comes
  // off the volley's 8, and 3 gets through, so 150 health becomes 147. Where the line has 20 guard
  // against a steal of 13, 13 coins are guarded and 7 guard is left over; it counts as armor only
  // with that modifier. Thorns at 100 percent turn the 13 guarded coins into 13 damage, 100 to 87.
  const std::vector<Case> cases{
      {"a dozing outlaw takes half again", 0, 0, {20, 0, 0}, {}, none, 30, 0, 0, 0, 0, 70},
      {"guard soaks the line, then the volley", 2, 1, {10, 0, 0}, {8}, none, 3, 15, 0, 0, 0, 147},
      {"the line's guard stops the steal", 0, 1, {0, 20, 0}, {}, none, 0, 0, 0, 13, 0, 100},
      {"unused guard becomes armor", 0, 1, {0, 20, 0}, {}, [](rules::Run&, Modifiers& m) { m.armor = true; }, 0, 0, 0, 13, 0, 100, 7},
      {"a steal takes at most the purse", 0, 1, {0, 0, 0}, {}, [](rules::Run& r, Modifiers&) { r.coins = 5; }, 0, 0, 5, 0, 0, 100},
      {"a heal gives back only what was lost", 1, 4, {0, 0, 0}, {}, [](rules::Run& r, Modifiers&) { r.fight.hp = 121; },
       0, 0, 0, 0, 4, 125},
      {"weakness halves the steal", 2, 0, {0, 0, 0}, {}, [](rules::Run& r, Modifiers&) { r.fight.combo.weakness = 50; }, 0, 0, 6, 0, 0, 150},
      {"pierce goes through the guard", 2, 1, {10, 0, 0}, {}, [](rules::Run&, Modifiers& m) { m.pierce = true; }, 10, 0, 0, 0, 0, 140},
      {"thorns send back the guarded coins", 0, 1, {0, 20, 0}, {}, [](rules::Run&, Modifiers& m) { m.thornsPct = 100; },
       0, 0, 0, 13, 0, 87, 0, 13},
      {"rage adds to every steal", 0, 1, {0, 0, 0}, {}, [](rules::Run& r, Modifiers&) { r.fight.rage = 4; }, 0, 0, 17, 0, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // mods outlives the row, so without this reset one row's armor or pierce would still act in
    // the next.
    mods = Modifiers{};
    rules::Run r = fightRun(c.outlaw, c.turn);
    // No spin is paid here, so the purse is still full and the board plays no part; the totals
    // alone decide the outcome.
    r.phase = "line";
    c.set(r, mods);
    TurnOutcome o = resolveTurn(r, c.totals, 0, false, lineOf(c.totals, c.volley), *catalog);
    EXPECT_EQ(o.damage, c.damage);
    EXPECT_EQ(o.blocked, c.blocked);
    EXPECT_EQ(o.stolen, c.stolen);
    EXPECT_EQ(o.guarded, c.guarded);
    EXPECT_EQ(o.healed, c.healed);
    EXPECT_EQ(o.hp, c.hp);
    EXPECT_EQ(o.armorKept, c.armorKept);
    EXPECT_EQ(o.reflected, c.reflected);
  }
}

// A lull replaces the outlaw's turn before damage is counted: the 15 guard is gone, and the doze
// opens him to half again, so 10 attack does 15 instead of nothing.
TEST_F(Fight, KillingLineSkipsTheOutlawsTurnAndLullsMakeItDoze) {
  rules::Run r = fightRun(2, 1);  // Greed guards 15
  r.phase = "line";
  TurnOutcome lulled = resolveTurn(r, {10, 0, 0}, 0, false, lineOf({10, 0, 0}, {}, 0, 1), *catalog);
  EXPECT_EQ(lulled.turn.name, "doze");
  EXPECT_EQ(lulled.damage, 15);
  // With 10 health left, 20 attack kills before the steal of 12 can happen, and the purse gains
  // reward and bounty, 25 each.
  r.fight.hp = 10;
  r.fight.turn = 0;  // steals 12
  TurnOutcome kill = resolveTurn(r, {20, 0, 0}, 0, false, lineOf({20, 0, 0}), *catalog);
  EXPECT_TRUE(kill.down);
  EXPECT_FALSE(kill.acts);
  EXPECT_EQ(kill.stolen, 0);
  EXPECT_EQ(kill.coins, r.coins + 25 + 25);
}

// The steal is 5 doubled once per enraged step: 5, 10, 20, 40, 80, and then 160 is held at 99.
TEST_F(Fight, WrathsRampageDoublesUpToItsCap) {
  rules::Run r = fightRun(5);
  OutlawTurn turn = outlawTurn(r, *catalog);
  std::vector<int> steals;
  for (int enraged = 0; enraged <= 6; ++enraged) {
    r.fight.enraged = enraged;
    steals.push_back(stealAmount(r, turn, mods));
  }
  EXPECT_EQ(steals, (std::vector<int>{5, 10, 20, 40, 80, 99, 99}));
  r.fight.enraged = 0;
  Intent shown = intent(r, *catalog);
  ASSERT_EQ(shown.moves.size(), 2u);
  EXPECT_EQ(shown.moves[1].kind, "rampage");
  // The second move shows the cap the rampage can reach, not what the outlaw steals now, which is
  // 5.
  EXPECT_EQ(shown.moves[1].amount, 99);
}

TEST_F(Fight, BountyShrinksWithEverySpin) {
  rules::Run r = fightRun(0);
  std::vector<int> bounties;
  for (int spun = 1; spun <= 4; ++spun) {
    r.fight.spun = spun;
    bounties.push_back(bountyNow(r, *catalog));
  }
  EXPECT_EQ(bounties, (std::vector<int>{20, 13, 7, 0}));
  // The loop left spun at 4, where the plain bounty is 0. The 40 is therefore twice the full
  // bounty, not twice what the spins have left of it.
  r.fight.bountyX = 2;
  EXPECT_EQ(bountyNow(r, *catalog), 40);
}

TEST_F(Fight, TheOutlawGoesDownWithRewardAndBounty) {
  rules::Run r = spunOnto(fightRun(0, 1), {"six-shooter six-shooter six-shooter", "- - -", "- - -"});
  r.fight.hp = 5;
  // Set so that a turn's income would show if it were paid; the killing line must bring reward and
  // bounty only, with no "turn-coins" event.
  r.deals.income = 5;
  // Symbols of this kind leave the bag when the fight is won, so one is added to watch it go.
  r.bag.push_back({r.nextUid++, "cinderwick", 0, 0, std::nullopt, std::nullopt});
  RunPtr after = fire(r, kTop);
  const rules::Run& a = *after;
  const Json* down = event(a, "defeated");
  ASSERT_TRUE(down);
  EXPECT_EQ(*down, (Json{{"type", "defeated"}, {"outlaw", "sloth"}, {"reward", 20}, {"bounty", 20}}));
  EXPECT_EQ(count(a, "outlaw"), 0);
  EXPECT_EQ(count(a, "turn-coins"), 0);
  EXPECT_EQ(a.coins, 94 + 40);
  EXPECT_EQ(a.phase, "map");
  EXPECT_EQ(a.beaten, 1);
  ASSERT_TRUE(a.fights);
  EXPECT_EQ(a.fights->at(0).turns.size(), 1u);
  // The finished fight's log moves to the run's list of fights, and its last turn has no reply
  // because the outlaw never acted.
  EXPECT_FALSE(a.fights->at(0).turns[0].reply);
  EXPECT_TRUE(std::none_of(a.bag.begin(), a.bag.end(), [](const SymbolInstance& s) { return s.kind == "cinderwick"; }));
}

TEST_F(Fight, TheDevilShowsHisTrueFaceAtHalfHealth) {
  rules::Run r = spunOnto(fightRun(7, 2), {"six-shooter six-shooter six-shooter", "- - -", "- - -"});
  // Just above half of the Devil's 999, so it is this line's damage that takes him below it. The
  // turn still counts on to 3, and the next move is read from his new face: a stand with 90 guard.
  r.fight.hp = 500;
  RunPtr after = fire(r, kTop);
  EXPECT_EQ(count(*after, "fury"), 1);
  EXPECT_TRUE(after->fight.fury);
  EXPECT_EQ(after->fight.turn, 3);
  OutlawTurn next = outlawTurn(*after, *catalog);
  EXPECT_EQ(next.name, "stand");
  EXPECT_EQ(next.guard, 90);
}

// Greed's first turn would steal, so a doze in the reply can only come from the bars. Two bars
// lull him for this turn alone; three keep him dozing through the next as well.
TEST_F(Fight, BarsPutTheOutlawToSleep) {
  struct Case {
    const char* top;
    bool dozesNext;
  };
  for (const Case& c : {Case{"bar bar bar", true}, Case{"bar bar six-shooter", false}}) {
    SCOPED_TRACE(c.top);
    rules::Run r = spunOnto(fightRun(2, 0), {c.top, "- - -", "- - -"});
    RunPtr after = fire(r, kTop);
    ASSERT_TRUE(after->fight.log.back().reply);
    EXPECT_EQ(after->fight.log.back().reply->did, (std::vector<ReplyMove>{{"doze", 0}}));
    EXPECT_EQ(count(*after, "lulled"), 1);
    EXPECT_EQ(outlawTurn(*after, *catalog).name == "doze", c.dozesNext);
  }
}

// Each row fires the same harmless-enough line at an outlaw whose turn has a lasting effect, then
// looks at the run left for the next spin.
TEST_F(Fight, OutlawMovesChangeTheNextSpin) {
  struct Case {
    const char* name;
    int outlaw, turn;
    std::function<void(const rules::Run&)> check;
  };
  const std::vector<Case> cases{
      {"gluttony stuffs scraps in the bag", 1, 0,
       [](const rules::Run& a) {
         EXPECT_EQ(std::count_if(a.bag.begin(), a.bag.end(), [](const SymbolInstance& s) { return s.kind == "table-scraps"; }), 2);
         EXPECT_EQ(a.fight.log.back().reply->did, (std::vector<ReplyMove>{{"corrupt", 2}}));
       }},
      {"lust kisses cells and empties their reels", 4, 0,
       [](const rules::Run& a) {
         ASSERT_FALSE(a.fight.hearts.empty());
         EXPECT_LE(a.fight.hearts.size(), 3u);
         EXPECT_TRUE(std::is_sorted(a.fight.hearts.begin(), a.fight.hearts.end()));
         // Cells are numbered reel by reel with three rows, so cell / 3 is the reel. A reel with a
         // heart keeps only its kissed cells; a reel without one may hold anything, so it is not
         // checked.
         for (int cell = 0; cell < 9; ++cell) {
           bool kissedReel = std::any_of(a.fight.hearts.begin(), a.fight.hearts.end(), [&](int h) { return h / 3 == cell / 3; });
           bool heart = std::find(a.fight.hearts.begin(), a.fight.hearts.end(), cell) != a.fight.hearts.end();
           if (kissedReel && !heart) {
             EXPECT_FALSE(a.grid[static_cast<std::size_t>(cell)]);
           }
         }
       }},
      {"envy blinds a reel", 3, 0, [](const rules::Run& a) { EXPECT_EQ(a.fight.blinding, 1); }},
      {"pride snubs a symbol on the board", 6, 1,
       [](const rules::Run& a) {
         EXPECT_EQ(a.fight.snubbing, "six-shooter");
         // The event also says where the snubbed symbol stands, which a symbol absent from the
         // board could not give.
         EXPECT_FALSE(event(a, "outlaw")->at("snubAt").is_null());
       }},
      {"greed taxes the next spin", 2, 3, [](const rules::Run& a) { EXPECT_EQ(a.fight.tax, 8); }},
      {"the devil's fury enrages", 7, 0,
       [](const rules::Run& a) {
         EXPECT_EQ(a.fight.rage, 10);
         EXPECT_EQ(a.fight.log.back().reply->did, (std::vector<ReplyMove>{{"enrage", 10}}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rules::Run r = fightRun(c.outlaw, c.turn);
    // Set before the spin, since startFight without heat gives the Devil his first face, whose
    // turns are different ones.
    if (c.outlaw == 7) r.fight.fury = true;
    r = spunOnto(r, {"six-shooter six-shooter six-shooter", "dust dust dust", "- - -"});
    RunPtr after = fire(r, kTop);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->phase, "spin");
    c.check(*after);
  }
}

// A complete chain with this trophy clears its cells and lets the board fall instead of ending the
// turn. The phase stays "line", the outlaw waits, and the next line is multiplied by 1.5.
TEST_F(Fight, ACompleteChainCascadesBeforeTheOutlawActs) {
  rules::Run r = fightRun(0, 1);
  r.trophy = "detonator";
  r = spunOnto(r, {"prickly-pear prickly-pear prickly-pear", "six-shooter six-shooter six-shooter", "- - -"});
  RunPtr first = fire(r, kMiddle);
  EXPECT_EQ(first->phase, "line");
  EXPECT_EQ(first->fight.combo.step, 1);
  EXPECT_EQ(count(*first, "outlaw"), 0);
  const Json* tumbled = event(*first, "tumbled");
  ASSERT_TRUE(tumbled);
  EXPECT_EQ((*tumbled)["x"], 1.5);
  // The Prickly Pears fell into the middle row.
  EXPECT_EQ(first->grid[1]->kind, "prickly-pear");
  EXPECT_EQ(first->grid[4]->kind, "prickly-pear");

  // Stored and loaded in the middle of the cascade, the turn ends the same.
  auto loaded = loadStoredRun(Json::parse(runToJson(*first).dump()), *catalog);
  // The run goes through real JSON text, not just a copied object, so anything the second line and
  // the outlaw's reply depend on has to be in what is written. Both second lines must then give
  // the same run and events.
  ASSERT_TRUE(loaded);
  RunPtr second = fireLine(first, kTop, *catalog);
  RunPtr again = fireLine(ptr(*loaded), kTop, *catalog);
  EXPECT_EQ(runToJson(*second), runToJson(*again));
  EXPECT_EQ(second->events, again->events);
  // The outlaw acts once for the whole cascade. The combo is cleared for the next turn, and both
  // lines are logged as plays of the same turn.
  EXPECT_EQ(count(*second, "outlaw"), 1);
  EXPECT_EQ(second->fight.combo, Combo{});
  EXPECT_EQ(second->fight.log.back().plays.size(), 2u);
}

// The purse goes from 20 to 14 for the spin and to 1 after the steal of 13, below the 6 another
// spin costs. What follows depends on whether the wheel was used already and, if so, on the dead
// man's switch.
TEST_F(Fight, APurseThatCannotPayASpinGoesBust) {
  struct Case {
    const char* name;
    bool wheeled;
    int deadSwitch;
    const char* phase;
    bool reprieve, lastStand;
  };
  const std::vector<Case> cases{
      {"coins left: the wheel", false, 0, "wheel", true, false},
      {"the wheel used: lost", true, 0, "lost", false, false},
      {"the wheel used, a dead man's switch: the last stand", true, 25, "spin", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mods.deadSwitch = c.deadSwitch;
    rules::Run r = fightRun(0, 1);
    r.coins = 20;
    r.fight.wheeled = c.wheeled;
    r = spunOnto(r, {"dust dust dust", "- - -", "- - -"});
    RunPtr after = fire(r, kTop);
    EXPECT_EQ(after->coins, 1);
    EXPECT_EQ(after->phase, c.phase);
    EXPECT_EQ(after->lastStand, c.lastStand);
    // A last stand is not a bust, so no such event may be sent; the other two outcomes send one,
    // and its reprieve flag tells the wheel from the loss.
    EXPECT_EQ(count(*after, "busted"), c.lastStand ? 0 : 1);
    if (const Json* busted = event(*after, "busted")) {
      EXPECT_EQ(busted->value("reprieve", false), c.reprieve);
    }
    // The wheel exists exactly when the bust is a reprieve, and it holds the coin that was left.
    EXPECT_EQ(after->wheel.has_value(), c.reprieve);
    if (after->wheel) {
      EXPECT_EQ(after->wheel->coins, 1);
    }
  }
}

TEST_F(Fight, ALastStandLineIsMultipliedAndMustKill) {
  mods.deadSwitch = 25;
  rules::Run r = fightRun(0, 1);
  r.lastStand = true;
  r = spunOnto(r, {"six-shooter six-shooter six-shooter", "- - -", "- - -"});
  // The same board without the last stand, so the two previews differ by the multiplier and
  // nothing else.
  rules::Run plain = r;
  plain.lastStand = false;
  auto stand = linePreview(r, kTop, *catalog), ordinary = linePreview(plain, kTop, *catalog);
  ASSERT_TRUE(stand && ordinary);
  EXPECT_EQ(stand->totals.shoot, 25 * ordinary->totals.shoot);
  // Sloth has 100 health: 24 x 25 brings him down, and the last stand ends.
  RunPtr missed = fire(r, kTop);
  EXPECT_EQ(missed->fight.hp, 0);
  EXPECT_FALSE(missed->lastStand);
  EXPECT_EQ(missed->phase, "map");

  // Against the Devil the same line is not enough: the run is lost.
  rules::Run devil = fightRun(7, 0);
  // 24 x 25 is 600 against 999 health. A last stand that does not kill ends the run at once,
  // before the outlaw's turn.
  devil.lastStand = true;
  devil = spunOnto(devil, {"six-shooter six-shooter six-shooter", "- - -", "- - -"});
  RunPtr lost = fire(devil, kTop);
  EXPECT_EQ(lost->phase, "lost");
  EXPECT_EQ(count(*lost, "busted"), 1);
  EXPECT_EQ(count(*lost, "outlaw"), 0);
}

// A refusal returns the pointer passed in, so equality here means the same run object, with
// nothing spent, logged or advanced.
TEST_F(Fight, RefusesWhatIsNotAllowed) {
  rules::Run r = spunOnto(fightRun(0), {"six-shooter six-shooter six-shooter", "- - -", "- - -"});
  RunPtr line = ptr(r);
  // This line stops after two of the three reels; the next one jumps from the top row to the
  // bottom between neighbouring reels. Cells 4 and 5 are empty on this board too.
  EXPECT_EQ(fireLine(line, {0, 4}, *catalog), line);
  EXPECT_EQ(fireLine(line, {0, 5, 6}, *catalog), line);
  rules::Run spinning = r;
  spinning.phase = "spin";
  RunPtr s = ptr(spinning);
  EXPECT_EQ(fireLine(s, kTop, *catalog), s);
  rules::Run gauge = r;
  // The phase is still "line" here, so it is the open gauge round alone that blocks the line.
  gauge.gaugeRound = GaugeRound{};
  RunPtr g = ptr(gauge);
  EXPECT_EQ(fireLine(g, kTop, *catalog), g);
}

TEST_F(Fight, TheTurnLogSurvivesBeingStored) {
  rules::Run r = spunOnto(fightRun(0, 1), {"six-shooter six-shooter six-shooter", "prickly-pear gold-nugget prickly-pear", "- - -"});
  RunPtr after = fire(r, kMiddle);
  ASSERT_EQ(after->fight.log.size(), 1u);
  std::string why;
  // Gives the reason when loading fails, so a broken round trip tells which part was refused.
  auto loaded = loadStoredRun(Json::parse(runToJson(*after).dump()), *catalog, &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(loaded->fight.log, after->fight.log);

  struct Spoil {
    const char* name;
    std::function<void(Json&)> spoil;
  };
  // Each row damages one spot deep in the log. Loading must turn down the whole run rather than
  // drop the bad entry and go on.
  const std::vector<Spoil> spoils{
      {"a ledger entry with an unknown op", [](Json& v) { v["fight"]["log"][0]["plays"][0]["slots"][0]["why"]["shoot"][0]["op"] = "?"; }},
      {"a slot outside every machine", [](Json& v) { v["fight"]["log"][0]["plays"][0]["slots"][0]["slot"] = 40; }},
      {"a reply that is not an object", [](Json& v) { v["fight"]["log"][0]["reply"] = 3; }},
      {"a move without its name", [](Json& v) { v["fight"]["log"][0]["reply"]["did"][0].erase("move"); }},
  };
  for (const auto& s : spoils) {
    SCOPED_TRACE(s.name);
    // Written out anew for each row, so every load sees one fault and the earlier ones cannot
    // cause the refusal.
    Json v = runToJson(*after);
    s.spoil(v);
    EXPECT_FALSE(loadStoredRun(v, *catalog));
  }
}

TEST_F(Fight, StartsAFightWithTheOmenAndTheHeat) {
  rules::Run r = fightRun(0);
  r.deals.rage = 2;
  r.heat = 3;
  // The omen adds 50 percent health and 3 rage and doubles the bounty. Its rage comes on top of
  // the 2 from the run's deals, which makes 5.
  RunPtr devil = startFight(ptr(r), 7, Omen{50, 3, 2}, *catalog);
  EXPECT_EQ(devil->fight.hp, 1499);  // round(999 x 1.5)
  EXPECT_EQ(devil->fight.maxHp, 1499);
  EXPECT_EQ(devil->fight.rage, 5);
  EXPECT_EQ(devil->fight.bountyX, 2);
  EXPECT_TRUE(devil->fight.fury);
  RunPtr sloth = startFight(ptr(r), 0, Omen{}, *catalog);
  EXPECT_FALSE(sloth->fight.fury);  // no fury form
  // Index -1 is the practice target, with 60 health, and not an entry in the list of outlaws.
  RunPtr practice = startFight(ptr(r), -1, Omen{}, *catalog);
  EXPECT_EQ(practice->fight.outlaw, -1);
  EXPECT_EQ(practice->fight.hp, 60);
}

// A bloom grows the neighbours above, below, left and right that hold a
// symbol with a stat: not dust, not an empty cell, not off the grid.
TEST_F(Fight, ABloomGrowsItsNeighboursWithAStat) {
  // Read reel by reel, cells 0 to 2 hold six-shooter, bloom and nothing, 3 to 5 bloom and two
  // six-shooters, 6 to 8 dust, six-shooter and nothing.
  const rules::Run r = spunOnto(fightRun(0), {"six-shooter bloom dust", "bloom six-shooter six-shooter", "- six-shooter -"});
  struct Case {
    int slot;
    std::vector<int> want;
  };
  // From slot 3, the top of the middle reel, left is 0, below is 4 and right is 6, which is dust,
  // so {0, 4} is left. Slots 9 and -1 lie off the grid and give an empty list. The targets come in
  // rising order.
  for (const Case& c : std::vector<Case>{{3, {0, 4}}, {1, {0, 4}}, {7, {4}}, {8, {5, 7}}, {9, {}}, {-1, {}}})
    EXPECT_EQ(bloomTargets(r.grid, r.reels, r.rows, c.slot, *catalog), c.want) << c.slot;
}

}  // namespace
}  // namespace jamboree::rules
