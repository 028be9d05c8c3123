// The fight history laid over the HUD: the stepper, the purse and health of
// the turn being read, and the page (the whole fight's table, or one turn's
// receipt).
#pragma once
#include "screens/hud/hud_screen.hpp"

namespace jamboree::screens {

// Replaces the live bindings with the history's and fills the page's slots.
void overlayHistory(const HudInput& in, const HudActions& act, decl::Bindings& b, decl::Slots& slots);

}  // namespace jamboree::screens
