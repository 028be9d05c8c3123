// One screen of the game as the game app drives it: made when its scene comes
// up, told every store change, asked to show itself on every screen refresh,
// given the keys and the frames while it is on show, and dropped when another
// scene takes over (its destructor removes everything it put on the stage).
#pragma once
#include <memory>
#include <string>

#include "platform/platform.hpp"
#include "rules/catalog.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/flow/listeners.hpp"
#include "rules/store/game_session.hpp"
#include "view/client/client.hpp"
#include "view/settings/web_extras.hpp"

namespace jamboree::view {

// The screens' clock: the frame clock's seconds, unless held still for a
// reference screenshot (then only an explicit advance moves it).
struct ScreenClock {
  bool held = false;
  double time = 0;
};

// What every screen is given.
struct ScreenContext {
  Client& client;
  rules::GameSession& session;
  rules::GameFlow& flow;
  rules::CatalogPtr catalog;
  rules::SoundCall sound;  // none: silent
  const ScreenClock& clock;
  // The web build's distribution actions (all unset in the desktop host and natively).
  const WebExtrasActions& web;

  const rules::Run& run() const { return *session.game().getState()->run; }
  const rules::UiState& ui() const { return *session.ui().getState(); }
  void play(const std::string& id, double pitch = 1, double delay = 0) const {
    if (sound) sound(id, pitch, delay);
  }
};

class GameScreen {
 public:
  virtual ~GameScreen() = default;
  // After every store change, before the screens refresh.
  virtual void sync() {}
  // The screen's part of a screen refresh: shows what the stores hold.
  virtual void refresh() = 0;
  virtual void key(const platform::KeyEvent& e) = 0;
  // One step of the screen's animations (0 while the clock is held); true while something moves.
  virtual bool frame(double dt) {
    (void)dt;
    return false;
  }
  // What the browser tests read (a JSON object): the screen's own figures and tap targets.
  virtual std::string state() const = 0;
};

}  // namespace jamboree::view
