// The charm modifiers every rule reads: the run's charms and trophy folded
// into one record (the content's fold). Helpers to read its suit maps.
#pragma once

#include <string>

#include "content/modifiers.hpp"

namespace jamboree::rules {

using Modifiers = content::CharmModifiers;
using SuitMap = content::SuitMap;

// A suit-keyed value, or `fallback` when the map has no entry for the suit.
inline double suitValue(const SuitMap& map, const std::string& suit, double fallback = 0) {
  if (map.empty()) return fallback;  // most maps are: few charms set them
  auto it = map.find(suit);
  return it == map.end() ? fallback : it->second;
}

// Two suits match when equal or linked by a twin.
inline bool suitsMatch(const Modifiers& mods, const std::string& a, const std::string& b) {
  if (a == b) return true;
  for (const auto& [x, y] : mods.links)
    if ((x == a && y == b) || (x == b && y == a)) return true;
  return false;
}

}  // namespace jamboree::rules
