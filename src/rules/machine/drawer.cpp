/*
 * Fills reels from the bag and then settles what the landed cells earn or cost. The drawer takes
 * one snapshot of the bag, and the caller's per-reel record carries the copies and virtual Dust
 * already taken from one draw to the next. Settling takes the Dust count as an argument because
 * those cells are blank in the grid. It can also erase bag entries the drawer points to, so finish
 * drawing first.
 */
#include "rules/machine/drawer.hpp"

#include <algorithm>

#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {
bool contains(const std::vector<int>& list, int x) { return std::find(list.begin(), list.end(), x) != list.end(); }
}  // namespace

Drawer::Drawer(const Run& run, const Catalog& catalog, const Modifiers& mods, std::vector<int> empty,
               RandomHolder& rng, bool skipDust)
    : catalog_(catalog), mods_(mods), empty_(std::move(empty)), rng_(rng) {
  for (const auto& sym : run.bag) {
    if (contains(run.fight.broken, sym.uid)) continue;
    const SymbolDef* def = catalog.symbol(sym.kind);
    if (skipDust && def && def->dust) continue;
    pool_.push_back(&sym);
    // Kept index for index with pool_, so both must be pushed together.
    sinPool_.push_back(def && def->suit == "sin");
  }
  // At most 95, so a drawn symbol can still land.
  blankPct_ = std::min(95, run.deals.blankPct);
  steady_ = static_cast<int>(mods.steady);
  extraDust_ = skipDust ? 0 : static_cast<int>(mods.extraDust);
}

bool Drawer::isSin(const SymbolInstance& sym) const {
  const SymbolDef* def = catalog_.symbol(sym.kind);
  return def && def->suit == "sin";
}

Cell Drawer::draw(int reel, ReelDraws& drawn) {
  if (contains(empty_, reel)) return std::nullopt;
  // With steady_ at 2, reels 0 and 1 draw no sins and no virtual Dust.
  bool steadyReel = reel < steady_;
  std::vector<const SymbolInstance*> candidates;
  candidates.reserve(pool_.size());
  for (std::size_t i = 0; i < pool_.size(); ++i) {
    const SymbolInstance* sym = pool_[i];
    if (drawn.uids.count(sym->uid)) continue;
    if (steadyReel && sinPool_[i]) continue;
    candidates.push_back(sym);
  }
  int virtualDust = steadyReel ? 0 : std::max(0, extraDust_ - drawn.virtualDust);
  if (candidates.empty() && virtualDust == 0) {
    // The bag has run short: repeats, and no virtual Dust.
    for (std::size_t i = 0; i < pool_.size(); ++i)
      if (!(steadyReel && sinPool_[i])) candidates.push_back(pool_[i]);
  }
  if (candidates.empty() && virtualDust == 0) return std::nullopt;
  // Virtual Dust takes the indexes past the candidates: with 10 candidates and 2 virtual Dust, 10
  // and 11 give a blank.
  int u = randomIndex(rng_, static_cast<int>(candidates.size()) + virtualDust);
  if (u >= static_cast<int>(candidates.size())) {
    ++drawn.virtualDust;
    return std::nullopt;
  }
  const SymbolInstance& sym = *candidates[static_cast<std::size_t>(u)];
  // Recorded before the blank checks, so a copy that turns blank still counts as drawn on this
  // reel.
  drawn.uids.insert(sym.uid);
  const SymbolDef* def = catalog_.symbol(sym.kind);
  if (def && def->dust && !mods_.ghost && !mods_.brittle.count(sym.kind)) {
    ++dust;
    return std::nullopt;
  }
  // Bonus symbols skip the roll and use up no random number.
  if (!(def && def->bonus) && blankPct_ > 0 && nextRandom(rng_) * 100 < blankPct_) return std::nullopt;
  return sym;
}

void landCells(Run& run, const std::vector<int>& landed, int dust, const Modifiers& mods, const Catalog& catalog) {
  auto def = [&](const Cell& c) { return c ? catalog.symbol(c->kind) : nullptr; };
  if (mods.titheCoins > 0) {
    int sins = dust;
    for (int cell : landed)
      if (const SymbolDef* d = def(run.grid[static_cast<std::size_t>(cell)]); d && d->suit == "sin") ++sins;
    // At 2 coins each, 1 Dust and 2 landed sins pay 6.
    int gain = static_cast<int>(mods.titheCoins) * sins;
    if (gain > 0) {
      run.coins = clampCoins(static_cast<long>(run.coins) + gain);
      run.events.push_back(Json{{"type", "turn-coins"}, {"coins", gain}});
    }
  }
  if (mods.idolShot > 0) return;
  std::vector<int> slots;
  std::set<int> gone;
  int cost = 0;
  for (int cell = 0; cell < static_cast<int>(run.grid.size()); ++cell) {
    const Cell& c = run.grid[static_cast<std::size_t>(cell)];
    const SymbolDef* d = def(c);
    if (!d || !d->has(Word::Scraps)) continue;
    bool inBag = std::any_of(run.bag.begin(), run.bag.end(), [&](const SymbolInstance& s) { return s.uid == c->uid; });
    if (!inBag && !gone.count(c->uid)) continue;
    // Charged once per copy: one with Scraps 3 showing in two cells costs 3, though both slots are
    // reported.
    if (!gone.count(c->uid)) cost += static_cast<int>(d->sum(Word::Scraps));
    gone.insert(c->uid);
    slots.push_back(cell);
  }
  if (slots.empty()) return;
  run.bag.erase(std::remove_if(run.bag.begin(), run.bag.end(), [&](const SymbolInstance& s) { return gone.count(s.uid) > 0; }),
                run.bag.end());
  run.coins = std::max(0, run.coins - cost);
  std::sort(slots.begin(), slots.end());
  run.events.push_back(Json{{"type", "scrapped"}, {"slots", slots}, {"coins", cost}});
}

}  // namespace jamboree::rules
