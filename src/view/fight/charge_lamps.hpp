// The charge meter on the machine: one lamp per unit of the machine's charge
// size, drawn as arc segments of a ring over the purse's medallion (the HUD's
// `charge-ring` mark). The geometry and the colours are pure functions of the
// meter's state and the clock, so a still meter draws nothing new.
//
//   ChargeLamps lamps(graphics);
//   lamps.draw({centre, scale, lamps, lit, bonus, time, flares});
#pragma once
#include <cstdint>
#include <vector>

#include "view/render/graphics.hpp"

namespace jamboree::view {

// One lamp's arc, in radians on the screen (y down, so growing angles turn clockwise).
struct LampArc {
  double start = 0, end = 0;
};

// The arcs of n lamps: clockwise over the top from just above the left,
// a sweep of 1.03π in all with gaps of 0.075 rad.
std::vector<LampArc> lampArcs(int n);

struct LampState {
  int lamps = 5;
  int lit = 0;
  bool bonus = false;  // a bonus is playing: the lamps chase
  double time = 0;     // seconds of the view clock
  double flare = 0;    // 0..1, the lamp's flare
};

struct LampLook {
  std::uint32_t colour = 0;
  float swell = 0;  // extra scale of the lamp's glass
};

// How lamp i (from 0) looks now.
LampLook lampLook(int i, const LampState& state);

// Mixes two colours: t = 0 gives a, 1 gives b.
std::uint32_t mixColour(std::uint32_t a, std::uint32_t b, double t);

struct LampsFrame {
  float cx = 0, cy = 0;  // the ring's centre, screen units
  float scale = 1;       // the mark's width / 87
  LampState state;
  std::vector<double> flares;  // per lamp, 0..1
};

// Draws the ring's lamps into g (cleared first).
void drawLamps(render::Graphics& g, const LampsFrame& frame);

}  // namespace jamboree::view
