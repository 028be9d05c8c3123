// Screen UIs over the shared prefabs: every shared prefab renders with its
// bindings under the shared sheet, a screen may replace one, and a screen UI
// renders again only when its data changed.
#include <gtest/gtest.h>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/screen_ui.hpp"
#include "screens/shared/elements.hpp"
#include "ui_fixture.hpp"

namespace jamboree::decl {
namespace {

// Builds ScreenUi objects on a headless platform and checks them through their node trees, render
// counts and visibility. The suite setup does its registrations once, and options() then gives
// each ScreenUi the shared document and sheet, so a test supplies just a small document of its
// own. Data goes in through show() as a Use tree, and the outcome is read back through ui(),
// renders() and visible(). The ScreenUis list that a test's screens are built with is also what
// routes a page scroll to one of them.
const char* kShared = "kdl:src\\screens\\shared.kdl";

// These members outlive the ScreenUi locals of a test body. That order matters because the options
// carry a raw pointer to the platform's text.
struct Screens : ::testing::Test {
  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<render::Node> layer = std::make_shared<render::Node>();
  ScreenUis list;

  // GoogleTest runs this once before the suite's first test, so the registrations are in place
  // before a ScreenUi is built.
  static void SetUpTestSuite() {
    content::registerEmbeddedDocuments();
    screens::registerSharedElements({});
  }
  // Each call gives a fresh value, so a test can change its copy, as the scroll test does with
  // `top`, without touching the other screens.
  ScreenUiOptions options() {
    ScreenUiOptions o;
    o.sharedDocument = kShared;
    o.sharedSheet = std::string(css::sharedSheetText());
    o.ui.raster = &platform.text();
    // Any picture name gives a new 48 by 48 texture, so no test depends on an image file.
    o.ui.texture = [](const std::string&) { return std::make_shared<render::Texture>(48.0f, 48.0f); };
    o.ui.viewport = [] { return Viewport{390, 844, 44, {}}; };
    return o;
  }
};

TEST_F(Screens, TheRadarChartsABonusOrAGunslingersBonus) {
  const content::Content& c = content::gameContent();
  const auto stampede = screens::radarMetrics(c, "stampede");
  ASSERT_TRUE(stampede);
  EXPECT_EQ(screens::radarMetrics(c, "cowboy"), stampede);  // the cowboy rides the stampede
  for (double v : *stampede) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
  }
  // Each axis is against the largest of its metric: some bonus reaches 1 on every axis.
  std::array<double, 5> largest{};
  // Keeps the largest value per axis over all bonuses. Scaling an axis by anything other than its
  // own largest metric would leave that maximum off 1.
  for (const auto& [id, m] : c.bonusMetrics) {
    const auto r = screens::radarMetrics(c, id);
    ASSERT_TRUE(r) << id;
    for (std::size_t i = 0; i < 5; ++i) largest[i] = std::max(largest[i], (*r)[i]);
  }
  for (double v : largest) EXPECT_DOUBLE_EQ(v, 1);
  // An id without metrics gives an empty optional rather than five zeros.
  for (const char* none : {"random", "unknown", ""}) EXPECT_FALSE(screens::radarMetrics(c, none)) << none;
}

TEST_F(Screens, EverySharedPrefabRendersWithItsBindings) {
  ScreenUi ui(list, "shared", test::document("prefab \"own\" { panel class=\"own\" slot=\"items\" }"), "", *layer,
              options());
  const Handler tap = handler([] {});
  // Values with nothing to show are passed as empty strings or `none`, and unused slots as empty
  // lists. Nested prefabs, such as grow-slot in grow-reel in grow-machine, sit in inner slots and
  // so don't add to the root's child count.
  std::vector<Use> items{
      use("btn", {{"state", "primary"}, {"tap", tap}, {"label", "RIDE"}}),
      use("head", {{"pic", "building-bank"}, {"title", "BANK"}, {"price", ""}, {"sub", "A sub"}}, {{"ledger", {}}}),
      use("footer", {}, {{"main", {}}, {"row", {}}}),
      use("card", {{"rarity", "rare charm"}, {"tap", tap}, {"pic", "charm-horseshoe"}, {"name", "HORSESHOE"},
                   {"tag", "RARE"}, {"text", "Pays <#ffcf3a>Gold</#ffcf3a>."}, {"flavor", ""}}),
      use("tile", {{"state", "picked tier-2"}, {"tap", tap}, {"hover", none}, {"hold", none}, {"pic", "symbol-gold"},
                   {"count", "\u00d73"}}),
      use("reward", {{"state", ""}, {"label", ""}, {"pic", ""}, {"rarity", ""}, {"name", "N"}, {"tag", ""},
                     {"count", ""}, {"text", "T"}, {"flavor", ""}}),
      use("grow-machine", {{"caption", "3 reels"}},
          {{"reels", {use("grow-reel", {}, {{"slots", {use("grow-slot", {{"state", ""}, {"mark", "m"}})}}})}}}),
      use("grow-arrow"),
      use("ledger-row", {{"state", ""}, {"mark", "row"}, {"name", "Purse"}, {"note", ""}, {"now", "3"}, {"was", "2"},
                         {"coin", true}},
          {{"cards", {use("ledger-card", {{"pic", "symbol-gold"}, {"count", "2"}})}}, {"machines", {}}}),
      use("receipt-row", {{"state", "up"}, {"icon", ""}, {"label", "Bounty"}, {"best", true}, {"tag", "x2"},
                          {"sum", ""}, {"note", ""}, {"value", "+5"}, {"unit", "ui-coin"}}),
      use("help", {{"name", "N"}, {"tag", ""}, {"text", "T"}, {"flavor", ""}}),
      use("charm-chip", {{"state", "trophy"}, {"tap", tap}, {"hover", none}, {"hold", none}, {"pic", "medal-gold"}}),
      use("speech", {{"tap", tap}, {"portrait", "p"}, {"speaker", "S"}, {"text", "Hello there"}, {"shown", "Hel"},
                     {"guidance", ""}, {"hint", "NEXT"}, {"actionable", true}},
          {{"choices", {use("speech-choice", {{"tone", ""}, {"tap", tap}, {"text", "OK"}})}}}),
  };
  ui.show(use("own", {}, {{"items", items}}));
  ASSERT_NE(ui.ui().root(), nullptr);
  EXPECT_EQ(ui.ui().root()->children.size(), items.size());
  // "primary" was passed as the `state` binding, so finding it here shows that state becomes a
  // class on the node.
  EXPECT_NE(ui.ui().find({"shared-btn", "primary"}), nullptr);
  EXPECT_EQ(ui.ui().find({"shared-head-price"}), nullptr);  // absent price: no node
}

// Both screens ask for "btn" but just `mine` defines it. The text node shows that a screen's own
// document goes before the shared one, and the button in `plain` shows that the replacement stays
// within its screen.
TEST_F(Screens, AScreenDocumentMayReplaceASharedPrefab) {
  ScreenUi mine(list, "mine", test::document("prefab \"btn\" { text class=\"mine\" bind=\"label\" }"), "", *layer,
                options());
  ScreenUi plain(list, "plain", test::document("prefab \"x\" { panel }"), "", *layer, options());
  mine.show(use("btn", {{"label", "A"}}));
  plain.show(use("btn", {{"state", ""}, {"tap", none}, {"label", "A"}}));
  EXPECT_EQ(mine.ui().root()->type, "text");
  EXPECT_EQ(plain.ui().root()->type, "button");
}

TEST_F(Screens, OnlyChangedDataRendersAgain) {
  ScreenUi ui(list, "btn", test::document("prefab \"x\" { panel }"), "", *layer, options());
  int first = 0, second = 0;
  auto make = [&](const std::string& label, Handler h) { return use("btn", {{"state", ""}, {"tap", h}, {"label", label}}); };
  ui.show(make("GO", handler([&] { ++first; })));
  ui.show(make("GO", handler([&] { ++second; })));  // only the handler changed
  EXPECT_EQ(ui.renders(), 1);
  (*ui.ui().root()->handlers.tap)(Gesture{});
  EXPECT_EQ(first, 1);  // the old handler stays in force
  // The label went from GO to GO!, which is a change of data, so this call makes render number
  // two.
  ui.show(make("GO!", handler([&] { ++second; })));
  EXPECT_EQ(ui.renders(), 2);
  // Parking hides the screen but keeps its tree: showing the same data again makes it visible with
  // the count still at 2. Showing nullopt, further down, drops the tree instead.
  ui.park();
  EXPECT_FALSE(ui.visible());
  ui.show(make("GO!", handler([] {})));
  EXPECT_TRUE(ui.visible());
  EXPECT_EQ(ui.renders(), 2);
  EXPECT_TRUE(ui.spills().empty());
  ui.show(std::nullopt);
  EXPECT_EQ(ui.ui().root(), nullptr);
}

TEST_F(Screens, PageScrollsGoToTheTopLayerFirstNewestFirst) {
  const std::string doc = test::document(
      "prefab \"list\" { panel class=\"l\" slot=\"rows\" }\nprefab \"row\" { panel class=\"r\" }");
  // Two rows of 80px make 160px in a box 100px high, so each list has 60px to scroll. Without that
  // overflow a page scroll would have nowhere to go.
  const char* sheet = ".l { overflow: scroll; width: 100px; height: 100px; } .r { height: 80px; }";
  ScreenUiOptions top = options();
  top.top = true;
  ScreenUi a(list, "a", doc, sheet, *layer, options());
  ScreenUi b(list, "b", doc, sheet, *layer, top);
  ScreenUi c(list, "c", doc, sheet, *layer, options());
  for (ScreenUi* s : {&a, &b, &c}) s->show(use("list", {}, {{"rows", {use("row"), use("row")}}}));
  // `c` is the newest, but `b` is in the top layer and takes the scroll. A goal set on one root
  // and absent on the other shows that a single list received it.
  EXPECT_TRUE(list.scrollPage(1));
  EXPECT_TRUE(b.ui().root()->scroll->goal.has_value());
  EXPECT_FALSE(c.ui().root()->scroll->goal.has_value());
  // With `b` empty the next scroll falls to `c`, the newer of the two left, and `a` stays
  // untouched.
  b.show(std::nullopt);
  EXPECT_TRUE(list.scrollPage(1));
  EXPECT_TRUE(c.ui().root()->scroll->goal.has_value());
  EXPECT_FALSE(a.ui().root()->scroll->goal.has_value());
  // Targets carry their screen UI's index.
  EXPECT_TRUE(list.targets().empty());
}

}  // namespace
}  // namespace jamboree::decl
