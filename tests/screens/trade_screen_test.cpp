// The trade screen over the card picker: which cards it deals, stepping
// through them, the act and second buttons, the swap's words and a barter's
// owned charms, and the acts' shows.
#include "screens/trade/trade_screen.hpp"

#include "place_fixture.hpp"
#include "screens/trade/act_show.hpp"

namespace jamboree::screens {
namespace {

using testing::atFork;
using testing::bagOf;
using testing::rideIn;
using testing::shippedCatalog;
using testing::shippedContent;
using testing::tap;
using testing::text;

// Records each callback as a word in one log, so a test can check the order of calls and their
// arguments, and also that nothing was called. The callbacks point at this object, which must
// outlive the trees that use them.
struct Calls {
  std::vector<std::string> log;
  TradeActions actions() {
    TradeActions a;
    a.openDialog = [this] { log.push_back("open"); };
    a.closeDialog = [this] { log.push_back("close"); };
    a.act = [this] { log.push_back("act"); };
    a.second = [this] { log.push_back("second"); };
    a.step = [this](int by) { log.push_back("step " + std::to_string(by)); };
    a.seat = [this](const std::string& k) { log.push_back("seat " + k); };
    return a;
  }
};

// Finds a button of the trade by its key. The result refers into the tree passed in, so keep that
// tree in a named variable while using it.
const decl::Use& button(const decl::Use& trade, const std::string& key) { return testing::slotItem(trade, "buttons", key); }

// A run at the blacksmith with six symbols in the bag: two prickly pears, three six-shooters and a
// single gold nugget. The nugget has no partner, which lets the tests see that it is left out of
// the pairs.
rules::RunPtr smithWithPairs() {
  rules::Run run = atFork("blacksmith");
  bagOf(run, {"prickly-pear", "prickly-pear", "six-shooter", "six-shooter", "six-shooter", "gold-nugget"});
  return rideIn(run, "blacksmith");
}

TEST(TradeScreen, TheBlacksmithDealsEachPairAndForgesTheOneInTheSlot) {
  rules::RunPtr smith = smithWithPairs();
  const auto view = rules::tradeView(*smith, *shippedCatalog());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->does, "upgrade");
  const auto cards = pickerCards(*smith, shippedContent(), *shippedCatalog(), *view);
  // Each card holds its key, how many copies the bag has and whether it can be chosen. Three
  // six-shooters still make one card with a count of 3, and the lone nugget makes none.
  EXPECT_EQ(cards, (std::vector<PickerCard>{{"prickly-pear:0", 2, true}, {"six-shooter:0", 3, true}}));

  rules::UiState ui;
  Calls calls;
  // The same input is altered and passed to tradeTree again for each state below: empty slot, open
  // dialog, then seated card. Each tree shows the input as it stood when it was built.
  TradeInput in{*smith, ui, shippedContent(), *shippedCatalog(), *view};
  const decl::Use empty = tradeTree(in, calls.actions());
  EXPECT_EQ(text(empty, "slotHint"), "TAP TO CHOOSE");
  EXPECT_EQ(text(button(empty, "act"), "label"), "FORGE PAIR");
  EXPECT_EQ(text(button(empty, "act"), "state"), "off");
  EXPECT_EQ(text(button(empty, "second"), "label"), "SKIP");
  EXPECT_EQ(text(empty.slots.at("head").at(0), "sub"), "1 FORGE LEFT");
  // The act button is off while the slot is empty, so this tap must leave the log empty. The next
  // tap is then compared with the whole log, not just its last entry.
  tap(button(empty, "act"), "tap");
  EXPECT_TRUE(calls.log.empty()) << "nothing to forge with an empty slot";
  tap(empty, "openDialog");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"open"}));

  in.dialog = true;
  const decl::Use dialog = tradeTree(in, calls.actions());
  EXPECT_EQ(text(dialog, "dialogTitle"), "CHOOSE A PAIR");
  ASSERT_EQ(dialog.slots.at("dialogCards").size(), 2u);
  // The dialog deals its cards in the order of pickerCards, so index 1 is the six-shooter. The tap
  // reports the card's key and leaves the seating to the caller, which the test imitates below by
  // setting slotted.
  tap(dialog.slots.at("dialogCards")[1], "tap");
  EXPECT_EQ(calls.log.back(), "seat six-shooter:0");

  in.dialog = false;
  in.slotted = "six-shooter:0";
  const decl::Use seated = tradeTree(in, calls.actions());
  EXPECT_EQ(text(seated, "slotHint"), "");
  // The counter gives the seated card's place among the cards, here the second of two.
  EXPECT_EQ(text(seated, "counter"), "2 OF 2");
  EXPECT_EQ(text(button(seated, "act"), "state"), "primary");
  // Forging takes two symbols and gives one back, so the bag goes from 6 to 6 - 2 + 1 = 5.
  EXPECT_EQ(text(seated, "bag"), "BAG 6 \u2192 5");
  tap(button(seated, "act"), "tap");
  EXPECT_EQ(calls.log.back(), "act");
}

TEST(TradeScreen, StepsWrapRoundTheChoosableCards) {
  // Card b cannot be chosen and sits between two that can, so a step from a must pass over it to
  // c. Stepping on from d wraps to a, and stepping back from a wraps to d.
  const std::vector<PickerCard> cards{{"a", 1, true}, {"b", 0, false}, {"c", 2, true}, {"d", 1, true}};
  EXPECT_EQ(steppedKey(cards, std::string("a"), 1), "c");
  EXPECT_EQ(steppedKey(cards, std::string("d"), 1), "a");
  EXPECT_EQ(steppedKey(cards, std::string("a"), -1), "d");
  // With nothing seated, a step forward lands on the first choosable card.
  EXPECT_EQ(steppedKey(cards, std::nullopt, 1), "a");
  // When no card can be chosen the answer is empty, even though b itself was given as the current
  // key.
  EXPECT_EQ(steppedKey({{"b", 0, false}}, std::string("b"), 1), std::nullopt);
}

TEST(TradeScreen, AFourthCharmAsksWhichToGiveUpAndKeepMineLeaves) {
  rules::Run run = atFork("general-store");
  // Three charms fill the machine, so taking a fourth cannot finish at once. takeOffer returns a
  // run that still waits for a choice, and the trade view must be read from that run and not from
  // the store's.
  run.charms = {"gang-colors", "prospectors-pan", "spyglass"};
  rules::RunPtr store = rideIn(run, "general-store");
  ASSERT_FALSE(store->offer.empty());
  rules::RunPtr pending = rules::takeOffer(store, store->offer.front(), *shippedCatalog());
  const auto view = rules::tradeView(*pending, *shippedCatalog());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->does, "swap");
  rules::UiState ui;
  Calls calls;
  TradeInput in{*pending, ui, shippedContent(), *shippedCatalog(), *view};
  const decl::Use u = tradeTree(in, calls.actions());
  EXPECT_EQ(text(u.slots.at("head").at(0), "sub"), "YOUR MACHINE HOLDS 3 \u00b7 GIVE 1 UP");
  EXPECT_EQ(text(button(u, "act"), "label"), "SWAP");
  EXPECT_EQ(text(button(u, "second"), "label"), "KEEP MINE");
  EXPECT_EQ(text(u, "note"), "PICK ONE OF YOURS TO GIVE UP FOR IT");
  // KEEP MINE works before any charm is picked. The screen just reports "second"; what that means
  // for the swap is up to the caller.
  tap(button(u, "second"), "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"second"}));
}

TEST(TradeScreen, TheStrangersBargainDimsTheCharmsAlreadyOwned) {
  rules::Run run = atFork("strangers-bargain");
  run.charms = {"lantern"};
  rules::RunPtr bargain = rideIn(run, "strangers-bargain");
  const auto view = rules::tradeView(*bargain, *shippedCatalog());
  ASSERT_TRUE(view);
  const auto cards = pickerCards(*bargain, shippedContent(), *shippedCatalog(), *view);
  EXPECT_EQ(cards.size(), shippedContent().charms.size()) << "every charm of the game is dealt";
  // Owned charms stay among the cards and merely lose their choosable mark, so the lantern must be
  // the one card that is false here.
  for (const auto& p : cards) EXPECT_EQ(p.choosable, p.key != "lantern") << p.key;
  rules::UiState ui;
  Calls calls;
  TradeInput in{*bargain, ui, shippedContent(), *shippedCatalog(), *view};
  in.dialog = true;
  const decl::Use u = tradeTree(in, calls.actions());
  EXPECT_EQ(text(button(u, "act"), "label"), "MAKE THE DEAL");
  // Twelve cards fit a page, and adding 11 before dividing rounds up: 48 cards give 59 / 12 = 4
  // pages, while 49 would give 5.
  EXPECT_EQ(text(u, "pageText"), "1 / " + std::to_string((cards.size() + 11) / 12));
  EXPECT_LE(u.slots.at("dialogCards").size(), 12u);
}

TEST(TradeScreen, TheLastActHoldsOnItsResultWithTheSpentSubLine) {
  rules::RunPtr smith = smithWithPairs();
  const auto view = rules::tradeView(*smith, *shippedCatalog());
  rules::UiState ui;
  Calls calls;
  TradeInput in{*smith, ui, shippedContent(), *shippedCatalog(), *view};
  // The act is put straight into its held stage instead of being played through, with spent set to
  // mark that no forge remains. The ready flag is left alone at first, so both buttons must be
  // off.
  TradeAct act;
  act.kind = "upgrade";
  act.key = "six-shooter:0";
  act.gained = "six-shooter:1";
  act.stage = "held";
  act.spent = true;
  in.act = act;
  const decl::Use waiting = tradeTree(in, calls.actions());
  EXPECT_EQ(text(waiting.slots.at("head").at(0), "sub"), "NO FORGES LEFT");
  EXPECT_EQ(text(button(waiting, "second"), "label"), "RETURN TO MAP");
  EXPECT_EQ(text(button(waiting, "second"), "state"), "off");
  EXPECT_EQ(text(button(waiting, "act"), "state"), "off");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the tag free.
  EXPECT_EQ(text(waiting.slots.at("help").at(0), "tag").rfind("YOU GOT", 0), 0u);
  // Once ready is set, the return button becomes the primary one and its tap goes out through the
  // same second action that SKIP uses.
  in.act->ready = true;
  const decl::Use ready = tradeTree(in, calls.actions());
  EXPECT_EQ(text(button(ready, "second"), "state"), "primary");
  tap(button(ready, "second"), "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"second"}));
}

TEST(ActShow, EachActHasItsStagesAndTheGainedCardIsShownOff) {
  struct Case {
    std::string kind;
    std::vector<std::string> stages;
  };
  // The stage names are compared in full and in order, so adding, renaming or moving a stage means
  // changing this table too. A barter has no stages.
  const std::vector<Case> cases{
      {"upgrade", {"stand", "slam", "heat", "blow", "cool", "got", "bag"}},
      {"cut", {"stand", "shudder", "drop"}},
      {"double", {"stand", "glow", "twin", "hold", "stack", "got", "bag"}},
      {"transmute", {"stand", "tremble", "burst", "got", "bag"}},
      {"forge", {"stand", "sink", "deal", "shuffle", "ask", "turn", "got", "bag"}},
      {"barter", {}}};
  for (const Case& k : cases) {
    std::vector<std::string> names;
    for (const auto& s : actStages(k.kind, "rare")) names.push_back(s.name);
    EXPECT_EQ(names, k.stages) << k.kind;
  }
  // The blacksmith's three blows, 0.38 s apart.
  const auto smith = actStages("upgrade", "common");
  const auto blow = std::find_if(smith.begin(), smith.end(), [](const ActStage& s) { return s.name == "blow"; });
  // This must stop the test on a wrong count, since the next line indexes the second and third
  // sounds.
  ASSERT_EQ(blow->sounds.size(), 3u);
  EXPECT_DOUBLE_EQ(blow->sounds[2].at - blow->sounds[1].at, 0.38);
  // Only some acts name a stage here: a cut gives "drop", while an upgrade gives an empty string.
  EXPECT_EQ(applyStage("cut"), "drop");
  EXPECT_EQ(applyStage("upgrade"), "");
  // Index 5 of the double's stages is "got", as the table above lists them. Its sound id is built
  // from the rarity passed in, so "epic" gives "prize-epic".
  EXPECT_EQ(actStages("double", "epic")[5].sounds[0].id, "prize-epic");
}

}  // namespace
}  // namespace jamboree::screens
