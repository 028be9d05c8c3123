// The run's random source: Mulberry32 on the run's signed 32-bit seed.
// A rule copies the run's seed into a holder, draws from it, and writes the
// holder's seed back into the run it returns, so a saved run continues exactly.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace jamboree::rules {

struct RandomHolder {
  std::int32_t seed = 0;
};

// A number in [0, 1), advancing the holder's seed.
double nextRandom(RandomHolder& holder);

// An integer below n (0 when n is 0 or less, still advancing the seed).
int randomIndex(RandomHolder& holder, int n);

// Walks i from the last index down to 1, draws j below i + 1 and swaps i and j.
template <class T>
void shuffle(RandomHolder& holder, std::vector<T>& items) {
  for (int i = static_cast<int>(items.size()) - 1; i >= 1; --i) {
    int j = randomIndex(holder, i + 1);
    std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
  }
}

// Picks k items without replacement: a shuffle, then the first k.
template <class T>
std::vector<T> pickWithoutReplacement(RandomHolder& holder, std::vector<T> items, int k) {
  shuffle(holder, items);
  if (k < 0) k = 0;
  if (static_cast<std::size_t>(k) < items.size()) items.resize(static_cast<std::size_t>(k));
  return items;
}

}  // namespace jamboree::rules
