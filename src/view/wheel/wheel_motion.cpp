#include "view/wheel/wheel_motion.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

namespace {

double wedgeDeg(int wedges) { return 360.0 / std::max(1, wedges); }

double mod360(double a) {
  const double m = std::fmod(a, 360.0);
  return m < 0 ? m + 360 : m;
}

// The least rotation at or after `atLeast` at which the pointer reads `angle`.
double rotationReading(double angle, double atLeast) {
  const double r = mod360(-angle);
  return r + 360 * std::ceil((atLeast - r) / 360 - 1e-9);
}

}  // namespace

double easeOut(double u, double power) { return 1 - std::pow(1 - std::clamp(u, 0.0, 1.0), power); }

int pegsPerWedge(int wedges) { return std::max(1, std::min(3, 36 / std::max(1, wedges))); }

int wedgeUnderPointer(double rotation, int wedges) {
  const int t = static_cast<int>(std::floor(mod360(-rotation) / wedgeDeg(wedges) + 1e-9));
  return std::clamp(t, 0, wedges - 1);
}

double teaseHash(int landed, int wedges) {
  const double x = 13.0 * landed + 7.0 * wedges;
  const double v = std::sin(x * 12.9898 + 4.1) * 43758.5453;
  return v - std::floor(v);
}

bool spinTeases(int landed, int wedges) { return teaseHash(landed, wedges) < 0.5; }

TeaseEdge teaseEdge(const std::vector<bool>& lucky, int landed) {
  const int n = static_cast<int>(lucky.size());
  if (n < 2) return TeaseEdge::tipsOver;
  const bool mine = lucky[static_cast<std::size_t>(landed)];
  // The pointer comes from the wedge above and would go on into the one below.
  const bool before = lucky[static_cast<std::size_t>((landed + 1) % n)];
  const bool after = lucky[static_cast<std::size_t>((landed + n - 1) % n)];
  if (before != mine) return TeaseEdge::tipsOver;
  if (after != mine) return TeaseEdge::fallsBack;
  return TeaseEdge::tipsOver;
}

WheelSpin planWheelSpin(double from, int landed, const std::vector<bool>& lucky, double landAt, const WheelTimings& t) {
  const int n = std::max(1, static_cast<int>(lucky.size()));
  const double w = wedgeDeg(n);
  WheelSpin s;
  s.from = from;
  s.tease = t.mayTease && spinTeases(landed, n);
  const double lower = landed * w, upper = (landed + 1) * w;
  const double atLeast = from + 360.0 * t.turns;
  if (!s.tease) {
    s.stop = rotationReading(lower + std::clamp(landAt, 0.0, 1.0) * w, atLeast);
    s.length = t.windS + t.spinS + t.rockS;
    return s;
  }
  s.edge = teaseEdge(lucky, landed);
  if (s.edge == TeaseEdge::tipsOver) {
    // Hangs just short of the upper edge's peg, in the wedge before, then tips over.
    s.hang = rotationReading(upper + t.hangEdge * w, atLeast);
    s.stop = s.hang + (t.hangEdge + 0.22) * w;
  } else {
    // Crawls to the far edge's peg, still in the landed wedge, and falls back.
    s.hang = rotationReading(lower + t.hangEdge * w, atLeast);
    s.stop = s.hang - 0.2 * w;
  }
  s.length = t.windS + t.spinS;
  return s;
}

double wheelRotation(const WheelSpin& s, double time, const WheelTimings& t) {
  if (time <= 0) return s.from;
  if (time < t.windS) return s.from - t.windDeg * std::sin(time / t.windS * M_PI / 2);
  const double start = s.from - t.windDeg;
  const double u = time - t.windS;
  if (!s.tease) {
    if (u < t.spinS) return start + (s.stop + t.rockDeg - start) * easeOut(u / t.spinS, t.ease);
    const double r = std::min(1.0, (u - t.spinS) / t.rockS);
    return s.stop + t.rockDeg * (1 - easeOut(r, 2));
  }
  const double glide = t.spinS - t.hangS - t.tipS;
  if (u < glide) return start + (s.hang - start) * easeOut(u / glide, t.ease);
  if (u < glide + t.hangS) return s.hang;
  return s.hang + (s.stop - s.hang) * easeOut((u - glide - t.hangS) / t.tipS, t.tipEase);
}

std::vector<PegTick> pegTicks(const WheelSpin& s, int wedges, double minGap, const WheelTimings& t) {
  const double spacing = wedgeDeg(wedges) / pegsPerWedge(wedges);
  const double top = 360.0 * t.turns / t.spinS * t.ease;  // the let-go's speed, degrees a second
  std::vector<PegTick> out;
  const double step = 1.0 / 480;
  double last = -1e9;
  double before = wheelRotation(s, 0, t);
  for (double time = step; time <= s.length + 1e-9; time += step) {
    const double now = wheelRotation(s, time, t);
    // A peg sits at every multiple of the spacing; the pointer passes one when the reading crosses it.
    const long a = static_cast<long>(std::floor(before / spacing)), b = static_cast<long>(std::floor(now / spacing));
    if (a != b && time - last >= minGap) {
      const double speed = std::abs(now - before) / step;
      out.push_back({time, 0.8 + 0.2 * std::clamp(speed / top, 0.0, 1.0)});
      last = time;
    }
    before = now;
  }
  return out;
}

}  // namespace jamboree::view
