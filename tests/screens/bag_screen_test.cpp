// The bag panel's update function on the game's own content: its figures,
// each suit's chance on a reel, the help of a tapped suit or tile, and the
// cut the run's removals allow.
#include <gtest/gtest.h>

#include "screen_fixture.hpp"
#include "screens/bag/bag_screen.hpp"

namespace jamboree::screens {
namespace {

using testing::shippedCatalog;
using testing::shippedContent;
using testing::slotItem;
using testing::tap;
using testing::text;

// 12 symbols on a 3 × 3 machine: 2 Dust, 4 Prickly Pears, 3 Six-Shooters, 3 Gold Nuggets.
rules::Run twelve() {
  rules::Run run;
  run.phase = "map";
  run.reels = run.rows = 3;
  int uid = 1;
  for (auto [kind, n] : std::vector<std::pair<const char*, int>>{{"dust", 2}, {"prickly-pear", 4}, {"six-shooter", 3}, {"gold-nugget", 3}})
    for (int i = 0; i < n; ++i) {
      rules::SymbolInstance s;
      s.uid = uid++;
      s.kind = kind;
      run.bag.push_back(s);
    }
  return run;
}

decl::Use tree(const rules::Run& run, const std::string& pick = "", BagActions act = {}) {
  rules::UiState ui;
  if (!pick.empty()) ui.pick = "bag:" + pick;
  return bagTree({run, ui, shippedContent(), *shippedCatalog()}, act);
}

TEST(BagPanel, TellsTheBagsFiguresAndEachSuitsChanceOnAReel) {
  rules::Run run = twelve();
  const decl::Use t = tree(run);
  EXPECT_EQ(text(t, "sub"),
            "12 cards, 2 of them Dust: 10 of 12 can land. Each of the 3 reels draws 3; on a reel, the chance of each "
            "suit, and its symbols' worth to a bonus:");
  // Suits in their order, the Sin and the Wild left out; 1 − (8·7·6)/(12·11·10) for four pears of twelve.
  ASSERT_EQ(t.slots.at("odds").size(), 3u);
  const std::pair<const char*, const char*> odds[] = {{"desert", "75%"}, {"cowboy", "62%"}, {"gold", "62%"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(text(t.slots.at("odds")[i], "key"), odds[i].first);
    EXPECT_EQ(text(t.slots.at("odds")[i], "pct"), odds[i].second);
  }
  EXPECT_EQ(text(slotItem(t, "odds", "gold"), "name"), "MONEY");
  // One tile per group, with its count.
  EXPECT_EQ(text(slotItem(t, "tiles", "prickly-pear:0"), "count"), "\u00d74");
  EXPECT_EQ(text(t.slots.at("help").front(), "name"), "YOUR SYMBOLS");

  // A Prickly Pear broken this fight no longer draws.
  run.fight.broken = {3};
  EXPECT_EQ(text(tree(run), "sub"),
            "12 cards, 2 of them Dust: 9 of 11 can land. Each of the 3 reels draws 3; on a reel, the chance of each "
            "suit, and its symbols' worth to a bonus: (1 broken this fight)");
}

TEST(BagPanel, ATappedSuitOrTileShowsItsHelp) {
  const rules::Run run = twelve();
  std::vector<std::string> picks;
  BagActions act;
  act.pick = [&](const std::string& p) { picks.push_back(p); };
  tap(slotItem(tree(run, "", act), "odds", "cowboy"), "tap");
  EXPECT_EQ(picks, std::vector<std::string>{"suit:cowboy"});

  const decl::Use suit = tree(run, "suit:cowboy");
  const decl::Use& help = suit.slots.at("help").front();
  EXPECT_EQ(text(help, "name"), "COWBOY: 62% \u00b7 BONUS " + text(slotItem(suit, "odds", "cowboy"), "worth").substr(6));
  EXPECT_NE(text(help, "text").find("62% chance a reel lands at least one Cowboy or Wild.\nBONUS "), std::string::npos);
  EXPECT_NE(text(help, "text").find("is the attack your Cowboy symbols"), std::string::npos);

  // A pointer over a tile peeks at it; a pick wins over a peek.
  std::vector<std::string> peeks;
  act.peek = [&](const std::string& g, bool on) { peeks.push_back(g + (on ? " on" : " off")); };
  const decl::Use plain = tree(run, "", act);
  const decl::Handler* hover = testing::tapOf(slotItem(plain, "tiles", "gold-nugget:0"), "hover");
  ASSERT_NE(hover, nullptr);
  decl::Gesture over;
  over.on = true;
  (**hover)(over);
  EXPECT_EQ(peeks, std::vector<std::string>{"gold-nugget:0 on"});
  rules::UiState peeking;
  peeking.peek = "bag:gold-nugget:0";
  EXPECT_EQ(text(bagTree({run, peeking, shippedContent(), *shippedCatalog()}, {}).slots.at("help").front(), "name"), "GOLD NUGGET");
  peeking.pick = "bag:suit:desert";
  EXPECT_EQ(bagTree({run, peeking, shippedContent(), *shippedCatalog()}, {}).slots.at("help").size(), 1u);
  EXPECT_EQ(text(bagTree({run, peeking, shippedContent(), *shippedCatalog()}, {}).slots.at("help").front(), "key"), "suit:desert");

  const decl::Use tile = tree(run, "prickly-pear:0");
  EXPECT_EQ(text(tile.slots.at("help").front(), "name"), "PRICKLY PEAR");
  EXPECT_NE(text(tile.slots.at("help").front(), "tag").find(" \u00b7 4 IN YOUR BAG"), std::string::npos);
}

TEST(BagPanel, CutsThePickedGroupWhileRemovalsLast) {
  rules::Run run = twelve();
  // No removals: no cut at all, only CLOSE.
  decl::Use t = tree(run);
  EXPECT_EQ(text(t, "hint"), "");
  ASSERT_EQ(t.slots.at("buttons").size(), 1u);
  EXPECT_EQ(text(t.slots.at("buttons").front(), "label"), "CLOSE");

  run.removals = 2;
  t = tree(run);
  EXPECT_EQ(text(t, "hint"), "Pick a symbol to cut: 2 cuts left");
  EXPECT_EQ(text(slotItem(t, "buttons", "cut"), "state"), "off");
  std::vector<int> cuts;
  BagActions act;
  act.cut = [&](int uid) { cuts.push_back(uid); };
  tap(slotItem(tree(run, "six-shooter:0", act), "buttons", "cut"), "tap");
  EXPECT_EQ(cuts, std::vector<int>{7});  // the group's first Six-Shooter
  EXPECT_EQ(text(slotItem(tree(run, "six-shooter:0"), "buttons", "cut"), "state"), "danger");

  // Practice cuts only the Dust.
  run.practice = true;
  EXPECT_EQ(text(tree(run), "hint"), "Pick the Dust to cut");
  EXPECT_EQ(cuttableUid(run, "six-shooter:0", *shippedCatalog()), -1);
  EXPECT_EQ(cuttableUid(run, "dust:0", *shippedCatalog()), 1);

  // A bag of one is never cut.
  run.bag.resize(1);
  EXPECT_EQ(text(tree(run), "hint"), "");
}

}  // namespace
}  // namespace jamboree::screens
