// How long the reveal waits on a bonus event whose show plays on the reels:
// the hunt's herd and shots and the blast's boulders and explosions take
// their time before the fight moves on.
#pragma once
#include <optional>

#include "rules/run/records.hpp"

namespace jamboree::view {

// The hold of one event, or none for an event no show here plays.
std::optional<double> bonusShowHold(const rules::Json& event, int reels);

}  // namespace jamboree::view
