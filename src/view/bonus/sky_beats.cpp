/*
 * Computes a spin's timetable in skyBeats(), each beat built on the one before it, along with
 * pitches, cheers and waits. Nothing is stored between calls.
 */
#include "view/bonus/sky_beats.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

// By default 10 hits keep the 0.09 s gap, while 30 shrink it to 1.3 / 30, about 0.043 s.
double skyFireGap(int hits, const SkyLook& look) {
  return hits <= 0 ? look.fireGapS : std::min(look.fireGapS, look.fireMaxS / hits);
}

SkyBeats skyBeats(int towers, int hits, bool multiplied, const SkyLook& look) {
  SkyBeats b;
  // The flicks slow as they go: each gap longer than the last, the last on the pick's end.
  const int flicks = std::max(1, look.pickFlicks);
  for (int i = 1; i <= flicks; ++i) {
    const double u = static_cast<double>(i) / flicks;
    b.flicks.push_back(look.pickS * (0.35 * u + 0.65 * u * u));
  }
  b.raceAt = look.pickS;
  // By default five towers stop from 1.45 to 2.49 s and have settled by 2.84 s.
  for (int k = 0; k < towers; ++k) b.stops.push_back(b.raceAt + look.spinS + look.stopGapS * k);
  b.stopsEnd = (b.stops.empty() ? b.raceAt : b.stops.back()) + look.dropS + look.stopTailS;
  const double gap = skyFireGap(hits, look);
  for (int k = 0; k < hits; ++k) b.fires.push_back(b.stopsEnd + gap * k);
  // The last hit's swell has its moment before the total.
  b.totalAt = hits > 0 ? b.fires.back() + std::max(gap, 0.25) : b.stopsEnd;
  b.nextAt = b.totalAt + (multiplied ? look.multS : 0) + look.totalHoldS;
  return b;
}

// Rounded to whole semitones: hit 3 of 8 is 14 * 3 / 7 = 6 up, a factor of 1.41. A single hit
// returns early, as hits - 1 would divide by zero.
double skyFirePitch(int k, int hits, const SkyLook& look) {
  if (hits <= 1) return 1;
  const double semitones = std::round(look.fireSemitones * std::clamp(k, 0, hits - 1) / static_cast<double>(hits - 1));
  return std::pow(2.0, semitones / 12);
}

// Steps stop at 9, the table's last entry; maxStep must not be negative.
double pentatonicPitch(int n, int maxStep) {
  static constexpr int kSteps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  const int i = std::clamp(n, 0, std::min(maxStep, 9));
  return std::pow(2.0, kSteps[i] / 12.0);
}

// Huge is tested first because such a spin also passes the big mark; 10 hits at 2 make 20, a big
// one.
SkyCheer skyCheer(int hits, int multiplier, const SkyLook& look) {
  const int worth = hits * std::max(1, multiplier);
  if (worth >= look.hugeHits) return SkyCheer::huge;
  if (worth >= look.bigHits) return SkyCheer::big;
  return SkyCheer::none;
}

double skyAutoWait(int spinsDone, const SkyLook& look) { return spinsDone == 0 ? look.autoFirstS : look.autoS; }

}  // namespace jamboree::view
