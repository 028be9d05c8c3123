// Reads the facts the page gathered (as JSON, see the boot module's
// diagnosticFacts) into the report's Facts. Missing or ill-typed fields keep
// their defaults, so a browser that lacks a query still gets a report.
#pragma once

#include "report.hpp"

#include <nlohmann/json.hpp>

namespace jamboree::diagnostics {

Facts factsFromJson(const nlohmann::json& gathered, BuildFacts build);

// The build's own facts: version, commit and date as compiled in, and the mode.
BuildFacts thisBuild();

}  // namespace jamboree::diagnostics
