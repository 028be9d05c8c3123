// The game's app root: the game and UI stores kept in local storage, the game
// flow, and the screen that shows what the stores hold (the title, the
// gunslinger choice, the map and the fight). Every store change syncs the screen on show,
// tells the client (logs, scene art, music, screen refresh) and, when the
// scene moves on, swaps the screen at the end of the current task, so no
// screen is dropped while one of its own callbacks runs.
//
//   GameApp app(client, {.now = clock, .sound = play, .pressGate = true});
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rules/flow/listeners.hpp"
#include "view/client/client.hpp"
#include "view/settings/web_extras.hpp"

namespace jamboree::rules {
class GameSession;
}

namespace jamboree::view {

class FightApp;

struct GameAppOptions {
  // Every new run takes this seed (a shared run; the tests), else the clock's.
  std::optional<std::int32_t> seed;
  // With a seed: a new run rides straight to its first outlaw, the church's
  // gifts taken, instead of the title (the fight's tests).
  bool straightToFight = false;
  std::string trophy;                 // the vault's pick when offered (none: its first offer)
  std::function<std::int64_t()> now;  // milliseconds since 1970
  rules::SoundCall sound;             // none: silent
  // Outside the desktop host the title waits for a first tap (it may start
  // the sound) unless the sound already runs 300 ms after the start.
  bool pressGate = false;
  std::function<bool()> soundRunning;
  // The screens start with their clock held (reference screenshots).
  bool still = false;
  // Inside the desktop host the settings offer no save files and no web extras.
  bool desktop = false;
  // The web build's extras in the settings menu (each hidden while unset).
  WebExtrasActions webExtras;
};

class GameApp {
 public:
  GameApp(Client& client, GameAppOptions options);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // The screen on show ("title", "gunslinger", "map", "fight").
  const std::string& screen() const;
  // The fight screen while it is on show.
  FightApp* fight();
  // The stores, for the web distribution's news (the UI store's `offline`,
  // `update`, `updateCheck` and `installable`), written from its callbacks.
  rules::GameSession& session();
  // What the browser tests read: the screen, the run's phase and figures and
  // the screen's own state (its tap targets among them), as JSON.
  std::string state() const;
  // The fight's figures for its tests; from the run alone while another screen shows.
  std::string fightState() const;
  // For reference screenshots: holds the screens' clock, or moves it on exactly.
  void holdClock(bool held);
  void advance(double seconds);

  // What the web build's page integrations follow: a panel open over the
  // screen (the back button closes it), a run under way (the screen stays
  // awake) and the press-start gate; `onChange` runs after every store change.
  bool panelOpen() const;
  void closePanel();
  bool inRun() const;
  bool pressStart() const;
  std::function<void()> onChange(std::function<void()> fn);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
