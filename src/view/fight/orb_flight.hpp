// The figures of a fired symbol carried to the HUD: an orb per amount flies
// from the cell to its tally (shots to the strip, guard to your shield, coins
// to the purse) on a rising arc, and the tally counts it in on arrival.
#pragma once
#include <string>
#include <vector>

#include "view/render/math.hpp"

namespace jamboree::view {

inline constexpr double kOrbFlightS = 0.42;

struct OrbLaunch {
  std::string kind;  // "shots", "guard" or "coins"
  int amount = 0;
  double delay = 0;  // after the act's beat
  bool operator==(const OrbLaunch&) const = default;
};

// The orbs of one act: shots first, guard 0.08 s after them, coins 0.08 s
// after each kind before it; a kind with nothing sends none.
std::vector<OrbLaunch> orbLaunches(int shots, int guard, int coins);

// Where an orb is at u (0 leaving, 1 landed) of its flight: eased in and out
// along the line from `from` to `to`, lifted on an arc 50 + 0.15 × the
// horizontal distance high at its middle.
render::Point orbPoint(render::Point from, render::Point to, double u);
// The same flight on an arc of a given height.
render::Point arcPoint(render::Point from, render::Point to, double u, double lift);

}  // namespace jamboree::view
