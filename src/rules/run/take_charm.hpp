// Taking a charm onto the machine: it joins the charms and its take-time
// words act at once (removals gained, Dust swept out, symbols added).
#pragma once

#include <string>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// Appends the charm and applies its take-time words to `run` in place.
void takeCharm(Run& run, const std::string& id, const Catalog& catalog);

// Adds a copy of `kind` at the end of the bag with a fresh uid.
void addToBag(Run& run, const std::string& kind, int tier, const Catalog& catalog);

}  // namespace jamboree::rules
