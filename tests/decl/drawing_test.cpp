// What a node's sheet asks of the renderer beyond its box: faded, glowing and
// marked texts, outline and silhouette filters, and the pointer's look.
#include <gtest/gtest.h>

#include "decl/css/registry.hpp"
#include "view/render/filter.hpp"
#include "ui_fixture.hpp"

namespace jamboree::decl {
namespace {

using test::UiFixture;

// Renders one screen and reads the render nodes behind it, to check what sheet properties and
// handlers turned into: text styles, filters, a swapped texture, a cursor. Document and sheet meet
// through class names, and the tests look nodes up by the same names. Drawing::show passes the
// current `pic` with otherwise equal bindings, so a test can change the picture and show again to
// watch an update. The shared properties must be in the css registry before the fixture takes the
// sheet.
const char* kDoc = R"KDL(
  prefab "screen" {
    panel class="root" {
      text class="plain" bind="words"
      text class="fancy" bind="words"
      sprite class="pic" texture="ui-coin"
      sprite class="flat" texture="ui-coin"
      sprite class="baked" bind="pic"
      panel class="tapper" tap="tap"
      panel class="swiper" swipe="swipe"
      panel class="both" tap="tap" swipe="swipe"
      panel class="helper" hover="hover"
      panel class="holder" hold="hold"
      panel class="still"
    }
  }
)KDL";

// The six pointer targets are 20px squares, so a point 10px in from a node's corner lands in its
// middle. `.plain` gets nothing but the font size and serves as the contrast to `.fancy`.
const char* kSheet = R"KDL(
  .root { width: 100%; height: 100%; }
  text { font-size: 16px; }
  .fancy {
    text-fade: #c26a00; text-glow-color: #ffcf3a; text-glow-size: 5;
    mark-stroke-color: #1e0f0a; mark-stroke-width: 3;
  }
  .pic { ink-outline: #1e0f0a; }
  .flat { silhouette: #3a2418; }
  .baked { silhouette: #4a3550; silhouette-bake: 1; }
  .tapper, .swiper, .both, .helper, .holder, .still { width: 20px; height: 20px; }
)KDL";

// The properties are defined in SetUpTestSuite because it runs before the first Drawing object is
// built. SetUp would be too late: by then the member `f` has already been constructed with the
// sheet.
struct Drawing : ::testing::Test {
  static void SetUpTestSuite() { css::defineSharedProps(css::registry()); }
  UiFixture f{kDoc, kSheet};
  std::string pic = "outlaw-greed";
  // One handler serves all four gestures, since the tests here care that a handler is present and
  // not what it does. The tick of 0 runs the frame without letting time pass.
  void show() {
    const Handler h = handler([] {});
    f.ui->render(use("screen", {{"words", "Pay <#ffcf3a>12</#ffcf3a> coins"},
                                {"pic", pic},
                                {"tap", h},
                                {"swipe", h},
                                {"hover", h},
                                {"hold", h}}));
    f.tick(0);
  }
  // The cast gives null for a node that isn't a render::Text; throwing with the class name makes
  // that a readable test failure instead of a null dereference. The reference points into the
  // node, so it is good only while the node lives.
  const render::TextStyle& textStyle(const std::string& cls) {
    auto* t = dynamic_cast<render::Text*>(f.node(cls).el.get());
    if (!t) throw std::runtime_error("." + cls + " is not a canvas text");
    return t->style();
  }
};

TEST_F(Drawing, ATextFadesGlowsWithRoomAndOutlinesItsMarks) {
  show();
  const render::TextStyle& fancy = textStyle("fancy");
  EXPECT_EQ(fancy.fade, 0xc26a00u);
  EXPECT_TRUE(fancy.dropShadow);
  EXPECT_FLOAT_EQ(fancy.shadowBlur, 5);
  // 5 times 1.5 is 7.5, which rounds up to 8.
  EXPECT_FLOAT_EQ(fancy.padding, 8);  // 1.5 times the glow, rounded up
  // Tag styles are keyed by the tag as written in the words, `<#ffcf3a>`. The fill comes from that
  // name and the stroke from the sheet, which is why the plain text below has the same fill but no
  // stroke.
  const render::TagStyle& mark = fancy.tagStyles.at("#ffcf3a");
  EXPECT_EQ(mark.fill, 0xffcf3au);
  EXPECT_EQ(mark.stroke, 0x1e0f0au);
  EXPECT_FLOAT_EQ(mark.strokeWidth, 3);

  const render::TextStyle& plain = textStyle("plain");
  EXPECT_FALSE(plain.fade);
  EXPECT_FALSE(plain.dropShadow);
  EXPECT_FLOAT_EQ(plain.padding, 0);
  EXPECT_EQ(plain.tagStyles.at("#ffcf3a").fill, 0xffcf3au);
  EXPECT_FALSE(plain.tagStyles.at("#ffcf3a").stroke);
}

TEST_F(Drawing, InkOutlineAndSilhouetteBecomeFilters) {
  show();
  const auto& pic = f.node("pic").el->filters;
  ASSERT_EQ(pic.size(), 1u);
  auto* ink = dynamic_cast<render::InkOutlineFilter*>(pic[0].get());
  ASSERT_NE(ink, nullptr);
  EXPECT_EQ(ink->color, 0x1e0f0au);
  std::vector<platform::FilterPass> passes;
  ink->passes(passes, 2);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].kind, platform::FilterKind::inkOutline);
  EXPECT_FLOAT_EQ(passes[0].params[0], 2);  // neighbours two pixels apart
  // The colour goes to the pass as fractions of 255: red 0x1e is 30, so about 0.118.
  EXPECT_NEAR(passes[0].params[1], 0x1e / 255.0, 1e-6);

  const auto& flat = f.node("flat").el->filters;
  ASSERT_EQ(flat.size(), 1u);
  // The matrix is stored in rows of five. Entries 4, 9 and 14 end the red, green and blue rows and
  // hold the constant added to each, so 0x3a gives 58 / 255, about 0.227. Entry 18 is alpha's own
  // factor in the fourth row; 1 leaves it as it was.
  auto* m = dynamic_cast<render::ColorMatrixFilter*>(flat[0].get());
  ASSERT_NE(m, nullptr);
  // Colour replaced by the silhouette's, alpha kept.
  EXPECT_NEAR(m->matrix[4], 0x3a / 255.0, 1e-6);
  EXPECT_NEAR(m->matrix[9], 0x24 / 255.0, 1e-6);
  EXPECT_NEAR(m->matrix[14], 0x18 / 255.0, 1e-6);
  EXPECT_FLOAT_EQ(m->matrix[18], 1);
}

TEST_F(Drawing, ABakedSilhouetteSwapsThePictureAndFollowsIt) {
  show();
  auto* sprite = dynamic_cast<render::Sprite*>(f.node("baked").el.get());
  ASSERT_NE(sprite, nullptr);
  // An entry in the log is the picture's name, then # and the silhouette's colour, so a change of
  // either asks for a different bake.
  EXPECT_EQ(f.baked, (std::vector<std::string>{"outlaw-greed#4a3550"}));
  EXPECT_TRUE(f.node("baked").el->filters.empty());  // baked, not filtered each frame
  // Kept to compare with the texture after the picture changes; `sprite` is also read again then,
  // which relies on the node surviving the renders in between.
  const render::TextureRef first = sprite->texture;
  show();  // nothing changed: no new bake
  EXPECT_EQ(f.baked.size(), 1u);
  pic = "outlaw-envy";
  show();
  EXPECT_EQ(f.baked, (std::vector<std::string>{"outlaw-greed#4a3550", "outlaw-envy#4a3550"}));
  EXPECT_NE(sprite->texture, first);
}

TEST_F(Drawing, ThePointerLooksLikeWhatANodeAnswers) {
  show();
  std::vector<std::string> told;
  f.events.onCursor = [&](const std::string& c) { told.push_back(c); };
  struct Case {
    const char* cls;
    const char* cursor;
  };
  // The order of the rows matters: neighbours have different cursors, so each move counts as a
  // change for the list checked at the end. A node with both tap and swipe shows the tap's
  // pointer.
  const Case cases[] = {{"tapper", "pointer"}, {"swiper", "grab"},    {"both", "pointer"},
                        {"helper", "help"},    {"holder", "pointer"}, {"still", ""}};
  for (const Case& c : cases) {
    UiNode& n = f.node(c.cls);
    EXPECT_EQ(n.el->cursor, c.cursor) << c.cls;
    f.move(n.absX + 10, n.absY + 10);
    EXPECT_EQ(f.events.cursor(), c.cursor) << c.cls;
  }
  // Told only on changes: each of these differs from the one before.
  EXPECT_EQ(told, (std::vector<std::string>{"pointer", "grab", "pointer", "help", "pointer", ""}));

  // A node that loses its handlers loses its look.
  f.ui->render(use("screen", {{"words", "x"}, {"pic", pic}, {"tap", none}, {"swipe", none}, {"hover", none}, {"hold", none}}));
  // The names are still bound, to none, so instantiating succeeds and only the handlers go.
  f.tick(0);
  EXPECT_EQ(f.node("tapper").el->cursor, "");
}

}  // namespace
}  // namespace jamboree::decl
