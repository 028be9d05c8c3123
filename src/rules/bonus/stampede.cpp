// Stampede: every free cell draws a coin from the bag's pool each spin;
// coins lock, spurs raise the multiplier, and the sums pay when the spins run
// out or every cell is locked.
#include <algorithm>

#include "rules/bonus/bonus_games.hpp"

namespace jamboree::rules::games {

namespace {

// A default entry is a blank, which pool relies on for copies that match no branch.
struct PoolEntry {
  std::string coin;  // "" for a blank, "spur" for a wild
  double damage = 0, guard = 0, pays = 0;
};

// One entry per unbroken copy, so a coin's odds follow the bag. Unknown symbols and other suits
// stay in as blanks: 4 such copies among 10 leave a cell empty 4 times in 10.
std::vector<PoolEntry> pool(const BonusWork& w) {
  std::vector<PoolEntry> out;
  const auto& broken = w.run.fight.broken;
  for (const auto& copy : w.run.bag) {
    if (std::find(broken.begin(), broken.end(), copy.uid) != broken.end()) continue;
    const SymbolDef* d = w.catalog.symbol(copy.kind);
    PoolEntry e;
    if (d && d->wild) e.coin = "spur";
    else if (d && d->suit == "cowboy") e = {"nugget", w.worth(copy), 0, 0};
    else if (d && d->suit == "desert") e = {"shield", 0, std::floor(w.worth(copy) * w.mods.guardPct / 100 + 1e-9), 0};
    else if (d && d->suit == "gold") e = {"minor", 0, 0, w.worth(copy)};
    out.push_back(e);
  }
  return out;
}

void spinOnce(BonusWork& w) {
  StampedeRound& round = *w.run.stampedeRound;
  // The slots locked before this spin, sorted because binary_search needs it. The event sends this
  // list as locked, apart from the coins that just landed.
  std::vector<int> before;
  for (const auto& l : round.locked) before.push_back(l.slot);
  std::sort(before.begin(), before.end());
  std::vector<PoolEntry> entries = pool(w);
  std::vector<StampedeLock> landed;
  std::vector<int> spurs;
  BelledSum damage(w), guard(w), pays(w);
  for (int cell = 0; cell < w.cells(); ++cell) {
    if (std::binary_search(before.begin(), before.end(), cell)) continue;
    if (entries.empty()) continue;
    // The pool is not reduced by a draw, so one copy may land in several cells of the same spin.
    const PoolEntry& e = entries[static_cast<std::size_t>(randomIndex(w.rng, static_cast<int>(entries.size())))];
    if (e.coin.empty()) continue;
    if (e.coin == "spur") {
      // A spur takes no lock, so its cell is free to draw again next spin.
      spurs.push_back(cell);
      continue;
    }
    landed.push_back({cell, e.coin, damage.add(e.damage), guard.add(e.guard), pays.add(e.pays)});
  }
  // Spurs add up over the whole round, and the sums are multiplied only at the finish, so a late
  // spur also raises coins locked earlier.
  round.x = round.x.value_or(1) + static_cast<int>(spurs.size());
  Json landedJson = Json::array();
  for (const auto& l : landed) {
    round.damage += l.damage;
    round.guard += l.guard;
    round.coins += l.pays;
    round.locked.push_back(l);
    landedJson.push_back(Json{{"slot", l.slot}, {"coin", l.coin}, {"damage", l.damage}, {"guard", l.guard}, {"pays", l.pays}});
  }
  // Drops by one on each spin, whether or not a coin landed.
  round.remaining -= 1;
  w.emit(Json{{"type", "stampede-spin"}, {"landed", landedJson}, {"locked", before}, {"spurs", spurs},
              {"remaining", round.remaining}, {"multiplier", *round.x}, {"first", round.first},
              {"coins", w.run.coins}, {"hp", w.run.fight.hp}});
  // Cleared after the event is sent, so the opening spin alone reports first as true.
  round.first = false;
}

}  // namespace

// Plays the opening spin at once: with 5 reels, 4 spins remain for stepStampede.
void startStampede(BonusWork& w) {
  StampedeRound round;
  round.remaining = w.run.reels;
  round.x = 1;
  round.first = true;
  round.banked = true;  // its coins join the next line, never the purse directly
  w.run.stampedeRound = round;
  spinOnce(w);
}

// The finish needs a call of its own after the last spin. Damage of 12 with x at 3 pays 36.
void stepStampede(BonusWork& w) {
  StampedeRound& round = *w.run.stampedeRound;
  if (round.remaining > 0 && static_cast<int>(round.locked.size()) < w.cells()) {
    spinOnce(w);
    return;
  }
  int x = round.x.value_or(1);
  Amounts totals{round.damage * x, round.guard * x, round.coins * x};
  w.emit(Json{{"type", "stampede-finish"}, {"damage", totals.shoot}, {"guard", totals.guard}, {"coins", totals.pays},
              {"multiplier", x}});
  w.endBonus("stampede", totals);
}

}  // namespace jamboree::rules::games
