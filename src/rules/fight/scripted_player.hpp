// A simple scripted player for tools, simulations and benchmarks: it spins,
// fires the valid line that promises the most, and plays every bonus game
// with plain choices. It only calls the rules, so its fights are real fights.
#pragma once

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// One step: a spin, a line, a gauge row or a bonus step. The same run back
// when the fight is over or waits for something this player does not do.
RunPtr scriptedStep(const RunPtr& run, const Catalog& catalog);

// Whether the run is in a phase of the fight (spin, line, bonus or a bonus game).
bool inFight(const Run& run);

}  // namespace jamboree::rules
