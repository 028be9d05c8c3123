// Places, the stops of the trail: riding in (the price of a risky place, the
// arrival summary and what the place does at once), the trades the player can
// then make, and riding on. Every operation gives the new run with its
// events, or the very same run when its conditions fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// Visit a place of the current fork (phase `map` only).
RunPtr goToPlace(const RunPtr& run, const std::string& id, const Catalog& catalog);

// A `symbol` place's saddlebag goes into the bag, and the rider leaves.
RunPtr openPlaceSaddlebag(const RunPtr& run, const Catalog& catalog);

// One offered item: a charm, a trophy, a growth, or one trade on a bag group.
RunPtr takeOffer(const RunPtr& run, const std::string& key, const Catalog& catalog);

// What is given up for the pending swap: the carried trophy, or a charm.
RunPtr giveUp(const RunPtr& run, const std::string& id, const Catalog& catalog);

// Gives up the pending item and leaves.
RunPtr cancelSwap(const RunPtr& run);

// Buries one copy: a place's burial first, else one of the run's removals.
RunPtr cutSymbol(const RunPtr& run, int uid, const Catalog& catalog);
// Whether that copy may be buried now.
bool mayCut(const Run& run, int uid, const Catalog& catalog);

// Back to the map.
RunPtr leavePlace(const RunPtr& run);

// One visit's arrival, told apart from the next one's ("" when none is on
// record): the arrival show is played, and stored as played, under this key.
std::string arrivalVisit(const Run& run);

// The current visit's arrival show has played to its end (`show` is the UI
// store's record of it), or there is no arrival to show.
bool arrivalShown(const Run& run, const std::optional<Json>& show);

// Which trade the card picker shows.
struct Merge {
  std::string kind;
  int tier = 0;
  bool operator==(const Merge&) const = default;
};
struct TradeView {
  std::string does;  // a place kind, or "swap"
  std::vector<std::string> keys;
  std::vector<Merge> merged;
  bool operator==(const TradeView&) const = default;
};
std::optional<TradeView> tradeView(const Run& run, const Catalog& catalog);

// How many charms the machine carries: the base slots plus the trophy's.
int charmSlots(const Run& run, const Catalog& catalog);

// The price line's risk amounts after the Trail Boss: floor(n × (100 − pct) / 100).
int scaledRisk(double n, double trailBossPct);

}  // namespace jamboree::rules
