// The game's app root: the game and UI stores kept in local storage, the game
// flow, and the screen that shows what the stores hold (the fight, and the
// screens of the run around it). Every store change syncs the screen on show,
// tells the client (logs, scene art, music, screen refresh) and, when the
// scene moves on, swaps the screen at the end of the current task, so no
// screen is dropped while one of its own callbacks runs.
//
//   GameApp app(client, {.seed = 7, .now = clock, .sound = play});
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rules/flow/listeners.hpp"
#include "view/client/client.hpp"

namespace jamboree::view {

class FightApp;

struct GameAppOptions {
  // A new run from this seed ridden straight to its first outlaw, the
  // church's gifts taken (shared runs and the fight's tests).
  std::optional<std::int32_t> seed;
  std::string trophy;                 // the vault's pick when offered (none: its first offer)
  std::function<std::int64_t()> now;  // milliseconds since 1970
  rules::SoundCall sound;             // none: silent
};

class GameApp {
 public:
  GameApp(Client& client, GameAppOptions options);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // The screen on show ("fight", ...).
  const std::string& screen() const;
  // The fight screen while it is on show.
  FightApp* fight();
  // What the browser tests read: the screen, the run's phase and figures and
  // the screen's tap targets, as JSON.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
