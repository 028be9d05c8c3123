/*
 * Splits a hit's damage and block over the shots that land before it. landingPlan walks a batch
 * once and gives each hit a record; landShare and settleLanding return an advanced copy of it with
 * the step's share, so the caller must keep the copy.
 */
#include "view/fight/damage_landing.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

namespace {

// A missing key or a value that is not a number counts as 0.
int whole(const rules::Json& e, const char* key) {
  const auto it = e.find(key);
  return it != e.end() && it->is_number() ? static_cast<int>(std::lround(it->get<double>())) : 0;
}

// Brings the record up to r of the damage and block: the block soaks first.
std::pair<DamageLanding, LandingShare> reach(DamageLanding rec, int r) {
  // Only the difference from what the record already holds is given out, so repeated calls never
  // count a share twice.
  LandingShare s;
  s.soaked = std::max(0, std::min(rec.blocked, r) - rec.soaked);
  s.through = std::max(0, std::max(0, r - rec.blocked) - rec.applied);
  rec.soaked += s.soaked;
  rec.applied += s.through;
  return {rec, s};
}

}  // namespace

std::pair<DamageLanding, LandingShare> landShare(const DamageLanding& rec, int amount) {
  DamageLanding next = rec;
  next.landed += std::max(0, amount);
  // With no raw shots there is nothing to measure against; the hit beat settles it all.
  if (next.raw <= 0) return {next, {}};
  const double part = std::min(1.0, static_cast<double>(next.landed) / next.raw);
  // With damage 6, blocked 4 and raw 10, landing 5 reaches 5: 4 soaked, 1 through. Settling then
  // lets the other 5 through.
  return reach(next, static_cast<int>(std::lround((rec.damage + rec.blocked) * part)));
}

std::pair<DamageLanding, LandingShare> settleLanding(const DamageLanding& rec) {
  return reach(rec, rec.damage + rec.blocked);
}

LandingPlan landingPlan(const std::vector<rules::Json>& events) {
  LandingPlan plan;
  plan.recordOf.assign(events.size(), -1);
  std::vector<std::size_t> waiting;
  int raw = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string type = events[i].value("type", "");
    if (type == "act") {
      const auto a = events[i].find("amounts");
      const int shots = a != events[i].end() && a->is_object() ? whole(*a, "shoot") : 0;
      raw += std::max(0, shots - whole(events[i], "gored"));
      waiting.push_back(i);
    } else if (type == "gore") {
      raw += std::max(0, whole(events[i], "damage"));
      waiting.push_back(i);
    } else if (type == "hit") {
      const int n = static_cast<int>(plan.records.size());
      plan.records.push_back({whole(events[i], "damage"), whole(events[i], "blocked"), raw});
      for (std::size_t w : waiting) plan.recordOf[w] = n;
      plan.recordOf[i] = n;
      waiting.clear();
      raw = 0;
    }
  }
  return plan;
}

}  // namespace jamboree::view
