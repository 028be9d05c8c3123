// The trail: how many forks each stretch between two outlaws has, which two
// places stand at each fork, and where the rider stands on it. The whole trail
// is drawn once, when the run is made, from the run's seed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/random.hpp"
#include "rules/run/records.hpp"
#include "rules/trail/heat.hpp"

namespace jamboree::rules {

using Fork = std::vector<std::string>;
using Trail = std::vector<Fork>;

// One count per gap: its least forks, plus a draw where the range is wider;
// each capped by the heat.
std::vector<int> drawForkCounts(RandomHolder& holder, const Catalog& catalog, const HeatRules& heat);

// Every fork of every stretch in riding order; every draw advances the holder.
Trail drawTrail(RandomHolder& holder, const Catalog& catalog, const std::vector<int>& forkCounts);

// The forks [first, end) of the stretch ridden after `beaten` outlaws; the
// stretch before the first outlaw is empty.
std::pair<int, int> stretchBounds(const std::vector<int>& forks, int beaten);

// The first fork of the current stretch not yet chosen, else its last fork;
// -1 for an empty stretch.
int currentFork(const Run& run);

// The places the rider may pick now; empty when none.
std::vector<std::string> forkChoices(const Run& run);

// On the map with every fork of the current stretch chosen.
bool readyToRide(const Run& run);

// A place whose growth the machine (or the trail's budget) can still take.
bool growthFits(const PlaceDef& place, int rowsLeft, int reelsLeft);

}  // namespace jamboree::rules
