/*
 * Picks and checks the art the client draws with. Set keys are resolutions written as text, so
 * they are parsed here before being compared; runtimeArtSet narrows the sets and leaves the choice
 * to nearestArtSet. The functions keep no state between calls. A choice that cannot be made
 * throws, while a page file that does not fit only gives false.
 */
#include "view/atlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace jamboree::view {

std::string shortestNumber(double v) {
  char buf[40];
  // Whole numbers in full ("50", not "5e+01").
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  // Seventeen significant digits bring back any finite double, so the loop ends on an exact text:
  // 0.1 stops at one digit, 4/3 needs all seventeen.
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
    // A key counts only if the whole of it parses to a positive number, so "2x" or an empty key is
    // passed over.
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
    // Empty sets are enough here, as nearestArtSet reads only the keys.
    if (end && *end == '\0' && std::isfinite(r) && r >= 1) usable.emplace(key, ArtSet{});
  }
  if (usable.empty()) throw std::runtime_error("Runtime atlas requires a 1x or higher set; repack the source art");
  return nearestArtSet(usable, std::max(1.0, artResolution));
}

bool validAstcPage(const std::vector<std::uint8_t>& b, int width, int height) {
  // The header reads below go up to b[15].
  if (b.size() < 16) return false;
  auto u24 = [&](std::size_t i) { return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16); };
  std::uint32_t magic = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  static const int sizes[][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                 {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
  int bw = b[4], bh = b[5];
  bool known = false;
  for (auto& s : sizes) known = known || (s[0] == bw && s[1] == bh);
  if (magic != 0x5CA1AB13u || !known || b[6] != 1 || u24(7) != width || u24(10) != height || u24(13) != 1) return false;
  // Partial blocks at the edges count as whole ones: 100 by 50 in 8x8 blocks is 13 * 7 = 91
  // blocks, so the file must be 16 + 1456 = 1472 bytes.
  std::size_t blocks = static_cast<std::size_t>((width + bw - 1) / bw) * static_cast<std::size_t>((height + bh - 1) / bh);
  return b.size() == 16 + blocks * 16;
}

double checkArtResolution(double value) {
  if (value == 0.5 || value == 1 || value == 2 || value == 3) return value;
  throw std::runtime_error("art resolution: " + shortestNumber(value) +
                           " is not an art resolution; set JAMBOREE_ART_RESOLUTION to 0.5, 1, 2 or 3");
}

}  // namespace jamboree::view
