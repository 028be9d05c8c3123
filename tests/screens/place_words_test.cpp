// The place screens' words and figures: the texts with their placeholders,
// the arrival ledger's order, colours and risk, the place's words per kind,
// the trade's sub line with its spent form, and the preview strip.
#include "screens/place/place_words.hpp"

#include "place_fixture.hpp"
#include "rules/places/bag_trades.hpp"

namespace jamboree::screens {
namespace {

using testing::atFork;
using testing::bagOf;
using testing::rideIn;
using testing::shippedCatalog;
using testing::shippedContent;

// Fills the texts from the shipped content and checks both ways a lookup can fail, a missing value
// and an unknown key.
TEST(PlaceWords, TextsFillTheirPlaceholdersAndNameWhatIsMissing) {
  const auto& c = shippedContent();
  EXPECT_EQ(placeText(c, "onward", {{"outlaw", "GREED"}, {"health", "150"}}), "Next: GREED, 150 health.");
  EXPECT_EQ(placeText(c, "merge-rule", {{"pips", pipsText()}}),
            "two of a symbol at one tier become one at the next, wearing a pip more (1 pip x2)");
  EXPECT_EQ(pipsText(), "1 pip x2");
  // The call must throw. If it does not, FAIL ends the test; if it does, the message is compared
  // whole, because it has to name both the text and the placeholder for whoever edits the content.
  try {
    placeText(c, "onward", {{"outlaw", "GREED"}});
    FAIL() << "a missing placeholder is an error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "location text \"onward\": missing {health}");
  }
  try {
    placeText(c, "no-such-text");
    FAIL() << "an unknown key is an error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "unknown location text \"no-such-text\"");
  }
}

// Puts together the before and after figures with the symbols gained. Leaving out the last
// argument means that none were added.
rules::Arrival arrival(rules::ArrivalFigures before, rules::ArrivalFigures after, std::vector<rules::AddedSymbols> added = {}) {
  return {before, after, std::move(added)};
}

// A figure gets a row only if it changed. The bad rows come first, then the bag, then the good
// ones, so the price is read before the gain.
TEST(PlaceWords, TheLedgerStampsBadRowsThenTheBagThenGoodRows) {
  const auto& c = shippedContent();
  const rules::ArrivalFigures base{.coins = 100, .spin = 6, .health = 125, .bounty = 25, .steal = 0, .jams = 0, .income = 0, .bag = 20};
  struct Case {
    const char* name;
    rules::ArrivalFigures after;
    std::vector<rules::AddedSymbols> added;
    std::vector<std::string> order;
    std::vector<bool> good;
    // The verdict is tested twice for the same rows, without calm and with it.
    bool risky, riskyCalm;
  };
  // Copies the base figures and lets a case change just the ones it is about, so every other
  // figure stays equal and should give no row.
  auto with = [&](auto fn) {
    rules::ArrivalFigures f = base;
    fn(f);
    return f;
  };
  // Whether a rise is good depends on the figure: coins, bounty and income going up are good,
  // while spin, health, steal and jams going up are bad. The cursed mine is the one case where
  // calm changes the verdict, since its only bad row is the bag. The mixed case changes coins
  // first but must still list them after the bag.
  const std::vector<Case> cases{
      {"bank", with([](auto& f) { f.coins = 125; }), {}, {"coins"}, {true}, false, false},
      {"cemetery", with([](auto& f) { f.coins = 60; }), {}, {"coins"}, {false}, true, true},
      {"bounty board", with([](auto& f) { f.health = 150; f.bounty = 50; }), {}, {"health", "bounty"}, {false, true}, true, true},
      {"cursed mine", with([](auto& f) { f.bag = 23; }), {{"fools-gold", 3}}, {"bag"}, {false}, true, false},
      {"everything at once",
       with([](auto& f) { f.coins = 130; f.spin = 8; f.steal = 5; f.jams = 1; f.income = 3; f.bag = 22; }),
       {{"dust", 2}},
       {"spin", "steal", "jams", "bag", "coins", "income"},
       {false, false, false, false, true, true},
       true,
       true},
      {"nothing changed", base, {}, {}, {}, false, false}};
  for (const Case& k : cases) {
    const auto rows = ledgerRows(arrival(base, k.after, k.added), c);
    std::vector<std::string> order;
    std::vector<bool> good;
    for (const auto& r : rows) {
      order.push_back(r.figure);
      good.push_back(r.good);
    }
    EXPECT_EQ(order, k.order) << k.name;
    EXPECT_EQ(good, k.good) << k.name;
    EXPECT_EQ(riskyArrival(rows, false), k.risky) << k.name;
    EXPECT_EQ(riskyArrival(rows, true), k.riskyCalm) << k.name;
  }
}

TEST(PlaceWords, LedgerRowsShowWasAndNowWithTheirMarks) {
  const rules::ArrivalFigures before{.coins = 100, .spin = 6, .health = 125, .bounty = 25, .steal = 0, .jams = 0, .income = 0, .bag = 20};
  rules::ArrivalFigures after = before;
  after.coins = 60;
  after.steal = 5;
  after.income = 2;
  after.bag = 23;
  // Coins go down here, so their row is a bad one and comes first, ahead of the steal and the bag.
  // The income is the only gain and comes last.
  const auto rows = ledgerRows(arrival(before, after, {{"fools-gold", 3}}), shippedContent());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "COINS");
  EXPECT_EQ(rows[0].wasText + ">" + rows[0].nowText, "100>60");
  EXPECT_TRUE(rows[0].coin);
  EXPECT_EQ(rows[1].name, "STEALS A TURN");
  // Figures counted per turn carry a plus sign, even at zero, while coins and bag are plain
  // totals. Joining was and now into one string makes a failure show both.
  EXPECT_EQ(rows[1].wasText + ">" + rows[1].nowText, "+0>+5");
  EXPECT_FALSE(rows[1].coin);
  EXPECT_EQ(rows[2].name, "BAG");
  EXPECT_EQ(rows[2].wasText + ">" + rows[2].nowText, "20>23");
  // Each card holds the symbol's kind, its picture name made by putting "symbol-" before the kind,
  // and how many were added.
  EXPECT_EQ(rows[2].added, (std::vector<AddedCard>{{"fools-gold", "symbol-fools-gold", 3}}));
  EXPECT_EQ(rows[3].name, "COINS A TURN");
  EXPECT_EQ(rows[3].nowText, "+2");
  // The coin mark goes on the coins and the income but not on the steal row.
  EXPECT_TRUE(rows[3].coin);
}

// Each kind of place puts its own sentence before the shared line about the next outlaw.
TEST(PlaceWords, ThePlaceSaysWhatItDidByKind) {
  const auto& c = shippedContent();
  const auto& catalog = *shippedCatalog();
  // With one outlaw beaten, the next is Gluttony at 125 health. The line is shared by the places
  // that leave that health alone.
  const std::string onward = "Next: GLUTTONY, 125 health.";

  rules::RunPtr bank = rideIn(atFork("bank"), "bank");
  EXPECT_EQ(placeSubText(*bank, c, catalog), onward);

  rules::Run noPairs = atFork("blacksmith");
  bagOf(noPairs, {"prickly-pear", "six-shooter", "gold-nugget"});
  rules::RunPtr smith = rideIn(noPairs, "blacksmith");
  EXPECT_EQ(placeSubText(*smith, c, catalog), "You hold no pair to merge. " + onward);

  rules::RunPtr board = rideIn(atFork("bounty-board"), "bounty-board");
  // The board raises the health to 150 on the way in, and the line reads the run as it is after
  // the arrival, so the shared text cannot be used.
  EXPECT_EQ(placeSubText(*board, c, catalog), "GLUTTONY is worth 2 times the bounty. Next: GLUTTONY, 150 health.");

  rules::Run shack = atFork("dynamite-shack");
  rules::RunPtr shook = rideIn(shack, "dynamite-shack");
  EXPECT_EQ(placeSubText(*shook, c, catalog), "A reel and a row: wider and taller. " + onward);

  rules::Run wheel = atFork("wheelwright");
  rules::RunPtr wheeled = rideIn(wheel, "wheelwright");
  // Until the player has chosen, the text only asks. The line about the next outlaw appears once a
  // growth is passed in, as below.
  EXPECT_EQ(placeSubText(*wheeled, c, catalog), "Grow the machine: a row for more lines, or a reel for longer ones.");
  EXPECT_EQ(placeSubText(*wheeled, c, catalog, "reel"), "Another reel: every line takes a symbol more. " + onward);
}

// The run is set up by hand instead of ridden in, so that the route names the door while the place
// is the one behind it. That mismatch is what the text looks for.
TEST(PlaceWords, TheUnmarkedDoorIsNamedBeforeThePlaceItLedTo) {
  const auto& c = shippedContent();
  rules::Run run = atFork("bank");
  run.phase = "place";
  run.route = {"unmarked-door"};
  run.place = "cemetery";
  run.cuts = 4;
  // The trailing space belongs to the result, since the place's own words are joined straight on
  // to it.
  EXPECT_EQ(throughText(run, c), "Through the Unmarked Door: the Cemetery! ");
  // With no cuts left the cemetery has its closing sentence, and the door's text must still stand
  // in front of it.
  run.cuts = 0;
  EXPECT_EQ(placeSubText(run, c, *shippedCatalog()).rfind("Through the Unmarked Door: the Cemetery! That's all that'll be buried.", 0), 0u);
  // When the route ends with a real place there was no door, and the text is empty.
  run.route = {"cemetery"};
  EXPECT_EQ(throughText(run, c), "");
}

TEST(PlaceWords, TheTradeSubLineCountsWhatIsLeftAndSaysWhenItIsSpent) {
  const auto& c = shippedContent();
  // left is the number of uses remaining. spent means the trade is over, and stuck tells that it
  // ended for want of anything to work on and not for want of uses.
  struct Case {
    const char* does;
    int left;
    bool spent, stuck, trophy;
    int capacity, give;
    const char* line;
  };
  // Uses at 0 read "NO ... LEFT", but a stuck trade reads "NOTHING LEFT TO ..." even with a use
  // remaining. The plural follows the count, and WISHES shows that it is not always a bare S. The
  // barter and the level-all have fixed lines without a count. For a swap, the trophy wording wins
  // over the capacity line although the capacity is still given.
  static const Case cases[] = {
      {"upgrade", 1, false, false, false, 0, 0, "1 FORGE LEFT"},
      {"upgrade", 2, false, false, false, 0, 0, "2 FORGES LEFT"},
      {"upgrade", 0, true, false, false, 0, 0, "NO FORGES LEFT"},
      {"upgrade", 1, true, true, false, 0, 0, "NOTHING LEFT TO FORGE"},
      {"cut", 4, false, false, false, 0, 0, "4 BURIALS LEFT"},
      {"cut", 1, true, true, false, 0, 0, "NOTHING LEFT TO BURY"},
      {"double", 1, false, false, false, 0, 0, "1 WISH LEFT"},
      {"double", 2, false, false, false, 0, 0, "2 WISHES LEFT"},
      {"double", 0, true, false, false, 0, 0, "NO WISHES LEFT"},
      {"forge", 1, false, false, false, 0, 0, "1 READING LEFT \u00b7 FREE"},
      {"forge", 0, true, false, false, 0, 0, "NO READINGS LEFT"},
      {"transmute", 1, false, false, false, 0, 0, "1 TONIC LEFT"},
      {"transmute", 1, true, true, false, 0, 0, "NOTHING LEFT TO DOSE"},
      {"transmute", 0, true, false, false, 0, 0, "NO TONICS LEFT"},
      {"barter", 1, false, false, false, 0, 0, "ANY CHARM YOU DON'T OWN"},
      {"level-all", 0, false, false, false, 0, 0, "EVERY PAIR YOU HELD"},
      {"swap", 0, false, false, false, 3, 1, "YOUR MACHINE HOLDS 3 \u00b7 GIVE 1 UP"},
      {"swap", 0, false, false, false, 3, 2, "YOUR MACHINE HOLDS 3 \u00b7 GIVE 2 UP"},
      {"swap", 0, false, false, true, 3, 1, "ONE TROPHY AT A TIME \u00b7 GIVE YOURS UP"}};
  for (const Case& k : cases) {
    SubInput in;
    in.does = k.does;
    in.left = k.left;
    in.spent = k.spent;
    in.stuck = k.stuck;
    in.trophySwap = k.trophy;
    in.capacity = k.capacity;
    in.give = k.give;
    EXPECT_EQ(tradeSubLine(c, in), k.line) << k.does << " " << k.left;
  }
}

TEST(PlaceWords, ChancesAreEvenSharesRounded) {
  // The share is 100 divided by the number of results, rounded to the nearest whole. 100 / 6 =
  // 16.67 gives 17, and the exact half 100 / 8 = 12.5 goes up to 13, so the shares shown may not
  // add up to 100.
  const std::vector<std::pair<std::size_t, std::string>> cases{{1, "100%"}, {3, "33%"}, {4, "25%"}, {6, "17%"}, {8, "13%"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(chanceText(n), text) << n;
}

TEST(PlaceWords, ThePreviewStripShowsWhatGoesInAndWhatComesOut) {
  const auto& c = shippedContent();
  const auto& catalog = *shippedCatalog();
  rules::Run run = atFork("blacksmith");
  // Six symbols: three pears, one shooter and two skulls. The strips below are previews and leave
  // the run alone, so each of them starts again from a bag of 6.
  bagOf(run, {"prickly-pear", "prickly-pear", "prickly-pear", "six-shooter", "longhorn-skull", "longhorn-skull"});

  // Choices are written as kind and tier, so "prickly-pear:0" is the lowest tier. Two of the three
  // pears go in and one of tier 1 comes out, which makes the bag 6 - 2 + 1 = 5.
  const Strip up = previewStrip(run, c, catalog, {"upgrade", "prickly-pear:0"});
  ASSERT_EQ(up.in.size(), 1u);
  EXPECT_EQ(up.in[0].count, "\u00d72");
  EXPECT_TRUE(up.in[0].struck);
  ASSERT_EQ(up.out.size(), 1u);
  EXPECT_EQ(up.out[0].key, "prickly-pear:1");
  EXPECT_EQ(up.out[0].count, "\u00d71");
  EXPECT_EQ(up.note, "2 FORGED INTO 1, UPGRADED");
  EXPECT_EQ(up.bag, "BAG 6 \u2192 5");

  const Strip cut = previewStrip(run, c, catalog, {"cut", "six-shooter:0"});
  // A burial has an arrow with nothing after it. One symbol goes, so the bag is 6 - 1 = 5.
  EXPECT_TRUE(cut.arrow && cut.out.empty() && cut.in[0].struck);
  EXPECT_EQ(cut.note, "ONE BURIED");
  EXPECT_EQ(cut.bag, "BAG 6 \u2192 5");

  const Strip wish = previewStrip(run, c, catalog, {"double", "prickly-pear:0"});
  // The wish counts the whole stack: three pears become six, and the bag grows by the three new
  // ones to 9.
  EXPECT_EQ(wish.in[0].count, "\u00d73");
  EXPECT_EQ(wish.out[0].count, "\u00d76");
  EXPECT_EQ(wish.note, "TWICE AS MANY");
  EXPECT_EQ(wish.bag, "BAG 6 \u2192 9");

  // The forge: every result with its even chance; a note only for four or fewer.
  for (const std::string kind : {"prickly-pear", "longhorn-skull"}) {
    // The results are taken from the rules and not written out here, so the checks follow the
    // catalog when its symbols change.
    const auto results = rules::forgeResults(kind, catalog);
    ASSERT_FALSE(results.empty()) << kind;
    const Strip read = previewStrip(run, c, catalog, {"forge", kind + ":0"});
    EXPECT_EQ(read.out.size(), results.size()) << kind;
    for (const auto& r : read.out) EXPECT_EQ(r.chance, chanceText(results.size())) << kind;
    // Up to four results there is room for a note at full size. Beyond that the strip turns small
    // and drops the note. Which branch runs depends on how many results each kind has.
    if (results.size() <= 4) {
      EXPECT_EQ(read.note, "1 OF " + std::to_string(results.size()) + " AT RANDOM") << kind;
      EXPECT_FALSE(read.small);
    } else {
      EXPECT_EQ(read.note, "") << kind;
      EXPECT_TRUE(read.small) << kind;
    }
  }

  // The tonic: the whole stack struck, up to three results, the rest counted.
  const Strip tonic = previewStrip(run, c, catalog, {"transmute", "prickly-pear:0"});
  const auto results = rules::transmuteResults("prickly-pear", catalog);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(tonic.in[0].count, "\u00d73");
  EXPECT_EQ(tonic.out.size(), std::min<std::size_t>(3, results.size()));
  // The strip shows three results at most and the note counts the others. Five results would end
  // the note with " +2".
  const std::string more = results.size() > 3 ? " +" + std::to_string(results.size() - 3) : "";
  EXPECT_EQ(tonic.note, "BECOMES ONE OF THESE, 2 OF IT" + more);
  // All three pears leave and two of the new symbol come in, so the bag is 6 - 3 + 2 = 5.
  EXPECT_EQ(tonic.bag, "BAG 6 \u2192 5");
}

TEST(PlaceWords, TheSwapStripGivesOneUpForThePendingItem) {
  const auto& c = shippedContent();
  rules::Run run = atFork("general-store");
  run.charms = {"lantern"};
  // run.swap is the charm waiting to be taken, while the charms list holds what the player owns
  // and could give up for it.
  run.swap = c.charms.at(1).id;
  // With no choice made yet, the strip shows only what will be gained and asks for something to
  // give up.
  const Strip before = previewStrip(run, c, *shippedCatalog(), {"swap", std::nullopt, run.swap});
  EXPECT_TRUE(before.in.empty());
  ASSERT_EQ(before.out.size(), 1u);
  EXPECT_EQ(before.out[0].label, "YOU GET");
  EXPECT_EQ(before.note, "PICK ONE OF YOURS TO GIVE UP FOR IT");
  // The name is wrapped in std::string to fill the optional choice. Now the given charm appears
  // struck on the left, and the arrow leads to the pending one.
  const Strip chosen = previewStrip(run, c, *shippedCatalog(), {"swap", std::string("lantern"), run.swap});
  ASSERT_EQ(chosen.in.size(), 1u);
  EXPECT_EQ(chosen.in[0].tag, "OUT");
  EXPECT_EQ(chosen.in[0].label, "YOU GIVE UP");
  EXPECT_TRUE(chosen.in[0].struck);
  EXPECT_TRUE(chosen.arrow);
  EXPECT_EQ(chosen.out[0].tag, "IN");
  EXPECT_EQ(chosen.note, "ONE OUT, ONE IN");
}

}  // namespace
}  // namespace jamboree::screens
