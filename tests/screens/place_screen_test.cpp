// The place screen: the arrival show's beats and how far the screen has
// stamped the ledger, the leave button held off while the show plays, the
// Wheelwright's choices.
#include "screens/place/place_screen.hpp"

#include "place_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::atFork;
using testing::bagOf;
using testing::rideIn;
using testing::shippedCatalog;
using testing::shippedContent;
using testing::tap;
using testing::text;

// Fills the fields these plans are tested with: which figure changed, by how much, and whether the
// change is good. The display texts stay empty.
LedgerRow row(const std::string& figure, int was, int now, bool good) {
  LedgerRow r;
  r.figure = figure;
  r.was = was;
  r.now = now;
  r.good = good;
  return r;
}

TEST(ArrivalShow, CoinsFlyOnePerFiveWithinThreeAndTen) {
  // The count is the size of the change divided by five, held between 3 and 10. So 1 still sends 3
  // coins, -30 sends 6 whatever its sign, and 400 would be 80 but stops at 10.
  const std::vector<std::pair<int, int>> cases{{1, 3}, {15, 3}, {25, 5}, {-30, 6}, {50, 10}, {400, 10}};
  for (const auto& [change, coins] : cases) EXPECT_EQ(flyingCoins(change), coins) << change;
}

TEST(ArrivalShow, RowsLandInLedgerOrderThenTheButtonsLight) {
  ShowInput in;
  // The rows are chosen for what they set off: coins falling by 30 send six flying, spin rising
  // from 6 to 8 gives two ticks, and one jam is stamped.
  in.rows = {row("coins", 75, 45, false), row("spin", 6, 8, false), row("jams", 0, 1, false), row("bounty", 25, 50, true)};
  const ArrivalPlan plan = arrivalPlan(in);
  EXPECT_EQ(plan.rows, 4);
  EXPECT_EQ(plan.coins, flyingCoins(-30));
  std::vector<int> rows;
  std::vector<double> tickPitch;
  double last = 0;
  for (const Beat& b : plan.beats) {
    // Starting from 0, this also rules out a beat with a negative time. progressAt is asked about
    // moments in the same time scale.
    EXPECT_GE(b.at, last) << "beats play in time order";
    last = b.at;
    if (b.what == "row") rows.push_back(b.index);
    if (b.what == "tick") tickPitch.push_back(b.pitch);
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(tickPitch.size(), 2u) << "one tick per coin the spin rose";
  EXPECT_LT(tickPitch[0], tickPitch[1]) << "each tick higher";
  EXPECT_GE(plan.beats.front().at, 0.45);
  // The "lit" beat has to be last, since it is what ends the wait for the buttons.
  EXPECT_EQ(plan.beats.back().what, "lit");

  EXPECT_EQ(progressAt(plan, 0), ArrivalProgress{});
  const ArrivalProgress end = progressAt(plan, plan.end);
  EXPECT_TRUE(end.done);
  EXPECT_EQ(end.rows, 4);
  EXPECT_EQ(end.ticks, 2);
  EXPECT_EQ(end.jams, 1);
  // Just before the end the show still counts as running, so done depends on the time reaching
  // plan.end and not on the last row having landed.
  EXPECT_FALSE(progressAt(plan, plan.end - 0.01).done);
}

// No ledger rows are given, so the door and the grown slots must be enough to make a show by
// themselves.
TEST(ArrivalShow, TheDoorCreaksFirstAndAGrownMachineLightsItsSlots) {
  ShowInput in;
  in.throughDoor = true;
  in.grownSlots = 7;
  const ArrivalPlan plan = arrivalPlan(in);
  EXPECT_EQ(plan.beats.front().sound, "door-creak");
  EXPECT_EQ(plan.slots, 7);
  std::vector<std::string> sounds;
  for (const Beat& b : plan.beats)
    if (!b.sound.empty()) sounds.push_back(b.sound);
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "blast-explosion"), sounds.end()) << "a boom before the slots light";
}

// An empty plan is done at time 0. A place that changes nothing must not hold the leave button
// back.
TEST(ArrivalShow, NothingChangedPlaysNothing) {
  const ArrivalPlan plan = arrivalPlan({});
  EXPECT_TRUE(plan.beats.empty());
  EXPECT_TRUE(progressAt(plan, 0).done);
}

// Returns the single item of a slot. The size check does not stop the test, but at(0) throws on an
// empty slot, which GoogleTest reports as a failure. The reference points into u, so u must be a
// named tree and not a temporary.
const decl::Use& only(const decl::Use& u, const std::string& slot) {
  EXPECT_EQ(u.slots.at(slot).size(), 1u) << slot;
  return u.slots.at(slot).at(0);
}

// Logs each action with its argument in the order of the calls. As the handlers capture this
// object, it must outlive the trees it is used with.
struct Calls {
  std::vector<std::string> log;
  PlaceActions actions() {
    PlaceActions a;
    a.leave = [this] { log.push_back("leave"); };
    a.hurry = [this] { log.push_back("hurry"); };
    a.grow = [this](const std::string& k) { log.push_back("grow " + k); };
    a.take = [this](const std::string& k) { log.push_back("take " + k); };
    return a;
  }
};

// Follows one arrival through three moments by changing only in.show: nothing landed, the coins
// under way, and done.
TEST(PlaceScreen, TheBankStampsItsCoinsRowAndHoldsTheButtonUntilTheShowIsDone) {
  rules::RunPtr bank = rideIn(atFork("bank"), "bank");
  Calls calls;
  PlaceInput in{*bank, shippedContent(), *shippedCatalog()};
  in.show = {};  // the show has only begun
  const decl::Use playing = placeTree(in, calls.actions());
  EXPECT_EQ(text(playing, "sub"), "Next: GLUTTONY, 125 health.");
  EXPECT_TRUE(playing.slots.at("ledger").empty()) << "no row has landed yet";
  const decl::Use& held = only(playing, "buttons");
  EXPECT_EQ(text(held, "label"), "RETURN TO MAP");
  EXPECT_EQ(text(held, "state"), "off");
  tap(held, "tap");
  tap(playing, "hurry");
  // Two taps were made and one is logged. The held button gives no "leave", while "hurry" works
  // during the show.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"hurry"}));

  // The row has landed but only two of its coins have, so the row is stamped while its figure is
  // still on the way up.
  in.show = {.rows = 1, .coins = 2};
  const decl::Use landing = placeTree(in, calls.actions());
  const decl::Use& coins = only(landing, "ledger");
  EXPECT_EQ(text(coins, "name"), "COINS");
  EXPECT_EQ(text(coins, "state"), "good coins");
  const int was = bank->arrival->before.coins, now = bank->arrival->after.coins;
  EXPECT_EQ(text(coins, "was"), std::to_string(was));
  EXPECT_LT(std::stoi(text(coins, "now")), now) << "the figure counts up as the coins land";
  EXPECT_EQ(landing.slots.at("coins").size(), 2u);

  // The rows and coins counts are back at their defaults here, so done by itself must give the
  // full ledger, the final figure and no coins in flight.
  in.show = {.done = true};
  const decl::Use done = placeTree(in, calls.actions());
  EXPECT_EQ(text(only(done, "ledger"), "now"), std::to_string(now));
  EXPECT_TRUE(done.slots.at("coins").empty());
  EXPECT_EQ(text(only(done, "buttons"), "state"), "primary");
  EXPECT_EQ(text(done, "state").find("risky"), std::string::npos);
  tap(only(done, "buttons"), "tap");
  EXPECT_EQ(calls.log.back(), "leave");
}

TEST(PlaceScreen, ARiskyPriceIsMarkedAndTheBagRowSitsInTheHead) {
  rules::Run run = atFork("cursed-mine");
  rules::RunPtr mine = rideIn(run, "cursed-mine");
  Calls calls;
  PlaceInput in{*mine, shippedContent(), *shippedCatalog()};
  in.show = {.done = true};
  const decl::Use u = placeTree(in, calls.actions());
  EXPECT_NE(text(u, "state").find("risky"), std::string::npos);
  const decl::Use& head = only(u, "head");
  EXPECT_EQ(text(head, "title"), "CURSED MINE");
  // The bag row is nested in the head, not in the screen's own ledger slot, because its cards for
  // the added symbols are shown there.
  const decl::Use& bag = only(head, "ledger");
  EXPECT_EQ(text(bag, "name"), "BAG");
  EXPECT_EQ(text(only(bag, "cards"), "count"), "+3");
  // The only price at this place is the three symbols added to the bag, which calm discounts. A
  // price in coins would stay risky, as the place words tests show.
  in.calm = true;
  EXPECT_EQ(text(placeTree(in, calls.actions()), "state").find("risky"), std::string::npos)
      << "with calm on, curses alone do not mark the place risky";
}

TEST(PlaceScreen, TheWheelwrightOffersARowOrAReelAndSkip) {
  rules::RunPtr wheel = rideIn(atFork("wheelwright"), "wheelwright");
  Calls calls;
  PlaceInput in{*wheel, shippedContent(), *shippedCatalog()};
  in.show = {.done = true};
  const decl::Use u = placeTree(in, calls.actions());
  const auto& choices = u.slots.at("machines");
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(text(only(choices[0], "button"), "label"), "ADD A ROW");
  EXPECT_EQ(text(only(choices[1], "button"), "label"), "ADD A REEL");
  EXPECT_EQ(text(only(u, "buttons"), "label"), "SKIP");
  // The second choice is the reel, and its button passes the kind to grow. The log only records
  // it, so the grown state is set by hand below.
  tap(only(choices[1], "button"), "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"grow reel"}));

  // The show of the arrival is done, but the growth has a show of its own: with the reel chosen
  // and grewLit at 1 the button is held off again.
  in.grew = "reel";
  in.grewLit = 1;
  const decl::Use growing = placeTree(in, calls.actions());
  EXPECT_EQ(text(growing, "sub").rfind("Another reel: every line takes a symbol more.", 0), 0u);
  EXPECT_EQ(text(only(growing, "buttons"), "state"), "off");
}

TEST(PlaceScreen, TheBlacksmithWithNoPairSendsTheRiderBack) {
  rules::Run run = atFork("blacksmith");
  // Three different kinds at the same tier, so there is nothing to merge.
  bagOf(run, {"prickly-pear", "six-shooter", "gold-nugget"});
  rules::RunPtr smith = rideIn(run, "blacksmith");
  // Checked first because the rest depends on it: without a trade to offer, the screen must give
  // the plain way back to the map instead of a choice.
  ASSERT_FALSE(rules::tradeView(*smith, *shippedCatalog()).has_value());
  Calls calls;
  PlaceInput in{*smith, shippedContent(), *shippedCatalog()};
  in.show = {.done = true};
  const decl::Use u = placeTree(in, calls.actions());
  EXPECT_EQ(text(u, "sub").rfind("You hold no pair to merge.", 0), 0u);
  EXPECT_EQ(text(only(u, "buttons"), "label"), "RETURN TO MAP");
  EXPECT_EQ(text(only(u, "buttons"), "state"), "primary");
}

}  // namespace
}  // namespace jamboree::screens
