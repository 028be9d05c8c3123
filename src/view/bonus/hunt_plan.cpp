/*
 * Turns HuntTiming into the hunt's moments and lengths, with no state of its own. The herd's times
 * build on each other, from a row's start to the herd standing, the rack and the loaded gun, so a
 * longer run moves all that follow it.
 */
#include "view/bonus/hunt_plan.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace jamboree::view {

namespace {

// Numbers on screen carry comma thousands separators.
std::string commas(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 12345 gets one before the 3.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (n < 0 ? "-" : "") + out;
}

}  // namespace

double herdRowStart(int row, const HuntTiming& t) { return t.enter + row * t.rowGap; }

double herdInAt(int rows, const HuntTiming& t) {
  return herdRowStart(std::max(0, rows - 1), t) + t.run + t.tease + t.settle;
}

double huntRackAt(int rows, const HuntTiming& t) { return herdInAt(rows, t) + t.runningTail + t.loadDelay; }

double huntLoadedAt(int rows, const HuntTiming& t) { return huntRackAt(rows, t) + t.pump; }

double herdLag(double s, const HuntTiming& t) {
  if (s <= 0) return t.run * t.tilesPerSecond;
  if (s < t.run) {
    // Eased out: full speed at first, slowing into place.
    const double u = s / t.run;
    // By default the run starts about 20 cells out (2.33 × 8.6); halfway through, an eighth of
    // that is left.
    return t.run * t.tilesPerSecond * std::pow(1 - u, 3);
  }
  if (s < t.run + t.tease) return 0.08 * std::sin((s - t.run) / t.tease * 2 * M_PI);
  return 0;
}

bool huntMayShoot(const HuntGate& g, const HuntTiming& t) {
  return g.ready && g.loaded && !g.over && g.cellOpen && g.sinceShot >= t.shotGap;
}

double huntShotLength(bool golden, int boosted, const HuntTiming& t) {
  if (!golden || boosted <= 0) return t.shot;
  // By default three boosted cards need 1.26 s, just over the plain 1.24; two need 1.17, so the
  // plain length stands.
  return std::max(t.shot, t.reveal + t.boost + (boosted - 1) * t.boostGap + t.grow);
}

double huntEndLength(int rows, const HuntTiming& t) {
  return t.endDelay + std::max(0, rows - 1) * t.endRowGap + t.endFade + t.endHold;
}

std::string huntCardText(const std::string& action, int value, int multiplier) {
  if (action == "golden") return "+" + std::to_string(value) + "\u00d7";
  if (action == "spooked") return "SPOOKED!";
  if (value <= 0) return "MISSED";
  return commas(static_cast<long>(value) * std::max(1, multiplier));
}

}  // namespace jamboree::view
