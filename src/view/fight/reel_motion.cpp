/*
 * Works out a spin's timings up front and, for a given moment, where a strip stands. planSpin
 * walks the reels from left to right, adding up the triggers shown and the tease time, so a reel's
 * stop depends on those before it. reelTop takes a duration and tease flag like those in the plan
 * and picks the easing once the kick is over. Nothing is kept between calls.
 */
#include "view/fight/reel_motion.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

SpinPlan planSpin(const std::vector<bool>& held, const std::vector<int>& triggers, int triggerCount, int rows,
                  const ReelTimings& t) {
  SpinPlan plan;
  const int reels = static_cast<int>(held.size());
  double extra = 0;
  int shown = 0;
  bool teased = false;
  for (int n = 0; n < reels; ++n) {
    ReelPlan r;
    r.moving = !held[static_cast<std::size_t>(n)];
    // The first reel to stop with one trigger still missing holds its breath.
    r.tease = r.moving && !teased && triggerCount > 1 && shown == triggerCount - 1;
    teased = teased || r.tease;
    if (r.tease) extra += t.tease;
    r.dur = t.kick + t.spin + n * t.stagger + extra;
    const double rate = t.symbols / t.spin;
    // With the default timings reel 0 takes 0.92 s and scrolls 14 symbols, and reel 1 takes 1.10 s
    // and scrolls 18.
    r.strip = static_cast<int>(std::lround(rate * (r.dur - t.kick) * (r.tease ? 1.7 * 0.8 : 1.0))) + n;
    r.strip = std::max(r.strip, rows);
    if (n < static_cast<int>(triggers.size())) shown += triggers[static_cast<std::size_t>(n)];
    if (r.moving) plan.length = std::max(plan.length, r.dur);
    plan.reels.push_back(r);
  }
  if (plan.length > 0) plan.length += 0.2;
  return plan;
}

double reelEase(double e) {
  e = std::clamp(e, 0.0, 1.0);
  // Solve the Bezier's x for e by bisection, then read its y.
  const double x1 = 0.2, y1 = 0.05, x2 = 0.28, y2 = 1;
  auto bez = [](double a, double b, double u) { return 3 * a * u * (1 - u) * (1 - u) + 3 * b * u * u * (1 - u) + u * u * u; };
  double lo = 0, hi = 1, u = e;
  for (int i = 0; i < 40; ++i) {
    u = (lo + hi) / 2;
    if (bez(x1, x2, u) < e) lo = u;
    else hi = u;
  }
  return bez(y1, y2, u);
}

double teaseEase(double e) {
  e = std::clamp(e, 0.0, 1.0);
  if (e < 0.74) return e / 0.74 * 0.86;
  const double u = (e - 0.74) / 0.26;
  // Runs slightly past the goal before settling on 1: at u = 0.8 it gives about 1.009.
  return 0.86 + 0.14 * (1 - std::pow(1 - u, 3) + 0.12 * std::sin(M_PI * u));
}

double reelTop(double from, double to, double t, double dur, bool tease, const ReelTimings& timings) {
  if (t <= 0) return from;
  if (t < timings.kick) return from + timings.kickSize * std::sin(M_PI * t / timings.kick);
  if (t >= dur) return to;
  const double e = (t - timings.kick) / (dur - timings.kick);
  return from + (to - from) * (tease ? teaseEase(e) : reelEase(e));
}

ReelScroll scrollOf(const std::vector<std::string>& shown, const std::vector<std::string>& fresh, bool nudge) {
  ReelScroll out;
  out.strip.push_back("");
  out.strip.insert(out.strip.end(), fresh.begin(), fresh.end());
  if (nudge) out.strip.push_back(shown.empty() ? "" : shown.back());
  else out.strip.insert(out.strip.end(), shown.begin(), shown.end());
  // With three fresh symbols a reroll starts at 4, the first old symbol; a nudge starts one step
  // from its goal.
  out.from = nudge ? 2 : static_cast<double>(fresh.size()) + 1;
  out.dur = nudge ? 0.22 : 0.4;
  return out;
}

}  // namespace jamboree::view
