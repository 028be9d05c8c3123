// The UI over its node tree: reconciliation by type and key, layout through
// Yoga, the redraw rules, and pointer input (taps, holds, swipes, scrolling).
#include <gtest/gtest.h>

#include "decl/engine/error.hpp"
#include "decl/engine/panel_art.hpp"
#include "ui_fixture.hpp"

namespace jamboree::decl {
namespace {

using test::UiFixture;

// Drives a UiFixture with renders, pointer and wheel events and clock ticks, then checks the node
// tree they leave behind. Where an update matters, a test fills a Screen, passes the Use from
// make() to render(), changes the Screen and renders again, so one tree is updated and nodes taken
// earlier can be compared with the later ones. Boxes are read right after a render, while holds,
// glides and wheel scrolling need ticks to move on. Handlers report into vectors, strings or
// counters that the test owns.
const char* kDoc = R"KDL(
  prefab "screen" {
    panel class="root" {
      panel class="row" bind-class="rowClass" slot="cells"
      panel class="list" slot="items"
      text class="title" bind="title"
    }
  }
  prefab "other" { panel class="root other" }
  prefab "cell" { panel class="cell" }
  prefab "item" { button class="item" tap="tap" hold="hold" { text bind="label" } }
)KDL";

// The sizes set the limits the tests rely on. Three 40px cells need 120px and exceed the 100px
// row, and four 50px items make 200px of content in a 100px list, which leaves 100px to scroll.
// Changing one of them shifts expected boxes and offsets further down.
const char* kSheet = R"KDL(
  :root { --gap: 4px; }
  .root { width: 100%; height: 100%; padding: 4px 0 6px 0; }
  .row { flex-direction: row; width: 100px; }
  .row.wrap { flex-wrap: wrap; }
  .cell { width: 40px; height: 10px; }
  .list { overflow: scroll; width: 200px; height: 100px; scrollbar-color: #ffffff; }
  .item { height: 50px; width: 180px; transition: scale .08s ease-out; }
  .item:pressed { scale: .9; }
  .item.slow { hold-delay: 1.2s; }
  text { font-size: 16px; }
)KDL";

// The input of one render. Tests change the fields and call make() again to describe the next
// state; a null taps or holds leaves that binding at none.
struct Screen {
  std::string title = "Hello";
  std::vector<std::string> keys;  // one item each ("" for none)
  int cells = 3;
  std::string rowClass;
  std::vector<std::string>* taps = nullptr;
  std::vector<std::string>* holds = nullptr;
  std::string itemClass;

  Use make() const {
    // The parentheses make this a count and a value, so 3 gives three copies of the same use.
    std::vector<Use> cellUses(cells, use("cell"));
    std::vector<Use> items;
    for (const auto& k : keys) {
      Bindings b{{"label", k.empty() ? "item" : k}, {"tap", none}, {"hold", none}};
      // An empty string leaves the binding out altogether, which makes the item unkeyed and
      // matched by its order.
      if (!k.empty()) b["key"] = k;
      // The handler holds its own copies of the pointer and of k, so it still works after make()
      // returns and after keys is replaced. The vector itself has to outlive the last call.
      if (taps) b["tap"] = handler([t = taps, k] { t->push_back(k); });
      if (holds) b["hold"] = handler([h = holds, k] { h->push_back(k); });
      items.push_back(use("item", b));
    }
    (void)itemClass;
    return use("screen", {{"title", title}, {"rowClass", rowClass}}, {{"cells", cellUses}, {"items", items}});
  }
};

// at() throws for a missing child, so a tree with too few nodes fails the test instead of reading
// past the end.
UiNode& child(UiNode& n, std::size_t i) { return *n.children.at(i); }

// Compares node addresses: when a, b becomes b, a, the same two nodes must swap places rather than
// stay put and take over each other's labels.
TEST(Reconcile, KeyedItemsKeepTheirNodesWhenReordered) {
  UiFixture f(kDoc, kSheet);
  Screen s;
  s.keys = {"a", "b"};
  f.ui->render(s.make());
  UiNode& list = f.node("list");
  UiNode* a = list.children[0].get();
  UiNode* b = list.children[1].get();
  s.keys = {"b", "a"};
  f.ui->render(s.make());
  EXPECT_EQ(list.children[0].get(), b);
  EXPECT_EQ(list.children[1].get(), a);
  // The node's key joins the prefab name and the bound key.
  EXPECT_EQ(b->key, "item:b");
  // Without keys, items match by order: the first node stays first.
  s.keys = {"", ""};
  f.ui->render(s.make());
  // Taken after the unkeyed render, so it is the node of the first unkeyed item. A third item
  // added at the end must leave it in place.
  UiNode* first = list.children[0].get();
  s.keys = {"", "", ""};
  f.ui->render(s.make());
  EXPECT_EQ(list.children[0].get(), first);
  EXPECT_EQ(list.children.size(), 3u);
}

// The press belongs to the node and not to a place on the screen: b is pressed as the second item,
// then rendered as the first while the pointer stays down where it was.
TEST(Reconcile, PressStateSurvivesARender) {
  UiFixture f(kDoc, kSheet);
  Screen s;
  s.keys = {"a", "b"};
  std::vector<std::string> taps;
  s.taps = &taps;
  f.ui->render(s.make());
  UiNode& b = child(f.node("list"), 1);
  const float y = b.absY + 10;
  f.down(20, y);
  EXPECT_TRUE(std::binary_search(b.classes.begin(), b.classes.end(), ":pressed"));
  s.keys = {"b", "a"};
  f.ui->render(s.make());
  EXPECT_TRUE(std::binary_search(b.classes.begin(), b.classes.end(), ":pressed"));
}

// The same prefab keeps its root, a different one replaces it, and nullopt takes down the tree
// together with its elements in the layer.
TEST(Reconcile, AnotherPrefabRebuildsTheTree) {
  UiFixture f(kDoc, kSheet);
  f.ui->render(Screen{}.make());
  UiNode* root = f.ui->root();
  f.ui->render(Screen{}.make());
  EXPECT_EQ(f.ui->root(), root);
  f.ui->render(use("other"));
  EXPECT_NE(f.ui->root(), nullptr);
  // The new root is recognised by its classes and not by its address, because a freed node's
  // address may be used again.
  EXPECT_EQ(f.ui->root()->literal, (std::vector<std::string>{"root", "other"}));
  EXPECT_EQ(f.logs.front(), "UI - SCREEN - SHOW");
  f.ui->render(std::nullopt);
  EXPECT_EQ(f.ui->root(), nullptr);
  EXPECT_EQ(f.logs.back(), "UI - OTHER - HIDE");
  EXPECT_TRUE(f.layer->children().empty());
}

// The 100% sizes resolve against the viewport, which is set before the render. The padding lies
// inside the box, so the root still measures exactly the viewport's width and height.
TEST(Layout, RootFillsTheDesignSpace) {
  struct Case {
    float w, h;
  };
  for (Case c : {Case{390, 844}, Case{1280, 720}}) {
    UiFixture f(kDoc, kSheet);
    f.viewport.width = c.w;
    f.viewport.height = c.h;
    f.ui->render(Screen{}.make());
    const Box b = f.ui->root()->box;
    EXPECT_EQ(b, (Box{0, 0, c.w, c.h}));
    // padding: 4px 0 6px 0 puts the first child 4 down and 0 in.
    EXPECT_EQ(f.node("row").box.y, 4);
    EXPECT_EQ(f.node("row").box.x, 0);
  }
}

// The cells start at x 0, 40 and 80. Without wrap the third ends at 120, outside the 100px row,
// and keeps its full width; with wrap it moves to a second line at y 10. The class arrives in a
// second render, so the wrap case also covers a new layout after a class change.
TEST(Layout, RowsWrapOrOverflowWithoutShrinking) {
  struct Case {
    const char* rowClass;
    Box third;
  };
  const Case cases[] = {{"", Box{80, 0, 40, 10}}, {"wrap", Box{0, 10, 40, 10}}};
  for (const Case& c : cases) {
    UiFixture f(kDoc, kSheet);
    Screen s;
    f.ui->render(s.make());
    UiNode& row = f.node("row");
    s.rowClass = c.rowClass;
    f.ui->render(s.make());
    EXPECT_EQ(child(row, 2).box, c.third) << c.rowClass;
    EXPECT_EQ(child(row, 0).box, (Box{0, 0, 40, 10}));
  }
}

// Sides come in the order top, right, bottom, left, with the scale after a slash. 10 20 / 3 gives
// 10 above and below, 20 at the sides and scale 3, while 1 2 3 takes its left side from the right
// one, 2. A bare name gets 5 on all sides and scale 2.
TEST(Layout, PanelArtReadsLikeABoxShorthand) {
  struct Case {
    const char* text;
    PanelArt art;
  };
  const Case cases[] = {
      {"ui-plaque 13", {"ui-plaque", 13, 13, 13, 13, 2}},
      {"ui-poster 12", {"ui-poster", 12, 12, 12, 12, 2}},
      {"name 10 20 / 3", {"name", 10, 20, 10, 20, 3}},
      {"name", {"name", 5, 5, 5, 5, 2}},
      {"name 1 2 3", {"name", 1, 2, 3, 2, 2}},
  };
  for (const Case& c : cases) {
    const PanelArt a = parsePanelArt(c.text);
    EXPECT_EQ(a.name, c.art.name);
    EXPECT_EQ((std::vector<float>{a.top, a.right, a.bottom, a.left, a.scale}),
              (std::vector<float>{c.art.top, c.art.right, c.art.bottom, c.art.left, c.art.scale}))
        << c.text;
  }
  // Refused are a second slash, a fifth side, a word or a negative number as a side, and a scale
  // of zero or less.
  for (const char* bad : {"name 1 / 2 / 3", "name 1 2 3 4 5", "name x", "name -1", "name 4 / 0", "name / -2"})
    EXPECT_THROW(parsePanelArt(bad), DeclError) << bad;
}

TEST(Redraw, AStillTickDoesNothingAndOneTextRepaintsLittle) {
  UiFixture f(kDoc, kSheet);
  Screen s;
  s.keys = {"a", "b", "c", "d"};
  f.ui->render(s.make());
  // A copy, so the counts after later ticks and renders can be compared with it.
  const UiStats first = f.ui->stats();
  f.tick(0.016);
  f.tick(0.016);
  EXPECT_EQ(f.ui->stats().layouts, first.layouts);
  EXPECT_EQ(f.ui->stats().painted, first.painted);
  // Both ticks must leave early: nothing is animating, so neither layout nor painting has work to
  // do.
  EXPECT_EQ(f.ui->stats().earlyReturns, first.earlyReturns + 2);
  s.title = "Changed";
  f.ui->render(s.make());
  // The ticks painted nothing, so the difference belongs to this render alone. Three is an upper
  // bound and not an exact count.
  EXPECT_LE(f.ui->stats().painted - first.painted, 3);
  EXPECT_EQ(static_cast<render::Text&>(*f.node("title").el).text(), "Changed");
}

// Four items with tap and hold handlers, already rendered. The test framework builds a new fixture
// for each test, so presses and offsets do not carry over.
struct Pressing : ::testing::Test {
  UiFixture f{kDoc, kSheet};
  std::vector<std::string> taps, holds;
  Screen s;
  void SetUp() override {
    s.keys = {"a", "b", "c", "d"};
    s.taps = &taps;
    s.holds = &holds;
    f.ui->render(s.make());
  }
  UiNode& item(std::size_t i) { return child(f.node("list"), i); }
  // The binary search relies on the node keeping its classes sorted.
  static bool pressed(const UiNode& n) { return std::binary_search(n.classes.begin(), n.classes.end(), ":pressed"); }
};

TEST_F(Pressing, AQuickTapStaysPressedForTheMinimumTime) {
  UiNode& a = item(0);
  f.down(20, a.absY + 10);
  f.tick(0.05);
  f.up(20, a.absY + 10);
  EXPECT_EQ(taps, std::vector<std::string>{"a"});
  EXPECT_EQ(f.sounds, std::vector<std::string>{"none"});
  f.tick(0.05);
  EXPECT_TRUE(pressed(a));
  f.tick(0.04);
  EXPECT_FALSE(pressed(a));
}

// The hold fires while the pointer is still down and ends the pressed state itself. The remaining
// ticks must not fire it again, and the release must not count as a tap.
TEST_F(Pressing, AHoldFiresOnceAndSwallowsTheTap) {
  UiNode& a = item(0);
  f.down(20, a.absY + 10);
  for (int i = 0; i < 40; ++i) f.tick(0.02);  // 0.8 s past the 0.6 s default
  EXPECT_EQ(holds, std::vector<std::string>{"a"});
  EXPECT_FALSE(pressed(a));
  f.up(20, a.absY + 10);
  EXPECT_TRUE(taps.empty());
  // The next press taps again.
  f.down(20, a.absY + 10);
  f.up(20, a.absY + 10);
  EXPECT_EQ(taps, std::vector<std::string>{"a"});
}

// The first 8 pixels are used up before scrolling starts: 7 up is still a tap at offset 0, while 9
// up scrolls by 9 - 8 = 1 and cancels the tap.
TEST_F(Pressing, DraggingPastEightPixelsScrollsInsteadOfTapping) {
  struct Case {
    float by;
    double offset;
    std::size_t taps;
  };
  for (Case c : {Case{7, 0, 1}, Case{9, 1, 0}}) {
    // Both cases run on the same fixture, so the taps and the offset start again from zero.
    taps.clear();
    UiNode& list = f.node("list");
    list.scroll->y = 0;
    UiNode& b = item(1);
    const float y = b.absY + 20;
    f.down(20, y);
    f.tick(0.016);
    f.move(20, y - c.by);
    // Waiting 0.2 s before the release keeps the list from gliding on, which would change the
    // offset checked below.
    f.tick(0.2);
    f.up(20, y - c.by);
    f.tick(0.016);
    EXPECT_NEAR(list.scroll->y, c.offset, 1e-3) << c.by;
    EXPECT_EQ(taps.size(), c.taps) << c.by;
  }
}

// The time between the last move and the release decides: after 0.1 s the list stays where it was
// dropped, after 0.05 s it glides on.
TEST(Scrolling, AFlingGlidesOnlyWhenReleasedWithinEightyMilliseconds) {
  struct Case {
    double wait;
    bool glides;
  };
  for (Case c : {Case{0.1, false}, Case{0.05, true}}) {
    UiFixture f(kDoc, kSheet);
    Screen s;
    s.keys = {"a", "b", "c", "d"};
    f.ui->render(s.make());
    UiNode& list = f.node("list");
    const float y = child(list, 1).absY + 30;
    f.down(20, y);
    f.tick(0.016);
    f.move(20, y - 20);
    f.tick(0.016);
    f.move(20, y - 40);
    f.tick(c.wait);
    f.up(20, y - 40);
    const double before = list.scroll->y;
    const double v = list.scroll->v;
    f.tick(0.016);
    EXPECT_EQ(list.scroll->y > before, c.glides) << c.wait;
    if (c.glides) {
      // The speed falls to 3 percent of itself per second, so a tick of 0.016 s keeps 0.03^0.016,
      // about 0.945 of it. That is why v is read before the tick.
      EXPECT_NEAR(list.scroll->v, v * std::pow(0.03, 0.016), 1e-6);
    }
  }
}

// The offset ends at content minus height, 200 - 100 = 100, so a wheel step of 500 from 30 stops
// there. A page is 80 here, four fifths of the height, and takes 100 back to 20. The offset nears
// its target over several ticks, hence the loops and the tolerance of half a pixel.
TEST_F(Pressing, TheWheelMovesTheLargestContainerAndStopsAtItsEnd) {
  UiNode& list = f.node("list");
  EXPECT_EQ(list.scroll->content, 200);
  f.events.wheel(20, list.absY + 10, 0, 30);
  for (int i = 0; i < 20; ++i) f.tick(0.016);
  EXPECT_NEAR(list.scroll->y, 30, 0.5);
  f.events.wheel(20, list.absY + 10, 0, 500);
  for (int i = 0; i < 20; ++i) f.tick(0.016);
  EXPECT_NEAR(list.scroll->y, 100, 0.5);
  EXPECT_TRUE(f.ui->scrollPage(-1));
  for (int i = 0; i < 60; ++i) f.tick(0.016);
  EXPECT_NEAR(list.scroll->y, 20, 0.5);
}

// One 50px item fits the 100px list, so the render itself, without a tick, must drop the offset of
// 60 and the clip. The bar may be absent or just hidden.
TEST_F(Pressing, ContentThatFitsAgainResetsTheOffsetAndTheClip) {
  UiNode& list = f.node("list");
  list.scroll->y = 60;
  s.keys = {"a"};
  f.ui->render(s.make());
  EXPECT_EQ(list.scroll->y, 0);
  EXPECT_FALSE(list.el->clipped);
  EXPECT_FALSE(list.scroll->bar && list.scroll->bar->visible);
}

// Length alone is not enough: -40, 34 is too steep, while -40, 20 is a left swipe. A move of -30,
// 0 is too short for a swipe and too long for a tap, so it reports neither.
TEST(Swipes, NeedThirtySixPixelsMostlySideways) {
  const char* doc = R"KDL(
    prefab "deck" { panel class="deck" swipe="swipe" { button class="card" tap="tap" } }
  )KDL";
  const char* sheet = ".deck { width: 300px; height: 200px; } .card { width: 300px; height: 200px; }";
  struct Case {
    float dx, dy;
    std::string swipe;
    int taps;
  };
  const Case cases[] = {{-40, 34, "", 0}, {-40, 20, "left", 0}, {50, 0, "right", 0}, {-30, 0, "", 0}, {3, 2, "", 1}};
  for (const Case& c : cases) {
    UiFixture f(doc, sheet);
    std::string swiped;
    int taps = 0;
    f.ui->render(use("deck", {{"swipe", swipeHandler([&](const std::string& d) { swiped = d; })},
                              {"tap", handler([&] { ++taps; })}}));
    f.down(150, 100);
    f.move(150 + c.dx, 100 + c.dy);
    f.up(150 + c.dx, 100 + c.dy);
    EXPECT_EQ(swiped, c.swipe) << c.dx << "," << c.dy;
    // A pointer that moved past the tap slop never taps; a swipe swallows it anyway.
    EXPECT_EQ(taps, std::abs(c.dx) > 10 ? 0 : c.taps);
  }
}

// The card fills y 0 to 200 and the arrow 200 to 300, so the first gesture runs 80px to the left
// on the card and the press at y 250 lands on the arrow. The swallowing has to end with the
// swipe's own release, or the arrow would lose its tap.
TEST(Swipes, SwallowOnlyTheirOwnGesture) {
  // A swipe on the deck, then a tap on the button beside it: the tap is taken.
  const char* doc = R"KDL(
    prefab "table" {
      panel class="table" {
        panel class="deck" swipe="swipe" { button class="card" tap="card" }
        button class="arrow" tap="arrow"
      }
    }
  )KDL";
  const char* sheet = ".table { width: 300px; height: 300px; } .deck { width: 300px; height: 200px; }"
                      " .card { width: 300px; height: 200px; } .arrow { width: 300px; height: 100px; }";
  UiFixture f(doc, sheet);
  std::string swiped;
  int cards = 0, arrows = 0;
  f.ui->render(use("table", {{"swipe", swipeHandler([&](const std::string& d) { swiped = d; })},
                             {"card", handler([&] { ++cards; })},
                             {"arrow", handler([&] { ++arrows; })}}));
  f.down(200, 100);
  f.move(120, 100);
  f.up(120, 100);
  EXPECT_EQ(swiped, "left");
  EXPECT_EQ(cards, 0);
  f.down(150, 250);
  f.up(150, 250);
  EXPECT_EQ(arrows, 1);
}

}  // namespace
}  // namespace jamboree::decl
