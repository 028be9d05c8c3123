// The drawer: draws the cells of reels from the bag for one operation (a
// spin, a nudge, a cascade's tumble, a bonus game's fresh board). Each reel
// draws from the whole bag on its own, never one copy twice on a reel unless
// the bag has run short.
#pragma once

#include <set>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/random.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

class Drawer {
 public:
  // `empty`: reels that draw nothing (jammed reels); `skipDust`: draw no Dust
  // copies and no virtual Dust at all (a bonus board without blanks).
  Drawer(const Run& run, const Catalog& catalog, const Modifiers& mods, std::vector<int> empty, RandomHolder& rng,
         bool skipDust = false);

  // One reel's record of what it has drawn in this fill.
  struct ReelDraws {
    std::set<int> uids;
    int virtualDust = 0;
  };

  Cell draw(int reel, ReelDraws& drawn);

  int dust = 0;  // Dust copies turned to blanks

 private:
  bool isSin(const SymbolInstance& sym) const;

  const Catalog& catalog_;
  const Modifiers& mods_;
  std::vector<int> empty_;
  RandomHolder& rng_;
  std::vector<const SymbolInstance*> pool_;
  std::vector<bool> sinPool_;
  int blankPct_ = 0, steady_ = 0, extraDust_ = 0;
};

// Tithe and scraps over the cells that just landed (`dust`: the drawer's
// Dust count); their events go onto the run's events.
void landCells(Run& run, const std::vector<int>& landed, int dust, const Modifiers& mods, const Catalog& catalog);

}  // namespace jamboree::rules
