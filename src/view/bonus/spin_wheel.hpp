// The buffalo spin's wheel in motion: which wedges pay, when a spin may
// tease, its timings on the shared wheel motion, the rolling entrance and the
// landing's sound. Pure numbers, shared by the show and its tests.
#pragma once
#include <string>
#include <vector>

#include "view/wheel/wheel_motion.hpp"

namespace jamboree::view {

// Cowboy, desert, money and wild wedges pay; sin and blank wedges do not.
bool wedgePays(const std::string& suit);
std::vector<bool> payingWedges(const std::vector<std::string>& wedges);

// A spin may tease when a wild wedge lies beside the landed one, or on the last spin.
bool buffaloMayTease(const std::vector<std::string>& wedges, int landed, bool lastSpin);

struct BuffaloSpinLook {
  double spinS = 1.65, teaseSpinS = 3;
  int turns = 3, teaseTurns = 4;
  // The rolling entrance: it rolls in from the side, turning, bouncing lower each time.
  double rollS = 2.15, rollTurns = 2.5, bouncePx = 12, bounceKeep = 0.55;
  int bounces = 4;
};

// The shared wheel's timings for one buffalo spin.
WheelTimings buffaloTimings(bool mayTease, const WheelTimings& base = {}, const BuffaloSpinLook& look = {});

// A planned spin from `from` onto the landed wedge; `landAt` as the shared wheel takes it.
WheelSpin planBuffaloSpin(double from, const std::vector<std::string>& wedges, int landed, bool lastSpin, double landAt,
                          const WheelTimings& base = {}, const BuffaloSpinLook& look = {});

// Where the rolling wheel is `time` seconds into its entrance: its offset as a
// share of the distance still to roll (1 at the start, 0 once in), its turn in
// degrees (0 once in) and its lift above the ground in design pixels.
struct WheelRoll {
  double left = 0, rotation = 0, lift = 0;
};
WheelRoll wheelRollIn(double time, const BuffaloSpinLook& look = {});

// The landing's sound for a wedge's suit, and its pitch: two semitones higher for each landing before it.
const char* landingSound(const std::string& suit);
double landingPitch(int landingsBefore);

}  // namespace jamboree::view
