#include "view/title/title_view.hpp"

#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "screens/shared/host.hpp"
#include "screens/title/title_screen.hpp"
#include "view/game/screen_parts.hpp"
#include "view/title/title_scene.hpp"

extern const char* const kTitleSheet;

namespace jamboree::view {

struct TitleView::Impl {
  ScreenContext c;
  decl::ScreenUis screens;
  std::unique_ptr<decl::ScreenUi> ui;
  std::unique_ptr<decl::FocusRing> focus;
  std::unique_ptr<TitleScene> scene;
  screens::TitleActions actions;
  explicit Impl(const ScreenContext& context) : c(context) {}

  void endPress() {
    if (!c.ui().pressStart) return;
    c.session.ui().setState(rules::UiState::Patch{.pressStart = false});
  }
};

TitleView::TitleView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  Client& client = m.c.client;
  m.scene = std::make_unique<TitleScene>(client.layer(Layer::backdrop), [&m](const std::string& name) { return screenPicture(m.c, name); });
  decl::ScreenUiOptions uo = screens::screenUiOptions(client);
  uo.ui.texture = [&m](const std::string& name) { return screenPicture(m.c, name); };
  m.ui = std::make_unique<decl::ScreenUi>(m.screens, "title", "kdl:src\\screens\\title.kdl", kTitleSheet, client.layer(Layer::ui), uo);
  m.focus = std::make_unique<decl::FocusRing>(m.screens, client.layer(Layer::top), focusOptions(client, true));

  rules::GameFlow& flow = m.c.flow;
  m.actions.newGame = [&flow] { flow.newGame(); };
  m.actions.continueRun = [&flow] { flow.continueRun(); };
  m.actions.pressTap = [&m] { m.endPress(); };

}

bool TitleView::frame(double dt) {
  Impl& m = *impl_;
  Client& cl = m.c.client;
  m.scene->frame(m.c.clock.time, cl.design().visible());
  m.screens.tick(dt);
  m.focus->frame(m.c.clock.time, dt);
  // The neon, the clouds and the horse never rest.
  if (!m.c.clock.held) cl.clock().markLooped();
  return !m.c.clock.held;
}

TitleView::~TitleView() = default;

void TitleView::refresh() {
  Impl& m = *impl_;
  const auto& game = *m.c.session.game().getState();
  screens::TitleInput in{*game.meta, m.c.ui(), *m.c.catalog, m.c.flow.runInProgress(), false, std::nullopt,
                         m.c.client.design().width};
  m.ui->show(screens::titleTree(in, m.actions));
}

void TitleView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  if (m.c.ui().pressStart && m.c.ui().panel == "none") {
    if (decl::isConfirmKey(e) && !e.repeat) m.endPress();
    return;
  }
  decl::handleScreenKey({*m.focus, m.screens, {}}, e);
}

std::string TitleView::state() const {
  const Impl& m = *impl_;
  const bool press = m.c.ui().pressStart && m.c.ui().panel == "none";
  return "{\"press\":" + std::string(press ? "true" : "false") + ",\"focus\":" + jsonText(m.focus->focused()) + ",\"targets\":" + targetsJson(const_cast<decl::ScreenUis&>(m.screens)) + "}";
}

}  // namespace jamboree::view
