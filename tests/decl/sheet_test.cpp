// Reading sheets: blocks, variables, max(), selectors and every fault message.
#include "css_fixture.hpp"

namespace jamboree::css::testing {
namespace {

// Compiles short sheets given as text and checks the rules, variables and keyframes that come
// back, or the exact error message. Most tests are tables of input and expected result, run
// through one loop that prints the failing input. Selector parsing and matching are also tried
// alone, without a sheet. Indexes into rules() follow specificity first and source position
// second, so rules()[0] need not be the first rule written.
const char* kRoot = ":root { --gold: #ffcf3a; --touch: 44px; --pop: cubic-bezier(.3, 1.7, .5, 1); --gap: 6px; }\n";

// Each body is compiled after kRoot, which gives the variable hints something to find: `--glod` is
// close to `--gold`, while `--shadow-deep` is close to nothing and gets the advice to define it. A
// property fault likewise has fixed advice for `color`, a near name for `font-colour` and the
// advice to register for `sparkle`. In a comma list the message names just the failing selector,
// so `.a, .b > .c` reports `.b > .c`.
TEST(SheetFaults, EachFaultHasItsOwnMessage) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {".a { font-color: var(--glod); }", "rule \".a\": undefined `--glod`; did you mean `--gold`?"},
      {".a { font-color: var(--shadow-deep); }", "rule \".a\": undefined `--shadow-deep`; define it in :root"},
      {".a { height: max(48px, 2em); }",
       "rule \".a\": `max()` argument `2em` isn't a px number; use px values or var()s that resolve to px"},
      {".a { height: max(48px, var(--gold)); }",
       "rule \".a\": `max()` argument `#ffcf3a` isn't a px number; use px values or var()s that resolve to px"},
      {".a { color: #fff; }",
       "rule \".a\": `color` isn't a property; use `font-color` (text) or `background-color` (fills)"},
      {".a { font-colour: #fff; }", "rule \".a\": `font-colour` isn't a property; did you mean `font-color`?"},
      {".a { sparkle: 1; }", "rule \".a\": `sparkle` isn't a property; register it with defineProp before createUi"},
      {".a { display: nones; }", "rule \".a\": `nones` isn't a `display` value; did you mean `none`?"},
      {".a { flex-direction: diagonal; }",
       "rule \".a\": `diagonal` isn't a `flex-direction` value; use one of: row, column"},
      {".a { transition: scal .2s; }", "rule \".a\" transition: `scal` isn't a property; did you mean `scale`?"},
      {".a, .b > .c { opacity: 1; }",
       "rule \".b > .c\": a child or sibling combinator (`>` `+` `~`) isn't supported; supported: descendant "
       "chains, `.class`, `type`, `:pressed` and `:hover`"},
      {".a + .b { opacity: 1; }",
       "rule \".a + .b\": a child or sibling combinator (`>` `+` `~`) isn't supported; supported: descendant "
       "chains, `.class`, `type`, `:pressed` and `:hover`"},
      {"#main { opacity: 1; }",
       "rule \"#main\": an `#id` selector isn't supported; supported: descendant chains, `.class`, `type`, "
       "`:pressed` and `:hover`"},
      {"panel[open] { opacity: 1; }",
       "rule \"panel[open]\": an `[attr]` selector isn't supported; supported: descendant chains, `.class`, "
       "`type`, `:pressed` and `:hover`"},
      {"button:not(.off) { opacity: 1; }",
       "rule \"button:not(.off)\": `:not(...)` isn't supported; style the default and override on the class; "
       "supported: descendant chains, `.class`, `type`, `:pressed` and `:hover`"},
      {".a:nth-child(2) { opacity: 1; }",
       "rule \".a:nth-child(2)\": a functional pseudo-class isn't supported; supported: descendant chains, "
       "`.class`, `type`, `:pressed` and `:hover`"},
      {"button:presed { opacity: 1; }",
       "rule \"button:presed\": unknown pseudo-class `:presed`; did you mean `:pressed`? supported: descendant "
       "chains, `.class`, `type`, `:pressed` and `:hover`"},
      {"button:focus-visible { opacity: 1; }",
       "rule \"button:focus-visible\": unknown pseudo-class `:focus-visible`; supported: descendant chains, "
       "`.class`, `type`, `:pressed` and `:hover`"},
      {"button::before { opacity: 1; }",
       "rule \"button::before\": unsupported selector `button::before`; supported: descendant chains, `.class`, "
       "`type`, `:pressed` and `:hover`"},
      {"@keyframes pop { from { opacty: 0; } }", "@keyframes pop: `opacty` isn't a property; did you mean `opacity`?"},
      {"@keyframes pop { half { opacity: 0; } }",
       "@keyframes pop: unknown frame `half`; use from, to or a percentage from 0% to 100%"},
      {".a { opacity: 1; ", "sheet: the block `.a` is never closed; close it with }"},
  };
  // The whole message is compared, so a change of wording in the compiler has to be made in this
  // table too.
  for (auto& c : cases) EXPECT_EQ(errorOf([&] { sheet(std::string(kRoot) + c.body); }), c.message) << c.body;
}

// A declaration without a colon and text after the last block are dropped silently, unlike an
// unclosed block, which is an error. Braces inside a comment don't open a block.
TEST(SheetReading, CommentsBlocksAndStrayTextFollowTheirRules) {
  auto s = sheet(
      "/* a { color: red } */ :root { --a: 1px; }\n"
      ".x { opacity: .5; bogus-without-colon; gap: /* inline */ 4px }\n"
      ":root { --a: 2px; }\n"
      ".y { gap: var(--a) }\n"
      "trailing text without a block");
  // The :root blocks feed the variables and leave no rule behind. `.x` and `.y` have equal
  // specificity, so they keep their source order.
  ASSERT_EQ(s->rules().size(), 2u);
  EXPECT_EQ(s->variables().at("--a"), "2px");  // later :root wins
  const Rule& y = *s->rules()[1].rule;
  ASSERT_EQ(y.decls.size(), 1u);
  EXPECT_EQ(y.decls[0].value, "2px");
  const Rule& x = *s->rules()[0].rule;
  // The two left are `opacity` and `gap`. The last one also shows that an inline comment is
  // removed, the value trimmed and a missing final semicolon accepted.
  ASSERT_EQ(x.decls.size(), 2u);
  EXPECT_EQ(x.decls[1].value, "4px");
}

// Variables are put in before max() is worked out: max(48px, var(--touch-size)) first becomes
// max(48px, 52px).
TEST(SheetReading, VariablesSubstituteOncePassAndHostVariablesWin) {
  auto s = sheet(":root { --a: var(--b); --b: 3px; --touch-size: 40px; }\n"
                 ".x { tap-sound: var(--a); height: max(48px, var(--touch-size)); }",
                 {{"--touch-size", "52px"}});
  const Rule& x = *s->rules()[0].rule;
  EXPECT_EQ(x.decls[0].value, "var(--b)");  // a variable's own text is not searched again
  // The sheet's own 40px would have given 48px here, so 52px can come only from the host's value.
  EXPECT_EQ(x.decls[1].value, "52px");
}

// max() is folded into the declaration's text at compile time and the text around it is kept. A
// bare number counts as px, so 40 can be compared with 44.5px, and of two negatives the one nearer
// zero wins.
TEST(SheetReading, MaxTakesTheLargestPxNumber) {
  struct Case {
    const char* value;
    const char* result;
  } cases[] = {
      {"max(48px, 44px)", "48px"},
      {"max(40, 44.5px)", "44.5px"},
      {"max(-3px, -7px)", "-3px"},
      {"0 max(1px, 2px) 3px", "0 2px 3px"},
  };
  for (auto& c : cases) {
    auto s = sheet(std::string(".x { padding: ") + c.value + "; }");
    EXPECT_EQ(s->rules()[0].rule->decls[0].value, c.result) << c.value;
  }
}

// A class or pseudo-class adds 10, a type adds 1 and `*` adds nothing, so `map-marker.x:hover` is
// 1 + 10 + 10 = 21. Compounds are the parts separated by spaces: `.a .b` has two and `.b.a` has
// one, though both score 20.
TEST(Selectors, SpecificityCountsClassesAndTypes) {
  struct Case {
    const char* sel;
    int spec;
    std::size_t compounds;
  } cases[] = {
      {".a .b", 20, 2}, {".b.a", 20, 1}, {"button:pressed", 11, 1}, {".shared-btn", 10, 1},
      {"*", 0, 1},      {"panel text", 2, 2}, {"map-marker.x:hover", 21, 1},
  };
  for (auto& c : cases) {
    Rule r = parseSelector(c.sel, "rule");
    EXPECT_EQ(r.spec, c.spec) << c.sel;
    EXPECT_EQ(r.chain.size(), c.compounds) << c.sel;
  }
}

// In source order the rules score 11, 10, 20 and 20. The list runs from weakest to strongest, and
// the two that tie at 20 keep the order in which they were written.
TEST(Selectors, RulesSortBySpecificityThenPosition) {
  auto s = sheet("button:pressed { opacity: .1 } .shared-btn { opacity: .2 } .b.a { opacity: .3 } .a .b { opacity: .4 }");
  std::vector<std::string> order;
  for (auto& r : s->rules()) order.push_back(r.rule->sel);
  EXPECT_EQ(order, (std::vector<std::string>{".shared-btn", "button:pressed", ".b.a", ".a .b"}));
}

TEST(Selectors, ChainsMatchAncestorsUpward) {
  struct Case {
    const char* sel;
    const char* path;
    bool match;
  } cases[] = {
      {".card .name", "panel.list button.card panel text.name", true},
      {".card .name", "panel.list text.name", false},
      {"button.card", "panel button.card.rare", true},
      {"button.card", "panel panel.card", false},
      {"button:pressed text", "button:pressed text", true},
      {"button:pressed text", "button text", false},
      {".a .b .c", "panel.a panel.b panel.c", true},
      {".a .b .c", "panel.b panel.a panel.c", false},
      {"* .c", "panel.c", false},
      {"* .c", "panel panel.c", true},
      {".list .list .x", "panel.list panel.list text.x", true},
      {".list .list .x", "panel.list text.x", false},
  };
  for (auto& c : cases) {
    Rule r = parseSelector(c.sel, "rule");
    Path p(c.path);
    EXPECT_EQ(matches(r.chain, p.span()), c.match) << c.sel << " on " << c.path;
  }
}

// The frames of `glow` are written as 100%, 0%, 50% and come back as 0, .5, 1, with the comma list
// making two frames from one block.
TEST(SheetReading, KeyframesSortTheirFramesAndLaterBlocksReplace) {
  auto s = sheet(
      "@keyframes glow { 100%, 0% { opacity: .8 } 50% { opacity: 1 } }\n"
      "@keyframes pop { from { opacity: 0 } }\n"
      "@keyframes pop { to { scale: 2 } }");
  const Keyframes* glow = s->keyframes("glow");
  ASSERT_NE(glow, nullptr);
  ASSERT_EQ(glow->frames.size(), 3u);
  EXPECT_EQ(glow->frames[0].at, 0);
  EXPECT_EQ(glow->frames[1].at, .5);
  EXPECT_EQ(glow->frames[2].at, 1);
  const Keyframes* pop = s->keyframes("pop");
  ASSERT_NE(pop, nullptr);
  // The second `pop` replaces the first as a whole. Merging them would leave two frames, at 0 and
  // 1.
  ASSERT_EQ(pop->frames.size(), 1u);
  EXPECT_EQ(pop->frames[0].at, 1);
  EXPECT_EQ(s->keyframes("missing"), nullptr);
}

TEST(SheetReading, RecompilingSharesCompiledBlocks) {
  std::string text = std::string(kRoot) + ".a { font-color: var(--gold) } .b { gap: 2 }";
  auto one = sheet(text);
  auto two = sheet(text);
  // Addresses are compared, not contents: the same text and variables must give the very same Rule
  // object. Both sheets are still alive here, so equal addresses can't come from reused memory.
  EXPECT_EQ(one->rules()[0].rule.get(), two->rules()[0].rule.get());
  // Other variables give other blocks.
  auto three = sheet(text, {{"--gold", "#000000"}});
  // The source text is the same but `--gold` now resolves to another colour. Sharing by source
  // text alone would hand this sheet the old colour.
  EXPECT_NE(one->rules()[0].rule.get(), three->rules()[0].rule.get());
  EXPECT_EQ(three->rules()[0].rule->decls[0].value, "#000000");
}

TEST(SheetReading, ElementTypesOfSelectorsAreListed) {
  auto s = sheet("panel .x, meter { opacity: 1 } * { gap: 1 } button:pressed text { gap: 2 }");
  // The types come in source order, not in the order of rules(), where `meter` (1) would stand
  // ahead of `panel .x` (11). Classes, pseudo-classes and `*` add nothing to the list.
  EXPECT_EQ(s->elementTypes(), (std::vector<std::string>{"panel", "meter", "button", "text"}));
}

// The later :root block replaces --a, giving 3px, and --b loses the spaces around its name and
// value. The variable in the comment and the one in `.x` are left out.
TEST(RootVariables, OnlyRootBlocksCountAndCommentsHideNothing) {
  auto vars = rootVariables(
      "/* :root { --hidden: 1; } */ :root { --a: 1px; --b : #fff ; }\n.x { --c: 2; }\n:root{--a:3px}");
  EXPECT_EQ(vars, (Variables{{"--a", "3px"}, {"--b", "#fff"}}));
}

// A word with no name close enough gives an empty string, which keeps a hint from being
// misleading: "font" is five letters short of "font-size" and gets none.
TEST(Hints, NearNamesFollowTheEditDistanceRule) {
  std::vector<std::string> names = {"opacity", "scale", "font-size", "font-color"};
  struct Case {
    const char* word;
    const char* near;
  } cases[] = {
      {"opacty", "opacity"}, {"sclae", "scale"}, {"font-sise", "font-size"},
      {"zzz", ""},           {"font", ""},      {"font-colr", "font-color"},
  };
  for (auto& c : cases) EXPECT_EQ(nearName(c.word, names), c.near) << c.word;
  // Three edits: k to s, e to i, and a g added at the end.
  EXPECT_EQ(editDistance("kitten", "sitting"), 3u);
}

}  // namespace
}  // namespace jamboree::css::testing
