// The shipped shared sheet reads clean under the sheet language.
#include <fstream>
#include <sstream>

#include "css_fixture.hpp"
#include "decl/css/tokens.hpp"

namespace jamboree::css::testing {
namespace {

// Reads the shared sheet from the source tree, compiles it against the shared registry and checks
// its variables, computed styles and motion. The file is read afresh on each call, and an unopened
// file gives an empty string, which the first test rejects before compiling. shared() joins
// reading and compiling, with the touch size as its one varying input. The style checks hand
// styleOf() a path of elements, the last of which is the one being styled.
std::string sharedSheetText() {
  std::ifstream in(JAMBOREE_SOURCE_DIR "/src/screens/shared.css");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SharedSheet, CompilesWithTheSharedProperties) {
  std::string text = sharedSheetText();
  ASSERT_FALSE(text.empty());
  SheetPtr s;
  // The sheet is assigned inside the lambda so that a compile error is reported as text; `s` then
  // stays null and the next assertion stops the test.
  EXPECT_EQ(errorOf([&] { s = compileSheet(text, {{"--touch-size", "44px"}}, sharedRegistry()); }), "");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->variables().at("--gold"), "#ffcf3a");
  EXPECT_EQ(s->variables().at("--pop"), "cubic-bezier(.3, 1.7, .5, 1)");
  // Every palette colour reads as a colour.
  for (auto& [name, value] : s->variables())
    if (!value.empty() && value[0] == '#') {
      EXPECT_EQ(errorOf([&] { parseValue(ValueType::Color, value); }), "") << name;
    }
}

// The touch size comes in as a host variable, so one sheet can be compiled for several touch
// sizes.
SheetPtr shared(const char* touch = "44px") {
  return compileSheet(sharedSheetText(), {{"--touch-size", touch}}, sharedRegistry());
}

TEST(SharedSheet, BaseRulesGiveThePrefabsTheirLook) {
  auto s = shared();
  struct Case {
    const char* path;
    const char* prop;
    const char* value;
  } cases[] = {
      {"panel text", "font-size", "16"},
      {"panel text", "font-color", "#fff6e0"},
      {"button", "height", "48"},
      {"button", "panel-art", "ui-plaque 13"},
      {"button.shared-btn:pressed", "scale", "0.93 0.93"},  // button:pressed (11) beats .shared-btn (10)
      {"button.shared-btn:pressed", "tint", "#c9c2b4"},
      {"button.shared-card:pressed", "scale", "0.96 0.96"},
      {"button.shared-card", "width", "100%"},
      {"button.shared-btn.primary", "background-color", "#ffcf3a"},
      {"button.primary", "background-fade", "#13792a"},
      {"button.shared-btn.off", "background-opacity", "0.3"},
      {"button.shared-tile", "hold-delay", "1.2s"},
      {"panel", "hold-delay", "0.6s"},
      {"panel.shared-footer panel.shared-footer-row button.shared-btn text.shared-btn-label", "font-size", "14"},
      {"panel.shared-footer panel.shared-footer-main button.shared-btn text.shared-btn-label", "font-size", "17"},
      {"panel.shared-stamp.gold text", "font-color", "#ffcf3a"},
      {"panel.shared-stamp", "rotate", "-6"},
      {"panel.speech button.speech-next", "height", "44"},
      {"panel.shared-modal", "background-opacity", "0.93"},
      {"panel", "flex-shrink", "0"},
  };
  // Values are compared as formatted text, in which a px length loses its unit: 52px reads as
  // "52".
  for (auto& c : cases)
    EXPECT_EQ(formatValue(styleOf(*s, c.path)[prop(c.prop)]), c.value) << c.path << " " << c.prop;
}

// The larger of the touch size and a button's own height wins. The speech button rises to 52 for a
// 52px touch size but stays at 44 for 30px.
TEST(SharedSheet, TheTouchSizeRaisesButtons) {
  EXPECT_EQ(formatValue(styleOf(*shared("52px"), "button")[Height]), "52");
  EXPECT_EQ(formatValue(styleOf(*shared("52px"), "panel.speech button.speech-next")[Height]), "52");
  EXPECT_EQ(formatValue(styleOf(*shared("30px"), "panel.speech button.speech-next")[Height]), "44");
}

TEST(SharedSheet, StaggeredCardsHoldTheirFirstFrameThroughTheDelay) {
  auto s = shared();
  for (auto [path, delay] : {std::pair{"button.shared-card", 0.0}, {"button.shared-card.second", .07},
                             {"button.shared-card.third", .14}, {"button.shared-card.fourth", .21}}) {
    Computed c = styleOf(*s, path);
    Motion m;
    restyleMotion(m, *s, c, c, c, false);
    ASSERT_EQ(m.anims.size(), 1u) << path;
    EXPECT_DOUBLE_EQ(m.anims[0].spec.delay, delay) << path;
    // Stops at nine tenths of the delay, .063 s for the second card, where the first frame must
    // already show: opacity 0 and 30 down. Without that hold a waiting card would flash in its
    // final place.
    advanceMotion(m, delay * .9);
    Computed shown;
    showValues(m, sharedRegistry(), c, shown);
    EXPECT_DOUBLE_EQ(shown[Opacity].number(), 0) << path;
    EXPECT_DOUBLE_EQ(shown[Translate].v[1], 30) << path;
    // Covers the last tenth of the delay plus .46 s of animation. For the fourth card that is .189
    // + .481 = .67 s in total, and the card is then fully opaque.
    advanceMotion(m, .46 + delay * .1);
    showValues(m, sharedRegistry(), c, shown);
    EXPECT_DOUBLE_EQ(shown[Opacity].number(), 1) << path;
  }
}

TEST(SharedSheet, EveryAnimationItNamesIsDefined) {
  auto s = shared();
  for (auto& rule : s->rules())
    for (auto& d : rule.rule->decls) {
      if (d.prop != Animation) continue;
      // One declaration may list several animations, so each name in it is looked up.
      for (auto& spec : *parseAnimations(d.value)) EXPECT_NE(s->keyframes(spec.name), nullptr) << rule.rule->sel;
    }
  // The loop above sees just the names that rules use, so these are required by name even if no
  // rule mentions them.
  for (const char* name : {"card-in", "modal-in", "box-in", "head-in", "tile-in", "help-in", "chip-in", "ledger-stamp",
                           "ledger-land", "shared-stamp-in", "shared-receipt-in", "shared-receipt-total-in",
                           "title-holy-glow"})
    EXPECT_NE(s->keyframes(name), nullptr) << name;
}

}  // namespace
}  // namespace jamboree::css::testing
