// The church's gifts, one step at a time: the saddlebag of symbols, the
// strongbox of charms (picked one by one), the old safe with a trophy, and
// the potion that shows the curses a heat put in the bag. Each takes the run
// and gives the new run; a step out of its phase, or with an id not on offer,
// gives the same run back.
#pragma once

#include <string>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

RunPtr openSaddlebag(const RunPtr& run, const Catalog& catalog);
RunPtr draftPick(const RunPtr& run, const std::string& id, const Catalog& catalog);
RunPtr vaultPick(const RunPtr& run, const std::string& id, const Catalog& catalog);
RunPtr finishPotion(const RunPtr& run, const Catalog& catalog);

}  // namespace jamboree::rules
