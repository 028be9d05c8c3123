// The unbox screen: a place's box opens under the place's head with only
// what riding in cost; other boxes (the trail's, the church's, the curses')
// have no head, and a picked card's help takes the top of a narrow screen.
#include "screens/unbox/unbox_screen.hpp"

#include "place_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::atFork;
using testing::rideIn;
using testing::shippedContent;
using testing::text;

// Keeps the ledger's order, so comparing with a list checks the order of the rows as well as their
// names.
std::vector<std::string> rowNames(const decl::Use& head) {
  std::vector<std::string> out;
  for (const decl::Use& r : head.slots.at("ledger")) out.push_back(text(r, "name"));
  return out;
}

TEST(UnboxScreen, APlacesBoxShowsItsHeadWithOnlyTheBadRows) {
  struct Case {
    std::string place, use, title;
    std::vector<std::string> rows;
  };
  // Rows lists just what counts against the player. An empty list still expects a head, with a
  // ledger slot that is present but has no rows.
  const std::vector<Case> cases{
      {"trading-post", "bag", "TRADING POST", {}},
      {"stagecoach-holdup", "bag", "STAGECOACH HOLDUP", {"JAMMED REELS"}},
      {"cursed-mine", "bag", "CURSED MINE", {"BAG"}},
      {"outlaw-hideout", "loot", "OUTLAW HIDEOUT", {"STEALS A TURN"}},
      {"general-store", "loot", "GENERAL STORE", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.place);
    rules::RunPtr at = rideIn(atFork(k.place), k.place);
    const auto tree = unboxTree({*at, shippedContent(), k.use});
    ASSERT_TRUE(tree);
    const decl::Use& head = tree->slots.at("head").at(0);
    EXPECT_EQ(text(head, "title"), k.title);
    EXPECT_EQ(rowNames(head), k.rows);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the state must begin with "bad ".
    for (const decl::Use& r : head.slots.at("ledger")) EXPECT_EQ(text(r, "state").rfind("bad ", 0), 0u);
    // The head is risky exactly when it has a bad row: cursed-mine with BAG must say so,
    // general-store with none must not.
    EXPECT_EQ(text(*tree, "state").find("risky") != std::string::npos, !k.rows.empty());
  }
}

TEST(UnboxScreen, TheCursesCardsAreDealtOnTheBagRow) {
  rules::RunPtr mine = rideIn(atFork("cursed-mine"), "cursed-mine");
  const auto tree = unboxTree({*mine, shippedContent(), std::string("bag")});
  ASSERT_TRUE(tree);
  // BAG is the mine's only row, as the cases above show, so it is the ledger's first.
  const decl::Use& bag = tree->slots.at("head").at(0).slots.at("ledger").at(0);
  ASSERT_EQ(bag.slots.at("cards").size(), 1u);
  EXPECT_EQ(text(bag.slots.at("cards").at(0), "count"), "+3");
}

TEST(UnboxScreen, OnlyAPlacesOwnBoxesHaveAHead) {
  rules::RunPtr post = rideIn(atFork("trading-post"), "trading-post");
  for (const char* use : {"booster", "draft", "vault", "potion", "gift"})
    EXPECT_FALSE(unboxTree({*post, shippedContent(), std::string(use)})) << use;
  EXPECT_FALSE(unboxTree({*post, shippedContent(), std::nullopt})) << "no box open";
  // A copy of the same run with nothing but the phase changed. The bag box gives trading-post a
  // head in the first test, so the missing head here comes from the phase alone.
  rules::Run away = *post;
  away.phase = "map";
  EXPECT_FALSE(unboxTree({away, shippedContent(), std::string("bag")})) << "the place is left";
}

// The fourth value says a card is picked, the fifth asks for calm and the sixth is the width. A
// picked card removes the head at 390 but not at 1138.
TEST(UnboxScreen, APickedCardsHelpTakesTheTopOfANarrowScreenOnly) {
  rules::RunPtr store = rideIn(atFork("general-store"), "general-store");
  EXPECT_FALSE(unboxTree({*store, shippedContent(), std::string("loot"), true, false, 390}));
  const auto wide = unboxTree({*store, shippedContent(), std::string("loot"), true, false, 1138});
  ASSERT_TRUE(wide) << "on a wide screen the help floats beside the card";
  EXPECT_NE(text(*wide, "state").find("wide"), std::string::npos);
  // With no card picked and the width left to its default, calm alone adds its word to the state.
  EXPECT_NE(text(*unboxTree({*store, shippedContent(), std::string("loot"), false, true}), "state").find("calm"),
            std::string::npos);
}

}  // namespace
}  // namespace jamboree::screens
