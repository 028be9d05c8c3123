// The place screen's update function: a stop at dusk with its head, the
// words of what it did, the arrival ledger as far as the arrival show has
// stamped it, the machines of a growth, the charms of a won duel and the
// buttons. Every tap calls one of the actions it is given.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/catalog.hpp"
#include "rules/run/records.hpp"
#include "screens/place/arrival_show.hpp"

namespace jamboree::screens {

struct PlaceInput {
  const rules::Run& run;
  const content::Content& content;
  const rules::Catalog& catalog;
  bool calm = false;
  ArrivalProgress show{};  // how far the arrival show has come (done: all of it)
  // The Wheelwright's chosen growth while it plays, and its slots lit.
  std::optional<std::string> grew{};
  int grewLit = 0;
  float screenWidth = 390;
};

struct PlaceActions {
  std::function<void()> leave, hurry;
  std::function<void(const std::string& key)> grow, take;
};

// The machine before and after the place's growth on arrival (reels, rows).
struct MachineSize {
  int reels = 0, rows = 0;
  bool operator==(const MachineSize&) const = default;
};
std::optional<std::pair<MachineSize, MachineSize>> arrivalGrowth(const rules::Run& run, const content::Content& c);
int newSlots(const MachineSize& before, const MachineSize& after);
// The machine one row or one reel bigger, as the Wheelwright grows it.
MachineSize grownBy(const MachineSize& size, const std::string& growth);

decl::Use placeTree(const PlaceInput& in, const PlaceActions& act);

// A small machine of reels × rows: slots outside `before` are new, the first
// `lit` new ones lit (reel by reel); the first `jammed` reels winked out.
decl::Use machineUse(const MachineSize& size, const std::optional<MachineSize>& before, int lit, int jammed,
                     const std::string& caption);

}  // namespace jamboree::screens
