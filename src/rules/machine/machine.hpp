// The machine: drawing the reels from the bag, the spin and the respin,
// holds, nudges, rerolls, wild-card tokens, bets and the gauge. Every
// operation takes the run and gives the new run with its `events`; a move
// that is not allowed gives the very same run back (a silent refusal).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "rules/catalog.hpp"
#include "rules/line/path.hpp"
#include "rules/machine/rig.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// The charm modifiers of a run (the defaults when the catalog has no fold).
Modifiers modifiersOf(const Run& run, const Catalog& catalog);

int spinCost(const Run& run, const Catalog& catalog, std::optional<int> bet = std::nullopt, bool ignoreHouse = false);
std::vector<int> offeredBets(const Run& run, const Catalog& catalog);
int affordableBet(const Run& run, const Catalog& catalog);

RunPtr spin(const RunPtr& run, const Catalog& catalog);
RunPtr respin(const RunPtr& run, const Catalog& catalog);
RunPtr toggleHold(const RunPtr& run, int reel, const Catalog& catalog);
RunPtr nudge(const RunPtr& run, int reel, const Catalog& catalog);
RunPtr reroll(const RunPtr& run, int reel, const Catalog& catalog);
RunPtr placeToken(const RunPtr& run, int cell, const Catalog& catalog);
RunPtr switchBet(const RunPtr& run, int bet, const Catalog& catalog);

// The gauge. `gaugeStep` fires each straight row through the fight's fire
// rule, given as `fire(run, path)`.
using FireLine = std::function<RunPtr(const RunPtr& run, const Path& path)>;
RunPtr gaugeFire(const RunPtr& run, const Catalog& catalog);
// Whether a gauge round may start now (what `gaugeFire` asks before it respins).
bool gaugeReady(const Run& run, const Catalog& catalog);
RunPtr gaugeStep(const RunPtr& run, const Catalog& catalog, const FireLine& fire);

// The bounty the current outlaw would pay now: the full bounty shrinks with
// each spin of the fight unless a charm or the omen keeps it whole.
int bountyNow(const Run& run, const Catalog& catalog);

// The bonus trigger: bonus symbols on the grid (twice with the bell) against the herd's need.
bool bonusTriggered(const Run& run, const Catalog& catalog, const Modifiers& mods);

struct DrawOdds {
  std::map<std::string, int> pct;    // by suit: chance a reel shows at least one of it (or a wild)
  std::map<std::string, int> worth;  // by suit: its bonus worth
  int live = 0, total = 0;
};
DrawOdds drawOdds(const Run& run, const Catalog& catalog);

}  // namespace jamboree::rules
