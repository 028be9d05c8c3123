// One place operation in progress: the run being built, its random state and
// the charm modifiers it reads.
#pragma once

#include "rules/machine/machine.hpp"
#include "rules/random.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

struct PlaceWork {
  Run run;
  const Catalog& catalog;
  Modifiers mods;
  RandomHolder rng;

  PlaceWork(const Run& r, const Catalog& c) : run(r), catalog(c), mods(modifiersOf(r, c)), rng{r.seed} {
    run.events.clear();
  }
  void emit(Json event) { run.events.push_back(std::move(event)); }
  RunPtr finish() {
    run.seed = rng.seed;
    return std::make_shared<const Run>(std::move(run));
  }
};

}  // namespace jamboree::rules
