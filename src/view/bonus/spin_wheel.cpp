/*
 * Works out a wheel spin's timings, the rolling entrance and the landing sounds from plain values,
 * with no state kept between calls. The turning itself comes from planWheelSpin: planBuffaloSpin
 * first decides whether the spin may tease, picks the timings from that and hands them on with the
 * paying wedges.
 */
#include "view/bonus/spin_wheel.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

bool wedgePays(const std::string& suit) { return suit == "cowboy" || suit == "desert" || suit == "gold" || suit == "wild"; }

std::vector<bool> payingWedges(const std::vector<std::string>& wedges) {
  std::vector<bool> out;
  for (const auto& w : wedges) out.push_back(wedgePays(w));
  return out;
}

bool buffaloMayTease(const std::vector<std::string>& wedges, int landed, bool lastSpin) {
  if (lastSpin) return true;
  const int n = static_cast<int>(wedges.size());
  if (n < 2 || landed < 0 || landed >= n) return false;
  // The neighbours wrap round the wheel: on 24 wedges, landing on 0 looks at 1 and 23.
  return wedges[static_cast<std::size_t>((landed + 1) % n)] == "wild" ||
         wedges[static_cast<std::size_t>((landed + n - 1) % n)] == "wild";
}

WheelTimings buffaloTimings(bool mayTease, const WheelTimings& base, const BuffaloSpinLook& look) {
  WheelTimings t = base;
  t.mayTease = mayTease;
  t.spinS = mayTease ? look.teaseSpinS : look.spinS;
  t.turns = mayTease ? look.teaseTurns : look.turns;
  return t;
}

WheelSpin planBuffaloSpin(double from, const std::vector<std::string>& wedges, int landed, bool lastSpin, double landAt,
                          const WheelTimings& base, const BuffaloSpinLook& look) {
  return planWheelSpin(from, landed, payingWedges(wedges), landAt,
                       buffaloTimings(buffaloMayTease(wedges, landed, lastSpin), base, look));
}

WheelRoll wheelRollIn(double time, const BuffaloSpinLook& look) {
  const double u = std::clamp(time / look.rollS, 0.0, 1.0);
  const double rolled = easeOut(u, 2.2);
  WheelRoll r;
  r.left = 1 - rolled;
  // A wheel rolling to the right turns clockwise as it goes and stands still at 0 once in.
  r.rotation = -look.rollTurns * 360 * (1 - rolled);
  const double hop = u * look.bounces;
  // The cap is for the very end, where hop equals the bounce count. With 4 bounces of 12 px
  // keeping 0.55, halfway through the second hop k is 1 and the lift 6.6.
  const int k = std::min(look.bounces - 1, static_cast<int>(hop));
  r.lift = u >= 1 ? 0 : look.bouncePx * std::pow(look.bounceKeep, k) * std::abs(std::sin(M_PI * (hop - k)));
  return r;
}

const char* landingSound(const std::string& suit) {
  if (suit == "cowboy") return "gunshot";
  if (suit == "desert") return "bonus-coin";
  if (suit == "gold") return "coin-in";
  if (suit == "wild") return "bonus-mult";
  return "bonus-empty";
}

// Six landings before this one make 2, an octave up; a negative count is taken as 0.
double landingPitch(int landingsBefore) { return std::pow(2.0, 2.0 * std::max(0, landingsBefore) / 12); }

}  // namespace jamboree::view
