// The fight HUD's right column: which of the gauge, the Wild Cards and the
// bet/respin button show for each trophy, how each reads and whether it is lit,
// and that a tap on each reaches its action.
#include "screens/hud/hud_screen.hpp"

#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::flag;
using testing::shippedCatalog;
using testing::shippedContent;
using testing::text;

// A fight in `line` against the first outlaw, every cell showing a copy from the bag.
rules::Run lineWith(std::optional<std::string> trophy) {
  // The first argument is the seed. It is fixed so that each case starts from the same run and
  // differs just by its trophy and by what its own setter changes.
  rules::Run run = rules::newRun(5, 0, *shippedCatalog());
  run.phase = "line";
  run.fight.outlaw = 0;
  run.fight.hp = 40;
  run.fight.maxHp = 40;
  run.coins = 30;
  run.trophy = std::move(trophy);
  // The grid gets its size here, one empty cell for each reel and row, because the loop below
  // writes by index and takes its length from the grid.
  run.grid.assign(static_cast<std::size_t>(run.reels * run.rows), std::nullopt);
  // The bag is dealt out in a cycle: with a bag of 10, cells 0 to 9 take copies 0 to 9 and cell 10
  // takes copy 0 again. The bag must not be empty, or the remainder would divide by zero.
  for (std::size_t i = 0; i < run.grid.size(); ++i) run.grid[i] = run.bag[i % run.bag.size()];
  return run;
}

// What the tests read back from the tree's bindings. Both the case table and columnOf fill it by
// position, so a reordered or inserted field of the same type would compile and compare the wrong
// values.
struct Column {
  std::string right, wilds, wildState, gaugeLabel, gaugeState;
  bool gauge = false, side = false;
};

// Builds the tree with a new HudMemory on each call, so nothing one case leaves in the memory can
// reach the next.
Column columnOf(const rules::Run& run, const rules::UiState& ui, const HudActions& act = {}) {
  HudMemory memory;
  HudInput in{run, ui, *shippedCatalog(), shippedContent(), MachineLayout{}, 844, 390, nullptr, std::nullopt};
  const auto tree = hudTree(in, act, memory);
  if (!tree) {
    // This function returns a value, so a fatal ASSERT can't be used in it. The failure is
    // recorded and an empty Column goes back, which keeps the caller running.
    ADD_FAILURE() << "no HUD in phase " << run.phase;
    return {};
  }
  // The cards' binding is read first as a flag and then as text: when the flag is off the count
  // becomes an empty string, which is how the tests tell "no cards" from a count of none left,
  // "×0".
  return {text(*tree, "rightState"), flag(*tree, "wilds") ? text(*tree, "wilds") : "", text(*tree, "wildState"),
          text(*tree, "gaugeLabel"), text(*tree, "gaugeState"), flag(*tree, "gaugeShown"), flag(*tree, "sideShown")};
}

rules::UiState onScreen() {
  rules::UiState ui;
  ui.screen = "run";
  return ui;
}

// Each case changes a fresh line-phase fight through its setter and then compares the column. The
// setter runs before the tree is built, since the tree is a result of the state and doesn't follow
// later changes.
TEST(HudRightColumn, WhatShowsForEachTrophyAndState) {
  struct Case {
    std::string name;
    std::optional<std::string> trophy;
    std::function<void(rules::Run&, rules::UiState&)> set;
    Column want;
  };
  const auto nothing = [](rules::Run&, rules::UiState&) {};
  const std::vector<Case> cases{
      {"no trophy: only the respin button", std::nullopt, nothing, {"", "", "off", "FIRE ALL", "off", false, true}},
      {"a hold trophy grants neither", "hitching-post", nothing, {"", "", "off", "FIRE ALL", "off", false, true}},
      {"Willie's Deck in a line: the cards, lit, in place of the respin button", "willies-deck",
       [](rules::Run& r, rules::UiState&) { r.tokens = 3; }, {"wild", "\u00d73", "", "FIRE ALL", "off", false, false}},
      {"a card in hand is armed", "willies-deck",
       [](rules::Run& r, rules::UiState& u) {
         r.tokens = 2;
         u.arming = true;
       },
       {"wild", "\u00d72", "armed", "FIRE ALL", "off", false, false}},
      {"no card left", "willies-deck", [](rules::Run& r, rules::UiState&) { r.tokens = 0; },
       {"wild", "\u00d70", "off", "FIRE ALL", "off", false, false}},
      {"cards wait while the reels are to spin", "willies-deck",
       [](rules::Run& r, rules::UiState&) {
         r.tokens = 3;
         r.phase = "spin";
       },
       {"wild", "\u00d73", "off", "FIRE ALL", "off", false, false}},
      {"cards wait during a reveal", "willies-deck",
       [](rules::Run& r, rules::UiState& u) {
         r.tokens = 3;
         u.revealing = true;
       },
       {"wild", "\u00d73", "off", "FIRE ALL", "off", false, false}},
      {"respins left join the cards, a size smaller", "willies-deck",
       [](rules::Run& r, rules::UiState&) {
         // One respin left is enough to bring the button back beside the cards: the right state
         // gains "both" and the side flag turns true, while the cards stay lit.
         r.tokens = 3;
         r.fight.respins = 1;
       },
       {"wild both", "\u00d73", "", "FIRE ALL", "off", false, true}},
      {"the gauge ready to fire every row", "twelve-gauge", nothing, {"wild", "", "off", "FIRE ALL", "", true, false}},
      {"the gauge reloading", "twelve-gauge", [](rules::Run& r, rules::UiState&) { r.fight.gaugeReload = true; },
       {"wild", "", "off", "RELOAD", "off", true, false}},
      {"the gauge's blanks on the reels", "twelve-gauge", [](rules::Run& r, rules::UiState&) { r.fight.gaugeBlanks = {1}; },
       {"wild", "", "off", "RELOAD", "off", true, false}},
      {"no gauge in a last stand", "twelve-gauge", [](rules::Run& r, rules::UiState&) { r.lastStand = true; },
       {"wild", "", "off", "FIRE ALL", "off", true, false}},
      {"no gauge with a panel open", "twelve-gauge", [](rules::Run&, rules::UiState& u) { u.panel = "bag"; },
       {"wild", "", "off", "FIRE ALL", "off", true, false}},
      {"the gauge beside the respins left", "twelve-gauge", [](rules::Run& r, rules::UiState&) { r.fight.respins = 2; },
       {"wild both", "", "off", "FIRE ALL", "", true, true}},
  };
  for (const Case& c : cases) {
    rules::Run run = lineWith(c.trophy);
    rules::UiState ui = onScreen();
    c.set(run, ui);
    const Column got = columnOf(run, ui);
    EXPECT_EQ(got.right, c.want.right) << c.name;
    EXPECT_EQ(got.wilds, c.want.wilds) << c.name;
    // The state of the cards is compared just where cards are expected. The "off" in the rows
    // without cards is filler and is never checked.
    if (!c.want.wilds.empty()) {
      EXPECT_EQ(got.wildState, c.want.wildState) << c.name;
    }
    EXPECT_EQ(got.gauge, c.want.gauge) << c.name;
    // Likewise, label and state of the gauge count just where it is shown, so "FIRE ALL" and "off"
    // in the other rows assert nothing.
    if (c.want.gauge) {
      EXPECT_EQ(got.gaugeLabel, c.want.gaugeLabel) << c.name;
      EXPECT_EQ(got.gaugeState, c.want.gaugeState) << c.name;
    }
    EXPECT_EQ(got.side, c.want.side) << c.name;
  }
}

// The two counters are captured by reference, so they have to outlive the actions and the trees
// that may hold them. One tap for each trophy must leave both at exactly 1.
TEST(HudRightColumn, TapsReachTheirActionsAndTheHistoryHidesTheColumn) {
  int armed = 0, shot = 0;
  HudActions act;
  act.armWild = [&] { ++armed; };
  act.shootAllLines = [&] { ++shot; };
  HudMemory memory;
  rules::UiState ui = onScreen();
  for (const char* trophy : {"willies-deck", "twelve-gauge"}) {
    rules::Run run = lineWith(std::string(trophy));
    run.tokens = 3;
    HudInput in{run, ui, *shippedCatalog(), shippedContent(), MachineLayout{}, 844, 390, nullptr, std::nullopt};
    const auto tree = hudTree(in, act, memory);
    ASSERT_TRUE(tree.has_value());
    testing::tap(*tree, std::string(trophy) == "willies-deck" ? "armWild" : "shootAllLines");
  }
  EXPECT_EQ(armed, 1);
  EXPECT_EQ(shot, 1);

  // The history drops the live buttons: the column is empty.
  rules::Run run = lineWith(std::string("willies-deck"));
  run.tokens = 3;
  // The log gets one default entry before the history view is set, so the view isn't opened over
  // an empty log.
  run.fight.log.push_back({});
  ui.history = rules::HistoryView{std::nullopt, 0, 0, true, false};
  const Column history = columnOf(run, ui, act);
  // An empty Column is also what columnOf returns when there is no tree, but it records a failure
  // then, so these checks can't pass by that route.
  EXPECT_EQ(history.right, "");
  EXPECT_EQ(history.wilds, "");
}

// Sets the arming flag directly instead of tapping a card, so the hint is shown to depend on the
// UI state and not on a callback having run.
TEST(HudRightColumn, TheLineHintAsksForASlotWhileACardIsInHand) {
  rules::Run run = lineWith(std::string("willies-deck"));
  run.tokens = 3;
  rules::UiState ui = onScreen();
  ui.arming = true;
  HudMemory memory;
  HudInput in{run, ui, *shippedCatalog(), shippedContent(), MachineLayout{}, 844, 390, nullptr, std::nullopt};
  const auto tree = hudTree(in, HudActions{}, memory);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(text(*tree, "rail"), "TAP A SLOT FOR YOUR WILD CARD");
  EXPECT_EQ(text(*tree, "railState"), "hint");
}

}  // namespace
}  // namespace jamboree::screens
