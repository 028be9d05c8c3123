// The hand-off from the fight to going bust: a purse that cannot pay for a
// spin at the first bet ends the fight's turn here. What busting offers (the
// Wheel of Second Chances, a last stand, or the end of the run) is the
// wheel's goBust.
#pragma once

#include "rules/bust/wheel.hpp"
#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// True when the coins cannot pay for a spin at the first bet (house spins ignored).
bool cannotPaySpin(const Run& run, const Catalog& catalog);

}  // namespace jamboree::rules
