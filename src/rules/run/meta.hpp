// Updates of the lifetime record. Each gives the same pointer back when
// nothing changes, so the store writes nothing.
#pragma once

#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// A new player's record: all counts 0, not tutored, nothing noticed.
Meta newMeta();

MetaPtr noteSeen(const MetaPtr& meta, const Run& run, const Catalog& catalog);
MetaPtr recordRunEnd(const MetaPtr& meta, const Run& run, const Catalog& catalog);
MetaPtr noticeEntry(const MetaPtr& meta, const std::string& id);
std::vector<std::string> noticedList(const Meta& meta);
std::vector<std::string> lockedTrophies(const Meta& meta, const Catalog& catalog);
std::vector<std::string> starredItems(const Meta& meta, const Run& run);

}  // namespace jamboree::rules
