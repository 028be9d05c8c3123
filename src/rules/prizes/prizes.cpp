/*
 * Moves a run through the phases booster, draft, vault, potion and map, with the offer holding
 * what the current phase shows and picks how many of it may still be taken. A public step checks
 * the phase, copies the run, clears the old events and changes only the copy, so the run passed in
 * stays as it was. The steps are linked by openSafe and afterVault, which run inside the step that
 * ends a phase; one call can therefore pass through several phases.
 */
#include "rules/prizes/prizes.hpp"

#include <algorithm>

#include "rules/machine/machine.hpp"
#include "rules/prizes/draws.hpp"
#include "rules/run/take_charm.hpp"
#include "rules/trail/heat.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {

bool offered(const Run& run, const std::string& id) {
  return std::find(run.offer.begin(), run.offer.end(), id) != run.offer.end();
}

// The curses the heat put in the bag are shown once the safe is open.
void afterVault(Run& run, const Catalog& catalog) {
  std::vector<std::string> curses;
  // One entry for each cursed symbol in the bag, so a kind held twice is listed twice.
  if (heatRules(catalog, run.heat).curses > 0)
    for (const auto& sym : run.bag)
      if (const SymbolDef* def = catalog.symbol(sym.kind); def && def->rarity == "cursed") curses.push_back(sym.kind);
  run.phase = curses.empty() ? "map" : "potion";
  run.offer = curses;
  run.picks = 0;
}

void openSafe(Run& run, const Catalog& catalog) {
  Modifiers mods = modifiersOf(run, catalog);
  RandomHolder holder{run.seed};
  int count = tuning.VAULT_OFFER + static_cast<int>(mods.lockpick) + static_cast<int>(mods.extraChoice);
  run.offer = drawTrophies(holder, run, catalog, count);
  // Without this write-back the next draw would start from the old seed and repeat these numbers.
  run.seed = holder.seed;
  run.phase = "vault";
  run.picks = 1;
  // An empty safe (every trophy locked or carried) is passed by.
  if (run.offer.empty()) afterVault(run, catalog);
}

}  // namespace

RunPtr openSaddlebag(const RunPtr& input, const Catalog& catalog) {
  if (input->phase != "booster") return input;
  auto run = std::make_shared<Run>(*input);
  run->events.clear();
  // Copied because the charm draw below replaces the offer, while the event still needs the
  // saddlebag's keys.
  std::vector<std::string> keys = run->offer;
  for (const auto& key : keys)
    if (auto parsed = parseOfferKey(key); parsed && catalog.symbol(parsed->kind))
      addToBag(*run, parsed->kind, parsed->tier, catalog);
  RandomHolder holder{run->seed};
  std::vector<std::string> charms;
  for (const CharmDef& c : catalog.charmList) charms.push_back(c.id);
  RarityOf rarityOf = [&catalog](const std::string& id) {
    const CharmDef* c = catalog.charm(id);
    return c ? c->rarity : std::string();
  };
  // Zero beaten and empty modifiers keep the outlaws beaten and the run's own mods out of this
  // draw.
  run->offer = drawByRarity(holder, catalog, charms, rarityOf, tuning.DRAFT_OFFER, 0, Modifiers{});
  run->seed = holder.seed;
  run->phase = "draft";
  // The draw can come up short: with 3 picks allowed and 2 charms offered, picks becomes 2. With
  // none offered it is 0, and the safe opens in this same call.
  run->picks = std::min(tuning.DRAFT_PICKS, static_cast<int>(run->offer.size()));
  run->events.push_back(Json{{"type", "opened"}, {"keys", keys}});
  if (run->picks == 0) openSafe(*run, catalog);
  return run;
}

RunPtr draftPick(const RunPtr& input, const std::string& id, const Catalog& catalog) {
  if (input->phase != "draft" || input->picks <= 0 || !offered(*input, id)) return input;
  auto run = std::make_shared<Run>(*input);
  run->events.clear();
  takeCharm(*run, id, catalog);
  // Relies on the offered check above, since erasing end() is undefined. One occurrence goes, not
  // all equal ids.
  run->offer.erase(std::find(run->offer.begin(), run->offer.end(), id));
  run->picks -= 1;
  run->events.push_back(Json{{"type", "drafted"}, {"id", id}});
  // Runs after takeCharm, so the modifiers openSafe reads come from a run that has the new charm;
  // the charms left on offer are dropped.
  if (run->picks <= 0 || run->offer.empty()) openSafe(*run, catalog);
  return run;
}

RunPtr vaultPick(const RunPtr& input, const std::string& id, const Catalog& catalog) {
  if (input->phase != "vault" || input->picks <= 0 || !offered(*input, id)) return input;
  auto run = std::make_shared<Run>(*input);
  run->events.clear();
  // A run holds a single trophy, so an earlier one is overwritten.
  run->trophy = id;
  run->events.push_back(Json{{"type", "drafted"}, {"id", id}});
  afterVault(*run, catalog);
  return run;
}

RunPtr finishPotion(const RunPtr& input, const Catalog&) {
  if (input->phase != "potion") return input;
  auto run = std::make_shared<Run>(*input);
  run->events.clear();
  run->phase = "map";
  run->offer.clear();  // the potion only showed them
  return run;
}

}  // namespace jamboree::rules
