// Lines on the grid: their shape, which lines a turn allows, and building a
// path from the pointer and the keys. A path is a list of cells
// (cell = reel * rows + row).
#pragma once

#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/modifiers.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

using Path = std::vector<int>;

struct MachineSize {
  int reels = 3, rows = 3;
};

// One cell on every reel, each within one row of the last.
bool isLineShape(const Path& path, MachineSize machine);

// A line shape through every kissed cell and the practice line, straight under `straight`.
bool isValidLine(const Run& run, const Path& path, const Catalog& catalog, const Modifiers& mods);

// Every line shape: top row first, each extended up, level, then down.
std::vector<Path> allLines(MachineSize machine);

// The practice line in force for this spin, or empty.
Path practiceLine(const Run& run, const Catalog& catalog);

// Building a path from the pointer (`dragging` false for a tap) and the keys
// ("on", "back", "up", "down").
Path extendPath(const Path& path, int cell, MachineSize machine, bool dragging);
Path stepPath(const Path& path, const std::string& key, MachineSize machine);

// The path's cells in reel order.
Path sortedByReel(Path path, MachineSize machine);

}  // namespace jamboree::rules
