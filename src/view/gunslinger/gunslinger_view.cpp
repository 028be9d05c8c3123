/*
 * Runs the gunslinger choice by turning taps and keys into game flow calls and UI store changes,
 * and by drawing what the stores then hold. The constructor builds the painted backdrop and the
 * action callbacks once; refresh passes those callbacks into a new tree each time. Input does not
 * touch the tree directly: it changes the stores or the flow, and the next refresh shows the
 * result. The frame step moves the backdrop and the document on the shared screen clock.
 */
#include "view/gunslinger/gunslinger_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "screens/gunslinger/gunslinger_screen.hpp"
#include "screens/shared/host.hpp"
#include "view/game/screen_parts.hpp"
#include "view/title/title_scene.hpp"

extern const char* const kGunslingerSheet;

namespace jamboree::view {

using rules::UiState;

// The context is copied in and declared before the document, because the document is built from
// this copy and keeps a reference to it. The heap allocation keeps that address fixed for the
// callbacks too.
struct GunslingerView::Impl {
  ScreenContext c;
  ScreenDocument doc;
  std::unique_ptr<TitleScene> scene;
  screens::GunslingerActions actions;

  explicit Impl(const ScreenContext& context)
      : c(context), doc(c, "gunslinger", "kdl:src\\screens\\gunslinger.kdl", kGunslingerSheet, true) {}

  // The choice "random" is no gunslinger's id, so it must go to the flow's random ride instead of
  // chooseGunslinger.
  void ride() {
    if (c.ui().gunslingerChoice == "random") c.flow.rideAtRandom();
    else c.flow.chooseGunslinger(c.ui().gunslingerChoice);
  }
};

GunslingerView::GunslingerView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  Client& client = m.c.client;
  m.scene = std::make_unique<TitleScene>(client.layer(Layer::backdrop), [&m](const std::string& name) { return screenPicture(m.c, name); });
  rules::GameFlow& flow = m.c.flow;
  m.actions.cycle = [&flow](int step, bool swiped) { flow.cycleGunslinger(step, swiped); };
  // Ignored while a panel is open or once the run has left the choosing phase, so a late tap
  // cannot change the choice.
  m.actions.select = [&m](const std::string& id) {
    if (m.c.ui().panel != "none" || m.c.run().phase != "gunslinger") return;
    m.c.session.ui().setState(UiState::Patch{.gunslingerChoice = id});
  };
  m.actions.choose = [&flow](const std::string& id) { flow.chooseGunslinger(id); };
  m.actions.rideAtRandom = [&flow] { flow.rideAtRandom(); };
  // Compares the heat in force before and after the change. If the step had no effect, a plain tap
  // sounds instead of the up or down cue.
  m.actions.heat = [&m](int step) {
    const int before = m.c.flow.heatInForce();
    m.c.flow.changeHeat(step);
    const int after = m.c.flow.heatInForce();
    m.c.play(after == before ? "tap" : step > 0 ? "heat-up" : "heat-down");
  };
  m.actions.help = [&m](const std::string& metric) {
    m.c.session.ui().setState(UiState::Patch{.bonusMetricHelp = std::optional<std::string>(metric)});
  };

}

// Reports movement whenever the clock runs, whatever the document's own tick says, because the
// backdrop is drawn from the clock's time.
bool GunslingerView::frame(double dt) {
  Impl& m = *impl_;
  Client& cl = m.c.client;
  m.scene->frame(m.c.clock.time, cl.design().visible());
  m.doc.tick(m.c, dt);
  if (!m.c.clock.held) cl.clock().markLooped();
  return !m.c.clock.held;
}

GunslingerView::~GunslingerView() = default;

void GunslingerView::refresh() {
  Impl& m = *impl_;
  const auto& game = *m.c.session.game().getState();
  screens::GunslingerInput in{content::gameContent(), *game.meta, m.c.ui(), m.c.flow.heatInForce(),
                              m.c.client.design().width, m.c.client.design().height, game.settings->calm};
  m.doc.ui->show(screens::gunslingerTree(in, m.actions));
}

void GunslingerView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (e.ctrl || e.meta || e.alt) return;
  if (auto dir = decl::keyDirection(e); dir && (*dir == decl::Direction::left || *dir == decl::Direction::right) &&
                                        e.key != "Backspace") {
    // Turning the fan drops the focus, so a following Enter rides with the front poster instead of
    // pressing a button focused earlier.
    m.doc.focus->clear();
    m.c.flow.cycleGunslinger(*dir == decl::Direction::left ? -1 : 1, false);
    return;
  }
  // With nothing focused, confirm means ride. Key repeats are swallowed here, so holding Enter
  // does not ride again and again.
  if (decl::isConfirmKey(e) && m.doc.focus->focused().empty()) {
    if (!e.repeat) m.ride();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string GunslingerView::state() const {
  Impl& m = *impl_;
  return "{\"choice\":" + jsonText(m.c.ui().gunslingerChoice) + ",\"heat\":" + std::to_string(m.c.flow.heatInForce()) +
         "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
