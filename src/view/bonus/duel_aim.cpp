#include "view/bonus/duel_aim.hpp"

#include <cmath>

#include "rules/tuning.hpp"

namespace jamboree::view {

DuelShot duelShot(double marker, double zone) {
  DuelShot shot;
  if (!(zone > 0)) return shot;
  // Rounded to a billionth so a marker placed at the centre band's edge is
  // read as on it, not a hair past it.
  const double offset = std::round((marker - 0.5) / (zone / 2) * 1e9) / 1e9;
  if (std::fabs(offset) > 1) return shot;
  shot.offset = offset;
  shot.hit = std::fabs(offset) * 100 <= rules::tuning.DUEL_CENTRE_PCT ? DuelHit::both
             : offset < 0                                             ? DuelHit::shoot
                                                                      : DuelHit::guard;
  return shot;
}

double duelZone(int draws, double zoneX) {
  return rules::atOrLast(rules::tuning.DUEL_ZONE_PCT, draws) * zoneX / 100;
}

double duelSpeed(int draws, double seconds) {
  return rules::atOrLast(rules::tuning.DUEL_SPEED, draws) * (1 + rules::tuning.DUEL_RAMP_PCT / 100.0 * seconds);
}

int DuelMarker::move(double distance) {
  int bounces = 0;
  at += dir * distance;
  while (at < 0 || at > 1) {
    at = at < 0 ? -at : 2 - at;
    dir = -dir;
    ++bounces;
  }
  return bounces;
}

}  // namespace jamboree::view
