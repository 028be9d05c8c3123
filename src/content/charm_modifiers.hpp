// The charm modifiers of a run: its charms in order, the first charm again
// for each mirror of its trophy, then the trophy's own charm words.
//
//   const CharmModifiers& m = charmModifiers(gameContent(), run.charms, run.trophy);
//
// Every scoring reads them and previews score every line shape, so results
// are kept per charm list and trophy (up to 4096 of them).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/content.hpp"

namespace jamboree::content {

// Raises for an unknown charm or trophy id.
std::shared_ptr<const CharmModifiers> charmModifiers(const Content& content, const std::vector<std::string>& charms,
                                                     const std::optional<std::string>& trophy);

// Extra charm slots the trophy's rig gives (charm-slots words).
long rigCharmSlots(const Content& content, const std::optional<std::string>& trophy);

// How many charms the machine holds: MAX_CHARMS plus the rig's slots.
long charmSlots(const Content& content, const std::optional<std::string>& trophy);

}  // namespace jamboree::content
