/*
 * Ties the map's declarative document to the stores and the game flow. The constructor fills a
 * table of actions; refresh builds the tree from the run, the UI state and the catalog, binds
 * those actions to it and shows it. An action either patches the UI store or calls the flow, and
 * the next refresh shows what came of it. Meanwhile frame moves the fly-over along, and key takes
 * the map's own keys before handing the rest to the shared handler.
 */
#include "view/map/map_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "rules/trail/trail.hpp"
#include "screens/map/map_screen.hpp"
#include "screens/shared/host.hpp"
#include "view/game/screen_parts.hpp"

extern const char* const kMapSheet;

namespace jamboree::view {

using rules::UiState;

struct MapView::Impl {
  // Declared before doc, which is built from it and needs it to live longer.
  ScreenContext c;
  ScreenDocument doc;
  screens::MapActions actions;
  double flyoverClock = 0;

  explicit Impl(const ScreenContext& context) : c(context), doc(c, "map", "kdl:src\\screens\\map.kdl", kMapSheet, false) {}

  void setPick(std::optional<std::string> pick, std::optional<std::string> standing) {
    c.session.ui().setState(UiState::Patch{.pick = std::move(pick), .standing = std::move(standing), .flyover = std::optional<std::string>{}});
  }

  // The fly-over: it lingers at the far end, then glides home.
  void flyover(double dt) {
    const UiState& u = c.ui();
    if (!u.flyover) flyoverClock = 0;
    if (!u.flyover || c.run().phase != "map" || u.panel != "none") return;
    // One clock covers both parts: the linger ends at 1 s and the pan at 5.5 s. While a panel is
    // open the early return above leaves the clock as it is, so the fly-over carries on from
    // there.
    flyoverClock += dt;
    if (*u.flyover == "linger" && flyoverClock >= 1) c.session.ui().setState(UiState::Patch{.flyover = std::optional<std::string>("pan")});
    else if (*u.flyover == "pan" && flyoverClock >= 1 + 4.5) c.session.ui().setState(UiState::Patch{.flyover = std::optional<std::string>{}});
  }
};

MapView::MapView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  m.actions.confirmPick = [&m](const std::string& key, std::function<void()> act) {
    const UiState& u = m.c.ui();
    // The first press only picks the key and marks it as standing; the second, with both still
    // equal to the key, acts. A pick made by plainPick has no standing, so it needs two presses as
    // well.
    if (u.pick == key && u.standing == key) {
      if (act) act();
      return;
    }
    m.setPick(key, key);
  };
  m.actions.plainPick = [&m](const std::string& key) { m.setPick(key, std::nullopt); };
  m.actions.togglePick = [&m](const std::string& key) {
    const bool same = m.c.ui().pick == key;
    m.c.session.ui().setState(UiState::Patch{.pick = same ? std::optional<std::string>{} : std::optional<std::string>(key),
                                             .read = std::optional<std::string>{},
                                             .standing = std::optional<std::string>{},
                                             .flyover = std::optional<std::string>{}});
  };
  m.actions.goToPlace = [&m](const std::string& id) { m.c.flow.goToPlace(id); };
  m.actions.rideOn = [&m] { m.c.flow.rideOn(); };
  m.actions.openBag = [&m] { m.c.flow.openBag(); };
  m.actions.skipFlyover = [&m] {
    if (m.c.ui().flyover) m.c.session.ui().setState(UiState::Patch{.flyover = std::optional<std::string>{}});
  };
  m.actions.leaveReview = [&m] { m.c.flow.leaveReview(); };

}

bool MapView::frame(double dt) {
  Impl& m = *impl_;
  Client& cl = m.c.client;
  m.flyover(dt);
  auto t = m.doc.tick(m.c, dt);
  if (t.looping) cl.clock().markLooped();
  return t.busy || m.c.ui().flyover.has_value();
}

MapView::~MapView() = default;

void MapView::refresh() {
  Impl& m = *impl_;
  const content::Content& content = content::gameContent();
  const content::SceneArt* geometry = content.scenes.find("map");
  if (!geometry) return;
  screens::MapInput in{m.c.run(), m.c.ui(), content, *m.c.catalog, *geometry, m.c.client.design().width,
                         m.c.client.design().height};
  m.doc.ui->show(screens::mapTree(in, m.actions));
}

void MapView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  if (e.code == "KeyI") {
    if (!e.repeat) m.c.flow.toggleBag();
    return;
  }
  // With nothing focused, a first press rides on if the run is ready; a held key never does, and
  // goes to the focus ring instead.
  if (decl::isConfirmKey(e) && m.doc.focus->focused().empty()) {
    if (!e.repeat && rules::readyToRide(m.c.run())) m.c.flow.rideOn();
    else m.doc.focus->move(std::nullopt);
    return;
  }
  // Taken here only when there is a pick or a focus to drop; otherwise Escape reaches the shared
  // handler.
  if (e.key == "Escape" && (m.c.ui().pick || !m.doc.focus->focused().empty())) {
    m.doc.focus->clear();
    m.setPick(std::nullopt, std::nullopt);
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string MapView::state() const {
  Impl& m = *impl_;
  const UiState& u = m.c.ui();
  return "{\"pick\":" + jsonText(u.pick.value_or("")) + ",\"ready\":" + (rules::readyToRide(m.c.run()) ? "true" : "false") +
         "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
