// The focus ring over screen UIs: moving by direction and in order, keys
// with modifiers ignored, and revealing a focused item inside a scroll list.
#include <gtest/gtest.h>

#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "ui_fixture.hpp"

namespace jamboree::decl {
namespace {

// Sends key events to a FocusRing over a wrapping grid and a scrolling list, then checks which
// cell has focus, which one was tapped and how far the list moved. SetUp joins the ring to the
// same ScreenUis list and stage as the ScreenUi, with hit testing supplied by the event system. A
// cell's index is its key and also what its tap records, so focused() and `taps` speak in the same
// numbers.
const char* kGrid = R"KDL(
  prefab "grid" { panel class="grid" slot="cells" }
  prefab "cell" { button class="cell" tap="tap" }
  prefab "list" { panel class="list" slot="rows" }
)KDL";
// Three 100px cells fill a 300px row, so a cell's index is row times 3 plus column. The list's
// 200px height shows two cells at a time.
const char* kSheet = R"CSS(
  .grid { width: 300px; flex-direction: row; flex-wrap: wrap; gap: 0; }
  .cell { width: 100px; height: 100px; }
  .list { width: 300px; height: 200px; overflow: scroll; }
)CSS";

// Members are destroyed in reverse order, so the ring and the UI go before the list, events and
// stage they were given. Keep them declared last.
struct Focus : ::testing::Test {
  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<render::Node> stage = std::make_shared<render::Node>();
  render::EventSystem events{stage};
  ScreenUis list;
  std::unique_ptr<ScreenUi> ui;
  std::unique_ptr<FocusRing> ring;
  std::vector<std::string> taps;

  void SetUp() override {
    ScreenUiOptions o;
    o.ui.raster = &platform.text();
    o.ui.viewport = [] { return Viewport{390, 844, 44, {}}; };
    ui = std::make_unique<ScreenUi>(list, "grid", test::document(kGrid), kSheet, *stage, o);
    FocusOptions f;
    f.hitTest = [this](float x, float y) { return events.hitTest(x, y); };
    // The same 390 by 844 as the viewport above; change them together.
    f.screen = [] { return render::Rect{0, 0, 390, 844}; };
    ring = std::make_unique<FocusRing>(list, *stage, f);
  }
  Use cells(const std::string& prefab, const std::string& slot, int n) {
    std::vector<Use> c;
    for (int i = 0; i < n; ++i)
      c.push_back(use("cell", {{"key", i}, {"tap", handler([this, i] { taps.push_back(std::to_string(i)); })}}));
    return use(prefab, {}, {{slot, c}});
  }
  // Takes what follows the last colon. With no colon, rfind gives npos, which wraps to 0 when 1 is
  // added, so an empty focus stays empty.
  std::string focused() { return ring->focused().substr(ring->focused().rfind(':') + 1); }
  static platform::KeyEvent key(const std::string& code, bool ctrl = false) {
    platform::KeyEvent e;
    e.code = code;
    e.ctrl = ctrl;
    return e;
  }
};

TEST_F(Focus, DirectionsPickTheNearestTargetThatWay) {
  ui->show(cells("grid", "cells", 9));  // a 3 x 3 grid
  ScreenKeys k{*ring, list, {}};
  struct Step {
    const char* code;
    const char* focus;
  };
  // KeyS acts as down, from 1 to 4. The second ArrowDown has no row below 7 and leaves the focus
  // there. Backspace steps back in order to 6, and Tab steps forward from 3 to 4.
  const Step steps[] = {{"Tab", "0"},        {"ArrowRight", "1"}, {"KeyS", "4"},      {"ArrowDown", "7"},
                        {"ArrowDown", "7"},  {"Backspace", "6"},  {"ArrowUp", "3"},   {"Tab", "4"}};
  for (const Step& s : steps) {
    handleScreenKey(k, key(s.code));
    EXPECT_EQ(focused(), s.focus) << s.code;
  }
  // Without Ctrl this would move up from 4 to 1; with it the key is reported as unused and the
  // focus stays.
  EXPECT_FALSE(handleScreenKey(k, key("ArrowUp", true)));
  EXPECT_EQ(focused(), "4");
  handleScreenKey(k, key("Enter"));
  EXPECT_EQ(taps, std::vector<std::string>{"4"});
  // The focused node shows :hover; clearing takes it off.
  UiNode* four = ui->ui().root()->children[4].get();
  // A binary search works only because a node's class list is kept sorted.
  EXPECT_TRUE(std::binary_search(four->classes.begin(), four->classes.end(), ":hover"));
  ring->clear();
  // The class is checked after a frame, so it has to be gone by the next tick, not within clear()
  // itself.
  ui->ui().tick(0);
  EXPECT_FALSE(std::binary_search(four->classes.begin(), four->classes.end(), ":hover"));
}

TEST_F(Focus, MovingDownRevealsTheNextItemWithAMargin) {
  ui->show(cells("list", "rows", 6));  // 600 of content in a 200 box
  ScreenKeys k{*ring, list, {}};
  handleScreenKey(k, key("Tab"));
  handleScreenKey(k, key("ArrowDown"));
  EXPECT_EQ(focused(), "1");  // the bottom item still in view
  handleScreenKey(k, key("ArrowDown"));
  EXPECT_EQ(focused(), "2");
  // Two seconds of frames let the scroll settle, as it isn't read right after the key. Its goal is
  // 300 + 12 - 200 = 112.
  for (int i = 0; i < 120; ++i) ui->ui().tick(1.0 / 60);
  // Item 2 spans 200..300: its bottom plus 12 sits at the box's bottom.
  EXPECT_NEAR(ui->ui().root()->scroll->y, 112, 0.5);
}

}  // namespace
}  // namespace jamboree::decl
