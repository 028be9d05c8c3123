// One rule step in progress: a copy of the run being built (its events
// cleared), the charm modifiers it reads and the run's random state, which
// goes back into the run when the step is finished.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "rules/machine/machine.hpp"
#include "rules/random.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

struct RuleWork {
  Run run;
  const Catalog& catalog;
  Modifiers mods;
  RandomHolder rng;

  RuleWork(const Run& in, const Catalog& c) : run(in), catalog(c), mods(modifiersOf(in, c)), rng{in.seed} {
    run.events.clear();
  }
  RunPtr finish() {
    run.seed = rng.seed;
    return std::make_shared<const Run>(std::move(run));
  }
  void emit(Json event) { run.events.push_back(std::move(event)); }
  // An event written as JSON only when read: `write` holds copies of what it writes.
  void emitLater(std::string type, std::function<Json()> write) {
    run.events.push_back(RunEvent::later(std::move(type), std::move(write)));
  }
  int cells() const { return run.reels * run.rows; }
  const SymbolDef* def(const Cell& c) const { return c ? catalog.symbol(c->kind) : nullptr; }
};

}  // namespace jamboree::rules
