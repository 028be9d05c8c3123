// Screen documents: compiling, instantiating `use` records, and the
// programming-fault messages with their hints.
#include <gtest/gtest.h>

#include "decl/engine/elements.hpp"
#include "decl/engine/error.hpp"
#include "decl/engine/instantiate.hpp"
#include "ui_fixture.hpp"

namespace jamboree::decl {
namespace {

using test::document;

// Compiles KDL text into Documents and instantiates `use` records against them, checking either
// the element trees that come out or the exact words of the DeclError. Faults in the document's
// shape stop at compile, before there are bindings, and compileError turns them into strings for a
// table. Missing bindings, missing slots and unknown prefab names appear at instantiate, since
// they depend on the record passed in. Successful trees are read by index, after a size check
// where the count is in question. The tests keep no fixture between them, so each one compiles its
// own document.
Documents compile(const std::string& kdlText) { return Documents::compile(document(kdlText)); }

// A text that compiles gives the marker "(compiled)", which matches no expected message, so an
// accepted document fails its row instead of passing unnoticed. Exceptions other than DeclError
// aren't caught here and fail the whole test.
std::string compileError(const std::string& kdlText) {
  try {
    compile(kdlText);
  } catch (const DeclError& e) {
    return e.what();
  }
  return "(compiled)";
}

TEST(Documents, CompileFaultsNameTheNodeAndTheFix) {
  struct Case {
    const char* kdl;
    const char* message;
  };
  // The place in a message is the prefab, then the node with its classes joined by dots: `panle
  // class="x y"` reads panle.x.y. A near miss gets a suggestion (`panle` to `panel`), a name close
  // to nothing gets advice about defineElement instead. A slot counts as having children, so a
  // sprite with one fails like a text with a panel inside.
  const Case cases[] = {
      {"prefab \"a\" { panel {", "KDL: "},
      {"panel", "KDL: top-level `panel` isn't a prefab; wrap it in prefab \"name\" { ... }"},
      {"prefab { panel }", "KDL: a prefab has no name; write prefab \"name\" { ... }"},
      {"prefab \"a\" { panle class=\"x y\" }", "prefab \"a\" > panle.x.y: unknown element `panle`; did you mean `panel`?"},
      {"prefab \"a\" { gizmo }", "prefab \"a\" > gizmo: unknown element `gizmo`; register it with defineElement before createUi"},
      {"prefab \"a\" { text tapp=\"go\" }", "prefab \"a\" > text: unknown attribute `tapp`; did you mean `tap`?"},
      {"prefab \"a\" { panel colour=\"red\" }",
       "prefab \"a\" > panel: unknown attribute `colour`; custom attributes need a defineElement type"},
      {"prefab \"a\" { text class=\"t\" { panel } }", "prefab \"a\" > text.t: `text` can't have children; wrap them in a panel"},
      {"prefab \"a\" { sprite slot=\"x\" }", "prefab \"a\" > sprite: `sprite` can't have children; wrap them in a panel"},
  };
  for (const Case& c : cases) {
    const std::string got = compileError(c.kdl);
    // rfind with position 0 can only match at the start, which makes this a prefix test that holds
    // for the whole table.
    EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.kdl << "\n  got: " << got;
    // The first row pins just the "KDL: " prefix; the other rows must match to the last character.
    if (std::string(c.message) != "KDL: ") {
      EXPECT_EQ(got, c.message);
    }
  }
}

TEST(Documents, LaterPrefabReplacesEarlier) {
  // The two prefabs differ in element type, so the result shows which one won and that a repeated
  // name isn't an error.
  Documents d = compile("prefab \"btn\" { panel }; prefab \"btn\" { text \"mine\" }");
  auto els = instantiate(d, use("btn"));
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].type, "text");
  EXPECT_EQ(els[0].text, "mine");
}

TEST(Instantiate, IfFollowsTruthiness) {
  Documents d = compile(R"KDL(
    prefab "p" {
      panel { text class="x" bind="title" if="title"; text class="closed" "shut" if="!open" }
    })KDL");
  struct Case {
    Bindings bindings;
    bool title, closed;
  };
  const double nan = std::nan("");
  // Empty text, none, 0 and NaN count as false; non-empty text, true, 1 and 2.5 count as true. The
  // first row leaves `open` out altogether: a name missing from a condition reads as false, so
  // `!open` shows the closed text, where a missing name in `bind` would be a fault.
  const Case cases[] = {
      {{{"title", ""}}, false, true},
      {{{"title", "A"}, {"open", false}}, true, true},
      {{{"title", none}, {"open", true}}, false, false},
      {{{"title", 0}, {"open", 1}}, false, false},
      {{{"title", nan}, {"open", "yes"}}, false, false},
      {{{"title", 2.5}, {"open", ""}}, true, true},
  };
  for (const Case& c : cases) {
    auto els = instantiate(d, use("p", c.bindings));
    bool title = false, closed = false;
    // The children are matched by class rather than by position, because either text may be left
    // out.
    for (const auto& ch : els[0].children) {
      if (ch.classes == std::vector<std::string>{"x"}) title = true;
      if (ch.classes == std::vector<std::string>{"closed"}) closed = true;
    }
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(closed, c.closed);
  }
  auto els = instantiate(d, use("p", {{"title", "A"}}));
  EXPECT_EQ(els[0].children[0].text, "A");
}

TEST(Instantiate, AttributesBindingsSlotsAndKeys) {
  // The type has to be registered before the compile below, which rejects element names it doesn't
  // know.
  defineElement("gauge", [](const Props&, Size, const DrawContext&) { return std::make_shared<render::Node>(); });
  Documents d = compile(R"KDL(
    prefab "row" {
      button class="row" bind-class="state" tap="tap" key=(bind)"order" replay=(bind)"coins" style=(bind)"look" {
        text bind="label"
        sprite texture="ui-coin"
        sprite bind="pic"
        gauge value=(bind)"fill" hatch=#true
        panel class="list" slot="items"
      }
    }
    prefab "item" { text "i" }
  )KDL");
  bool tapped = false;
  // The double space in `state` must not yield an empty class, and the numbers 12 and 1200 must
  // arrive as plain text in `replay` and the label. Only the second item carries a key, to compare
  // given keys with made-up ones.
  Use u = use("row",
              {{"state", "picked  tier-2"}, {"tap", handler([&] { tapped = true; })}, {"order", 7}, {"coins", 12},
               {"look", "opacity: .5"}, {"label", 1200}, {"pic", "sym-gun"}, {"fill", 0.25}, {"key", "a"}},
              {{"items", {use("item"), use("item", {{"key", "k"}})}}});
  auto els = instantiate(d, u);
  ASSERT_EQ(els.size(), 1u);
  const Element& e = els[0];
  // The record's own `key` beats the button's key=(bind)"order", which would have supplied 7. The
  // part before the colon is the prefab's name.
  EXPECT_EQ(e.key, "row:a");  // a key binding names every top-level element
  EXPECT_EQ(e.classes, (std::vector<std::string>{"row", "picked", "tier-2"}));
  EXPECT_EQ(e.replay, "12");
  EXPECT_EQ(e.style, "opacity: .5");
  // Asserted rather than expected, since the next statement dereferences the handler.
  ASSERT_TRUE(e.handlers.tap);
  (*e.handlers.tap)(Gesture{});
  EXPECT_TRUE(tapped);
  ASSERT_EQ(e.children.size(), 5u);
  EXPECT_EQ(e.children[0].text, "1200");
  EXPECT_EQ(e.children[0].key, "text0");
  EXPECT_EQ(e.children[1].texture, "ui-coin");
  EXPECT_EQ(e.children[2].texture, "sym-gun");
  // Values for a custom element keep their types: the bound 0.25 stays a number and the literal
  // stays a boolean, with no turn through text.
  EXPECT_EQ(e.children[3].props.at("value"), Value(0.25));
  EXPECT_EQ(e.children[3].props.at("hatch"), Value(true));
  const auto& list = e.children[4].children;
  ASSERT_EQ(list.size(), 2u);
  // This is the same key as the button's own first text has, so generated keys are told apart
  // within one parent, not across the tree.
  EXPECT_EQ(list[0].key, "text0");
  EXPECT_EQ(list[1].key, "item:k");
}

TEST(Instantiate, BindingAndSlotFaults) {
  Documents d = compile(R"KDL(
    prefab "btn" { button class="shared-btn" tap="tap" { text bind="label" } }
    prefab "list" { panel class="l" slot="rows" }
  )KDL");
  struct Case {
    Use u;
    const char* message;
  };
  // The first record passes `tap` as none, which satisfies that check, so the fault falls on
  // `label`, and the unused `lable` brings the rename hint. The second has no stray name to offer
  // and gets the plain advice. `bnt` is close enough to `btn` for a suggestion, while `zzzzzzzz`
  // is close to nothing and gets the list of defined prefabs.
  const Case cases[] = {
      {use("btn", {{"tap", none}, {"lable", "x"}}),
       "prefab \"btn\" > text: no binding `label`; got `lable` \u2014 rename it to `label`, or pass `label` in "
       "use('btn', \u2026), or `label: undefined` if it's optional"},
      {use("btn", {{"label", "x"}}),
       "prefab \"btn\" > button.shared-btn: no binding `tap`; pass `tap` in use('btn', \u2026), or `tap: undefined` "
       "if it's optional"},
      {use("list"), "prefab \"list\" > panel.l: no slot `rows`; pass slots.rows in use('list', \u2026, { rows: [...] }), [] for none"},
      {use("bnt"), "use('bnt'): no prefab \"bnt\"; did you mean `btn`?"},
      {use("zzzzzzzz"), "use('zzzzzzzz'): no prefab \"zzzzzzzz\"; defined: btn, list"},
  };
  for (const Case& c : cases) {
    try {
      instantiate(d, c.u);
      // Without this, a record that instantiates would skip the catch and pass.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const DeclError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A binding present as none satisfies the check; a text bound to it is empty.
  auto els = instantiate(d, use("btn", {{"tap", none}, {"label", none}}));
  EXPECT_EQ(els[0].children[0].text, "");
  // A tap bound to none leaves the handler empty, not set to something that does nothing.
  EXPECT_FALSE(els[0].handlers.tap);
  // An empty slot list is a slot with nothing in it.
  EXPECT_TRUE(instantiate(d, use("list", {}, {{"rows", {}}}))[0].children.empty());
}

TEST(UseRecords, SerialisedFormLeavesHandlersOut) {
  // Each record gets a separate handler object, so a and b can only serialise alike if handlers
  // are left out; c differs from them in its label alone.
  Use a = use("btn", {{"label", "GO"}, {"tap", handler([] {})}});
  Use b = use("btn", {{"label", "GO"}, {"tap", handler([] {})}});
  Use c = use("btn", {{"label", "GO!"}, {"tap", handler([] {})}});
  EXPECT_EQ(serialise(a), serialise(b));
  EXPECT_NE(serialise(a), serialise(c));
  // The number 1 and the text "1" must stay distinct in the serialised form, or a change of type
  // would look like no change.
  EXPECT_NE(serialise(use("p", {{"n", 1}})), serialise(use("p", {{"n", "1"}})));
}

}  // namespace
}  // namespace jamboree::decl
