/*
 * Fills the record of run rules with the functions of the places and the wheel, so callers holding
 * the record need not name them.
 */
#include "rules/flow/run_rules.hpp"

#include "rules/bust/wheel.hpp"
#include "rules/places/places.hpp"

namespace jamboree::rules {

RunRules gameRunRules() {
  RunRules rules;
  rules.visitPlace = goToPlace;
  // Wrapped because the record's signature passes a catalog that this rule does not take.
  rules.leavePlace = [](const RunPtr& run, const Catalog&) { return leavePlace(run); };
  rules.openPlaceSaddlebag = openPlaceSaddlebag;
  rules.takeOffer = takeOffer;
  rules.giveUp = giveUp;
  rules.cancelSwap = [](const RunPtr& run, const Catalog&) { return cancelSwap(run); };
  rules.cutSymbol = cutSymbol;
  rules.bust = goBust;
  rules.spinSecondChance = spinSecondChance;
  rules.collectSecondChance = collectSecondChance;
  return rules;
}

}  // namespace jamboree::rules
