// A bot that plays whole runs through the same actions a player has: the
// gunslinger choice, the church and its gifts, the trail and its forks,
// places, every fight and bonus game, going bust and the wheel. It need not
// play well; it only ever does what a player could do on the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/flow/game_flow.hpp"
#include "rules/line/path.hpp"
#include "rules/flow/instant_reveals.hpp"
#include "rules/random.hpp"

namespace jamboree::rules {

struct BotPlan {
  std::string gunslinger = "cowboy";  // a gunslinger id, or "random" to ride at random
  int heat = 0;
  // A fight in which the outlaw's health has not reached a new low for this
  // many of its turns is one the bot gives up, as a player would: the rules
  // allow a fight no one can win or lose (nothing left in the bag that hurts
  // the outlaw, while the charms pay for every spin and the guard stops every
  // steal), and ending the run from the menu is the player's way out.
  int giveUpTurns = 200;
};

class Bot {
 public:
  // The bot's own choices draw from `seed`; the run's seed is never touched.
  Bot(GameFlow& flow, InstantReveals& reveals, const Catalog& catalog, std::int32_t seed);

  // Takes one action; returns what it did, or empty when the run is over.
  std::string step(const BotPlan& plan);

 private:
  const Run& run() const;
  const UiState& ui() const;
  std::string opening(const BotPlan& plan);
  std::string trail();
  std::string atPlace();
  std::string cutWorst();
  std::string fight(const BotPlan& plan);
  bool stalled(const BotPlan& plan);
  std::string bonus();
  std::optional<Path> bestLine();
  int pick(int n) { return randomIndex(rng_, n); }

  GameFlow& flow_;
  InstantReveals& reveals_;
  const Catalog& catalog_;
  RandomHolder rng_;
  // The fight the bot watches for a stall: which one, the outlaw's lowest
  // health so far, and the outlaw turn at which it was reached.
  int watchedFight_ = -1, lowestHp_ = 0, lowSince_ = 0;
  // Every line shape of the machine size last searched (a machine grows rarely).
  std::vector<Path> lines_;
  int linesReels_ = 0, linesRows_ = 0;
};

}  // namespace jamboree::rules
