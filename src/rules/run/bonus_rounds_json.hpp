// The stored JSON form of the bonus rounds: writing gives each present round
// under its field name; reading checks each field's type and range.
#pragma once

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

void roundsToJson(const Run& run, Json& out);
// Reads the rounds present in `value` into `run` (whose machine is already read).
void roundsFromJson(const Json& value, Run& run, const Catalog& catalog);

Json roundActToJson(const RoundAct& act);
Json blastRoundToJson(const BlastRound& round);

}  // namespace jamboree::rules
