// How the Wheel of Second Chances moves: its pegs, whether a spin teases and
// at which edge, where it stops, its turn at every moment of the spin and the
// pointer's ticks. Pure numbers, shared by the wheel view and its tests.
//
// Angles are degrees. Wedge t covers the wheel's angles [t·w, (t+1)·w), w =
// 360 / wedges, clockwise from the top when the wheel stands at rotation 0;
// the wheel turns clockwise (rotation grows), so the pointer at the top reads
// the wheel's angle (-rotation) mod 360 and meets each wedge at its upper
// edge, leaving it at its lower ("far") edge.
#pragma once
#include <vector>

namespace jamboree::view {

// Slows to a stop: 1 - (1 - u)^power, u held to 0..1.
double easeOut(double u, double power);

// Pegs per wedge on the rim: one where two wedges meet, up to three a wedge.
int pegsPerWedge(int wedges);
// The wedge under the pointer at a rotation.
int wedgeUnderPointer(double rotation, int wedges);

// The spin's tease hash for the landed wedge (0..1); below a half the spin teases.
double teaseHash(int landed, int wedges);
bool spinTeases(int landed, int wedges);

// The edge a tease hangs at: `tipsOver` (the pointer hangs in the wedge before
// and tips over the upper edge into the landed one) or `fallsBack` (it crawls
// to the far edge and falls back). The edge whose neighbour has the other
// outcome is chosen when there is one.
enum class TeaseEdge { tipsOver, fallsBack };
TeaseEdge teaseEdge(const std::vector<bool>& lucky, int landed);

struct WheelTimings {
  double windS = 0.22, windDeg = 14;  // the wind-back before the let-go
  double spinS = 4;                   // the let-go to the stop (a tease's hang and tip inside it)
  int turns = 4;                      // whole turns at least
  double ease = 2;                    // the spin slows as 1 - (1 - u)^ease
  double hangS = 0.32, tipS = 0.32, tipEase = 2.6;
  double rockDeg = 4, rockS = 0.28;  // a plain stop rocks past and back
  double hangEdge = 0.06;            // how close to the peg a tease hangs (of a wedge)
  bool mayTease = true;              // when false no spin teases, whatever the hash says
};

// A planned spin from `from` onto `landed`.
struct WheelSpin {
  double from = 0;
  double stop = 0;        // the rotation it comes to rest at
  double hang = 0;        // a tease: the rotation it hangs at against the peg
  bool tease = false;
  TeaseEdge edge = TeaseEdge::tipsOver;
  double length = 0;      // seconds, the wind-back to the rest
};

// `landAt`: where a plain stop lands in the wedge, 0.3..0.65 of its width
// from the far edge (the view draws it; the tests pass their own).
WheelSpin planWheelSpin(double from, int landed, const std::vector<bool>& lucky, double landAt, const WheelTimings& t = {});

// The wheel's rotation `time` seconds into the spin.
double wheelRotation(const WheelSpin& spin, double time, const WheelTimings& t = {});

// The pointer's ticks: a tick for each peg the pointer passes, never two
// within `minGap` seconds, each a touch lower in pitch as the wheel slows.
struct PegTick {
  double time = 0, pitch = 1;
};
std::vector<PegTick> pegTicks(const WheelSpin& spin, int wedges, double minGap = 0.03, const WheelTimings& t = {});

}  // namespace jamboree::view
