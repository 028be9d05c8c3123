/*
 * Formats debug lines; transitionLines compares two snapshots and hands each changed field to
 * logLine.
 */
#include "view/client/transition_log.hpp"

#include <cctype>
#include <cstdio>

namespace jamboree::view {

namespace {

std::string upper(std::string s) {
  // The cast matters: toupper is undefined for a negative char, which bytes outside ASCII can be.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string logLine(const std::string& area, const std::vector<std::string>& parts, const std::string& iso,
                    double gameSeconds) {
  std::string line = area;
  for (auto& p : parts) line += " - " + upper(p);
  char ms[48];
  std::snprintf(ms, sizeof ms, "%.1f", gameSeconds * 1000);
  return line + " - " + iso + " - GAME " + ms + "ms";
}

std::vector<std::string> transitionLines(const Snapshot& before, const Snapshot& after, const std::string& iso,
                                         double gameSeconds) {
  std::vector<std::string> out;
  // Lines follow the order of after, and a field found only in before gives none.
  for (auto& [field, value] : after) {
    // A field missing from before counts as "null", so one that first appears as null logs
    // nothing.
    std::string old = "null";
    for (auto& [f, v] : before)
      if (f == field) old = v;
    if (old == value) continue;
    out.push_back(logLine(field == "phase" ? "SCENE" : "UI", {field, old + " -> " + value}, iso, gameSeconds));
  }
  return out;
}


}  // namespace jamboree::view
