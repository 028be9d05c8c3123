#include "view/atlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace jamboree::view {

std::string shortestNumber(double v) {
  char buf[40];
  for (int precision = 1; precision <= 17; precision++) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string nearestArtSet(const std::map<std::string, ArtSet>& sets, double wanted) {
  std::vector<std::pair<double, std::string>> keys;
  for (auto& [key, set] : sets) {
    char* end = nullptr;
    double r = std::strtod(key.c_str(), &end);
    if (end && *end == '\0' && std::isfinite(r) && r > 0) keys.emplace_back(r, key);
  }
  if (keys.empty()) throw std::runtime_error("Art atlas has no resolution sets");
  std::stable_sort(keys.begin(), keys.end(), [&](auto& a, auto& b) {
    double da = std::abs(a.first - wanted), db = std::abs(b.first - wanted);
    return da != db ? da < db : a.first < b.first;
  });
  return keys.front().second;
}

std::string runtimeArtSet(const std::map<std::string, ArtSet>& sets, double artResolution) {
  std::map<std::string, ArtSet> usable;
  for (auto& [key, set] : sets) {
    char* end = nullptr;
    double r = std::strtod(key.c_str(), &end);
    if (end && *end == '\0' && std::isfinite(r) && r >= 1) usable.emplace(key, ArtSet{});
  }
  if (usable.empty()) throw std::runtime_error("Runtime atlas requires a 1x or higher set; repack the source art");
  return nearestArtSet(usable, std::max(1.0, artResolution));
}

double checkArtResolution(double value) {
  if (value == 0.5 || value == 1 || value == 2 || value == 3) return value;
  throw std::runtime_error("art resolution: " + shortestNumber(value) +
                           " is not an art resolution; set JAMBOREE_ART_RESOLUTION to 0.5, 1, 2 or 3");
}

}  // namespace jamboree::view
