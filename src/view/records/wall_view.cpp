/*
 * Shows the wall as a screen tree built from the saved game state, the UI state and the design
 * width, and sends its filters, entries and exits to the game flow. The open card is not kept in
 * the view: it is the UI state's pick, which carded() reads and closeCard() clears. refresh and
 * state both go through wallNow, so the tests read the same wall the player sees.
 */
#include "view/records/wall_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "rules/flow/records_actions.hpp"
#include "screens/wall/wall_screen.hpp"
#include "view/game/screen_parts.hpp"

extern const char* const kWallSheet;

namespace jamboree::view {

using rules::UiState;

struct WallView::Impl {
  ScreenContext c;
  ScreenDocument doc;
  screens::WallActions actions;

  explicit Impl(const ScreenContext& context) : c(context), doc(c, "wall", "kdl:src\\screens\\wall.kdl", kWallSheet, false) {}

  // The pick counts as this screen's card only when it begins with "wall:"; the prefix elsewhere
  // in the string does not match.
  bool carded() const { return c.ui().pick && c.ui().pick->rfind("wall:", 0) == 0; }
  void closeCard() {
    // The check keeps a pick that belongs to something else from being cleared.
    if (carded()) c.session.ui().setState(UiState::Patch{.pick = std::optional<std::string>{}});
  }
};

WallView::WallView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  rules::GameFlow& flow = m.c.flow;
  m.actions.setFilter = [&flow](const std::string& f) { flow.records().setWallFilter(f); };
  m.actions.openEntry = [&flow](const std::string& id, bool known) { flow.records().openWallEntry(id, known); };
  // m names the Impl on the heap, not a local, so this stays valid until the view is destroyed.
  m.actions.closeCard = [&m] { m.closeCard(); };
  m.actions.close = [&flow] { flow.closePanel(); };
  m.actions.pastRuns = [&flow] { flow.records().openPastRuns(); };
}

WallView::~WallView() = default;

bool WallView::frame(double dt) {
  Impl& m = *impl_;
  auto t = m.doc.tick(m.c, dt);
  if (t.looping) m.c.client.clock().markLooped();
  return t.busy;
}

namespace {

// State is read anew on each call, so a tree reflects the moment it was asked for and must be
// rebuilt after a change.
decl::Use wallNow(const ScreenContext& c, const screens::WallActions& actions) {
  const auto& game = *c.session.game().getState();
  return screens::wallTree({*game.meta, c.ui(), content::gameContent(), *c.catalog, c.client.design().width}, actions);
}

// The wall as it reads, for the browser tests: the sub line, the section
// heads, and the outlaws' tiles with their states.
std::string wallJson(const decl::Use& tree) {
  // Each wall section gives its head, but only the one keyed "outlaws" gives tiles, as key and
  // state pairs. The result has no outer braces because state() places it inside its own object.
  std::string heads, outlaws;
  for (const decl::Use& section : tree.slots.at("sections")) {
    if (section.prefab != "wall-section") continue;
    heads += (heads.empty() ? "" : ",") + jsonText(section.bindings.at("head").str());
    if (section.bindings.at("key").str() != "outlaws") continue;
    for (const decl::Use& group : section.slots.at("groups"))
      for (const decl::Use& item : group.slots.at("tiles"))
        outlaws += (outlaws.empty() ? "" : ",") + jsonText(item.bindings.at("key").str()) + ":" +
                   jsonText(item.bindings.at("state").str());
  }
  return "\"sub\":" + jsonText(tree.bindings.at("sub").str()) + ",\"heads\":[" + heads + "],\"outlaws\":{" + outlaws + "}";
}

}  // namespace

void WallView::refresh() {
  Impl& m = *impl_;
  m.doc.ui->show(wallNow(m.c, m.actions));
}

void WallView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  if (e.key == "Escape") {
    // Escape works in steps: the first closes an open card, and the next, with no card up, closes
    // the panel.
    if (m.carded()) m.closeCard();
    else m.c.flow.closePanel();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string WallView::state() const {
  Impl& m = *impl_;
  const UiState& u = m.c.ui();
  // substr(5) drops the five characters of "wall:", so "wall:abc" reads "abc". It runs only when
  // carded() holds, which also guarantees that pick is set.
  return "{\"filter\":" + jsonText(u.wallFilter.value_or("")) + ",\"card\":" + jsonText(m.carded() ? u.pick->substr(5) : "") +
         "," + wallJson(wallNow(m.c, {})) + "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
