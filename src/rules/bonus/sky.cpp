// Big sky: each spin plays one suit of the bag on tall open reels; its
// copies pay their worth at the spin number plus the wilds drawn.
#include <algorithm>

#include "rules/bonus/bonus_games.hpp"
#include "rules/machine/drawer.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules::games {

// Grants one spin per reel. The multiplier of 1 stands only until the first spin, which works out
// its own.
void startSky(BonusWork& w) {
  SkyRound round;
  round.remaining = w.run.reels;
  round.mult = 1;
  w.run.skyRound = round;
  w.emit(Json{{"type", "sky-start"}});
}

// The random draws come in a fixed order: the suit, then for each reel its height and its cells.
// Changing that order changes what a seed gives.
bool skySpin(BonusWork& w) {
  Run& run = w.run;
  SkyRound& round = *run.skyRound;
  if (round.remaining <= 0) {
    endSky(w);
    return true;
  }
  static const std::vector<std::string> suits{"cowboy", "desert", "gold"};
  std::vector<double> weights;
  double total = 0;
  for (const auto& suit : suits) {
    double n = 0;
    for (const auto& copy : run.bag)
      if (const SymbolDef* d = w.catalog.symbol(copy.kind); d && !d->wild && d->suit == suit) n += 1;
    weights.push_back(n);
    total += n;
  }
  // A bag with none of the three suits gives each an equal chance. With the total left at 0, the
  // walk below would always end on gold.
  if (total == 0) weights = {1, 1, 1}, total = 3;
  // Each suit's chance is its share of the copies counted. With 3 cowboy, 2 desert and 1 gold, a
  // draw of 0.7 gives 4.2; taking off 3 leaves 1.2, which is under 2, so desert is chosen. The
  // walk stops at the last suit at the latest.
  double pick = nextRandom(w.rng) * total;
  std::size_t chosen = 0;
  for (; chosen + 1 < suits.size() && pick >= weights[chosen]; ++chosen) pick -= weights[chosen];
  const std::string& suit = suits[chosen];

  // Three rows give heights from 1 to 5. The lower bounds keep a one-row machine at height 1
  // instead of an empty range.
  int low = std::max(1, run.rows - 2), high = std::max(low, 3 * run.rows - 4);
  Drawer drawer(run, w.catalog, w.mods, {}, w.rng);
  round.reels.clear();
  round.hits.clear();
  int wilds = 0;
  double worth = 0;
  for (int reel = 0; reel < run.reels; ++reel) {
    int height = low + randomIndex(w.rng, high - low + 1);
    Drawer::ReelDraws draws;
    std::vector<Cell> tower;
    for (int i = 0; i < height; ++i) {
      Cell cell = drawer.draw(reel, draws);
      if (const SymbolDef* d = w.def(cell)) {
        // Wilds on every reel count, whatever the spin's suit, but have no worth of their own
        // here.
        if (d->wild) ++wilds;
        else if (d->suit == suit) {
          round.hits.emplace_back(reel, i);
          worth += w.worth(*cell);
        }
      }
      tower.push_back(std::move(cell));
    }
    round.reels.push_back(std::move(tower));
  }
  // Counted first, so the opening spin is number 1. A third spin with two wilds pays at 3 + 2 = 5,
  // and those wilds do not carry over to the fourth.
  round.spins += 1;
  round.mult = round.spins + wilds;
  Amounts amounts;
  // Here the bell rounds before the multiplier, unlike in the gold rush: 5 under a bell of 150
  // percent becomes 8, and at multiplier 3 pays 24.
  if (suit == "cowboy") amounts.shoot = w.bell(worth);
  else if (suit == "desert") amounts.guard = w.bell(std::floor(worth * w.mods.guardPct / 100 + 1e-9));
  else amounts.pays = w.bell(worth);
  round.suit = suit;
  round.amounts = amounts;
  round.won = {amounts.shoot * round.mult, amounts.guard * round.mult, amounts.pays * round.mult};
  round.totals = round.totals + round.won;
  round.remaining -= 1;
  round.fired = true;
  w.emitLater("sky-spin", [suit, reels = round.reels, hitList = round.hits, amounts, multiplier = round.mult,
                           won = round.won, totals = round.totals, remaining = round.remaining] {
    Json towers = Json::array();
    for (const auto& tower : reels) towers.push_back(gridToJson(tower));
    Json hits = Json::array();
    for (const auto& [reel, index] : hitList) hits.push_back(Json::array({reel, index}));
    return Json{{"type", "sky-spin"}, {"suit", suit}, {"reels", towers}, {"hits", hits}, {"amounts", amountsToJson(amounts)},
                {"multiplier", multiplier}, {"won", amountsToJson(won)}, {"totals", amountsToJson(totals)},
                {"remaining", remaining}};
  });
  return true;
}

// skySpin comes here once no spins remain; the sky round must still be set, as its totals are read
// from it.
void endSky(BonusWork& w) {
  Amounts totals = w.run.skyRound->totals;
  w.emit(Json{{"type", "sky-end"}, {"totals", amountsToJson(totals)}});
  w.endBonus("big-sky", totals);
}

}  // namespace jamboree::rules::games
