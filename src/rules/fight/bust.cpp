#include "rules/fight/bust.hpp"

#include "rules/machine/machine.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

bool cannotPaySpin(const Run& run, const Catalog& catalog) {
  return run.coins < spinCost(run, catalog, tuning.BETS[0], true);
}

// Until the wheel and the last stand are offered, going bust ends the run.
void goBust(Run& run, const Catalog&) {
  run.phase = "lost";
  run.events.push_back(Json{{"type", "busted"}});
}

}  // namespace jamboree::rules
