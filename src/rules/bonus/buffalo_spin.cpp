// Buffalo spin: a wheel of the bag's suits, one wedge group per copy of its
// biggest class with the other classes dealt round it; Cowboy, Desert and
// Money wedges pay the bag's worth times the multiplier, wild wedges raise it.
#include <algorithm>

#include "rules/bonus/bonus_games.hpp"

namespace jamboree::rules::games {

namespace {

std::vector<std::string> wedges(const BonusWork& w) {
  static const std::vector<std::string> order{"cowboy", "desert", "gold", "wild", "sin"};
  std::map<std::string, int> counts;
  for (const auto& copy : w.run.bag) {
    std::string c = bonusClass(copy, w.catalog);
    if (c != "cowboy" && c != "desert" && c != "gold" && c != "wild") c = "sin";
    counts[c] += 1;
  }
  std::vector<std::string> classes;
  for (const auto& c : order)
    if (counts[c] > 0) classes.push_back(c);
  if (classes.empty()) return {"sin"};
  // Most copies first, the earlier class on ties.
  std::stable_sort(classes.begin(), classes.end(), [&](const auto& a, const auto& b) { return counts[a] > counts[b]; });
  std::vector<std::vector<std::string>> groups(static_cast<std::size_t>(counts[classes[0]]), {classes[0]});
  std::size_t next = 0;
  for (std::size_t i = 1; i < classes.size(); ++i)
    for (int n = 0; n < counts[classes[i]]; ++n) {
      groups[next].push_back(classes[i]);
      next = (next + 1) % groups.size();
    }
  std::vector<std::string> wheel;
  for (const auto& g : groups) wheel.insert(wheel.end(), g.begin(), g.end());
  return wheel;
}

}  // namespace

void startSpin(BonusWork& w) {
  SpinRound round;
  round.wedges = wedges(w);
  round.remaining = w.run.reels;
  round.multiplier = w.run.rows;
  round.base = w.bagWorth();
  w.run.spinRound = round;
  w.emit(Json{{"type", "spin-start"}, {"coins", w.run.coins}, {"hp", w.run.fight.hp}});
}

bool spinWheel(BonusWork& w) {
  SpinRound& round = *w.run.spinRound;
  if (round.remaining == 0) {
    Amounts totals = round.totals;
    w.emit(Json{{"type", "spin-end"}, {"totals", amountsToJson(totals)}});
    w.endBonus("buffalo-spin", totals);
    return true;
  }
  if (round.landed) {
    round.landed.reset();  // ready for the next spin
    return true;
  }
  int landed = randomIndex(w.rng, static_cast<int>(round.wedges.size()));
  const std::string& wedge = round.wedges[static_cast<std::size_t>(landed)];
  Amounts base = round.base.value_or(w.bagWorth());
  if (wedge == "cowboy") round.totals.shoot += w.bell(base.shoot * static_cast<double>(round.multiplier));
  else if (wedge == "desert") round.totals.guard += w.bell(base.guard * static_cast<double>(round.multiplier));
  else if (wedge == "gold") round.totals.pays += w.bell(base.pays * static_cast<double>(round.multiplier));
  else if (wedge == "wild") round.multiplier += 1;
  round.landed = landed;
  round.remaining -= 1;
  round.spins += 1;
  w.emit(Json{{"type", "spin-landed"}, {"landed", landed}, {"wedge", wedge}, {"multiplier", round.multiplier},
              {"remaining", round.remaining}, {"totals", amountsToJson(round.totals)}});
  return true;
}

}  // namespace jamboree::rules::games
