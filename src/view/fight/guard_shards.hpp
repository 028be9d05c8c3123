// A guard breaking: shards of it fly out from its spot, a few small ones
// while some guard stands, eleven large ones when it is gone, which also
// flashes white as it goes.
//
//   auto shards = guardShards(gone, seed);
//   render::Point at = shardOffset(shards[i], t);   // t seconds on
#pragma once
#include <cstdint>
#include <vector>

#include "view/render/math.hpp"

namespace jamboree::view {

inline constexpr double kShardGravity = 500;  // px/s², downwards
inline constexpr double kGuardFlashS = 0.22;  // a guard gone flashes white this long
inline constexpr float kGuardFlashGrowth = 7;

struct GuardShard {
  float vx = 0, vy = 0;  // px/s
  float life = 0.7f;     // seconds
  float size = 3;        // px across
  bool light = false;    // every third is lightened
};

// `gone`: nothing of the guard is left. `seed` draws the speeds (presentation only).
std::vector<GuardShard> guardShards(bool gone, std::uint32_t seed);

// Where a shard is t seconds after the break, from the spot.
render::Point shardOffset(const GuardShard& shard, double t);
// Its opacity then (0 once its life is over).
float shardAlpha(const GuardShard& shard, double t);

// The white flash of a guard gone t seconds ago: its size as a share of its
// first (1 to 7) and its opacity (0 once over).
struct GuardFlash {
  float scale = 1, alpha = 0;
};
GuardFlash guardFlash(double t);

}  // namespace jamboree::view
