// The piece of the outlaw's health bar that breaks off when damage gets
// through: the span from the new health to the old, flashing white for a
// moment, jumps up and sideways spinning, with four small bits, and falls
// away under gravity as it fades.
//
//   HealthChip chip = healthChip(bar, before, after, maxHp, seed);
//   ChipPose pose = chipPose(chip, t);       // where it is t seconds on
#pragma once
#include <array>
#include <cstdint>

#include "view/render/math.hpp"

namespace jamboree::view {

inline constexpr double kChipGravity = 900;   // px/s², downwards
inline constexpr double kChipRise = 170;      // px/s, upwards at the break
inline constexpr double kChipWhiteFrom = 0.08, kChipWhiteFade = 0.15;
inline constexpr double kChipLifeS = 0.7, kChipFadeFromS = 0.3;
inline constexpr float kChipMinWidth = 3;

struct ChipBit {
  float vx = 0, vy = 0, spin = 0, size = 3;
};

struct HealthChip {
  render::Rect piece;  // where it broke off, in design pixels
  float vx = 0;        // sideways speed, 30 to 60 px/s
  float spin = 0;      // 3 to 6 rad/s
  std::array<ChipBit, 4> bits{};
};

// The chip for health going from `before` to `after` of `maxHp` on the bar
// whose `hp` mark is `bar` (the well inside it is 76% of its height).
// `seed` draws its speeds (presentation randomness, never the run's).
HealthChip healthChip(render::Rect bar, int before, int after, int maxHp, std::uint32_t seed);

struct ChipPose {
  float dx = 0, dy = 0;  // offset from where it broke off
  float angle = 0;
  float alpha = 1;       // 0 once it has gone
  float white = 0;       // the white overlay's opacity
  std::array<render::Point, 4> bits{};  // each bit's offset
};

ChipPose chipPose(const HealthChip& chip, double t);

// The bar's colour at a health fraction: green above half, gold above a quarter, else red.
const char* hpToken(double fraction);

}  // namespace jamboree::view
