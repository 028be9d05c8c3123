// The run rules the flow calls at its plug points: arriving at a place, its
// trades and leaving it, going bust, and the Wheel of Second Chances. The flow and the
// bot reach them only through this record, so each comes from one place.
#pragma once

#include <functional>
#include <string>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

struct RunRules {
  // Riding into a place from the map: the route grows, the price is paid,
  // the arrival effect acts and the phase becomes `place`.
  std::function<RunPtr(const RunPtr& run, const std::string& id, const Catalog& catalog)> visitPlace;
  // Leaving a place for the map.
  std::function<RunPtr(const RunPtr& run, const Catalog& catalog)> leavePlace;
  // The trades at a place: its saddlebag, one offered item, what a swap gives
  // up, giving up the swap, and burying one symbol (a burial or a removal).
  std::function<RunPtr(const RunPtr& run, const Catalog& catalog)> openPlaceSaddlebag;
  std::function<RunPtr(const RunPtr& run, const std::string& key, const Catalog& catalog)> takeOffer;
  std::function<RunPtr(const RunPtr& run, const std::string& id, const Catalog& catalog)> giveUp;
  std::function<RunPtr(const RunPtr& run, const Catalog& catalog)> cancelSwap;
  std::function<RunPtr(const RunPtr& run, int uid, const Catalog& catalog)> cutSymbol;
  // Going bust on the run being built: the wheel, the last stand or lost.
  std::function<void(Run& run, const Catalog& catalog, bool allowLastStand)> bust;
  // The wheel: the player's tap, then the stop shown.
  std::function<RunPtr(const RunPtr& run)> spinSecondChance;
  std::function<RunPtr(const RunPtr& run, const Catalog& catalog)> collectSecondChance;
};

// The game's own rules for each plug point.
RunRules gameRunRules();

}  // namespace jamboree::rules
