// A new run standing in the spin phase of its first fight, with the starting
// bag and machine: what the tools and benchmarks drive the machine with. The
// trail, the opening gifts and the fight's own start belong to the flow.
#pragma once

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

Run firstFightRun(std::int32_t seed, const Catalog& catalog);

}  // namespace jamboree::rules
