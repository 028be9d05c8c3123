// The prize opener's plan: which box opens for the run on screen, what it
// holds and how it is taken, the order its cards turn, the fan's layout and
// the button's words; and its sheet's numbers.
#include <gtest/gtest.h>

#include "../screens/screen_fixture.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/places/places.hpp"
#include "rules/prizes/prizes.hpp"
#include "view/opener/opener_sheet.hpp"
#include "view/opener/opening.hpp"

// Checks the planning behind the prize opener without playing the show. The helpers build runs in
// a chosen state, mostly through the real rules with a fixed seed; `useOf` asks whether a box
// opens at all, and `openingOf` asks for the full plan of a named use. Later tests take the parts
// of a plan one by one: the order the cards turn, the fan's layout, the button's words, and the
// numbers in the sheet. Prizes made by `card` keep the ordering tests independent of the game's
// content.
extern const char* const kOpenerSheet;

namespace jamboree::view::opener {
namespace {

using screens::testing::shippedCatalog;
using screens::testing::shippedContent;

// A `UiState` left at its defaults opens no box, so tests that expect one need this screen set.
rules::UiState onRun() {
  rules::UiState ui;
  ui.screen = "run";
  return ui;
}

// A run standing at one of the church's boxes (from a new run's own gifts).
rules::RunPtr churchRun(const std::string& phase, int heat = 0) {
  const auto& cat = *shippedCatalog();
  auto r = std::make_shared<rules::Run>(rules::newRun(5, heat, cat));
  rules::RunPtr run = r;
  if (run->phase == "church") {
    // The run is copied, changed and swapped in, so the value `r` points to stays as the rules
    // made it.
    auto c = std::make_shared<rules::Run>(*run);
    c->phase = "booster";
    run = c;
  }
  if (phase == "booster") return run;
  // Each return below stops at one box. A phase that matches none of them falls through to the
  // vault pick, which leads to the potion at heat 1; callers who need that phase assert it.
  run = rules::openSaddlebag(run, cat);
  if (phase == "draft") return run;
  while (run->phase == "draft") run = rules::draftPick(run, run->offer.front(), cat);
  if (phase == "vault") return run;
  return rules::vaultPick(run, run->offer.front(), cat);
}

// Returns nothing when no box should open for this run and screen.
std::optional<std::string> useOf(const rules::Run& run, const rules::UiState& ui,
                                 std::vector<rules::AddedSymbols> curses = {}) {
  return openingUse({run, ui, *shippedCatalog(), shippedContent(), std::move(curses)});
}

Opening openingOf(const std::string& use, const rules::Run& run, std::vector<rules::AddedSymbols> curses = {}) {
  return openingFor(use, {run, onRun(), *shippedCatalog(), shippedContent(), std::move(curses)});
}

// A run at a place of the given kind holding an offer.
rules::Run atPlace(const std::string& does, std::vector<std::string> offer) {
  // Starts as a copy of a valid run that is past the draft, so only the fields about the place
  // need setting. The first place of the wanted kind is used.
  rules::Run run = *churchRun("vault");
  run.phase = "place";
  for (const auto& place : shippedCatalog()->placeList)
    if (place.does == does) {
      run.place = place.id;
      break;
    }
  run.offer = std::move(offer);
  run.picks = 1;
  return run;
}

// The first ids in the content's own order, so repeated calls agree; fewer come back if the
// content has fewer than `n`.
std::vector<std::string> charmIds(int n) {
  std::vector<std::string> out;
  for (const auto& c : shippedContent().charms.ids()) {
    // The cast keeps the comparison between signed numbers.
    if (static_cast<int>(out.size()) == n) break;
    out.push_back(c);
  }
  return out;
}

TEST(OpenerUse, FollowsThePhaseAndThePlace) {
  const auto booster = churchRun("booster");
  const auto draft = churchRun("draft");
  const auto vault = churchRun("vault");
  rules::Run potion = *vault;
  potion.phase = "potion";
  potion.offer = {"black-cat"};
  // Same phase as the potion but with no cards on offer, which must open nothing.
  rules::Run emptyPotion = potion;
  emptyPotion.offer.clear();
  rules::Run map = *vault;
  map.phase = "map";
  rules::Run bag = atPlace("symbol", {"prickly-pear:0", "prickly-pear:0", "prickly-pear:0"});
  rules::Run loot = atPlace("charm", charmIds(3));
  rules::Run swapping = loot;
  // A pending swap means a charm has already been chosen, so the loot box must not open again.
  swapping.swap = loot.offer.front();
  rules::UiState title;
  // Riding in left an arrival on record: its show plays before the box opens.
  rules::Run arrived = loot;
  arrived.arrival = rules::Arrival{};
  arrived.arrival->before.coins = 40;
  // Worked out after the arrival has been filled in, so that it names this very visit.
  const std::string visit = rules::arrivalVisit(arrived);
  // Makes the screen's record of an arrival show: which visit it belonged to and whether it has
  // finished.
  const auto shown = [](const std::string& v, bool done) {
    rules::UiState u = onRun();
    u.arrivalShow = rules::Json{{"visit", v}, {"rows", 1}, {"done", done}};
    return u;
  };

  struct Case {
    const char* name;
    // The case refers to a run and does not copy it, so the runs have to be locals that outlive
    // the table.
    const rules::Run& run;
    rules::UiState ui;
    std::optional<std::string> want;
  };
  // An arrival holds the box back until its own show is done. A finished show for an earlier visit
  // does not count, so both the visit and the done flag have to match.
  const Case cases[] = {
      {"the saddlebag", *booster, onRun(), "booster"},
      {"the strongbox", *draft, onRun(), "draft"},
      {"the safe", *vault, onRun(), "vault"},
      {"the potion", potion, onRun(), "potion"},
      {"an empty potion", emptyPotion, onRun(), std::nullopt},
      {"the map", map, onRun(), std::nullopt},
      {"off the run screen", *booster, title, std::nullopt},
      {"a trading post", bag, onRun(), "bag"},
      {"a general store", loot, onRun(), "loot"},
      {"a swap pending", swapping, onRun(), std::nullopt},
      {"an arrival not yet shown", arrived, onRun(), std::nullopt},
      {"the arrival still playing", arrived, shown(visit, false), std::nullopt},
      {"an earlier visit's show", arrived, shown("bank@0/1/80/23", true), std::nullopt},
      {"the arrival shown", arrived, shown(visit, true), "loot"},
  };
  for (const Case& c : cases) EXPECT_EQ(useOf(c.run, c.ui), c.want) << c.name;

  // Curses a risky place added and not yet shown come first, as a potion.
  EXPECT_EQ(useOf(loot, onRun(), {{"black-cat", 2}}), "potion");
}

TEST(OpenerUse, EachUseOpensItsBox) {
  // Eight uses share four kinds of box, so a use and its box are not interchangeable.
  const std::pair<const char*, const char*> boxes[] = {{"booster", "saddlebag"}, {"draft", "strongbox"},
                                                       {"vault", "safe"},        {"potion", "potion"},
                                                       {"bag", "saddlebag"},     {"loot", "strongbox"},
                                                       {"grave", "safe"},        {"gift", "strongbox"}};
  for (auto [use, box] : boxes) EXPECT_EQ(boxOf(use), box) << use;
}

TEST(OpenerParameters, ChurchBoxes) {
  const Opening bag = openingOf("booster", *churchRun("booster"));
  EXPECT_EQ(bag.box, "saddlebag");
  EXPECT_EQ(bag.prizes.size(), 3u);
  // An empty `take` means the box is taken whole, with no choice and no count.
  EXPECT_FALSE(bag.take);
  EXPECT_FALSE(bag.together);
  EXPECT_EQ(bag.collectWords, "TAKE ALL 3");
  EXPECT_FALSE(bag.darkOnEntry);
  EXPECT_FALSE(bag.outBlack);
  EXPECT_FALSE(choosing(bag));

  const Opening box = openingOf("draft", *churchRun("draft"));
  EXPECT_EQ(box.take, 3);
  EXPECT_TRUE(box.together);
  EXPECT_EQ(box.takeWords, "TAKE CHARM");
  // Three takes from three cards leave nothing to choose, so the button speaks of all of them and
  // ignores `takeWords`.
  EXPECT_EQ(buttonWords(box, 0, false), "TAKE ALL 3");

  // The safe at heat 0 is the last box before the map; at heat 1 a potion follows.
  const Opening safe = openingOf("vault", *churchRun("vault"));
  EXPECT_EQ(safe.take, 1);
  EXPECT_TRUE(safe.together);
  EXPECT_EQ(safe.takeWords, "TAKE TROPHY");
  EXPECT_TRUE(safe.outBlack);
  EXPECT_DOUBLE_EQ(safe.lingerS, 0.5);
  // One take from three cards is a real choice, unlike the strongbox above.
  EXPECT_TRUE(choosing(safe));
  const auto hot = churchRun("vault", 1);
  // Only the last box of the visit goes to black; here the potion is still to come.
  EXPECT_FALSE(openingOf("vault", *hot).outBlack);

  const auto cursed = churchRun("potion", 1);
  // The helper's last step gives a potion only when the heat calls for it, so this is checked
  // before a potion is planned.
  ASSERT_EQ(cursed->phase, "potion");
  const Opening potion = openingOf("potion", *cursed);
  EXPECT_TRUE(potion.outBlack);
  // The number of curses comes from the rules, so the expected words follow the cards in the plan.
  // A single curse is named without a count.
  EXPECT_EQ(potion.collectWords, potion.prizes.size() == 1 ? "TAKE CURSE"
                                                           : "TAKE " + std::to_string(potion.prizes.size()) + " CURSES");
}

TEST(OpenerParameters, PlaceBoxes) {
  const Opening bag = openingOf("bag", atPlace("symbol", {"prickly-pear:0", "prickly-pear:0", "prickly-pear:0", "prickly-pear:0"}));
  // Unlike the church's saddlebag, a bag at a place starts in the dark and also ends in black.
  EXPECT_TRUE(bag.darkOnEntry);
  EXPECT_TRUE(bag.outBlack);
  EXPECT_EQ(bag.collectWords, "TAKE ALL 4");

  rules::Run store = atPlace("charm", charmIds(3));
  const Opening loot = openingOf("loot", store);
  EXPECT_EQ(loot.take, 1);
  EXPECT_EQ(loot.leave, "SKIP");
  EXPECT_TRUE(loot.darkOnEntry);
  // The words change with the pick: first what can be chosen, then what the press will take.
  EXPECT_EQ(buttonWords(loot, 0, false), "CHOOSE 1 OF 3");
  EXPECT_EQ(buttonWords(loot, 0, true), "TAKE CHARM");

  // A full rack of charms makes the take a swap: no black at the end.
  rules::Run full = store;
  full.charms.clear();
  // Fills the rack with charms that are not on offer, up to the number of slots the run has, so
  // that any take needs a swap.
  for (const auto& id : charmIds(12))
    if (std::find(store.offer.begin(), store.offer.end(), id) == store.offer.end() &&
        static_cast<int>(full.charms.size()) < rules::charmSlots(full, *shippedCatalog()))
      full.charms.push_back(id);
  EXPECT_FALSE(openingOf("loot", full).outBlack);

  // A place's curses: at most five of one kind, only shown.
  const Opening curses = openingOf("potion", store, {{"black-cat", 7}});
  EXPECT_TRUE(curses.placePotion);
  // Seven curses are cut to five cards, and the button counts the cards shown, not the curses
  // added.
  EXPECT_EQ(curses.prizes.size(), 5u);
  EXPECT_EQ(curses.collectWords, "TAKE 5 CURSES");
  EXPECT_FALSE(curses.outBlack);
}

TEST(OpenerParameters, ABoxHoldsOneToFiveCards) {
  // The counts just below and just above the allowed range, so both limits are tested.
  for (int n : {0, 6}) {
    rules::Run run = atPlace("symbol", std::vector<std::string>(static_cast<std::size_t>(n), "prickly-pear:0"));
    try {
      openingOf("bag", run);
      ADD_FAILURE() << n << " prizes opened";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "openPrize: " + std::to_string(n) + " prizes; a reveal shows 1 to 5");
    }
  }
}

// Builds a prize with only the fields the ordering looks at. A rarity missing from the table gets
// rank 4, one above legendary.
Prize card(const std::string& rarity, long tier = 0, bool climax = false) {
  Prize p;
  p.card.rarity = rarity;
  p.card.tier = tier;
  static const std::map<std::string, int> ranks{{"common", 0}, {"rare", 1}, {"epic", 2}, {"legendary", 3}};
  // `contains` goes first because `at` throws for a missing key.
  p.rank = ranks.contains(rarity) ? ranks.at(rarity) : 4;
  p.climax = climax;
  return p;
}

TEST(OpenerFaceUp, PlainByRarityThenTheClimaxCards) {
  struct Case {
    const char* name;
    std::vector<Prize> prizes;
    bool together;
    std::vector<int> plain, climax;
  };
  // In the first case the places of the commons are 1 and 3 and those of the rares 0 and 2, so
  // equal cards keep their places: 1, 3, 0, 2. Climax cards are sorted by rank as well, so the
  // epic at 2 turns before the legendary at 0. When cards are taken together the climax mark is
  // ignored and all of them go into the plain list.
  const Case cases[] = {
      {"by rarity, then place", {card("rare"), card("common"), card("rare"), card("common")}, false, {1, 3, 0, 2}, {}},
      {"by tier within a rarity", {card("common", 1), card("common", 0)}, false, {1, 0}, {}},
      {"climax cards last",
       {card("legendary", 0, true), card("common"), card("epic", 0, true), card("rare")},
       false,
       {1, 3},
       {2, 0}},
      {"together: no climax", {card("epic", 0, true), card("common")}, true, {1, 0}, {}},
      {"unknown rarities after legendary", {card("cursed"), card("legendary")}, false, {1, 0}, {}},
  };
  for (const Case& c : cases) {
    const FaceUpOrder o = faceUpOrder(c.prizes, c.together);
    EXPECT_EQ(o.plain, c.plain) << c.name;
    EXPECT_EQ(o.climax, c.climax) << c.name;
  }
  // The game's own cards: a trophy is a climax card.
  EXPECT_TRUE(prizeOf("detonator", shippedContent()).climax);
}

TEST(OpenerFaceUp, RanksFollowTheGamesRarities) {
  // Common to legendary in order; trophies, curses and the rest share the top rank.
  const std::map<std::string, int> ranks{{"common", 0}, {"rare", 1}, {"epic", 2}, {"legendary", 3}};
  for (const auto& id : shippedContent().charms.ids()) {
    const Prize p = prizeOf(id, shippedContent());
    // The expected rank comes from the card's own rarity text, so the loop also holds for charms
    // added later.
    EXPECT_EQ(p.rank, ranks.contains(p.card.rarity) ? ranks.at(p.card.rarity) : 4) << id;
  }
  for (const char* key : {"prickly-pear:0", "fools-gold", "detonator"}) {
    const Prize p = prizeOf(key, shippedContent());
    EXPECT_EQ(p.rank, ranks.contains(p.card.rarity) ? ranks.at(p.card.rarity) : 4) << key;
  }
  // The loop above would accept a changed rarity, since its expectation moves with it. These two
  // lines fix the rank itself.
  EXPECT_EQ(prizeOf("fools-gold", shippedContent()).rank, 4);
  EXPECT_EQ(prizeOf("detonator", shippedContent()).rank, 4);
}

TEST(OpenerFan, CentredTurnedAndShrunkToFit) {
  // Three cards on a laptop: full size, 122 apart, the outer ones turned and lower.
  const float wide = 1280 * 720 / 800.f;
  const auto three = fanLayout(3, wide, 720);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_FLOAT_EQ(three[1].x, wide / 2);
  EXPECT_FLOAT_EQ(three[1].y, 720 * 0.62f);
  // The spacing of 122 is a card's 108 plus a gap of 14.
  EXPECT_FLOAT_EQ(three[0].x, wide / 2 - 122);
  EXPECT_FLOAT_EQ(three[2].x, wide / 2 + 122);
  EXPECT_FLOAT_EQ(three[0].y, 720 * 0.62f + 22);
  EXPECT_FLOAT_EQ(three[0].scale, 1);
  // The outer cards lean away from each other by 12 degrees, with the left one negative; rotations
  // are in radians.
  EXPECT_NEAR(three[0].rotation, -12 * 3.14159265 / 180, 1e-6);
  EXPECT_NEAR(three[2].rotation, 12 * 3.14159265 / 180, 1e-6);
  // On a phone the same three shrink a little to keep clear of the edges.
  const auto phone = fanLayout(3, 390, 844);
  // Three cards need 3 x 108 + 2 x 14 = 352, and a 390 wide phone less 24 on each side offers 342.
  EXPECT_FLOAT_EQ(phone[0].scale, 342.f / 352);
  // Half a card is 54 before scaling, so this is the left edge of the first card.
  EXPECT_NEAR(phone[0].x - 54 * phone[0].scale, 24, 1e-3);

  // Five cards on a phone shrink together and keep 24 from the edges.
  const auto five = fanLayout(5, 390, 844);
  // The same sum for five cards: 342 / 596, about 0.57. One scale applies to the whole fan, gaps
  // included.
  const float s = (390 - 48) / (5 * 108.f + 4 * 14.f);
  for (const auto& c : five) EXPECT_FLOAT_EQ(c.scale, s);
  EXPECT_NEAR(five[0].x - 54 * s, 24, 1e-3);
  EXPECT_NEAR(five[4].x + 54 * s, 390 - 24, 1e-3);
  // On a laptop they keep their size.
  for (const auto& c : fanLayout(5, 1280 * 720 / 800.f, 720)) EXPECT_FLOAT_EQ(c.scale, 1);
  // One card stands straight in the middle.
  const auto one = fanLayout(1, 390, 844);
  EXPECT_FLOAT_EQ(one[0].x, 195);
  EXPECT_FLOAT_EQ(one[0].rotation, 0);
}

TEST(OpenerButton, Words) {
  Opening all;
  all.prizes.resize(5);
  all.collectWords = "TAKE ALL 5";
  Opening pick = all;
  pick.take = 1;
  pick.takeWords = "TAKE TROPHY";
  Opening skip = all;
  // A single card with a way to leave it is still a choice, so it reads CHOOSE 1 OF 1 and not a
  // plain take.
  skip.prizes.resize(1);
  skip.take = 1;
  skip.leave = "SKIP";
  skip.takeWords = "TAKE CHARM";
  Opening two = all;
  two.take = 2;
  struct Case {
    // A reference, so the openings above must stay alive as long as the table.
    const Opening& o;
    int taken;
    bool picked;
    std::string want;
  };
  // In the last case one of two takes is already used: 2 - 1 = 1 left to choose, from 5 - 1 = 4
  // cards.
  const Case cases[] = {
      {all, 0, false, "TAKE ALL 5"},      {all, 0, true, "TAKE ALL 5"},   {pick, 0, false, "CHOOSE 1 OF 5"},
      {pick, 0, true, "TAKE TROPHY"},     {skip, 0, false, "CHOOSE 1 OF 1"}, {skip, 0, true, "TAKE CHARM"},
      {two, 1, false, "CHOOSE 1 OF 4"},
  };
  for (const Case& c : cases) EXPECT_EQ(buttonWords(c.o, c.taken, c.picked), c.want);
}

TEST(OpenerSheet, ReadsNumbersListsAndBoxes) {
  const OpenerSheet sheet(kOpenerSheet);
  EXPECT_DOUBLE_EQ(sheet.number("--box-w"), 180);
  // A box's own rule overrides the general value of 180 read above.
  EXPECT_DOUBLE_EQ(sheet.number("--box-w", "safe"), 236);
  EXPECT_DOUBLE_EQ(sheet.number("--dark-in"), 0.25);
  EXPECT_DOUBLE_EQ(sheet.at("--tap-squash", 2), 0.24);
  // An index past the end of a list gives its last number, so 9 reads the same as 2.
  EXPECT_DOUBLE_EQ(sheet.at("--tap-squash", 9), 0.24);
  EXPECT_DOUBLE_EQ(sheet.at("--tap-jolt", 1), 6);

  const OpenerSheet ms(":root { --gap: 40ms; --list: 1 2px 3s; }");
  // Milliseconds are turned into seconds, while px and s are simply dropped from the number.
  EXPECT_DOUBLE_EQ(ms.number("--gap"), 0.04);
  EXPECT_EQ(ms.list("--list"), (std::vector<double>{1, 2, 3}));
}

TEST(OpenerSheet, ABadNumberIsNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  // These fail while the sheet is being built, before a number is asked for, and a rule for one
  // box is checked as well as the root. Hexadecimal and nan are listed because common number
  // parsers such as `strtod` accept both.
  const Case cases[] = {
      {":root { --dark: lots; }", "opener.css: --dark is not a number"},
      {":root { --dark: 0.9; }\n.safe { --box-w: wide; }", "opener.css: --box-w is not a number"},
      {":root { --fall: 0x20; }", "opener.css: --fall is not a number"},
      {":root { --fall: nan; }", "opener.css: --fall is not a number"},
  };
  for (const Case& c : cases) {
    try {
      OpenerSheet sheet(c.text);
      ADD_FAILURE() << c.text << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  // A sheet that lacks a number can still be built; the error comes only when that number is read.
  const OpenerSheet sheet(":root { --dark: 0.9; }");
  try {
    sheet.number("--fall");
    ADD_FAILURE() << "a missing number was read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "opener.css: no --fall in :root; add it there");
  }
}

}  // namespace
}  // namespace jamboree::view::opener
