/*
 * Keeps the running ducks sorted by end time and turns them into gain aims, which applyDuck then
 * schedules in place of the older ones.
 */
#include "audio/ducking.hpp"

#include <algorithm>

namespace jamboree::audio {

std::vector<DuckAim> DuckList::add(double depth, double start, double length) {
  std::erase_if(entries_, [start](const DuckEntry& e) { return e.until <= start; });
  entries_.push_back({depth, start + 0.6 * length});
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const DuckEntry& a, const DuckEntry& b) { return a.until < b.until; });
  auto level = [this](std::size_t from) {
    double deepest = 0;
    for (std::size_t k = from; k < entries_.size(); k++) deepest = std::max(deepest, entries_[k].depth);
    return 1 - 0.85 * deepest;
  };
  std::vector<DuckAim> aims{{start, level(0), 0.02}};
  // For depths 0.8 until 1.2 and 0.4 until 2, the aims are 0.32 at the start, 0.66 from 1.2 and 1
  // from 2; past the last entry, level finds no depth and gives 1.
  for (std::size_t k = 0; k < entries_.size(); k++) aims.push_back({entries_[k].until, level(k + 1), 0.35});
  return aims;
}

void applyDuck(const platform::AudioParam& gain, const std::vector<DuckAim>& aims) {
  if (aims.empty()) return;
  platform::AudioParam p = gain;
  p.cancelScheduledValues(aims.front().at);
  for (const DuckAim& a : aims) p.setTargetAtTime(static_cast<float>(a.level), a.at, a.timeConstant);
}

}  // namespace jamboree::audio
