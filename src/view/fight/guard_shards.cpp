/*
 * Turns a seed into the splinters' starting speeds once, then gives their place, opacity and the
 * white flash as plain functions of the time since the break. Nothing here keeps state between
 * calls, so the caller holds the shards and the clock.
 */
#include "view/fight/guard_shards.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

std::vector<GuardShard> guardShards(bool gone, std::uint32_t seed) {
  std::uint32_t s = seed;
  auto between = [&s](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    // The top 24 of the 32 bits, over 2^24, make a share from 0 up to but not including 1.
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  };
  const int count = gone ? 11 : 4;
  std::vector<GuardShard> out;
  for (int i = 0; i < count; ++i) {
    GuardShard shard;
    // All round, leaning upwards: the angle keeps to the upper three quarters of the turn.
    const float angle = between(static_cast<float>(-M_PI * 1.25), static_cast<float>(M_PI * 0.25));
    const float speed = (gone ? 90.0f : 55.0f) + between(0, 80);
    shard.vx = speed * std::cos(angle);
    shard.vy = speed * std::sin(angle) - 40;
    shard.life = between(0.55f, 0.85f);
    shard.size = gone ? between(5, 8) : between(2.5f, 4);
    shard.light = i % 3 == 2;
    out.push_back(shard);
  }
  return out;
}

render::Point shardOffset(const GuardShard& shard, double t) {
  t = std::max(0.0, t);
  return {static_cast<float>(shard.vx * t), static_cast<float>(shard.vy * t + kShardGravity * t * t / 2)};
}

float shardAlpha(const GuardShard& shard, double t) {
  return static_cast<float>(std::clamp(1 - t / shard.life, 0.0, 1.0));
}

GuardFlash guardFlash(double t) {
  // Before the start and from 0.22 s on, an opacity of 0 hides the flash.
  if (t < 0 || t >= kGuardFlashS) return {kGuardFlashGrowth, 0};
  const double u = t / kGuardFlashS;
  return {static_cast<float>(1 + (kGuardFlashGrowth - 1) * u), static_cast<float>(1 - u)};
}

}  // namespace jamboree::view
