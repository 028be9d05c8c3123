#include "view/title/title_view.hpp"

#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "rules/flow/records_actions.hpp"
#include "rules/flow/settings_actions.hpp"
#include "screens/shared/host.hpp"
#include "screens/title/title_screen.hpp"
#include "view/game/screen_parts.hpp"
#include "view/title/title_scene.hpp"

extern const char* const kTitleSheet;

namespace jamboree::view {

struct TitleView::Impl {
  ScreenContext c;
  ScreenDocument doc;
  std::unique_ptr<TitleScene> scene;
  screens::TitleActions actions;
  explicit Impl(const ScreenContext& context)
      : c(context), doc(c, "title", "kdl:src\\screens\\title.kdl", kTitleSheet, true) {}

  // Tap and key both end here; once pressStart is false, a repeat call patches nothing.
  void endPress() {
    if (!c.ui().pressStart) return;
    c.session.ui().setState(rules::UiState::Patch{.pressStart = false});
  }

  // The desktop host, or an installed window that has not refused to close.
  bool canExit() const {
    const BootHooks& boot = c.client.boot();
    return boot.quit && (boot.desktop || boot.installedWindow);
  }

  // EXIT asks the host to quit. A browser may refuse to close an installed
  // window: when the page is still here 600 ms later, the sign goes.
  void exit() {
    const BootHooks& boot = c.client.boot();
    if (!canExit()) return;
    boot.quit();
    if (boot.desktop) return;
    rules::GameSession& session = c.session;
    c.client.platform().scheduler().setTimeout(600, [&session, alive = std::weak_ptr<bool>(alive)] {
      if (alive.expired()) return;
      session.ui().setState(rules::UiState::Patch{.exitRefused = true});
    });
  }
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TitleView::TitleView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  Client& client = m.c.client;
  m.scene = std::make_unique<TitleScene>(client.layer(Layer::backdrop), [&m](const std::string& name) { return screenPicture(m.c, name); });
  rules::GameFlow& flow = m.c.flow;
  m.actions.newGame = [&flow] { flow.newGame(); };
  m.actions.continueRun = [&flow] { flow.continueRun(); };
  m.actions.pressTap = [&m] { m.endPress(); };
  m.actions.wall = [&flow] { flow.records().openWall(false); };
  m.actions.exit = [&m] { m.exit(); };
  // The update strip: NOT NOW remembers the build; UPDATE opens the update panel and takes it at once.
  const WebExtrasActions& web = m.c.web;
  if (web.dismissUpdate) m.actions.dismissUpdate = web.dismissUpdate;
  if (web.applyUpdate)
    m.actions.startUpdate = [&m, apply = web.applyUpdate] {
      rules::SettingsActions(m.c.session, m.c.sound).openUpdate();
      apply();
    };

}

bool TitleView::frame(double dt) {
  Impl& m = *impl_;
  Client& cl = m.c.client;
  m.scene->frame(m.c.clock.time, cl.design().visible());
  m.doc.tick(m.c, dt);
  // The neon, the clouds and the horse never rest.
  if (!m.c.clock.held) cl.clock().markLooped();
  // With the clock held, the frame is still drawn but returns false.
  return !m.c.clock.held;
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
TitleView::~TitleView() = default;

namespace {
// The update the web distribution found, while its buttons can act on it.
std::optional<screens::TitleUpdate> titleUpdate(const ScreenContext& c) {
  const auto& update = c.ui().update;
  if (!update || !c.web.applyUpdate) return std::nullopt;
  return screens::TitleUpdate{update->version, update->state == "downloading" || update->state == "restarting"};
}
}  // namespace

void TitleView::refresh() {
  Impl& m = *impl_;
  const auto& game = *m.c.session.game().getState();
  screens::TitleInput in{*game.meta, m.c.ui(), *m.c.catalog, m.c.flow.runInProgress(), m.canExit(), titleUpdate(m.c),
                         m.c.client.design().width};
  m.doc.ui->show(screens::titleTree(in, m.actions));
}

void TitleView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  // The press layer swallows unmodified keys, but an open panel gets them even while pressStart is
  // set.
  if (m.c.ui().pressStart && m.c.ui().panel == "none") {
    if (decl::isConfirmKey(e) && !e.repeat) m.endPress();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string TitleView::state() const {
  Impl& m = *impl_;
  // The same test as in key(), so the reported state matches where keys go.
  const bool press = m.c.ui().pressStart && m.c.ui().panel == "none";
  return "{\"press\":" + std::string(press ? "true" : "false") + "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
