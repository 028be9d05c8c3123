// The fight: one outlaw against the player's machine. Setting a fight up, the
// outlaw's turn cycle and intent, firing a line and resolving it against the
// outlaw (guard, steals, heals, curses, kisses, blinds, snubs, rage, taxes,
// cascades, the gauge), the outlaw going down with its reward and bounty,
// and the turn log each turn leaves for the fight history. Every operation
// takes the run and gives the new run with its `events`; a move that is not
// allowed gives the very same run back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/line/path.hpp"
#include "rules/line/score.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// Sets up the fight against outlaw `index` (negative: the practice target)
// with the trail's omen: health, rage, bounty multiplier, fury, bet, tokens
// and charge. The phase and the grid are left as they are.
RunPtr startFight(const RunPtr& run, int index, const Omen& omen, const Catalog& catalog);

// Arriving at the next outlaw from the trail: the fight against outlaw
// `beaten` with the run's omen, then phase `spin` with an empty grid, no
// holds, a fresh omen and the affordable bet; a purse that cannot pay a spin
// at the first bet goes bust at once.
RunPtr arriveAtFight(const RunPtr& run, const Catalog& catalog);

// The outlaw's turn at the current point of its cycle (a doze while dozing),
// scaled by the charms' outlawX.
OutlawTurn outlawTurn(const Run& run, const Catalog& catalog);

// Coins a turn tries to steal: the steal (a rampage's doubled one) plus rage, times stealX.
int stealAmount(const Run& run, const OutlawTurn& turn, const Modifiers& mods);

struct IntentMove {
  std::string kind;  // guard, steal, rampage, heal, corrupt, hearts, blind, snub, enrage, tax, doze, open
  std::string label, help;
  int amount = 0;
};
struct Intent {
  std::vector<IntentMove> moves;
  std::string tag;
};
// What the outlaw means to do after the player's next line.
Intent intent(const Run& run, const Catalog& catalog);

// A volley shot against what is left of the outlaw's guard.
struct VolleyHit {
  int slot = 0, from = -1, damage = 0, blocked = 0;
  std::optional<double> lucky;
};

// The outcome of a line against the outlaw, before anything is applied.
struct TurnOutcome {
  OutlawTurn turn;       // the outlaw's turn (a doze when the line lulls)
  bool open = false;     // their guard is down
  double weakness = 1;   // the factor on their guard, steal and heal
  int guard = 0;         // outlaw guard against this line
  int attack = 0;        // the line's attack (opened, with banked bonus attack)
  int used = 0;          // guard used up by the attack
  int blocked = 0;       // all damage the guard stopped (volleys included)
  int damage = 0;        // all damage dealt (flat damage and volleys included)
  std::vector<VolleyHit> volleys;
  int coinsAfterLine = 0, hpAfterLine = 0;
  bool down = false;      // the outlaw goes down (on the line or by thorns)
  bool cascades = false;  // the line cascades and the outlaw does not act yet
  bool acts = false;      // the outlaw takes its turn
  int steal = 0, pool = 0, guarded = 0, armorKept = 0, spare = 0, stolen = 0, healed = 0, reflected = 0;
  int coins = 0, hp = 0;  // after the whole outcome
};

// Resolves a scored line: `totals` with the echo added, `curse` its curse cost.
TurnOutcome resolveTurn(const Run& run, const Amounts& totals, int curse, bool completeChain, const LineResult& line,
                        const Catalog& catalog);

// The player fires a valid line in the `line` phase (no gauge round running).
RunPtr fireLine(const RunPtr& run, const Path& path, const Catalog& catalog);
// One straight row of a gauge round (what `gaugeStep` fires).
RunPtr fireGaugeRow(const RunPtr& run, const Path& path, const Catalog& catalog);

// The cells a bloom at `slot` grows: its neighbours above, below, left and
// right that hold a symbol with a stat, in cell order.
std::vector<int> bloomTargets(const Grid& grid, int reels, int rows, int slot, const Catalog& catalog);

// The outcome of firing a valid line, scored without randomness on the
// visible grid; none for a line that is not valid now.
std::optional<TurnOutcome> turnPreview(const Run& run, const Path& path, const Catalog& catalog);

// For the trail: the next outlaw's bounty with the omen's multiplier and its
// health with the omen's hardness.
int upcomingBounty(const Run& run, const Catalog& catalog);
int upcomingHealth(const Run& run, const Catalog& catalog);

struct TrailStats {
  int coins = 0, spin = 0, health = 0, bounty = 0, steal = 0, jams = 0, income = 0, bag = 0;
};
TrailStats trailStats(const Run& run, const Catalog& catalog);

// The turn logs of the current fight (none) or of archived fight `index`,
// and their summary: what the turns played, what the fight paid, and both.
const std::vector<TurnLog>* fightLog(const Run& run, std::optional<int> index);
struct FightSummary {
  int played = 0, paid = 0, net = 0;
};
FightSummary fightSummary(const Run& run, std::optional<int> index);

// A fight's health: the outlaw's health with the omen's hardness and the charms' outlawHpPct.
int fightHealth(const OutlawDef& outlaw, const Omen& omen, const Modifiers& mods);

}  // namespace jamboree::rules
