// Setting up the fight against an outlaw, as the run's making and the ride
// to the next outlaw need it.
#pragma once

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// A fresh fight record against outlaw `index` (-1: the practice target) with
// the stretch's omen; the bet, wild-card tokens and charge start again.
void setUpFight(Run& run, int index, const Omen& omen, const Catalog& catalog);

}  // namespace jamboree::rules
