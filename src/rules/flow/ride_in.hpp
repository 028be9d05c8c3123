// Straight to the first outlaw: a new run from a seed, the church's gifts
// taken (the saddlebag's first offers, and the vault's named trophy when it
// is offered, else its first) and the trail ridden on to the first fight, all
// through the flow's own actions, so a screen and a script that start from
// the same seed and trophy stand in the same fight.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "rules/flow/game_flow.hpp"

namespace jamboree::rules {

inline void rideToFirstOutlaw(GameFlow& flow, std::int32_t seed, const std::string& trophy = "") {
  flow.startRun(seed, false, true);
  flow.leaveChurch(true);
  auto run = [&]() -> const Run& { return *flow.session().game().getState()->run; };
  for (int step = 0; step < 32; ++step) {
    const std::string phase = run().phase;
    if (phase == "booster") flow.openSaddlebag();
    else if (phase == "draft" && !run().offer.empty()) flow.draftPick(run().offer.front());
    else if (phase == "vault" && !run().offer.empty()) {
      const auto& offer = run().offer;
      const bool offered = std::find(offer.begin(), offer.end(), trophy) != offer.end();
      flow.vaultPick(offered ? trophy : offer.front());
    } else if (phase == "potion") flow.finishPotion();
    else break;
  }
  flow.rideOn();
}

}  // namespace jamboree::rules
