#include "rules/random.hpp"

#include <cmath>

namespace jamboree::rules {

double nextRandom(RandomHolder& holder) {
  // All arithmetic wraps at 32 bits; unsigned types give the wrapping for free.
  std::uint32_t s = static_cast<std::uint32_t>(holder.seed) + 0x6D2B79F5u;
  holder.seed = static_cast<std::int32_t>(s);
  std::uint32_t a = (s ^ (s >> 15)) * (s | 1u);
  std::uint32_t b = a ^ (a + (a ^ (a >> 7)) * (a | 61u));
  std::uint32_t r = b ^ (b >> 14);
  return static_cast<double>(r) / 4294967296.0;
}

int randomIndex(RandomHolder& holder, int n) {
  double r = nextRandom(holder);
  if (n <= 0) return 0;
  return static_cast<int>(std::floor(r * n));
}

}  // namespace jamboree::rules
