// Reading a stored run: older saves are brought forward, every field and
// invariant is checked, and the few fields an old save may lack are filled.
#pragma once

#include <optional>
#include <string>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// The run, or none when the value fails a check (`why` then says which).
std::optional<Run> loadStoredRun(const Json& value, const Catalog& catalog, std::string* why = nullptr);

// The run's invariants; empty when they hold, else the first one broken.
std::string brokenInvariant(const Run& run, const Catalog& catalog);

// The bag's worth in bonus games (shoot from Cowboy, guard from Desert, pays from Money).
Amounts bagWorth(const Run& run, const Catalog& catalog, const Modifiers& mods);

}  // namespace jamboree::rules
