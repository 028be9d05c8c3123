// How the reels move: each reel's spin time (staggered, with teases that hold
// the later reels back), the strip length it scrolls, and where the strip
// stands at a moment of its spin. Pure numbers, shared by the machine view
// and its tests.
#pragma once
#include <string>
#include <vector>

namespace jamboree::view {

struct ReelTimings {
  double kick = 0.12, spin = 0.8, stagger = 0.18, tease = 1.25, symbols = 14, kickSize = 0.18;
};

struct ReelPlan {
  bool moving = false;  // a held reel stays put
  bool tease = false;
  double dur = 0;       // seconds from the spin's start to this reel's stop
  int strip = 0;        // symbols scrolled past
};

struct SpinPlan {
  std::vector<ReelPlan> reels;
  double length = 0;  // the longest reel plus a short settle
};

// `triggers[n]`: bonus-trigger symbols landing on reel n; a reel teases when
// the reels before it already show `triggerCount` - 1 of them.
SpinPlan planSpin(const std::vector<bool>& held, const std::vector<int>& triggers, int triggerCount, int rows,
                  const ReelTimings& t = {});

// The reel easing: the cubic Bezier (0.2, 0.05, 0.28, 1) at progress e.
double reelEase(double e);
// A teasing reel's easing: a long glide then a slow last stretch.
double teaseEase(double e);

// Where a reel's strip stands (fractional index of the symbol in the top row)
// `t` seconds into its spin, going from `from` to `to` over `dur`.
double reelTop(double from, double to, double t, double dur, bool tease, const ReelTimings& timings = {});

// A nudge or a reroll: the reel's strip (position 0 above the window) is its
// new symbols followed by the old bottom one (a nudge) or all the old ones (a
// reroll), and it scrolls from `from` down to 1 over `dur`, with no kick.
struct ReelScroll {
  std::vector<std::string> strip;
  double from = 1, dur = 0;
};
ReelScroll scrollOf(const std::vector<std::string>& shown, const std::vector<std::string>& fresh, bool nudge);

}  // namespace jamboree::view
