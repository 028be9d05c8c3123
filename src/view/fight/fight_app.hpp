// The fight on screen: the fight HUD, the machine view and the reveal
// playback over the game app's session and flow, with the keys of a fight.
// The game app makes one when the fight's scene comes up and drops it when
// another scene takes over; it forwards the stores' changes, the screen
// refresh, the keys and the start of every reveal.
//
//   FightApp fight(client, session, flow, {.sound = play});
//   fight.sync();      // after every store change, before the screens refresh
//   fight.refresh();   // the HUD's part of a screen refresh
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rules/flow/game_flow.hpp"
#include "rules/flow/listeners.hpp"
#include "view/client/client.hpp"

namespace jamboree::view {

struct FightAppOptions {
  rules::CatalogPtr catalog;  // the game's content as the rules read it
  rules::SoundCall sound;     // none: silent
};

class FightApp {
 public:
  FightApp(Client& client, rules::GameSession& session, rules::GameFlow& flow, FightAppOptions options);
  ~FightApp();
  FightApp(const FightApp&) = delete;
  FightApp& operator=(const FightApp&) = delete;

  // The machine follows the stores (called on every change).
  void sync();
  // Shows the HUD for what the stores hold (the screen refresh's part).
  void refresh();
  void key(const platform::KeyEvent& e);
  // A reveal has started: its events play on the machine.
  void reveal();

  // What the browser tests read: the run's phase and figures, the UI store's
  // reveal flags and line, each cell's screen point and the HUD's targets, as JSON.
  std::string state() const;
  // For reference screenshots: stops the fight's clocks (the machine, the
  // playback and the HUD's animations), then moves them on exactly.
  void holdClock(bool held);
  void advance(double seconds);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
