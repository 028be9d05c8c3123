/*
 * Lays the rows of an arrival out as beats on one clock, then counts how many have fired by a
 * given moment. arrivalPlan moves a time cursor down the rows and places beats relative to it, so
 * lengthening one row delays what follows. progressAt keeps no state of its own: it reads the plan
 * from the start at each call and relies on the beats being in time order.
 */
#include "screens/place/arrival_show.hpp"

#include <algorithm>
#include <cstdlib>

namespace jamboree::screens {

// A change of -35 flies 7 coins, 4 flies 3 and 90 flies 10. The place screen numbers its coins
// with this same function, so the two counts must agree.
int flyingCoins(int change) { return std::clamp(std::abs(change) / 5, 3, 10); }

ArrivalPlan arrivalPlan(const ShowInput& in) {
  ArrivalPlan plan;
  // Coming through the door is not a show by itself: without rows or grown slots even the creak is
  // left out.
  if (in.rows.empty() && in.grownSlots == 0) return plan;
  auto& b = plan.beats;
  double t = 0.45;
  if (in.throughDoor) {
    b.push_back({t, "sound", -1, "door-creak"});
    t += 0.8;
  }
  b.push_back({t, "sound", -1, "strongbox-knock"});
  t += 0.35;

  // Runs on across rows, so each coin beat has its own index.
  int coins = 0;
  for (std::size_t i = 0; i < in.rows.size(); ++i) {
    const LedgerRow& r = in.rows[i];
    const int row = static_cast<int>(i);
    if (r.figure == "bag") {
      // The curses are dealt into the bag by the prize opener: the row only lands.
      b.push_back({t, "row", row, "bag"});
      t += 0.4;
      continue;
    }
    if (!r.good) {
      b.push_back({t, "row", row, "rush-thud", 0.9});
      b.push_back({t + 0.05, "sound", -1, "music-bell", 0.62});
      double after = t + 0.55;
      if (r.figure == "coins") {
        const int n = flyingCoins(r.now - r.was);
        for (int k = 0; k < n; ++k) b.push_back({t + 0.2 + 0.06 * k, "coin", coins++, "coin-plop", 0.8});
        // The row holds until its last coin has had 0.4 seconds to land: t + 0.72 for 3 coins, t +
        // 1.14 for 10.
        after = std::max(after, t + 0.2 + 0.06 * (n - 1) + 0.4);
      } else if (r.figure == "spin") {
        // A price going from 10 to 13 ticks three times, each a little higher in pitch.
        for (int k = 0; k < r.now - r.was; ++k) b.push_back({t + 0.25 + 0.12 * k, "tick", k, "tick", 1 + 0.08 * k});
        after = std::max(after, t + 0.25 + 0.12 * (r.now - r.was));
      } else if (r.figure == "jams") {
        for (int k = 0; k < r.now - r.was; ++k) b.push_back({t + 0.3 + 0.16 * k, "jam", k, "poof"});
        const double die = t + 0.3 + 0.16 * (r.now - r.was);
        b.push_back({die, "sound", -1, "spin-ball-roll"});
        after = std::max(after, die + 0.35);
      }
      t = after + 0.1;
      continue;
    }
    if (r.figure == "coins") {
      // A good coin row pops up and coins fly from the sign to the figure.
      b.push_back({t, "row", row, "pay"});
      const int n = flyingCoins(r.now - r.was);
      for (int k = 0; k < n; ++k) b.push_back({t + 0.3 + 0.06 * k, "coin", coins++, "coin-in", 1 + 0.04 * k});
      t += 0.3 + 0.06 * (n - 1) + 0.4 + 0.1;
    } else {
      b.push_back({t, "row", row, "select", 1.1});
      t += 0.55 + 0.1;
    }
  }

  if (in.grownSlots > 0) {
    b.push_back({t, "sound", -1, "blast-fuse"});
    b.push_back({t + 0.6, "sound", -1, "blast-explosion"});
    t += 0.6 + 0.45;
    for (int k = 0; k < in.grownSlots; ++k) {
      b.push_back({t, "slot", k, "grow", 1 + 0.06 * k});
      t += 0.12;
    }
  }
  plan.end = t + 0.2;
  b.push_back({plan.end, "lit", -1, ""});
  // progressAt stops at the first beat that is too late, so order matters; beats of the same
  // moment keep the order they were pushed in.
  std::stable_sort(b.begin(), b.end(), [](const Beat& x, const Beat& y) { return x.at < y.at; });
  for (const Beat& beat : b) {
    if (beat.what == "row") plan.rows = std::max(plan.rows, beat.index + 1);
    if (beat.what == "slot") plan.slots = std::max(plan.slots, beat.index + 1);
    if (beat.what == "coin") plan.coins = std::max(plan.coins, beat.index + 1);
  }
  return plan;
}

ArrivalProgress progressAt(const ArrivalPlan& plan, double t) {
  ArrivalProgress p;
  if (plan.beats.empty()) {
    // An empty plan is finished at once, so the screen never waits for a "lit" beat.
    p.done = true;
    return p;
  }
  for (const Beat& b : plan.beats) {
    // A beat exactly at t has already fired.
    if (b.at > t) break;
    if (b.what == "row") p.rows = std::max(p.rows, b.index + 1);
    else if (b.what == "slot") p.slots = std::max(p.slots, b.index + 1);
    else if (b.what == "coin") p.coins = std::max(p.coins, b.index + 1);
    else if (b.what == "tick") p.ticks = std::max(p.ticks, b.index + 1);
    else if (b.what == "jam") p.jams = std::max(p.jams, b.index + 1);
    else if (b.what == "lit") p.done = true;
  }
  return p;
}

}  // namespace jamboree::screens
