// The fight rules the fight actions call: firing a line, and the bonus games
// from their start to their end. The actions and the bot reach them only
// through this record, so tests can stand a small fight in for the real one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "rules/catalog.hpp"
#include "rules/line/path.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// A bonus's progress figures for the HUD: attack, block, coins, remaining, multiplier.
struct BonusProgress {
  int attack = 0, block = 0, coins = 0, remaining = 0;
  double multiplier = 1;
};
Json bonusTallyJson(const BonusProgress& p);

struct FightRules {
  std::function<RunPtr(const RunPtr&, const Path&, const Catalog&)> fireLine;
  // A row of a gauge volley: fired inside the gauge round, which the player's own fire refuses.
  std::function<RunPtr(const RunPtr&, const Path&, const Catalog&)> fireGaugeRow;
  std::function<RunPtr(const RunPtr&, const std::string& bonus, const Catalog&)> startBonus;
  std::function<RunPtr(const RunPtr&, const Catalog&)> advanceBonus;
  // In practice the bonus does not play: the run returns to its line.
  std::function<RunPtr(const RunPtr&, const Catalog&)> practiceBonus;
  // The player's own steps of the bonus games.
  std::function<RunPtr(const RunPtr&, const Catalog&)> spinWheel, bank, skySpin;
  std::function<RunPtr(const RunPtr&, int cell, const Catalog&)> chooseBlast, huntShot;
  std::function<RunPtr(const RunPtr&, std::optional<double> offset, const Catalog&)> duelDraw;
  std::function<RunPtr(const RunPtr&, int bucket, const Catalog&)> dropBall;
  // A bonus the player plays (the hunt, the blast...) rather than watches.
  std::function<bool(const std::string& bonus)> interactive;
  // The progress figures of the bonus under way.
  std::function<BonusProgress(const Run&, const Catalog&)> progress;
  // The guard of the outlaw's current intent (0 without one).
  std::function<int(const Run&, const Catalog&)> intentGuard;
};

// The game's own fight rules.
FightRules gameFightRules();

// The bonus-game phases, and the bonus a gunslinger plays.
bool isBonusGamePhase(const std::string& phase);
std::string gunslingerBonus(const Run& run, const Catalog& catalog);

}  // namespace jamboree::rules
