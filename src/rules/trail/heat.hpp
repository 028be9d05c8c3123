// Heat: the run's difficulty. A run at heat h plays the rules of levels 1 to h
// together; heat 0 has none.
#pragma once

#include <optional>

#include "rules/catalog.hpp"

namespace jamboree::rules {

struct HeatRules {
  int curses = 0;               // random curses in the starting bag
  std::optional<int> forks;     // the most forks a stretch may have
  bool fury = false;            // outlaws with a fury form start in it
};

HeatRules heatRules(const Catalog& catalog, int heat);

// The heat clamped to 0..the number of levels.
int clampHeat(const Catalog& catalog, int heat);

}  // namespace jamboree::rules
