// What the run's rules read of the content beyond the fight: the charms and
// places in document order, the trail's gaps, the heat levels, the
// gunslingers and their bonus games, rarity climbs and the practice bag.
#pragma once

#include "content/content.hpp"
#include "rules/catalog.hpp"

namespace jamboree::rules {

// Fills those lists of an indexed catalog; hooks the trail's draw for old saves.
void addRunContent(Catalog& catalog, const content::Content& c);

}  // namespace jamboree::rules
