// Helpers the fight's rule files share.
#pragma once

#include <cmath>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

inline int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// The doze turn (the content's words, or a plain one).
OutlawTurn dozeTurn(const Catalog& catalog);

// The turn's figures now: coins, health and the bounty the outlaw would pay.
TurnFigures turnFigures(const Run& run, const Catalog& catalog);

// Adds a coin entry to the turn being played (none for 0).
void addCoins(TurnLog& draft, const char* id, int n);

// Closes the turn being played into the fight's log, with the outlaw's reply (none when it went down).
void logTurn(Run& run, const Catalog& catalog, std::optional<Reply> reply);

// The outlaw goes down: reward, bounty and interest, the fight archived, the run to the map or won.
void defeatOutlaw(Run& run, const Catalog& catalog, const Modifiers& mods);

}  // namespace jamboree::rules
