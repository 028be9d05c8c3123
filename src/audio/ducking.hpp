// How sounds dip the music: every ducking sound holds the music down to
// 1 − 0.85 × its depth for 0.6 of its length; overlapping ducks keep the
// deepest one until it ends, then the next deepest, then the music returns.
#pragma once
#include <vector>

#include "platform/audio.hpp"

namespace jamboree::audio {

struct DuckEntry {
  double depth = 0;
  double until = 0;  // seconds on the audio clock
};

// One aim of the duck gain: towards `level` from `at` with a time constant.
struct DuckAim {
  double at = 0;
  double level = 1;
  double timeConstant = 0.02;
};

class DuckList {
 public:
  // A sound of `length` seconds (its longest layer end) with `depth` starts
  // at `start`: the aims that now shape the music from `start` on.
  std::vector<DuckAim> add(double depth, double start, double length);
  void clear() { entries_.clear(); }
  const std::vector<DuckEntry>& entries() const { return entries_; }

 private:
  std::vector<DuckEntry> entries_;  // by `until`
};

// Puts the aims on the duck gain, replacing what was scheduled from the first aim on.
void applyDuck(const platform::AudioParam& gain, const std::vector<DuckAim>& aims);

}  // namespace jamboree::audio
