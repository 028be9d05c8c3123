// The gunslinger's bonus games: the charge meter, the bonus trigger, symbol
// worth, and the rules of each game from its start to its result, which is
// banked into the turn and joins the next fired line. Where a game needs
// the player (a pick, a draw, where a ball lands), the rule takes that choice
// as an argument; everything else comes from the run's seed. A step that is
// not allowed gives the very same run back.
#pragma once

#include <optional>
#include <string>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// The charge meter: lamps it holds, and whether they are all lit.
int chargeSize(const Run& run, const Catalog& catalog);
bool chargeFull(const Run& run, const Catalog& catalog);

// A copy's worth in bonus games (0 outside the Cowboy, Desert and Money suits).
double symbolWorth(const Run& run, const SymbolInstance& copy, const Catalog& catalog);

// Starts bonus game `id` in the `bonus` phase (the stampede's first spin runs at once).
RunPtr startBonus(const RunPtr& run, const std::string& id, const Catalog& catalog);

// The next automatic step of the bonus being played: a stampede spin, a rush
// spin, a jump wave, or the end of a game whose last choice has been made.
RunPtr advanceBonus(const RunPtr& run, const Catalog& catalog);

// The player's steps.
RunPtr spinWheel(const RunPtr& run, const Catalog& catalog);              // buffalo spin
RunPtr chooseBlast(const RunPtr& run, int cell, const Catalog& catalog);  // buffalo blast
RunPtr huntShot(const RunPtr& run, int cell, const Catalog& catalog);     // buffalo hunt
RunPtr bank(const RunPtr& run, const Catalog& catalog);                   // buffalo hunt
// Quick draw: the marker's offset from the zone's centre as a share of half
// the zone (-1 to 1), or none for a miss.
RunPtr duelDraw(const RunPtr& run, std::optional<double> offset, const Catalog& catalog);
RunPtr dropBall(const RunPtr& run, int bucket, const Catalog& catalog);   // drop
RunPtr skySpin(const RunPtr& run, const Catalog& catalog);                // big sky

// In the practice fight a trigger plays no bonus: the run goes back to its line.
RunPtr practiceBonus(const RunPtr& run, const Catalog& catalog);

// Whether the bonus being played waits for the player (else advanceBonus moves it on).
bool bonusWaitsForPlayer(const Run& run);

// A bonus the player plays (the hunt, the blast...) rather than watches.
bool isInteractiveBonus(const std::string& id);

}  // namespace jamboree::rules
