/*
 * Staggers the departures of up to three kinds of orb and works out where an orb is along its
 * arched flight, keeping no state between calls.
 */
#include "view/fight/orb_flight.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

std::vector<OrbLaunch> orbLaunches(int shots, int guard, int coins) {
  std::vector<OrbLaunch> out;
  double delay = 0;
  for (const auto& [kind, amount] : {std::pair<const char*, int>{"shots", shots}, {"guard", guard}, {"coins", coins}}) {
    if (amount <= 0) continue;
    out.push_back({kind, amount, delay});
    // Only a kind that launches takes a slot: shots 3, guard 0, coins 2 leave at 0 and 0.08.
    delay += 0.08;
  }
  return out;
}

// Wider flights arch higher: 200 across gives a height of 50 + 30 = 80.
render::Point orbPoint(render::Point from, render::Point to, double u) {
  return arcPoint(from, to, u, 50 + 0.15 * std::fabs(to.x - from.x));
}

render::Point arcPoint(render::Point from, render::Point to, double u, double height) {
  u = std::clamp(u, 0.0, 1.0);
  // Slow at both ends: u = 0.25 gives 0.125, and the halves meet at 0.5.
  const double e = u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
  // Zero at both ends, so the path meets `from` and `to` exactly, and the full `height` at e =
  // 0.5.
  const double lift = height * 4 * e * (1 - e);
  return {static_cast<float>(from.x + (to.x - from.x) * e), static_cast<float>(from.y + (to.y - from.y) * e - lift)};
}

}  // namespace jamboree::view
