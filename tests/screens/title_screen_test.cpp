// The title's update function: the signs, the stats on the wanted board, the
// press layer and the update strip.
#include "screens/title/title_screen.hpp"

#include "rules/records/wall.hpp"
#include "screen_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::flag;
using testing::shippedCatalog;
using testing::slotItem;
using testing::tap;
using testing::tapOf;
using testing::text;

// Counts the taps that reach each handler. The handlers capture this, so a Taps must stay alive
// and in place for as long as a tree built from its actions() can be tapped.
struct Taps {
  int newGame = 0, continueRun = 0, press = 0, exit = 0;
  TitleActions actions() {
    // These go by position, so their order must follow the fields of TitleActions: the third is
    // exit and the fifth is the press layer. The empty ones are handlers no test here taps.
    return {[this] { ++newGame; }, [this] { ++continueRun; }, [this] { ++exit; }, {}, [this] { ++press; }, {}, {}};
  }
};

// Builds the tree with the fifth value false, which leaves EXIT out, and the last fixed at 390.
// The exit test needs true there and so calls titleTree itself. Without an update argument the
// tree gets nullopt, which means no strip.
decl::Use titleFor(const rules::Meta& meta, const rules::UiState& ui, bool inProgress, Taps& taps,
                   std::optional<TitleUpdate> update = std::nullopt) {
  return titleTree({meta, ui, *shippedCatalog(), inProgress, false, update, 390}, taps.actions());
}

TEST(TitleScreen, AFirstStartReadsNothingWonOrLostAndCannotContinue) {
  rules::Meta meta;
  rules::UiState ui;
  Taps taps;
  const decl::Use t = titleFor(meta, ui, false, taps);
  // The expected total is worked out from the same record and catalog the tree reads, so adding
  // content to the catalog does not break the test.
  const rules::Completion done = rules::completion(meta, *shippedCatalog());
  EXPECT_EQ(text(slotItem(t, "stats", "won"), "value"), "0");
  EXPECT_EQ(text(slotItem(t, "stats", "lost"), "value"), "0");
  EXPECT_EQ(text(slotItem(t, "stats", "found"), "value"), "0 / " + std::to_string(done.found.of));
  // Without this an empty catalog would pass the line above with "0 / 0".
  EXPECT_GT(done.found.of, 0);

  const decl::Use& cont = slotItem(t, "signs", "continue");
  EXPECT_EQ(text(cont, "state"), "second shut");
  // The shut sign carries no handler at all, so a tap on it cannot start anything; the word "shut"
  // in its state is only the look.
  EXPECT_EQ(tapOf(cont, "tap"), nullptr);
  tap(slotItem(t, "signs", "new-game"), "tap");
  EXPECT_EQ(taps.newGame, 1);
  EXPECT_EQ(t.slots.at("signs").size(), 2u) << "no EXIT sign in a browser";
  EXPECT_EQ(text(t, "version"), "v1.0.2");
  EXPECT_FALSE(flag(t, "halo"));
  EXPECT_FALSE(flag(t, "holy"));
}

// EXIT stands third where the game can quit (the desktop host, an installed
// window), and goes once the window has refused to close.
TEST(TitleScreen, TheExitSignStandsWhereTheGameCanQuitUntilItIsRefused) {
  rules::Meta meta;
  for (const bool refused : {false, true}) {
    rules::UiState ui;
    ui.exitRefused = refused;
    Taps taps;
    const decl::Use t = titleTree({meta, ui, *shippedCatalog(), false, true, std::nullopt, 390}, taps.actions());
    // With the refusal set only two signs are left, so the checks on index 2 below must be
    // skipped.
    if (refused) {
      EXPECT_EQ(t.slots.at("signs").size(), 2u);
      continue;
    }
    // An assert and not an expect, because the next line indexes the third sign and would read
    // past the end if it were absent.
    ASSERT_EQ(t.slots.at("signs").size(), 3u);
    const decl::Use& exit = t.slots.at("signs")[2];
    EXPECT_EQ(text(exit, "label"), "EXIT");
    EXPECT_EQ(text(exit, "state"), "third");
    tap(exit, "tap");
    EXPECT_EQ(taps.exit, 1);
  }
}

TEST(TitleScreen, ARunInProgressCanContinueAndTheStatsCountTheRecord) {
  rules::Meta meta;
  meta.runs = 7;
  meta.wins = 3;
  rules::UiState ui;
  Taps taps;
  const decl::Use t = titleFor(meta, ui, true, taps);
  EXPECT_EQ(text(slotItem(t, "stats", "won"), "value"), "3");
  // Lost is runs less wins, 7 - 3 = 4. The run in progress does not change the figure.
  EXPECT_EQ(text(slotItem(t, "stats", "lost"), "value"), "4");
  const decl::Use& cont = slotItem(t, "signs", "continue");
  EXPECT_EQ(text(cont, "state"), "second");
  tap(cont, "tap");
  EXPECT_EQ(taps.continueRun, 1);
}

TEST(TitleScreen, ThePressLayerHoldsTheSignsUntilTheFirstTap) {
  struct Case {
    bool pressStart;
    std::string panel, pressState, signsState;
  };
  // An empty pressState means the layer is up, and it needs both pressStart and no open panel.
  // Then the signs are "waiting". With the preferences panel open the layer is "gone" even though
  // pressStart is still true, and the signs are free.
  for (const Case& c : {Case{true, "none", "", "waiting"}, Case{true, "preferences", "gone", ""},
                        Case{false, "none", "gone", ""}}) {
    rules::UiState ui;
    ui.pressStart = c.pressStart;
    ui.panel = c.panel;
    Taps taps;
    const decl::Use t = titleFor(rules::Meta{}, ui, false, taps);
    EXPECT_EQ(text(t, "pressState"), c.pressState) << c.pressStart << " " << c.panel;
    EXPECT_EQ(text(t, "signsState"), c.signsState) << c.pressStart << " " << c.panel;
    // A press layer on its way out takes no tap: a quick tap meant for a sign is not lost on it.
    if (c.pressState.empty()) {
      tap(t, "pressTap");
      EXPECT_EQ(taps.press, 1);
    } else {
      EXPECT_EQ(testing::tapOf(t, "pressTap"), nullptr);
    }
  }
}

TEST(TitleScreen, TheUpdateStripNamesTheNewBuild) {
  struct Case {
    const char* version;
    bool busy;
    const char* text;
    std::size_t buttons;
  };
  // The first case offers the version already running, so the text speaks of a new build and not
  // of a new version. The other two name both versions. While busy the text stays the same but
  // both buttons go, 2 to 0.
  const Case cases[] = {{"1.0.2", false, "A new build of version 1.0.2 is ready to download", 2},
                        {"1.1.0", false, "Version 1.1.0 is ready to download (you have 1.0.2)", 2},
                        {"1.1.0", true, "Version 1.1.0 is ready to download (you have 1.0.2)", 0}};
  for (const Case& c : cases) {
    Taps taps;
    const decl::Use t = titleFor(rules::Meta{}, rules::UiState{}, false, taps, TitleUpdate{c.version, c.busy});
    EXPECT_TRUE(flag(t, "hasUpdate"));
    EXPECT_EQ(text(t, "updateVersion"), c.text);
    EXPECT_EQ(t.slots.at("updateButtons").size(), c.buttons);
  }
  Taps taps;
  // The strip hangs on the update being present, so the default nullopt must leave the flag off.
  EXPECT_FALSE(flag(titleFor(rules::Meta{}, rules::UiState{}, false, taps), "hasUpdate"));
}

}  // namespace
}  // namespace jamboree::screens
