/*
 * Compares the purse with the first bet's spin cost; exactly enough coins still pays.
 */
#include "rules/fight/bust.hpp"

#include "rules/machine/machine.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

bool cannotPaySpin(const Run& run, const Catalog& catalog) {
  return run.coins < spinCost(run, catalog, tuning.BETS[0], true);
}

}  // namespace jamboree::rules
