// The stampede's spins on screen: every unlocked cell is a reel of its own,
// started a little after the one before and stopped one after another, the
// last teasing on the final spins.
#pragma once
#include <vector>

namespace jamboree::view {

struct HerdTimings {
  double spin = 0.7;       // HERD_SPIN_S: the shortest spin
  double stopGap = 0.35;   // HERD_STOP_GAP_S: between two stops...
  double stopsMax = 2.2;   // HERD_STOPS_MAX_S: ...squeezed so that all the stops fit in this
  double tease = 0.8;      // HERD_TEASE_S: the last cell's crawl on the final spin
  double nearTease = 0.48; // the same when at most three cells are left
  double settle = 1.1;     // HERD_SETTLE_S
  double stagger = 0.05;   // between two starts, for the first seven cells
};

// When each of `cells` unlocked cells stops, from the spin's start, in cell
// order. `final`: the round's last spin.
std::vector<double> herdStops(int cells, bool final, const HerdTimings& t = {});

// How long the reveal holds a spin: `cells` unlocked now, `previous` before it.
double herdHold(int cells, int previous, bool final, const HerdTimings& t = {});

}  // namespace jamboree::view
