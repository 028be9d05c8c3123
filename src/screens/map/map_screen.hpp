// The map's update function: the street's blocks with their places and
// outlaws, the route's marker, the band (the outlaws' mugs, the purse, the
// bag and the charms), the sign at the foot and its buttons, from the run,
// the UI store and the street's geometry. Every tap calls one of the actions
// it is given.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/catalog.hpp"
#include "rules/store/states.hpp"
#include "view/map/street.hpp"

namespace jamboree::screens {

struct MapInput {
  const rules::Run& run;
  const rules::UiState& ui;
  const content::Content& content;
  const rules::Catalog& catalog;
  const content::SceneArt& geometry;
  float screenWidth = 390, screenHeight = 844;
};

struct MapActions {
  // A first tap picks and stands on a stop; a second tap on it acts.
  std::function<void(const std::string& key, std::function<void()> act)> confirmPick;
  std::function<void(const std::string& key)> plainPick, togglePick;
  std::function<void(const std::string& id)> goToPlace;
  std::function<void()> rideOn, openBag, skipFlyover, leaveReview;
};

decl::Use mapTree(const MapInput& in, const MapActions& act);

// "Sloth": an outlaw's name with only its first letter in capitals.
std::string nameCase(const std::string& name);

}  // namespace jamboree::screens
