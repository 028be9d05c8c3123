// Debug lines in one format for the whole client:
//   "{AREA} - {PARTS...} - {ISO time} - GAME {game clock in ms, one decimal}ms"
// with everything between the area and the time upper-cased, and the store
// transitions logged field by field as "UI - SCREEN - "TITLE" -> "MAP" - ...".
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace jamboree::view {

std::string logLine(const std::string& area, const std::vector<std::string>& parts, const std::string& iso,
                    double gameSeconds);

// A snapshot: field name -> its value written as JSON. The run's `phase` logs
// as SCENE, every other field as UI.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

// The lines for the fields that changed between two snapshots.
std::vector<std::string> transitionLines(const Snapshot& before, const Snapshot& after, const std::string& iso,
                                         double gameSeconds);

}  // namespace jamboree::view
