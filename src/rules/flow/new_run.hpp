// Making a run: the trail, the church's saddlebag and the heat's curses are
// all drawn from the run's seed, so the same seed and heat give the same run.
#pragma once

#include <cstdint>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// A fresh run at the church's saddlebag (phase `booster`), cowboy, with the
// fight set up against the first outlaw.
Run newRun(std::int32_t seed, int heat, const Catalog& catalog);

// The run of target practice: a fresh run against the practice target with
// the target's own bag.
Run practiceRun(std::int32_t seed, const Catalog& catalog);

// The default seed of a new run: the time in milliseconds modulo 2^31.
std::int32_t seedFromTime(std::int64_t nowMs);

}  // namespace jamboree::rules
