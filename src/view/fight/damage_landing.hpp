// Damage landing as the shots arrive: a hit and the acts and gore before it
// share one landing record. Each shot orb that reaches the strip tally (and
// each gore beat) lands its share, and as much of the hit's damage and block
// comes through as the shots landed so far are of the whole; the hit beat
// settles what is left, so the totals are the hit's own.
//
//   auto plan = landingPlan(events);           // which events share which hit
//   auto [rec, share] = landShare(plan.records[i], shots);
//   auto [done, rest] = settleLanding(rec);
#pragma once
#include <utility>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::view {

struct DamageLanding {
  int damage = 0, blocked = 0;  // the hit's
  int raw = 0;                  // the shots that will land before it
  int landed = 0, applied = 0, soaked = 0;
  bool operator==(const DamageLanding&) const = default;
};

// What one landing does: guard broken (`soaked`) and health lost (`through`).
struct LandingShare {
  int soaked = 0, through = 0;
  bool operator==(const LandingShare&) const = default;
};

// `amount` more shots land.
std::pair<DamageLanding, LandingShare> landShare(const DamageLanding& rec, int amount);
// The hit beat: whatever has not yet been soaked or applied.
std::pair<DamageLanding, LandingShare> settleLanding(const DamageLanding& rec);

struct LandingPlan {
  std::vector<DamageLanding> records;  // one per hit
  std::vector<int> recordOf;           // per event: its record, or -1
};

// The records of a batch: the acts' shots (less what gore took) and the gore
// damage back to the previous hit make a hit's raw shots.
LandingPlan landingPlan(const std::vector<rules::Json>& events);

}  // namespace jamboree::view
