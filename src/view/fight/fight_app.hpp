// The app root of a run on screen: the game and UI stores kept in local
// storage, the game flow with its fight actions, the fight HUD, the machine
// view and the reveal playback, the keys of a fight, and the stores' changes
// told to the client (logs, scene art, screen refresh). Until the title and
// the map are on screen, a new run rides straight to its first outlaw; a run
// in progress continues where it stood.
//
//   FightApp app(client, {.seed = 7, .now = clock});
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rules/flow/listeners.hpp"
#include "view/client/client.hpp"

namespace jamboree::view {

struct FightAppOptions {
  std::optional<std::int32_t> seed;  // a new run's seed (none: from the clock)
  std::string trophy;                // the vault's pick when offered (none: its first offer)
  bool fresh = false;                // start a new run even when one is in progress
  std::function<std::int64_t()> now;  // milliseconds since 1970
  rules::SoundCall sound;            // none: silent
};

class FightApp {
 public:
  FightApp(Client& client, FightAppOptions options);
  ~FightApp();
  FightApp(const FightApp&) = delete;
  FightApp& operator=(const FightApp&) = delete;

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
