// The quick draw's aim, apart from its drawing: how wide the zone is on a
// draw, how fast the marker sweeps, how it bounces at the bar's ends, and
// what a shot at a marker position is worth asking the rules for.
#pragma once
#include <optional>

namespace jamboree::view {

enum class DuelHit { both, shoot, guard, miss };

struct DuelShot {
  std::optional<double> offset;  // from the zone's centre in half-zones (-1 to 1); none outside the zone
  DuelHit hit = DuelHit::miss;
};

// A shot with the marker at `marker` (0 to 1 along the bar) and a centred
// zone `zone` bar-widths wide.
DuelShot duelShot(double marker, double zone);

// The zone's share of the bar on a draw (0 for the first), widened or
// narrowed by the round's `zoneX`.
double duelZone(int draws, double zoneX);

// The marker's speed in bar widths a second, `seconds` into the aim.
double duelSpeed(int draws, double seconds);

// The marker sweeping the bar back and forth.
struct DuelMarker {
  double at = 0;  // 0 to 1 along the bar
  int dir = 1;    // 1 rightwards, -1 leftwards
  // Moves `distance` bar widths, bouncing at the ends; gives the bounces.
  int move(double distance);
};

}  // namespace jamboree::view
