// The key map: the context a key lands in and the first rule that takes it,
// as a table of what is on screen, the key, and what was done.
#include <gtest/gtest.h>

#include "decl/engine/key_map.hpp"
#include "ui_fixture.hpp"

namespace jamboree::decl {
namespace {

// Gives handleKey one key at a time with a KeyState saying what is on screen, then compares its
// return value and the actions that ran. The fixture shows three tappable cells under a FocusRing,
// and map() binds the actions to closures that append words to `done`. The cells' taps write to
// the same list, so it shows whether the ring or the map took a key, and in what order things ran.
// Choosing a context from the state is checked on its own first, without a fixture.
const char* kRow = R"KDL(
  prefab "row" { panel class="row" slot="cells" }
  prefab "cell" { button class="cell" tap="tap" }
)KDL";
const char* kSheet = R"CSS(
  .row { width: 300px; flex-direction: row; }
  .cell { width: 100px; height: 100px; }
)CSS";

// `done` is shared by the cell handlers and by the maps from map(), and both hold a pointer to
// this object, so neither may outlive it. The ring and UI are declared after what they are given
// and so are destroyed first.
struct Keys : ::testing::Test {
  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<render::Node> stage = std::make_shared<render::Node>();
  render::EventSystem events{stage};
  ScreenUis list;
  std::unique_ptr<ScreenUi> ui;
  std::unique_ptr<FocusRing> ring;
  std::vector<std::string> done;  // what the actions did, in order

  // The row is shown here rather than in the tests, so three cells are in place, side by side and
  // keyed 0 to 2, before the ring is made.
  void SetUp() override {
    ScreenUiOptions o;
    o.ui.raster = &platform.text();
    o.ui.viewport = [] { return Viewport{390, 844, 44, {}}; };
    ui = std::make_unique<ScreenUi>(list, "row", test::document(kRow), kSheet, *stage, o);
    std::vector<Use> cells;
    for (int i = 0; i < 3; ++i)
      cells.push_back(use("cell", {{"key", i}, {"tap", handler([this, i] { done.push_back("tap" + std::to_string(i)); })}}));
    ui->show(use("row", {}, {{"cells", cells}}));
    ui->ui().tick(0);
    FocusOptions f;
    f.hitTest = [this](float x, float y) { return events.hitTest(x, y); };
    f.screen = [] { return render::Rect{0, 0, 390, 844}; };
    ring = std::make_unique<FocusRing>(list, *stage, f);
  }

  // Returns a fresh map on each call, while focus stays in the ring and results in `done`, so
  // separate maps act on the same state.
  KeyMap map() {
    KeyActions a;
    auto note = [this](std::string what) { return [this, what] { done.push_back(what); }; };
    // The sign comes from to_string: -1 gives "turn-1" and 1 gives "turn1", with no plus.
    auto noteBy = [this](std::string what) { return [this, what](int by) { done.push_back(what + std::to_string(by)); }; };
    // Appends one letter for the direction, so "pick" with right becomes "pickR"; whatever isn't
    // left, right or up is written as D.
    auto noteDir = [this](std::string what) {
      return [this, what](Direction d) {
        done.push_back(what + (d == Direction::left ? "L" : d == Direction::right ? "R" : d == Direction::up ? "U" : "D"));
      };
    };
    a.retry = note("retry");
    a.rideIn = note("rideIn");
    a.historyTurn = noteBy("turn");
    a.historyPlay = noteBy("play");
    a.historyBack = note("historyBack");
    a.historyClose = note("historyClose");
    a.bonusStep = note("bonus");
    a.skipFlyover = note("skipFlyover");
    a.advanceSpeech = note("speech");
    a.movePick = noteDir("pick");
    a.stepOpener = noteDir("opener");
    a.stepPicker = noteDir("picker");
    a.pagePicker = noteBy("pagePicker");
    a.clearOwnFocus = note("clearOwn");
    // Unlike the other actions this one returns a value. With true, Escape in a trade ends at
    // "dismiss" and doesn't go on to "back".
    a.dismissPicker = [this] {
      done.push_back("dismiss");
      return true;
    };
    a.clearPick = note("clearPick");
    a.back = note("back");
    a.hurryArrival = note("hurry");
    a.pressWheel = note("wheel");
    a.pressOpener = note("opener");
    a.pressPicker = note("picker");
    a.spin = note("spin");
    a.confirmLine = note("fire");
    a.toggleBag = note("bag");
    a.tabOpener = noteBy("tabOpener");
    a.tabPicker = noteBy("tabPicker");
    return KeyMap{*ring, list, a};
  }
  // Prefixes are taken off in the fixed order Shift, Ctrl, Repeat, one test each. "Ctrl+Shift+Tab"
  // would therefore keep "Shift+Tab" as its code, so write combinations in that order. `key` is a
  // copy of the code except for Space, so KeyA doesn't become a letter.
  static platform::KeyEvent key(std::string code) {
    platform::KeyEvent e;
    if (code.rfind("Shift+", 0) == 0) {
      e.shift = true;
      code = code.substr(6);
    }
    if (code.rfind("Ctrl+", 0) == 0) {
      e.ctrl = true;
      code = code.substr(5);
    }
    if (code.rfind("Repeat+", 0) == 0) {
      e.repeat = true;
      code = code.substr(7);
    }
    e.code = code;
    e.key = code == "Space" ? " " : code;
    return e;
  }
};

TEST(KeyContexts, TheWheelThenTheBoxThenThePickerThenTheFight) {
  struct Case {
    KeyState s;
    KeyContext want;
  };
  // Lets a row build its state inside the table: it starts from a default KeyState and sets just
  // the flags that matter.
  auto state = [](auto set) {
    KeyState s;
    set(s);
    return s;
  };
  // The later rows set flags of lower contexts too, to show which wins: the box beats the picker
  // and the fight, and the wheel beats the box. An open panel hands both the fight and the trade
  // back to the screens.
  const Case cases[] = {
      {KeyState{}, KeyContext::screens},
      {state([](KeyState& s) { s.choosing = true; }), KeyContext::fight},
      {state([](KeyState& s) { s.choosing = s.panelOpen = true; }), KeyContext::screens},
      {state([](KeyState& s) { s.pickerOpen = true; }), KeyContext::trade},
      {state([](KeyState& s) { s.pickerOpen = s.panelOpen = true; }), KeyContext::screens},
      {state([](KeyState& s) { s.boxOpen = s.pickerOpen = s.choosing = true; }), KeyContext::box},
      {state([](KeyState& s) { s.wheelShown = s.boxOpen = true; }), KeyContext::wheel},
  };
  // Comparing names makes a failure print readable contexts, and STREQ compares the characters
  // rather than the pointers.
  for (const Case& c : cases) EXPECT_STREQ(keyContextName(keyContext(c.s)), keyContextName(c.want));
}

TEST_F(Keys, TheFirstRuleThatAppliesTakesTheKey) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*set)(KeyState&);
    const char* key;
    std::vector<std::string> done;
    // Rows that leave this out expect the key to be used. An empty `done` with `used` true is a
    // swallowed key; with false, the key was neither acted on nor claimed.
    bool used = true;
  };
  // Many rows set `choosing` as well, to prove that a layer above the fight gets the key first:
  // under the cover, Space gives "retry" where the fight alone would give "spin". A layer may also
  // claim only some keys, as a waiting bonus takes Enter but lets ArrowRight through to "pickR".
  // Repeats differ by layer: an open history swallows them, while the flyover leaves them unused.
  const Case cases[] = {
      {"the cover swallows keys", [](KeyState& s) { s.coverUp = s.choosing = true; }, "Space", {"retry"}},
      {"the cover ignores arrows", [](KeyState& s) { s.coverUp = true; }, "ArrowLeft", {}},
      {"a scene change swallows", [](KeyState& s) { s.sceneChanging = s.choosing = true; }, "Space", {}},
      {"the title's prompt rides in", [](KeyState& s) { s.titlePrompt = true; }, "Enter", {"rideIn"}},
      {"history: left is the previous turn", [](KeyState& s) { s.historyOpen = s.choosing = true; }, "ArrowLeft", {"turn-1"}},
      {"history: down is the next turn", [](KeyState& s) { s.historyOpen = true; }, "KeyS", {"turn1"}},
      {"history: Shift+Tab the previous play", [](KeyState& s) { s.historyOpen = true; }, "Shift+Tab", {"play-1"}},
      {"history: confirm closes", [](KeyState& s) { s.historyOpen = true; }, "Space", {"historyClose"}},
      {"history: Escape goes back", [](KeyState& s) { s.historyOpen = true; }, "Escape", {"historyBack"}},
      {"history: other keys are swallowed", [](KeyState& s) { s.historyOpen = true; }, "KeyI", {}},
      {"history: repeats are swallowed", [](KeyState& s) { s.historyOpen = true; }, "Repeat+ArrowLeft", {}},
      {"a closing history swallows", [](KeyState& s) { s.historyOpen = s.historyClosing = true; }, "Space", {}},
      {"a waiting bonus takes confirm", [](KeyState& s) { s.bonusWaiting = s.choosing = true; }, "Enter", {"bonus"}},
      {"a waiting bonus leaves arrows to the fight", [](KeyState& s) { s.bonusWaiting = s.choosing = true; }, "ArrowRight", {"pickR"}},
      {"any key skips the flyover", [](KeyState& s) { s.flyover = true; }, "KeyQ", {"skipFlyover"}},
      {"a repeat does not skip the flyover", [](KeyState& s) { s.flyover = true; }, "Repeat+KeyQ", {}, false},
      {"a waiting speech takes confirm", [](KeyState& s) { s.speechWaiting = s.choosing = true; }, "Space", {"speech"}},
      {"the wheel ignores arrows", [](KeyState& s) { s.wheelShown = true; }, "ArrowLeft", {}, false},
      {"the wheel is pressed", [](KeyState& s) { s.wheelShown = true; }, "Enter", {"wheel"}},
      {"fight: arrows move the line pick", [](KeyState& s) { s.choosing = true; }, "KeyA", {"pickL"}},
      {"box: arrows step the opener", [](KeyState& s) { s.boxOpen = true; }, "ArrowUp", {"openerU"}},
      {"trade: arrows step the picker", [](KeyState& s) { s.pickerOpen = true; }, "ArrowDown", {"pickerD"}},
      {"trade: pages the picker", [](KeyState& s) { s.pickerOpen = true; }, "PageDown", {"pagePicker1"}},
      {"trade: Escape lets the picker go", [](KeyState& s) { s.pickerOpen = true; }, "Escape", {"clearOwn", "dismiss"}},
      {"box: Escape clears the pick", [](KeyState& s) { s.boxOpen = true; }, "Escape", {"clearOwn", "clearPick"}},
      {"screens: Escape goes back", [](KeyState&) {}, "Escape", {"clearOwn", "back"}},
      {"a repeated Escape does nothing", [](KeyState&) {}, "Repeat+Escape", {}, false},
      {"an arrival is hurried", [](KeyState& s) { s.arrival = true; }, "Enter", {"hurry"}},
      {"box: confirm presses the opener", [](KeyState& s) { s.boxOpen = true; }, "Space", {"opener"}},
      {"trade: confirm presses the picker", [](KeyState& s) { s.pickerOpen = true; }, "NumpadEnter", {"picker"}},
      {"fight: Space spins", [](KeyState& s) { s.choosing = true; }, "Space", {"spin"}},
      {"fight: Enter fires the line", [](KeyState& s) { s.choosing = true; }, "Enter", {"fire"}},
      {"KeyI opens the bag", [](KeyState& s) { s.choosing = true; }, "KeyI", {"bag"}},
      {"box: Tab steps the opener", [](KeyState& s) { s.boxOpen = true; }, "Tab", {"tabOpener1"}},
      {"trade: Shift+Tab steps the picker back", [](KeyState& s) { s.pickerOpen = true; }, "Shift+Tab", {"tabPicker-1"}},
      {"a key with Ctrl does nothing", [](KeyState& s) { s.choosing = true; }, "Ctrl+Space", {}, false},
  };
  for (const Case& c : cases) {
    done.clear();
    // Focus left over from an earlier row would change the result, since confirm in a fight goes
    // to a focused button before it spins.
    ring->clear();
    KeyState s;
    c.set(s);
    // Flags that the row's function doesn't set keep their defaults, as the state is new for each
    // row.
    EXPECT_EQ(handleKey(map(), s, key(c.key)), c.used) << c.name;
    // Comparing whole lists catches wrong order and extra actions, as in Escape's "clearOwn"
    // before "back".
    EXPECT_EQ(done, c.done) << c.name;
  }
}

TEST_F(Keys, TheFocusRingServesTheScreensAndAFocusedFightButton) {
  KeyState screens;
  // One map serves the whole test; what carries over from key to key is the ring's focus.
  KeyMap m = map();
  EXPECT_TRUE(handleKey(m, screens, key("Tab")));
  // Looks for the cell's part of the focus string only, so the rest of it may change freely.
  EXPECT_NE(ring->focused().find("cell:0"), std::string::npos) << ring->focused();
  handleKey(m, screens, key("ArrowRight"));
  EXPECT_NE(ring->focused().find("cell:1"), std::string::npos) << ring->focused();
  handleKey(m, screens, key("Enter"));
  // The single entry shows that Enter reached the focused cell and set off none of the map's own
  // actions.
  EXPECT_EQ(done, (std::vector<std::string>{"tap1"}));

  // In a fight, Tab cycles the ring and confirm activates the focused button...
  KeyState fight;
  // The ring isn't cleared here: focus is still on cell 1, which is why the next Tab lands on cell
  // 2.
  fight.choosing = true;
  done.clear();
  handleKey(m, fight, key("Tab"));
  EXPECT_NE(ring->focused().find("cell:2"), std::string::npos) << ring->focused();
  // With nothing focused this key would record "spin", as in the table above.
  handleKey(m, fight, key("Space"));
  EXPECT_EQ(done, (std::vector<std::string>{"tap2"}));
  // ...while arrows move the line pick and drop the ring.
  done.clear();
  // The ring must let go here, or the next confirm would press the button instead of acting on the
  // line pick.
  handleKey(m, fight, key("ArrowRight"));
  EXPECT_EQ(ring->focused(), "");
  EXPECT_EQ(done, (std::vector<std::string>{"pickR"}));
}

}  // namespace
}  // namespace jamboree::decl
