// Whole runs played by the bot, many at a time, and what they add up to:
// wins, outlaws brought down, turns, spins, coins, bonus games, places and
// their trades, busts and the wheel, the phases reached and the commonest
// causes of a lost run. The same options give the
// same summary on every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/run_rules.hpp"

namespace jamboree::rules {

struct SimOptions {
  int runs = 100;
  std::int32_t seed = 1;
  std::optional<int> heat;              // none: each run draws its heat
  std::optional<std::string> gunslinger;  // none: each gunslinger in turn, and riding at random
  int maxSteps = 20000;                 // actions in one run before it counts as stuck
};

// A run that could not go on.
struct SimFault {
  std::int32_t seed = 0;
  std::string phase, lastAction, why;
};

struct SimSummary {
  int runs = 0, wins = 0;
  int abandoned = 0;                      // runs the bot ended from the menu, its fight stalled
  std::map<std::string, int> downed;      // outlaw id: runs that brought it down
  long long turns = 0, spins = 0;
  long long endCoins = 0, bestCoins = 0;  // summed over the runs
  std::map<std::string, int> bonuses;     // bonus game: times played
  std::map<std::string, int> phases;      // phase: runs that reached it
  std::map<std::string, int> losses;      // cause: lost runs
  std::map<int, int> heats;               // heat: runs
  std::map<std::string, int> riders;      // gunslinger: runs
  std::map<std::string, int> places;      // place id: visits (the Unmarked Door and where it led both count)
  std::map<std::string, int> trades;      // trade made at a place or from the bag: times
  int busts = 0;           // times a purse could not pay for a spin
  int wheels = 0, wheelSaves = 0;          // wheels spun, and the lucky ones
  int lastStands = 0, lastStandKills = 0;  // last stands begun, and those that brought the outlaw down
  std::vector<SimFault> faults;
};

// Plays `options.runs` runs; `progress(done)` is told after each.
SimSummary simulate(const SimOptions& options, CatalogPtr catalog, const FightRules& fight, const RunRules& rules,
                    const std::function<void(int done)>& progress = {});

// The summary as text, and as JSON; both list outlaws, bonus games and phases
// in the game's own order.
std::string summaryText(const SimSummary& summary, const SimOptions& options, const Catalog& catalog);
std::string summaryJson(const SimSummary& summary, const SimOptions& options, const Catalog& catalog);

// Every phase a run can be in, in the order of a run.
const std::vector<std::string>& runPhases();

}  // namespace jamboree::rules
