// A bot that plays whole runs through the same actions a player has: the
// gunslinger choice, the church and its gifts, the trail and its forks,
// places, every fight and bonus game, going bust and the wheel. It need not
// play well; it only ever does what a player could do on the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/flow/game_flow.hpp"
#include "rules/flow/instant_reveals.hpp"
#include "rules/random.hpp"

namespace jamboree::rules {

struct BotPlan {
  std::string gunslinger = "cowboy";  // a gunslinger id, or "random" to ride at random
  int heat = 0;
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
  std::string fight();
  std::string bonus();
  std::optional<Path> bestLine() const;
  int pick(int n) { return randomIndex(rng_, n); }

  GameFlow& flow_;
  InstantReveals& reveals_;
  const Catalog& catalog_;
  RandomHolder rng_;
};

}  // namespace jamboree::rules
