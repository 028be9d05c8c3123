/*
 * Drives the bag panel as a loop through shared state: taps and keys write the pick and peek to
 * the session's UI state or call the game flow, and a refresh rebuilds the tree from what is
 * stored there. Picks and peeks carry a "bag:" prefix, so values with another prefix read as none
 * here.
 */
#include "view/bag/bag_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "screens/bag/bag_screen.hpp"
#include "view/game/screen_parts.hpp"

extern const char* const kBagSheet;

namespace jamboree::view {

using rules::UiState;

// The context is declared before the document because the document's constructor takes it. The
// action callbacks hold references into this object, which stays at one heap address for the
// view's life.
struct BagView::Impl {
  ScreenContext c;
  ScreenDocument doc;
  screens::BagActions actions;

  explicit Impl(const ScreenContext& context) : c(context), doc(c, "bag", "kdl:src\\screens\\bag.kdl", kBagSheet, false) {}

  // "bag:x" gives "x"; no pick, or one without the prefix, gives an empty string.
  std::string picked() const {
    const auto& p = c.ui().pick;
    return p && p->rfind("bag:", 0) == 0 ? p->substr(4) : "";
  }
  // Works as a toggle: picking the group already picked clears it.
  void pick(const std::string& what) {
    const bool same = picked() == what;
    c.session.ui().setState(UiState::Patch{.pick = same ? std::optional<std::string>{} : std::optional<std::string>("bag:" + what)});
  }
};

BagView::BagView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  rules::GameFlow& flow = m.c.flow;
  m.actions.pick = [&m](const std::string& what) { m.pick(what); };
  m.actions.peek = [&m](const std::string& group, bool on) {
    const std::string key = "bag:" + group;
    const auto& now = m.c.ui().peek;
    // Peeking off clears only this group's own peek, so a late "off" from one group cannot wipe
    // the peek another has just set.
    if (on && now != key) m.c.session.ui().setState(UiState::Patch{.peek = std::optional<std::string>(key)});
    else if (!on && now == key) m.c.session.ui().setState(UiState::Patch{.peek = std::optional<std::string>{}});
  };
  // A cut clears the pick with it (the group may be gone).
  m.actions.cut = [&flow](int uid) { flow.cutSymbol(uid); };
  m.actions.close = [&flow] { flow.closePanel(); };
}

BagView::~BagView() = default;

bool BagView::frame(double dt) {
  Impl& m = *impl_;
  auto t = m.doc.tick(m.c, dt);
  if (t.looping) m.c.client.clock().markLooped();
  return t.busy;
}

void BagView::refresh() {
  Impl& m = *impl_;
  const screens::BagInput in{m.c.run(), m.c.ui(), content::gameContent(), *m.c.catalog, m.c.client.design().width};
  m.doc.ui->show(screens::bagTree(in, m.actions));
}

void BagView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  if (e.key == "Escape" || e.code == "KeyI") {
    // Escape goes in two steps: with a pick it passes that pick back to the toggle, which clears
    // it, and the next Escape closes the panel. KeyI closes at once.
    if (e.key == "Escape" && !m.picked().empty()) m.pick(m.picked());
    else m.c.flow.closePanel();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string BagView::state() const {
  Impl& m = *impl_;
  const rules::Run& run = m.c.run();
  const auto& peek = m.c.ui().peek;
  const std::string peeked = peek && peek->rfind("bag:", 0) == 0 ? peek->substr(4) : "";
  return "{\"pick\":" + jsonText(m.picked()) + ",\"peek\":" + jsonText(peeked) + ",\"size\":" + std::to_string(run.bag.size()) +
         ",\"removals\":" + std::to_string(run.removals) + ",\"sub\":" + jsonText(screens::bagSub(run, *m.c.catalog)) + "," +
         m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
