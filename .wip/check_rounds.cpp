// The bonus rounds' own invariants, beyond the shape their reading checks.
std::string brokenRound(const Run& run, const Catalog& catalog) {
  // Boards are stored flat, one entry per reel and row, so 6 reels of 4 rows need 24 entries.
  // Checks run in order and the first broken rule returns its text.
  const int cells = run.reels * run.rows;
  if (const auto& s = run.spinRound) {
    if (s->wedges.empty()) return "a buffalo spin without wedges";
    // A spin that has not landed yet skips this. With 8 wedges the last index is 7, so 8 is
    // refused.
    if (s->landed && *s->landed >= static_cast<int>(s->wedges.size())) return "a buffalo spin landed past its wedges";
  }
  if (const auto& b = run.blastRound) {
    if (static_cast<int>(b->grid.size()) != cells) return "a blast grid that does not fit the machine";
    int multipliers = 0;
    for (const auto& cell : b->grid)
      if (cell && cell->kind == "blast-multiplier") ++multipliers;
    if (multipliers != 1) return "a blast grid without exactly one blast multiplier";
    // Totals are compared once a choice is made: the row, the column and each chain link, summed
    // per kind. Shoot values of 2, 1 and 3 need a shoot total of 6.
    if (b->chosen) {
      Amounts sum = b->row;
      auto add = [&](const Amounts& a) { sum = {sum.shoot + a.shoot, sum.guard + a.guard, sum.pays + a.pays}; };
      add(b->column);
      for (const auto& link : b->chain) add(link.amounts);
      if (!(sum == b->totals)) return "blast totals that do not add up";
    }
  }
  if (const auto& h = run.huntRound) {
    if (static_cast<int>(h->deck.size()) != cells) return "a hunt deck without one card per cell";
    // The set drops duplicates, so picks 4, 7, 4 leave 2 slots against 3 picks and fail.
    std::set<int> distinct(h->picked.begin(), h->picked.end());
    if (distinct.size() != h->picked.size() || static_cast<int>(h->picked.size()) > h->shots)
      return "hunt picks that repeat or outnumber the shots";
    // A banked round skips the comparison of totals with cards.
    if (!h->banked) {
      Amounts want;
      for (int slot : h->picked) {
        const auto& card = h->deck[static_cast<std::size_t>(slot)];
        // A pick with a positive golden entry, or without a card, adds nothing to the expected
        // totals.
        if (h->golden[static_cast<std::size_t>(slot)] > 0 || !card) continue;
        if (*card == "shoot") want.shoot += h->values.shoot;
        else if (*card == "guard") want.guard += h->values.guard;
        else if (*card == "pays") want.pays += h->values.pays;
      }
      if (!(want == h->totals)) return "hunt totals that do not match the picked cards";
    }
  }
  if (const auto& d = run.dropRound) {
    if (d->buckets.empty()) return "a drop board without buckets";
    for (int landed : d->landed)
      if (landed >= static_cast<int>(d->buckets.size())) return "a drop landing outside its buckets";
    if (static_cast<int>(d->landed.size()) > d->balls) return "more drop landings than balls";
  }
  if (const auto& g = run.rushRound) {
    for (int slot : g->sticky) {
      const Cell& cell = run.grid[static_cast<std::size_t>(slot)];
      // An empty cell gives a null definition and fails like a symbol that is not wild.
      const SymbolDef* def = cell ? catalog.symbol(cell->kind) : nullptr;
      if (!def || !def->wild) return "a sticky gold-rush cell without a wild";
    }
  }
  if (const auto& s = run.skyRound) {
    for (const auto& [reel, index] : s->hits)
      if (reel >= static_cast<int>(s->reels.size()) || index >= static_cast<int>(s->reels[static_cast<std::size_t>(reel)].size()))
        return "a big-sky hit outside its towers";
  }
  if (const auto& s = run.stampedeRound) {
    std::set<int> slots;
    // insert reports false in second when the slot is already in the set.
    for (const auto& lock : s->locked)
      if (!slots.insert(lock.slot).second) return "a stampede cell locked twice";
  }
  return {};
}

