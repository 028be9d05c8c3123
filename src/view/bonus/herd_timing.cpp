/*
 * Works out when each unlocked cell's spin stops and how long the reveal must hold for them, both
 * from one gap rule and one tease rule.
 */
#include "view/bonus/herd_timing.hpp"

#include <algorithm>

namespace jamboree::view {

namespace {

// With the default timings ten cells get 2.2 / 9, about 0.24 s, instead of 0.35; max keeps a
// single cell from dividing by zero.
double gapFor(int cells, const HerdTimings& t) { return std::min(t.stopGap, t.stopsMax / std::max(1, cells - 1)); }

double teaseFor(int cells, bool final, const HerdTimings& t) {
  if (final) return t.tease;
  return cells <= 3 ? t.nearTease : 0;
}

}  // namespace

std::vector<double> herdStops(int cells, bool final, const HerdTimings& t) {
  std::vector<double> stops;
  const double gap = gapFor(cells, t);
  for (int k = 0; k < cells; ++k) {
    const double start = std::min(k, 6) * t.stagger;
    const double tease = k == cells - 1 ? teaseFor(cells, final, t) : 0;
    stops.push_back(start + t.spin + k * gap + tease);
  }
  return stops;
}

double herdHold(int cells, int previous, bool final, const HerdTimings& t) {
  const int m = std::max({1, cells, previous});
  return t.spin + teaseFor(cells, final, t) + t.settle + std::min(m - 1, 6) * t.stagger + gapFor(m, t) * (m - 1);
}

}  // namespace jamboree::view
