/*
 * Turns a fixture run into JSON, alters the JSON into the shape of an older or damaged save, and
 * loads it with loadStoredRun. Older shapes must come back converted to present names and fields,
 * and damaged ones must give no run. Tests that change the run itself do so before stored(), which
 * takes its picture of the run at the moment of the call. Most edits go into the JSON afterwards,
 * so they reach the loader without passing through the run's types.
 */
#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::fixtureRun;

// Members are built in the order they are declared, and run is made from catalog, so catalog has
// to stay first. load() reads the same catalog, which lets a test change a catalog hook and see
// the effect.
class StoredRun : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = fixtureCatalog();
  rules::Run run = fixtureRun(*catalog);
  Json stored() const { return runToJson(run); }
  std::optional<rules::Run> load(const Json& v, std::string* why = nullptr) { return loadStoredRun(v, *catalog, why); }
};

TEST_F(StoredRun, RoundTripsByteForByteWithoutEvents) {
  run.grid[4] = run.bag[2];
  run.trophy = "wild-deck";
  run.fight.pins.push_back({4, run.bag[2], 1});
  run.fight.veins["7"] = 3;
  // A fraction here and in bountyX below shows that these two fields are not cut to whole numbers
  // on the way through the text.
  run.fight.combo.attack = 12.5;
  run.fight.draft = TurnLog{};
  run.fight.draft->coins.push_back({"spin", -6});
  run.startedAt = 1700000000000;
  // Gives the run an event to lose: without one, the check that the text has no "events" would
  // prove less.
  run.events.push_back(Json{{"type", "spun"}});
  run.omen.bountyX = 1.5;
  std::string text = runToJson(run).dump();
  EXPECT_EQ(text.find("events"), std::string::npos);
  EXPECT_EQ(text.find("endedAt"), std::string::npos);  // absent optional keys are left out
  std::string why;
  auto loaded = load(Json::parse(text), &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_TRUE(loaded->events.empty());
  // Comparing the second text with the first also catches a changed key order or number format,
  // which a comparison of fields would miss.
  EXPECT_EQ(runToJson(*loaded).dump(), text);
}

TEST_F(StoredRun, BringsRetiredPlacesForward) {
  Json v = stored();
  // The save stands inside a place that no longer exists, so the rider is put back on the map. The
  // offer and the picks belonged to that visit and go with it.
  v["phase"] = "place";
  v["place"] = "boot-hill";
  v["offer"] = {"prickly-pear:0"};
  v["picks"] = 1;
  v["trail"][0] = {"boot-hill", "faro-table"};
  v["trail"][1] = {"tent-revival", "gunsmith"};
  // Two equal places give no choice, so the second becomes trading-post and the first stays.
  v["trail"][2] = {"bank", "bank"};
  // The route takes the same new names as the trail, so the places already chosen still match
  // their forks.
  v["route"] = {"boot-hill", "tent-revival"};
  auto loaded = load(v);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->phase, "map");
  EXPECT_FALSE(loaded->place);
  EXPECT_TRUE(loaded->offer.empty());
  EXPECT_EQ(loaded->picks, 0);
  EXPECT_EQ(loaded->trail[0], (std::vector<std::string>{"strangers-bargain", "bank"}));
  EXPECT_EQ(loaded->trail[1], (std::vector<std::string>{"cemetery", "wheelwright"}));
  EXPECT_EQ(loaded->trail[2], (std::vector<std::string>{"bank", "trading-post"}));
  EXPECT_EQ(loaded->route, (std::vector<std::string>{"strangers-bargain", "cemetery"}));
}

TEST_F(StoredRun, BringsRetiredCharmsAndSymbolsForward) {
  Json v = stored();
  // The three names fare differently: lantern stays a charm, twelve-gauge moves to the trophy, and
  // pocket-watch is dropped.
  v["charms"] = {"lantern", "twelve-gauge", "pocket-watch"};
  v["barterDrops"] = {"canteen", "lantern"};
  // In the two converted symbol offers the part after the colon is kept: turquoise:1 becomes
  // diamond:1 and saguaro:0 becomes prickly-pear:0. long-rider and mine:0 have no successor and
  // leave the list.
  v["offer"] = {"twelve-gauge", "long-rider", "turquoise:1", "mine:0", "saguaro:0"};
  v["swap"] = "saddlebags";
  v["bag"].push_back(Json{{"uid", 900}, {"kind", "turquoise"}, {"bonus", 0}, {"used", 0}});
  v["bag"].push_back(Json{{"uid", 901}, {"kind", "mine"}, {"bonus", 0}, {"used", 0}});
  // This one changes more than its name: it loads as a gold-nugget whose bonus is back to 0 and
  // whose coinValue is 5.
  v["bag"].push_back(Json{{"uid", 902}, {"kind", "last-rites-gold"}, {"bonus", 4}, {"used", 1}});
  // Moved past 902, the highest uid just added to the bag.
  v["nextUid"] = 903;
  // A retired symbol without a successor leaves an empty cell here, since the grid must keep its
  // size; in the bag it is removed outright.
  v["grid"][0] = Json{{"uid", 901}, {"kind", "mine"}, {"bonus", 0}, {"used", 0}};
  v["grid"][1] = Json{{"uid", 950}, {"kind", "saguaro"}, {"bonus", 0}, {"used", 0}};
  // Symbols also sit in the grids of past plays, so the conversion has to reach into the fight's
  // log. The cell holding the mine must come back empty there too.
  v["fight"]["log"] = Json::array({Json{{"turn", 1}, {"plays", Json::array({Json{{"grid", Json::array({Json{{"uid", 5}, {"kind", "mine"}, {"bonus", 0}, {"used", 0}}})}}})}}});
  std::string why;
  auto loaded = load(v, &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(loaded->charms, (std::vector<std::string>{"lantern"}));
  EXPECT_EQ(loaded->trophy, "twelve-gauge");
  EXPECT_EQ(*loaded->barterDrops, (std::vector<std::string>{"lantern"}));
  // twelve-gauge is a trophy now, so its offer stays.
  EXPECT_EQ(loaded->offer, (std::vector<std::string>{"twelve-gauge", "diamond:1", "prickly-pear:0"}));
  EXPECT_FALSE(loaded->swap);
  const auto& bag = loaded->bag;
  // Three symbols were added but the mine is gone, so the diamond is now second from the end and
  // the nugget last.
  EXPECT_EQ(bag[bag.size() - 2].kind, "diamond");
  EXPECT_EQ(bag.back().kind, "gold-nugget");
  EXPECT_EQ(bag.back().bonus, 0);
  EXPECT_EQ(bag.back().coinValue, 5);
  EXPECT_FALSE(loaded->grid[0]);
  EXPECT_EQ(loaded->grid[1]->kind, "prickly-pear");
  EXPECT_FALSE(loaded->fight.log[0].plays[0].grid[0]);
}

TEST_F(StoredRun, FailingChecksGiveNone) {
  // A row names one fault and a function that puts it into an otherwise good save.
  struct Case {
    const char* name;
    std::function<void(Json&)> spoil;
  };
  // The wheel rows that set the phase to "wheel" get past the phase rule, so the refusal must come
  // from the figures. A cost of 2000000 asks for a huge wheel, 6 coins against a cost of 6 can pay
  // and need no wheel, and 6 lucky wedges of 6 leave no way to lose. The seed 4294967296 is 2 to
  // the 32nd, one more than 32 bits can hold.
  const Case cases[] = {
      {"grid of the wrong size", [](Json& v) { v["grid"].push_back(nullptr); }},
      {"uid at nextUid", [](Json& v) { v["nextUid"] = 3; }},
      {"missing seed", [](Json& v) { v.erase("seed"); }},
      {"seed past 32 bits", [](Json& v) { v["seed"] = 4294967296LL; }},
      {"unknown phase", [](Json& v) { v["phase"] = "siesta"; }},
      {"coins past the cap", [](Json& v) { v["coins"] = 1000; }},
      {"unknown symbol", [](Json& v) { v["bag"][0]["kind"] = "cactus-jack"; }},
      {"empty bag", [](Json& v) { v["bag"] = Json::array(); }},
      {"unknown charm", [](Json& v) { v["charms"] = {"rabbit-foot"}; }},
      {"wheel out of its phase", [](Json& v) { v["wheel"] = {{"coins", 5}, {"cost", 6}, {"wedges", 8}, {"lucky", 2}}; }},
      {"wheel of a million wedges",
       [](Json& v) { v["phase"] = "wheel", v["wheel"] = {{"coins", 5}, {"cost", 2000000}, {"wedges", 1000000}, {"lucky", 2}}; }},
      {"wheel for a purse that pays",
       [](Json& v) { v["phase"] = "wheel", v["wheel"] = {{"coins", 6}, {"cost", 6}, {"wedges", 6}, {"lucky", 5}}; }},
      {"wheel of lucky wedges only",
       [](Json& v) { v["phase"] = "wheel", v["wheel"] = {{"coins", 3}, {"cost", 6}, {"wedges", 6}, {"lucky", 6}}; }},
      {"bonus phase without its round", [](Json& v) { v["phase"] = "buffalo-spin"; }},
      {"round outside its phase", [](Json& v) { v["dropRound"] = {{"buckets", {{{"kind", "empty"}, {"value", 0}, {"w", 12}}}}, {"balls", 1}}; }},
      {"missing fight tax", [](Json& v) { v["fight"].erase("tax"); }},
      {"trail shorter than the forks", [](Json& v) { v["trail"] = Json::array({{"bank"}}); }},
      {"forks of the wrong length", [](Json& v) { v["forks"] = {1, 2}; }},
      {"not an object", [](Json& v) { v = Json::array(); }},
      {"text for a number", [](Json& v) { v["spins"] = "7"; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, so one fault cannot hide behind the fault before it.
    Json v = stored();
    c.spoil(v);
    EXPECT_FALSE(load(v)) << c.name;
  }
  // The counterpart to the refused wheels: 7 coins of 30 on 24 wedges with 6 lucky is a valid
  // shape, and 23 is the last wedge counting from 0. Without it, a loader that refused every wheel
  // would pass the rows above.
  Json wheel = stored();
  wheel["phase"] = "wheel";
  wheel["wheel"] = {{"coins", 7}, {"cost", 30}, {"wedges", 24}, {"lucky", 6}, {"landed", 23}};
  std::string why;
  EXPECT_TRUE(load(wheel, &why)) << why;
}

TEST_F(StoredRun, OlderFieldsReadAsTheyDid) {
  Json v = stored();
  // Without this key the loader fills in 1, 2, 2, 2, 1, 1, 1, which adds up to a trail of 10
  // forks.
  v.erase("forks");
  v["levels"] = 3;
  v["fight"].erase("maxHp");
  v["fight"]["snub"] = "retired-thing";
  // A yes or no from an older save becomes a number, and the number depends on the field: true
  // reads as 1 here but as 2 for the gauge round's lull.
  v["fight"]["dozing"] = true;
  v["gaugeRound"] = {{"paths", Json::array()}, {"index", 0}, {"lull", true}};
  // Too high a heat does not refuse the save; it is brought down to 5.
  v["heat"] = 99;
  v["bag"][0]["tier"] = 1;
  // If the fixture's bag had no golden-buffalo this would stay 0 and point at the symbol whose
  // tier must remain 1, so the last tier check would fail rather than pass by luck.
  int buffalo = 0;
  for (std::size_t i = 0; i < v["bag"].size(); ++i)
    if (v["bag"][i]["kind"] == "golden-buffalo") buffalo = static_cast<int>(i);
  v["bag"][buffalo]["tier"] = 1;  // a fixed rarity is never upgraded
  std::string why;
  auto loaded = load(v, &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(loaded->forks, (std::vector<int>{1, 2, 2, 2, 1, 1, 1}));
  EXPECT_EQ(loaded->fight.maxHp, 120);
  EXPECT_EQ(loaded->fight.snub, "");
  EXPECT_EQ(loaded->fight.dozing, 1);
  EXPECT_EQ(loaded->gaugeRound->lull, 2);
  EXPECT_EQ(loaded->heat, 5);
  EXPECT_EQ(loaded->bag[0].tier, 1);
  EXPECT_EQ(loaded->bag[static_cast<std::size_t>(buffalo)].tier, 0);
  // The unknown key is accepted on loading but not carried into the next save.
  EXPECT_EQ(runToJson(*loaded).count("levels"), 0u);
}

// The arrival summary of a place: typed, stored as the summary object, and
// read from the saves that kept it as written.
TEST_F(StoredRun, ArrivalSummaryIsTypedAndChecked) {
  // steal and jams are set in one half and left at their defaults in the other, so a mix-up of
  // before and after would show in the comparison.
  run.arrival = Arrival{.before = {.coins = 40, .spin = 6, .health = 120, .bounty = 30, .bag = 20},
                        .after = {.coins = 25, .spin = 8, .health = 132, .bounty = 30, .steal = 2, .jams = 1, .bag = 22},
                        .added = {{"devils-due", 2}}};
  Json v = stored();
  EXPECT_EQ(v["arrival"]["after"]["health"], 132);
  EXPECT_EQ(v["arrival"]["added"][0], (Json{{"kind", "devils-due"}, {"count", 2}}));
  std::string why;
  // Goes through text, as a save does, so the loader sees numbers as the parser types them.
  auto loaded = load(Json::parse(v.dump()), &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(loaded->arrival, run.arrival);

  // As older saves hold it: null for none, or figures left out.
  Json old = stored();
  old["arrival"] = nullptr;
  ASSERT_TRUE(load(old));
  EXPECT_FALSE(load(old)->arrival);
  // Figures may be missing from either half, and so may the whole added list, which then reads as
  // empty.
  old["arrival"] = {{"before", {{"coins", 9}}}, {"after", {{"coins", 4}, {"bag", 21}}}};
  auto partial = load(old, &why);
  ASSERT_TRUE(partial) << why;
  EXPECT_EQ(partial->arrival->before.coins, 9);
  EXPECT_EQ(partial->arrival->after.bag, 21);
  EXPECT_TRUE(partial->arrival->added.empty());

  struct Case {
    const char* name;
    Json arrival;
    const char* why;
  };
  // The expected text is compared in full, so the loader must name the exact path of the fault,
  // such as arrival.after.coins. A count of 0 is refused because an entry for a symbol says that
  // at least one was added.
  const Case cases[] = {
      {"not an object", Json::array(), "arrival is not an object"},
      {"figures not an object", {{"before", 3}}, "arrival.before is not an object"},
      {"a figure as text", {{"after", {{"coins", "12"}}}}, "arrival.after.coins is not a whole number"},
      {"a negative bag", {{"after", {{"bag", -1}}}}, "arrival.after.bag is out of range"},
      {"added not a list", {{"added", {{"kind", "devils-due"}}}}, "arrival.added is not a list"},
      {"an unknown symbol added", {{"added", {{{"kind", "cactus-jack"}, {"count", 1}}}}},
       "arrival.added names an unknown symbol \"cactus-jack\""},
      {"none added", {{"added", {{{"kind", "devils-due"}, {"count", 0}}}}}, "arrival.added.count is out of range"},
  };
  for (const auto& c : cases) {
    Json bad = stored();
    bad["arrival"] = c.arrival;
    std::string refused;
    EXPECT_FALSE(load(bad, &refused)) << c.name;
    EXPECT_EQ(refused, c.why) << c.name;
  }
}

TEST_F(StoredRun, AnOldTrailOneStretchShortIsCompletedFromACopyOfTheSeed) {
  std::int32_t seenSeed = 0;
  // Replaces the catalog's draw with one that notes its seed and answers in places the save does
  // not use together. A church and saloon pair in the result can then have come from this draw
  // alone, while the saved pairs are bank and saloon.
  catalog->drawTrail = [&](std::int32_t seed, const std::vector<int>& forks) {
    seenSeed = seed;
    std::vector<std::vector<std::string>> trail;
    for (int n : forks)
      for (int i = 0; i < n; ++i) trail.push_back({"church", "saloon"});
    return trail;
  };
  Json v = stored();
  v.erase("forks");
  v["trail"] = Json::array();
  // Nine pairs, where the filled-in fork counts add up to ten.
  for (int i = 0; i < 9; ++i) v["trail"].push_back({"bank", "saloon"});
  auto loaded = load(v);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(seenSeed, run.seed);
  // Completing the trail must not move the run's own generator on, or the random results after
  // loading would differ from those the save was heading for.
  EXPECT_EQ(loaded->seed, run.seed);
  ASSERT_EQ(loaded->trail.size(), 10u);
  EXPECT_EQ(loaded->trail.back(), (std::vector<std::string>{"church", "saloon"}));
  // Two stretches short is too short.
  v["trail"].erase(0);
  // Eight pairs are left, and the loader refuses the save instead of drawing two.
  EXPECT_FALSE(load(v));
}

TEST_F(StoredRun, UnbankedStampedeCoinsLeaveThePurse) {
  Json v = stored();
  v["phase"] = "stampede";
  v["coins"] = 30;
  // The round has no banked key, so its 45 coins are taken out of the purse again. 30 - 45 would
  // be negative, so the purse stops at 0, and the round comes back marked as banked.
  v["stampedeRound"] = {{"remaining", 2}, {"damage", 10}, {"coins", 45}, {"first", true}, {"locked", Json::array()}};
  auto loaded = load(v);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->coins, 0);
  EXPECT_EQ(loaded->stampedeRound->banked, true);
}

TEST_F(StoredRun, BonusRoundsAreCheckedAgainstTheirPhase) {
  Json v = stored();
  v["phase"] = "buffalo-spin";
  // The round leaves out base, which makes the loader work it out from the bag.
  v["spinRound"] = {{"wedges", {"cowboy", "gold"}}, {"remaining", 2}, {"multiplier", 1}, {"spins", 0},
                    {"landed", 1}, {"totals", {{"shoot", 0}, {"guard", 0}, {"pays", 0}}}, {"ring", 3}};
  auto loaded = load(v);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->spinRound->wedges, (std::vector<std::string>{"cowboy", "gold"}));
  // The bag's worth: 2 six-shooters and a dynamite (3 + 3 + 5), 3 pears (9), nuggets and pickaxe (1 + 1 + 3).
  EXPECT_EQ(loaded->spinRound->base, (Amounts{11, 9, 5}));
  // Two wedges have the indexes 0 and 1, so 2 points past the end.
  v["spinRound"]["landed"] = 2;
  EXPECT_FALSE(load(v));

  Json hunt = stored();
  hunt["phase"] = "buffalo-hunt";
  Json deck = Json::array();
  // Odd cards are shoot and even ones guard. The picks 1 and 3 are thus two shoot cards worth 4
  // each, which agrees with the total of 8 below.
  for (int i = 0; i < 9; ++i) deck.push_back(i % 2 ? "shoot" : "guard");
  hunt["huntRound"] = {{"deck", deck}, {"picked", {1, 3}}, {"shots", 3},
                       {"values", {{"shoot", 4}, {"guard", 2}, {"pays", 1}}},
                       {"totals", {{"shoot", 8}, {"guard", 0}, {"pays", 0}}}};
  EXPECT_TRUE(load(hunt));
  // The same card cannot be turned twice, even though both indexes lie within the deck.
  hunt["huntRound"]["picked"] = {1, 1};
  EXPECT_FALSE(load(hunt));
}

}  // namespace
}  // namespace jamboree::rules
