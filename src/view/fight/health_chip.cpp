/*
 * Works out how the lost stretch of a health bar flies off: healthChip fixes its rectangle and
 * seeded speeds once, and chipPose then derives offsets, turn and opacities from the time alone.
 * hpToken names the colour for a share of health.
 */
#include "view/fight/health_chip.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

namespace {

// A small generator of its own: the chip's speeds are presentation only.
struct Draw {
  std::uint32_t s;
  float between(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

}  // namespace

HealthChip healthChip(render::Rect bar, int before, int after, int maxHp, std::uint32_t seed) {
  // At least 1, so that a maxHp of 0 does not divide by zero.
  const double m = std::max(1, maxHp);
  const double hi = std::clamp(before / m, 0.0, 1.0), lo = std::clamp(after / m, 0.0, 1.0);
  const float h = bar.height * 0.76f;
  float x0 = bar.x + bar.width * static_cast<float>(lo), x1 = bar.x + bar.width * static_cast<float>(hi);
  // A tiny loss still gives a 3 px piece, grown leftwards, or rightwards at the bar's left edge:
  // with bar.x 10 and x1 11, x0 stays 10 and x1 becomes 13.
  if (x1 - x0 < kChipMinWidth) x0 = std::max(bar.x, x1 - kChipMinWidth), x1 = x0 + kChipMinWidth;
  HealthChip chip;
  chip.piece = {x0, bar.y + (bar.height - h) / 2, x1 - x0, h};
  Draw d{seed};
  chip.vx = d.between(30, 60);
  chip.spin = d.between(3, 6);
  for (ChipBit& b : chip.bits) {
    b.vx = d.between(-90, 90);
    b.vy = -d.between(120, 230);
    b.spin = d.between(-8, 8);
    b.size = d.between(2.5f, 4.5f);
  }
  return chip;
}

ChipPose chipPose(const HealthChip& chip, double t) {
  ChipPose p;
  t = std::max(0.0, t);
  // Rising at 170 px/s against 900 px/s², the piece peaks after about 0.19 s, some 16 px up.
  const auto fall = [t](double vy) { return static_cast<float>(vy * t + kChipGravity * t * t / 2); };
  p.dx = static_cast<float>(chip.vx * t);
  p.dy = fall(-kChipRise);
  p.angle = static_cast<float>(chip.spin * t);
  p.white = t < kChipWhiteFrom ? 1.0f : static_cast<float>(std::max(0.0, 1 - (t - kChipWhiteFrom) / kChipWhiteFade));
  p.alpha = t <= kChipFadeFromS ? 1.0f
                                : static_cast<float>(std::max(0.0, 1 - (t - kChipFadeFromS) / (kChipLifeS - kChipFadeFromS)));
  for (std::size_t i = 0; i < chip.bits.size(); ++i)
    p.bits[i] = {static_cast<float>(chip.bits[i].vx * t), fall(chip.bits[i].vy)};
  return p;
}

const char* hpToken(double fraction) {
  if (fraction > 0.5) return "--hp-high";
  if (fraction > 0.25) return "--gold";
  return "--hp-low";
}

}  // namespace jamboree::view
