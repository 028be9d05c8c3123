// The cascade: order, specificity, inheritance, `inherit`, inline styles.
#include "css_fixture.hpp"

namespace jamboree::css::testing {
namespace {

// Shared by most tests below, and the order of its rules is part of what they check: moving `.b.a`
// above `.a .b`, or `button:pressed` below `.shared-btn`, changes which rule wins or what a win
// proves.
const char* kSheet = R"(
:root { --text: #fff6e0; --gold: #ffcf3a; --press-tint: #c9c2b4; --body-font: "Barlow"; }
text { font-family: var(--body-font); font-color: var(--text); font-size: 16px; }
button { width: 160; transition: scale .08s ease-out; }
button:pressed { scale: .93; tint: var(--press-tint); }
.shared-btn { scale: 1.1; font-color: #1e0f0a; }
.a .b { opacity: .2; }
.b.a { opacity: .3; }
.row { flex-direction: row; padding: 12px 16px; }
.big { font-size: 30; }
.keep { font-size: inherit; opacity: inherit; }
)";

TEST(Cascade, SpecificityThenPositionDecides) {
  auto s = sheet(kSheet);
  struct Case {
    const char* path;
    const char* prop;
    const char* value;
  } cases[] = {
      // .a .b and .b.a both count 20: the later one wins.
      {"panel.a panel.b", "opacity", "0.2"},
      {"panel.a.b", "opacity", "0.3"},
      {"panel.a panel.a.b", "opacity", "0.3"},
      // button:pressed (11) beats .shared-btn (10) though it comes first.
      {"button.shared-btn:pressed", "scale", "0.93 0.93"},
      {"button.shared-btn", "scale", "1.1 1.1"},
      {"button:pressed", "tint", "#c9c2b4"},
      {"button", "tint", "#ffffff"},
      {"panel.row", "padding", "12 16 12 16"},
      {"panel", "flex-shrink", "0"},
      {"panel", "width", "auto"},
      {"button", "width", "160"},
  };
  for (auto& c : cases)
    EXPECT_EQ(formatValue(styleOf(*s, c.path)[prop(c.prop)]), c.value) << c.path << " " << c.prop;
}

// The parent's value is used only where no rule sets the property on the node itself: the `text`
// rule's 16 beats the 30 above it. Font size and colour pass down unasked, opacity only through
// `inherit`. At the root there is no parent, which gives opacity 1 and font size 18.
TEST(Cascade, InheritedPropertiesComeFromTheParent) {
  auto s = sheet(kSheet);
  struct Case {
    const char* path;
    const char* prop;
    const char* value;
  } cases[] = {
      {"panel.big text", "font-size", "16"},         // declared on the text itself
      {"panel.big panel", "font-size", "30"},        // inherited
      {"button.shared-btn panel", "font-color", "#1e0f0a"},
      {"panel.big panel.keep", "font-size", "30"},
      {"panel.a.b panel.keep", "opacity", "0.3"},    // `inherit` on a property that doesn't inherit
      {"panel.a.b panel", "opacity", "1"},           // not inherited without it
      {"panel.keep", "opacity", "1"},                // `inherit` at the root is the initial value
      {"panel.keep", "font-size", "18"},
  };
  for (auto& c : cases)
    EXPECT_EQ(formatValue(styleOf(*s, c.path)[prop(c.prop)]), c.value) << c.path << " " << c.prop;
}

TEST(Cascade, OwnPartsAreCachedBySignature) {
  auto s = sheet(kSheet);
  Path one("panel.a panel.b"), two("panel.a panel.b");
  // Pointers are compared, not values: two separate paths of the same form must share one cached
  // object.
  EXPECT_EQ(ownStyle(*s, one.span()).get(), ownStyle(*s, two.span()).get());
  Path other("panel.a panel.b.c");
  // No rule mentions class c, yet it gets its own entry, so the cache goes by the path's names and
  // not by the rules that match.
  EXPECT_NE(ownStyle(*s, one.span()).get(), ownStyle(*s, other.span()).get());
}

TEST(Cascade, BadValuesFailWhenANodeIsStyled) {
  auto s = sheet(".x { font-color: gold; }");  // read fine: values stay text until used
  EXPECT_EQ(errorOf([&] { styleOf(*s, "panel"); }), "");
  // The error appears only for a node that the rule matches; the plain panel above never touches
  // the bad value.
  EXPECT_EQ(errorOf([&] { styleOf(*s, "panel.x"); }), "bad colour: gold");
}

TEST(InlineStyle, LaidOverTheCascade) {
  auto s = sheet(kSheet);
  Path p("panel.big text");
  // `cascade` styles a single node against a ready parent, so the parent has to be computed first.
  Computed parent = styleOf(*s, "panel.big");
  // Inline values win over the sheet: `inherit` replaces the text rule's 16 with the parent's 30.
  // The last piece has no colon and is skipped without an error.
  auto inl = parseInlineStyle("opacity: .5; font-size: inherit; translate: 4 8; junk", "/panel/text", sharedRegistry());
  Computed c = cascade(*s, p.span(), &parent, inl.get());
  EXPECT_EQ(formatValue(c[Opacity]), "0.5");
  EXPECT_EQ(formatValue(c[FontSize]), "30");
  EXPECT_EQ(formatValue(c[Translate]), "4 8");
  // The same text under another path returns the same object, so the path plays no part in the
  // cache.
  EXPECT_EQ(parseInlineStyle("opacity: .5; font-size: inherit; translate: 4 8; junk", "/x", sharedRegistry()).get(),
            inl.get());
}

// The path given is used to say where an unknown property stands. A near miss gets a suggestion,
// and a name close to nothing gets a pointer to the property list instead.
TEST(InlineStyle, UnknownPropertiesAndBadColoursFail) {
  EXPECT_EQ(errorOf([] { parseInlineStyle("opacty: 1", "/panel.hud/text", sharedRegistry()); }),
            "/panel.hud/text: unknown property `opacty` in style=; did you mean `opacity`?");
  EXPECT_EQ(errorOf([] { parseInlineStyle("wiggle: 1", "/panel", sharedRegistry()); }),
            "/panel: unknown property `wiggle` in style=; see PROPS in decl/css");
  // Inline colours are read while parsing, so this fails before any node is styled, unlike a bad
  // colour in a sheet. The message has no path.
  EXPECT_EQ(errorOf([] { parseInlineStyle("tint: pink", "/panel", sharedRegistry()); }), "bad colour: pink");
}

}  // namespace
}  // namespace jamboree::css::testing
