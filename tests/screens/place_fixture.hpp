// Runs riding in to a place of the game's own content: a new run one outlaw
// down, standing at its first fork with the place among the choices, then
// ridden in by the rules.
#pragma once
#include "rules/flow/new_run.hpp"
#include "rules/places/places.hpp"
#include "screen_fixture.hpp"

namespace jamboree::screens::testing {

inline rules::Run atFork(const std::string& place, int seed = 11) {
  rules::Run run = rules::newRun(seed, 0, *shippedCatalog());
  run.phase = "map";
  run.beaten = 1;
  run.route.clear();
  run.trail.set(0, {place, place == "bank" ? "undertaker" : "bank"});
  return run;
}

// The bag made of these kinds, one copy each (a kind written twice is two copies).
inline void bagOf(rules::Run& run, const std::vector<std::string>& kinds, int tier = 0) {
  run.bag.clear();
  for (const auto& k : kinds) {
    rules::SymbolInstance s;
    s.uid = run.nextUid++;
    s.kind = k;
    if (tier > 0) s.tier = tier;
    run.bag.push_back(s);
  }
}

inline rules::RunPtr rideIn(const rules::Run& run, const std::string& place) {
  auto ptr = std::make_shared<const rules::Run>(run);
  rules::RunPtr in = rules::goToPlace(ptr, place, *shippedCatalog());
  EXPECT_NE(in, ptr) << "the rules refused to ride in to " << place;
  return in;
}

}  // namespace jamboree::screens::testing
