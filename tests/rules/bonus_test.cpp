/*
 * Plays the bonus games of a run, from the spin that triggers one to the line that uses its
 * winnings. Each step takes a run and returns a new one, or the very same RunPtr when the step is
 * refused, so tests compare pointers to see whether anything happened. A game either moves on by
 * itself through advanceBonus or waits for the player's choice, and step() and playOut() supply
 * scripted choices until the phase is "line". Some tests build a round by hand or spoil a saved
 * one, to pin down the sums and what loading refuses.
 */
#include "rules/bonus/bonus.hpp"

#include <gtest/gtest.h>

#include "fight_fixture.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {
namespace {

using namespace testing;

// Each id is also the phase the run is in while that game is played, which step() relies on.
const std::vector<std::string> kBonuses{"stampede", "buffalo-jump", "buffalo-hunt", "buffalo-blast", "buffalo-spin",
                                        "gold-rush", "quick-draw", "big-sky", "drop"};

class Bonus : public ::testing::Test, public ShippedRules {
 protected:
  // A run whose spin just triggered the bonus, with the given bag (the starting bag when empty).
  rules::Run triggered(const std::vector<std::string>& bag = {}, std::int32_t seed = 7) {
    // Puts three golden buffalo on the board, the trigger without the bell. The same seed gives
    // the same run, so tests can compare two games that differ in one thing.
    rules::Run r = spunOnto(fightRun(0, 0, seed), {"golden-buffalo golden-buffalo golden-buffalo", "- - -", "- - -"});
    if (!bag.empty()) {
      r.bag.clear();
      // Takes fresh uids from the run's own counter, so the new symbols never share one with a
      // symbol handed out earlier.
      for (const auto& kind : bag) r.bag.push_back({r.nextUid++, kind, 0, 0, std::nullopt, std::nullopt});
    }
    r.phase = "bonus";
    return r;
  }
  // Writes a bag as kinds with counts: {"dust", 4} becomes four entries of "dust".
  static std::vector<std::string> bagOf(std::initializer_list<std::pair<const char*, int>> counts) {
    std::vector<std::string> out;
    for (const auto& [kind, n] : counts)
      for (int i = 0; i < n; ++i) out.emplace_back(kind);
    return out;
  }
  RunPtr start(const rules::Run& r, const std::string& id) { return startBonus(ptr(r), id, *catalog); }

  // The player's choices of a scripted bonus game, one step at a time.
  RunPtr step(const RunPtr& run) {
    const rules::Run& r = *run;
    // Has to come first: a game can be in its phase and still have steps that run by themselves,
    // and a player's choice is only tried when the game waits for one.
    if (!bonusWaitsForPlayer(r)) return advanceBonus(run, *catalog);
    if (r.phase == "buffalo-spin") return spinWheel(run, *catalog);
    if (r.phase == "buffalo-blast") return chooseBlast(run, 4, *catalog);
    if (r.phase == "buffalo-hunt") {
      // Shoots at the first cell not yet picked, since a cell can be shot only once.
      for (int cell = 0; cell < r.reels * r.rows; ++cell)
        if (std::find(r.huntRound->picked.begin(), r.huntRound->picked.end(), cell) == r.huntRound->picked.end())
          return huntShot(run, cell, *catalog);
    }
    if (r.phase == "quick-draw") return duelDraw(run, -0.5, *catalog);
    // Sends the balls to buckets 0, 1, 2 and so on, starting again at 0 after the last, so every
    // kind of bucket gets hit when there are balls enough.
    if (r.phase == "drop") return dropBall(run, static_cast<int>(r.dropRound->landed.size() % r.dropRound->buckets.size()), *catalog);
    if (r.phase == "big-sky") return skySpin(run, *catalog);
    // A waiting phase with no scripted choice comes back unchanged, which playOut() reports as
    // stuck.
    return run;
  }
  // Plays the bonus to its end; every step moves the run on.
  RunPtr playOut(RunPtr run, std::vector<Json>* events = nullptr) {
    // The limit keeps a game that never ends from hanging the test; callers then find the phase is
    // not "line".
    for (int i = 0; i < 200 && run->phase != "line"; ++i) {
      RunPtr next = step(run);
      EXPECT_NE(next, run) << "stuck in " << run->phase;
      // An EXPECT does not leave the loop, and repeating a refused step would only repeat the
      // failure.
      if (next == run) break;
      EXPECT_EQ(brokenInvariant(*next, *catalog), "");
      // A run carries just the events of its latest step, so they are gathered along the way.
      // Those of the run passed in are not included.
      if (events) events->insert(events->end(), next->events.begin(), next->events.end());
      run = next;
    }
    return run;
  }
  RunPtr reload(const RunPtr& run) {
    std::string why;
    // Goes through text and back, as a real save does, so anything lost in writing or parsing
    // shows up too.
    auto loaded = loadStoredRun(Json::parse(runToJson(*run).dump()), *catalog, &why);
    EXPECT_TRUE(loaded) << why;
    return ptr(*loaded);
  }
};

TEST_F(Bonus, EveryGameTriggeredPlaysToItsEndAndBanksIntoTheTurn) {
  for (const auto& id : kBonuses) {
    SCOPED_TRACE(id);
    RunPtr run = start(triggered(), id);
    ASSERT_EQ(run->phase, id);
    RunPtr done = playOut(run);
    ASSERT_EQ(done->phase, "line");
    ASSERT_TRUE(done->fight.draft);
    ASSERT_EQ(done->fight.draft->bonuses.size(), 1u);
    const BonusTotal& banked = done->fight.draft->bonuses[0];
    EXPECT_EQ(banked.id, id);
    // An amount that was never won leaves the combo field empty rather than 0, hence value_or.
    EXPECT_EQ(done->fight.combo.attack.value_or(0), banked.totals.shoot);
    // Guard in the combo stops at 99, while the banked total keeps the full amount.
    EXPECT_EQ(done->fight.combo.guard, std::min(99, banked.totals.guard));
    EXPECT_EQ(done->fight.combo.coins.value_or(0), banked.totals.pays);
    // The banked amounts join the next line.
    std::vector<int> line{done->rows / 2, done->rows + done->rows / 2, 2 * done->rows + done->rows / 2};
    // Slots are numbered reel by reel, so this is the middle row of the first three reels: with 3
    // rows, slots 1, 4 and 7.
    RunPtr fired = fireLine(done, line, *catalog);
    ASSERT_NE(fired, done);
    // Guard alone is no reason to expect the event; only shots or pays are checked for it.
    if (banked.totals.shoot || banked.totals.pays) {
      EXPECT_TRUE(event(*fired, "bonus-block"));
    }
  }
}

TEST_F(Bonus, ASavedGameEndsAsTheOneNeverSaved) {
  for (const auto& id : kBonuses) {
    SCOPED_TRACE(id);
    // One step is played before saving, so the round is under way. From there both copies must
    // draw the same luck, which means everything later steps depend on has to be in the saved run.
    RunPtr run = step(start(triggered({}, 11), id));
    std::vector<Json> keptEvents, savedEvents;
    RunPtr kept = playOut(run, &keptEvents);
    RunPtr saved = playOut(reload(run), &savedEvents);
    EXPECT_EQ(runToJson(*kept), runToJson(*saved));
    EXPECT_EQ(keptEvents, savedEvents);
  }
}

TEST_F(Bonus, StampedeWithoutWildsKeepsItsMultiplierAndItsLocks) {
  // The bag holds no wilds, so nothing in it can raise the multiplier above 1.
  RunPtr run = start(triggered(bagOf({{"six-shooter", 3}, {"prickly-pear", 2}, {"dust", 4}})), "stampede");
  std::vector<int> locked;
  for (int i = 0; i < 10 && run->phase == "stampede"; ++i) {
    const Json* spin = event(*run, "stampede-spin");
    ASSERT_TRUE(spin);
    EXPECT_EQ((*spin)["multiplier"], 1);
    // Compared before this spin's coins are added, because the event lists the coins that were
    // locked when the spin began. The list is sorted below to match the event's slot order.
    EXPECT_EQ((*spin)["locked"].get<std::vector<int>>(), locked);  // every earlier coin still locked
    for (const auto& l : (*spin)["landed"]) locked.push_back(l["slot"]);
    std::sort(locked.begin(), locked.end());
    run = advanceBonus(run, *catalog);
  }
  // The loop ends on the run that carries the finishing event, since each step replaces the events
  // before it.
  const Json* finish = event(*run, "stampede-finish");
  ASSERT_TRUE(finish);
  EXPECT_EQ((*finish)["multiplier"], 1);
}

TEST_F(Bonus, TheBellTriggersOnTwoBuffaloAndHalvesTheAmounts) {
  mods.bellPct = 50;
  // Two buffalo only, one fewer than triggered() puts down.
  rules::Run r = spunOnto(fightRun(0), {"golden-buffalo golden-buffalo -", "- - -", "- - -"});
  EXPECT_TRUE(bonusTriggered(r, *catalog, mods));
  RunPtr hunt = start(triggered(), "buffalo-hunt");
  mods.bellPct = 0;
  RunPtr plain = start(triggered(), "buffalo-hunt");
  // Half is rounded up, so a plain value of 7 becomes 4 and a value of 8 also becomes 4.
  EXPECT_EQ(hunt->huntRound->values.shoot, (plain->huntRound->values.shoot + 1) / 2);
  EXPECT_EQ(hunt->huntRound->values.guard, (plain->huntRound->values.guard + 1) / 2);
}

TEST_F(Bonus, TheHuntEndsWithNothingOnASpook) {
  // A copy, so the deck can be laid out by hand: every card shoots, card 2 spooks the herd and
  // card 1 is gold. Both halves of the test start from it.
  rules::Run r = *start(triggered(), "buffalo-hunt");
  HuntRound& round = *r.huntRound;
  round.deck.assign(9, std::optional<std::string>("shoot"));
  round.deck[2] = "spooked";
  round.golden.assign(9, 0);
  round.golden[1] = 2;  // gold
  RunPtr run = ptr(r);
  for (int cell : {0, 1, 2}) run = huntShot(run, cell, *catalog);
  // The spook takes away the shots that were left, though only three were fired.
  EXPECT_EQ((*event(*run, "hunt-shot"))["remaining"], 0);
  EXPECT_EQ(huntShot(run, 3, *catalog), run);  // the hunt is over
  RunPtr end = advanceBonus(run, *catalog);
  const Json* e = event(*end, "hunt-end");
  ASSERT_TRUE(e);
  EXPECT_EQ((*e)["spooked"], true);
  // The two good shots before the spook had won something, and all of it is lost.
  EXPECT_EQ(end->fight.draft->bonuses.back().totals, Amounts{});

  // Banked after a gold and a good shot, the haul is multiplied.
  RunPtr again = ptr(r);
  for (int cell : {1, 0}) again = huntShot(again, cell, *catalog);
  RunPtr banked = bank(again, *catalog);
  EXPECT_EQ(banked->phase, "line");
  // The gold card and the plain one together bring five times the base, so a base of 10 banks 50.
  EXPECT_EQ(banked->fight.draft->bonuses.back().totals.shoot, r.huntRound->values.shoot * (3 + 2));
}

TEST_F(Bonus, QuickDrawPaysCleanDrawsAtTheGrowingMultiplier) {
  struct Case {
    const char* name;
    // An offset from the centre of the bar, negative to the left and positive to the right; no
    // value means the player missed.
    std::vector<std::optional<double>> draws;
    bool over;
    int shootX, guardX;  // what was won, in bases
  };
  const std::vector<Case> cases{
      {"a first miss wins nothing", {std::nullopt}, true, 0, 0},
      {"a centre hit wins both at x2", {0.1}, false, 2, 2},
      {"left then right", {-0.6, 0.6}, false, 1, 2},
      {"a miss after a hit keeps the hit", {-0.6, std::nullopt}, true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunPtr run = start(triggered(), "quick-draw");
    Amounts base = run->duelRound->base;
    // In "left then right" the first draw wins shoot at 1 times the base and the second wins guard
    // at 2 times, because a clean draw raises the multiplier. A miss ends the duel but keeps what
    // was won.
    for (const auto& d : c.draws) run = duelDraw(run, d, *catalog);
    EXPECT_EQ(run->duelRound->over, c.over);
    EXPECT_EQ(run->duelRound->won->shoot, base.shoot * c.shootX);
    EXPECT_EQ(run->duelRound->won->guard, base.guard * c.guardX);
    EXPECT_EQ(duelDraw(run, 1.5, *catalog), run);  // an offset off the bar is refused
  }
}

TEST_F(Bonus, DropBucketsAreAsWideAsTheirShareOfTheBag) {
  // The bag holds 20 symbols and the widths add up to 12. Three of a kind get 3/20 of 12, or 1.8,
  // and the single buffalo gets 0.6. The ten dust get 6, split into two buckets of 3, and the
  // nuggets' 1.8 is split into two of 0.9.
  RunPtr run = start(triggered(bagOf({{"six-shooter", 3}, {"prickly-pear", 3}, {"gold-nugget", 3}, {"golden-buffalo", 1}, {"dust", 10}})),
                     "drop");
  std::vector<std::string> kinds;
  std::vector<double> widths;
  for (const auto& b : run->dropRound->buckets) {
    kinds.push_back(b.kind);
    // Rounded to one decimal so that the widths can be compared exactly with the literals below.
    widths.push_back(std::round(b.w * 10) / 10);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"coins", "empty", "attack", "multiplier", "guard", "empty", "coins"}));
  EXPECT_EQ(widths, (std::vector<double>{0.9, 3, 1.8, 0.6, 1.8, 3, 0.9}));
  EXPECT_EQ(run->dropRound->balls, 9);
  // Bucket 3 is the multiplier, and it has to be hit first: the attack bucket 2 then pays double.
  RunPtr x2 = dropBall(run, 3, *catalog);
  RunPtr paid = dropBall(x2, 2, *catalog);
  EXPECT_EQ(paid->dropRound->sums.shoot, static_cast<int>(run->dropRound->buckets[2].value * 2));
  // There are seven buckets, 0 to 6, so 7 is the first index past the end.
  EXPECT_EQ(dropBall(run, 7, *catalog), run);
}

TEST_F(Bonus, RushAndJumpLeaveTheirLastBoardForTheLine) {
  for (const char* id : {"gold-rush", "buffalo-jump"}) {
    SCOPED_TRACE(id);
    std::vector<Json> events;
    RunPtr done = playOut(start(triggered(), id), &events);
    Json last;
    // Later events overwrite earlier ones, so this ends on the last board shown. The starting
    // board counts only when no other has been seen.
    for (const auto& e : events)
      if (e["type"] == "rush-spin") last = e["grid"];
      else if (e["type"] == "buffalo-wave") last = e["after"];
      else if (e["type"] == "buffalo-start" && last.is_null()) last = e["grid"];
    EXPECT_EQ(gridToJson(done->grid), last);
  }
}

TEST_F(Bonus, BlastTotalsAddUpOverRowColumnAndChain) {
  // Cell 4 is an arbitrary choice; the sum below must hold for whatever the row, column and chain
  // bring.
  RunPtr run = chooseBlast(start(triggered(), "buffalo-blast"), 4, *catalog);
  const BlastRound& round = *run->blastRound;
  Amounts sum{round.row.shoot + round.column.shoot, round.row.guard + round.column.guard, round.row.pays + round.column.pays};
  for (const auto& link : round.chain) sum = {sum.shoot + link.amounts.shoot, sum.guard + link.amounts.guard, sum.pays + link.amounts.pays};
  EXPECT_EQ(sum, round.totals);
  EXPECT_EQ(chooseBlast(run, 0, *catalog), run);  // one choice only
}

TEST_F(Bonus, StepsOutsideTheirGameAreRefused) {
  // The bonus has been triggered but no game is chosen yet, so there is nothing to advance.
  RunPtr notYet = ptr(triggered());
  EXPECT_EQ(advanceBonus(notYet, *catalog), notYet);
  EXPECT_EQ(startBonus(notYet, "rodeo", *catalog), notYet);
  RunPtr spin = start(triggered(), "buffalo-spin");
  EXPECT_EQ(skySpin(spin, *catalog), spin);
  EXPECT_EQ(dropBall(spin, 0, *catalog), spin);
  // Banking early belongs to games that allow it; the wheel does not.
  EXPECT_EQ(bank(spin, *catalog), spin);
  RunPtr hunt = start(triggered(), "buffalo-hunt");
  EXPECT_EQ(bank(hunt, *catalog), hunt);  // no shot yet
  // Refused because the cell is off the board, not because of the state of the hunt.
  EXPECT_EQ(huntShot(hunt, 99, *catalog), hunt);
}

TEST_F(Bonus, ABadStoredRoundIsRefused) {
  struct Spoil {
    const char* bonus;
    const char* name;
    // Changes one thing in the saved JSON, leaving the rest as the game wrote it.
    std::function<void(Json&)> spoil;
  };
  const std::vector<Spoil> spoils{
      {"buffalo-blast", "two hidden multipliers", [](Json& v) { v["blastRound"]["grid"][0] = v["blastRound"]["grid"][1] = Json{{"uid", 1}, {"kind", "blast-multiplier"}, {"bonus", 0}, {"used", 0}}; }},
      {"buffalo-hunt", "totals that no card made", [](Json& v) { v["huntRound"]["totals"]["shoot"] = 5; }},
      {"buffalo-hunt", "a deck short of the machine", [](Json& v) { v["huntRound"]["deck"].erase(0); }},
      {"drop", "a landing outside the buckets", [](Json& v) { v["dropRound"]["landed"] = {40}; }},
      {"drop", "a bucket of no width", [](Json& v) { v["dropRound"]["buckets"][0]["w"] = 0; }},
      {"gold-rush", "a sticky cell without a wild", [](Json& v) { v["rushRound"]["sticky"] = {0}; v["grid"][0] = nullptr; }},
      {"stampede", "a coin of no known kind", [](Json& v) { v["stampedeRound"]["locked"] = {{{"slot", 0}, {"coin", "button"}, {"damage", 1}, {"pays", 0}}}; }},
      {"big-sky", "a hit outside its towers", [](Json& v) { v["skyRound"]["hits"] = {{9, 0}}; }},
      {"quick-draw", "more clean draws than draws", [](Json& v) { v["duelRound"]["clean"] = 3; }},
      {"buffalo-spin", "a landing past the wedges", [](Json& v) { v["spinRound"]["landed"] = 400; }},
  };
  for (const auto& s : spoils) {
    SCOPED_TRACE(s.name);
    // One step is played first, so the saved round is one in progress. In the duel that means one
    // draw at most, and three clean ones cannot be true.
    RunPtr run = step(start(triggered(), s.bonus));
    Json v = runToJson(*run);
    // The unspoiled save has to load, otherwise the refusal below would prove nothing about the
    // change.
    ASSERT_TRUE(loadStoredRun(v, *catalog)) << s.bonus;
    s.spoil(v);
    std::string why;
    EXPECT_FALSE(loadStoredRun(v, *catalog, &why));
  }
}

}  // namespace
}  // namespace jamboree::rules
