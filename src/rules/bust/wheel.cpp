/*
 * Turns a purse too small for a spin into a wheel, a last free spin or the end of the run. goBust
 * weighs the coins against bustCost and, where a wheel is due, sizes it with wheelShape and puts
 * the run in the wheel phase. spinSecondChance settles the result and stores a wedge that matches
 * it; collectSecondChance reads the result back from that wedge through isLucky and applies it.
 * These two return their input untouched at any other stage, and otherwise work on a copy.
 */
#include "rules/bust/wheel.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "rules/machine/machine.hpp"
#include "rules/random.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

WheelShape wheelShape(int coins, int cost) {
  const int n = tuning.WHEEL_MAX_WEDGES;
  cost = std::max(cost, 1);
  coins = std::clamp(coins, 0, cost);
  if (cost <= n) return {cost, coins};
  // Shrinks the wheel without changing the odds: 30 coins against 60 become 1 lucky wedge of 2.
  int g = std::gcd(coins, cost);
  if (g > 0 && cost / g <= n) return {cost / g, coins / g};
  // A share of 24 wedges, halves up, never none and never all.
  auto lucky = static_cast<int>(std::floor(static_cast<double>(coins) * n / cost + 0.5));
  return {n, std::clamp(lucky, 1, n - 1)};
}

bool isLucky(const Wheel& wheel, int wedge) {
  if (wheel.wedges <= 0 || wedge < 0 || wedge >= wheel.wedges) return false;
  // Counts the lucky wedges among the first t, rounded down; a wedge is lucky where that count
  // steps up. With 3 lucky of 8 these are wedges 2, 5 and 7.
  auto share = [&](int t) { return static_cast<long long>(t) * wheel.lucky / wheel.wedges; };
  return share(wedge + 1) > share(wedge);
}

int bustCost(const Run& run, const Catalog& catalog) {
  Run measured = run;
  measured.fight.freeSpins = 0;
  return spinCost(measured, catalog, tuning.BETS[0], true);
}

void lastStandOrLose(Run& run, const Catalog& catalog) {
  Modifiers mods = modifiersOf(run, catalog);
  // lastStand is set along with the free spin, so a second bust falls through to lost.
  if (mods.deadSwitch > 0 && !run.lastStand) {
    run.phase = "spin";
    run.bet = tuning.BETS[0];
    run.lastStand = true;
    run.fight.freeSpins += 1;
    return;
  }
  run.phase = "lost";
  run.events.push_back(Json{{"type", "busted"}});
}

void goBust(Run& run, const Catalog& catalog, bool allowLastStand) {
  int cost = bustCost(run, catalog);
  if (run.coins >= cost) return;
  if (run.coins >= 1 && !run.fight.wheeled) {
    // Coins lie between 1 and cost - 1 here, so the wheel has at least one wedge of each kind and
    // the spin can find one for either result.
    WheelShape shape = wheelShape(run.coins, cost);
    run.phase = "wheel";
    run.wheel = Wheel{run.coins, cost, shape.wedges, shape.lucky, std::nullopt};
    run.fight.wheeled = true;
    run.events.push_back(Json{{"type", "busted"}, {"reprieve", true}});
    return;
  }
  if (allowLastStand) {
    lastStandOrLose(run, catalog);
    return;
  }
  run.phase = "lost";
  run.events.push_back(Json{{"type", "busted"}});
}

RunPtr spinSecondChance(const RunPtr& input) {
  if (input->phase != "wheel" || !input->wheel || input->wheel->landed) return input;
  Run run = *input;
  run.events.clear();
  Wheel& wheel = *run.wheel;
  RandomHolder rng{run.seed};
  // The odds are the purse's share of the cost, whatever the wheel shows.
  bool saved = nextRandom(rng) * wheel.cost < wheel.coins;
  std::vector<int> wedges;
  for (int t = 0; t < wheel.wedges; ++t)
    if (isLucky(wheel, t) == saved) wedges.push_back(t);
  int pick = randomIndex(rng, static_cast<int>(wedges.size()));
  wheel.landed = wedges.empty() ? 0 : wedges[static_cast<std::size_t>(pick)];
  // Both draws moved the random state on; without storing it, later draws would repeat them.
  run.seed = rng.seed;
  run.events.push_back(Json{{"type", "wheel-spun"}, {"landed", *wheel.landed}, {"won", saved}});
  return std::make_shared<const Run>(std::move(run));
}

RunPtr collectSecondChance(const RunPtr& input, const Catalog& catalog) {
  if (input->phase != "wheel" || !input->wheel || !input->wheel->landed) return input;
  Run run = *input;
  run.events.clear();
  bool won = isLucky(*run.wheel, *run.wheel->landed);
  run.wheel.reset();
  run.events.push_back(Json{{"type", "wheeled"}, {"won", won}});
  if (won) {
    // The coins are spent on the wheel; the next spin is on the house.
    run.phase = "spin";
    run.coins = 0;
    run.bet = tuning.BETS[0];
    run.fight.freeSpins += 1;
  } else {
    run.fight.turnedAway = true;
    lastStandOrLose(run, catalog);
  }
  return std::make_shared<const Run>(std::move(run));
}

}  // namespace jamboree::rules
