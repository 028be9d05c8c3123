/*
 * Starts a fight in place, keeping the events the run already holds.
 */
#include "rules/run/fight_setup.hpp"

#include "rules/fight/fight.hpp"

namespace jamboree::rules {

void setUpFight(Run& run, int index, const Omen& omen, const Catalog& catalog) {
  // Set aside because the assignment below replaces the whole run.
  EventList events = std::move(run.events);
  run = *startFight(std::make_shared<const Run>(std::move(run)), index, omen, catalog);
  run.events = std::move(events);
}

}  // namespace jamboree::rules
