// Going bust and the Wheel of Second Chances. A player who cannot pay for a
// spin at the first bet is busted: with coins left (once a fight) the wheel,
// whose odds are exactly the share of a spin's cost those coins cover; else
// the Dead Man's Switch's last stand, once; else the run is lost.
#pragma once

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

struct WheelShape {
  int wedges = 0, lucky = 0;
  bool operator==(const WheelShape&) const = default;
};

// How many wedges the wheel shows and how many of them save, for a purse of
// `coins` against a spin cost of `cost` (coins below cost).
WheelShape wheelShape(int coins, int cost);

// Whether wedge t (from 0) is one of the lucky ones, spread evenly round the wheel.
bool isLucky(const Wheel& wheel, int wedge);

// The spin cost the bust is measured against: the first bet, without the
// free spins of a house-spins charm.
int bustCost(const Run& run, const Catalog& catalog);

// Busts the run being built in place, appending to its events: the wheel
// when coins remain and the wheel is unused this fight, else the last stand
// when allowed, else lost. A purse that can pay a spin is left alone.
void goBust(Run& run, const Catalog& catalog, bool allowLastStand);

// The Dead Man's Switch's one last free spin, or the end of the run.
void lastStandOrLose(Run& run, const Catalog& catalog);

// The player taps the wheel: one draw decides, a second picks the wedge shown.
RunPtr spinSecondChance(const RunPtr& run);

// The wheel's stop has been shown: a free spin, or the last stand, or lost.
RunPtr collectSecondChance(const RunPtr& run, const Catalog& catalog);

}  // namespace jamboree::rules
