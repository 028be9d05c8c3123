// The stored JSON forms of the run record, the meta record and the settings.
// Writing gives exactly the stored keys (absent optional keys left out, never
// `events`); reading checks every field's type and range and the ids against
// the content, throwing stored::Invalid on the first failure.
#pragma once

#include "rules/catalog.hpp"
#include "rules/run/json_read.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

Json amountsToJson(const Amounts& amounts);
Json symbolToJson(const SymbolInstance& sym);
Json gridToJson(const Grid& grid);
Json ledgerToJson(const Ledger& ledger);
Json playToJson(const PlayRecord& play);
Json replyToJson(const Reply& reply);
Json turnLogToJson(const TurnLog& log);
Json runToJson(const Run& run);
Json metaToJson(const Meta& meta);
Json settingsToJson(const Settings& settings);

// Field-level reading; the run's invariants are checked by loadStoredRun.
Run runFromJson(const Json& value, const Catalog& catalog);
SymbolInstance symbolFromJson(const Json& value, const Catalog& catalog, const std::string& where);
Meta metaFromJson(const Json& value, const Catalog& catalog);
Settings settingsFromJson(const Json& value);

}  // namespace jamboree::rules
