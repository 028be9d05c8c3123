// How the game opens on a page load: a stored run in progress continues
// exactly where it stood, whatever its phase (a reload on the map stays on
// the map); a finished run whose end card was never seen through (the page
// closed during its show) shows that card again; a shared seed may ride
// straight to its first outlaw; otherwise the title shows.
//
//   switch (openGame(flow, {.seed = 7, .straightToFight = true})) { ... }
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/flow/game_flow.hpp"
#include "rules/flow/ride_in.hpp"

namespace jamboree::rules {

struct OpenGameOptions {
  std::optional<std::int32_t> seed;  // a shared seed (the page's ?seed=N)
  bool straightToFight = false;      // with a seed: a new run straight to its first outlaw
  std::string trophy;                // the vault's pick on that ride, when offered
};

enum class OpenedOn { title, continued, straightToFight, endCard };

inline OpenedOn openGame(GameFlow& flow, const OpenGameOptions& options) {
  if (options.seed && options.straightToFight) {
    rideToFirstOutlaw(flow, *options.seed, options.trophy);
    return OpenedOn::straightToFight;
  }
  if (flow.runInProgress()) {
    flow.continueRun();
    return OpenedOn::continued;
  }
  // An active run that is not in progress has ended (won or lost).
  const GameState& state = *flow.session().game().getState();
  const Run& run = *state.run;
  if (state.active && !run.practice && !run.cardSeen.value_or(false)) {
    flow.session().ui().setState(UiState::Patch{.screen = "run"});
    return OpenedOn::endCard;
  }
  return OpenedOn::title;
}

}  // namespace jamboree::rules
