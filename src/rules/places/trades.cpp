// The trades at a place, up to riding on.
#include <algorithm>

#include "rules/places/bag_trades.hpp"
#include "rules/places/place_work.hpp"
#include "rules/places/places.hpp"
#include "rules/prizes/draws.hpp"
#include "rules/run/take_charm.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {

bool has(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Null outside the place phase, with no place set, or when the catalog lacks the place, so callers
// need one test.
const PlaceDef* currentPlace(const Run& run, const Catalog& catalog) {
  return run.phase == "place" && run.place ? catalog.place(*run.place) : nullptr;
}

// Ends the visit by clearing what it set up; burials not used are lost with it. Events stay, so
// callers can emit theirs first and have them survive.
void leave(Run& run) {
  run.phase = "map";
  run.place.reset();
  run.offer.clear();
  run.picks = 0;
  run.swap.reset();
  run.barterDrops.reset();
  run.arrival.reset();
  run.cuts = 0;
  run.gamble.reset();
}

Json took(const std::string& kind, const std::string& id) { return Json{{"type", "took"}, {"kind", kind}, {"id", id}}; }

// Takes the charm (at a Stranger's Bargain the trophy goes first) and leaves.
void takeCharmAndLeave(PlaceWork& w, const std::string& charm, bool barter) {
  if (barter) {
    w.run.trophy.reset();
    w.run.tokens = 0;
  }
  takeCharm(w.run, charm, w.catalog);
  w.emit(took("charm", charm));
  leave(w.run);
}

// After a trade on the bag: one pick spent, the offer drawn again from the new bag.
void afterBagTrade(PlaceWork& w, std::vector<std::string> offer) {
  w.run.picks -= 1;
  w.run.offer = std::move(offer);
  // The visit also ends when picks remain but the new bag offers nothing: with 2 picks, a first
  // merge that leaves no other pair makes the second pick lapse.
  if (w.run.picks <= 0 || w.run.offer.empty()) {
    w.run.picks = 0;
    leave(w.run);
  }
}

// The slots a Stranger's Bargain counts: without the trophy, which goes.
int slotsWithoutTrophy(const Run& run, const Catalog& catalog) {
  // Works on a copy, because charmSlots counts the carried trophy's slots and the real run keeps
  // it until the charm is taken.
  Run bare = run;
  bare.trophy.reset();
  return charmSlots(bare, catalog);
}

}  // namespace

RunPtr leavePlace(const RunPtr& input) {
  if (input->phase != "place") return input;
  Run run = *input;
  run.events.clear();
  leave(run);
  return std::make_shared<const Run>(std::move(run));
}

RunPtr cancelSwap(const RunPtr& input) {
  if (input->phase != "place" || !input->swap) return input;
  return leavePlace(input);
}

RunPtr openPlaceSaddlebag(const RunPtr& input, const Catalog& catalog) {
  const PlaceDef* place = currentPlace(*input, catalog);
  if (!place || place->does != "symbol" || input->offer.empty()) return input;
  PlaceWork w(*input, catalog);
  for (const auto& key : w.run.offer)
    if (auto k = parseOfferKey(key)) addToBag(w.run, k->kind, k->tier, catalog);
  // Emitted before leave, which clears the offer the event lists.
  w.emit(Json{{"type", "opened"}, {"offer", w.run.offer}});
  leave(w.run);
  return w.finish();
}

RunPtr takeOffer(const RunPtr& input, const std::string& key, const Catalog& catalog) {
  const PlaceDef* place = currentPlace(*input, catalog);
  if (!place || input->swap || !has(input->offer, key)) return input;
  // All changes go to the copy inside w, so each later return of input throws away whatever was
  // done to it, half-finished steps included.
  PlaceWork w(*input, catalog);
  Run& run = w.run;
  const std::string& does = place->does;

  if (does == "trophy") {
    // A carried trophy parks the new one in swap. The visit stays open until giveUp, cancelSwap or
    // leavePlace settles it, and takeOffer refuses other items meanwhile.
    if (run.trophy) {
      run.swap = key;
      return w.finish();
    }
    run.trophy = key;
    w.emit(took("trophy", key));
    leave(run);
    return w.finish();
  }

  if (does == "charm" || does == "duel" || does == "barter") {
    if (!catalog.charm(key)) return input;
    const bool barter = does == "barter";
    // Of these three places barter alone sets picks on arrival; at the others they stay 0, so the
    // same test there would refuse every charm.
    if (barter && run.picks <= 0) return input;
    int slots = barter ? slotsWithoutTrophy(run, catalog) : charmSlots(run, catalog);
    // At a bargain the trophy's slots don't count: with 5 slots plus 1 from the trophy, 5 charms
    // already force a swap.
    if (static_cast<int>(run.charms.size()) >= slots) {
      run.swap = key;
      run.barterDrops.reset();
      return w.finish();
    }
    takeCharmAndLeave(w, key, barter);
    return w.finish();
  }

  if (does == "grow") {
    // Built before the size changes, so the event carries the old reels and rows.
    Json grew{{"type", "grew"}, {"reels", run.reels}, {"rows", run.rows}};
    if (key == "row" && run.rows < tuning.MAX_ROWS) run.rows += 1;
    else if (key == "reel" && run.reels < tuning.MAX_REELS) run.reels += 1;
    else return input;
    run.grid.assign(static_cast<std::size_t>(run.reels * run.rows), std::nullopt);
    w.emit(took("grow", key));
    w.emit(grew);
    leave(run);
    return w.finish();
  }

  if (run.picks <= 0) return input;
  auto k = parseOfferKey(key);
  if (!k) return input;

  if (does == "upgrade") {
    if (!mergePair(run, k->kind, k->tier, catalog)) return input;
    w.emit(Json{{"type", "merged"}, {"kind", k->kind}, {"tier", k->tier + 1}});
    afterBagTrade(w, upgradeKeys(run, catalog));
    return w.finish();
  }

  if (does == "double") {
    // Counted once up front, because the loop adds to the very group being counted: 3 copies
    // become 6.
    int copies = groupSize(run, k->kind, k->tier);
    if (copies == 0) return input;
    for (int i = 0; i < copies; ++i) addToBag(run, k->kind, k->tier, catalog);
    w.emit(took("double", key));
    afterBagTrade(w, bagGroups(run));
    return w.finish();
  }

  if (does == "forge") {
    auto results = forgeResults(k->kind, catalog);
    std::vector<std::size_t> copies;
    for (std::size_t i = 0; i < run.bag.size(); ++i)
      if (run.bag[i].kind == k->kind) copies.push_back(i);
    if (results.empty() || copies.empty()) return input;
    // Two draws in a fixed order, the copy and then the result; swapping them would give other
    // outcomes from the same random state. Both lists were found non-empty just above.
    std::size_t index = copies[static_cast<std::size_t>(randomIndex(w.rng, static_cast<int>(copies.size())))];
    const std::string& result = results[static_cast<std::size_t>(randomIndex(w.rng, static_cast<int>(results.size())))];
    // Read before the erase below, after which index points at another symbol or past the end.
    int tier = tierable(k->kind, catalog) ? run.bag[index].tierNumber() : 0;
    run.bag.erase(run.bag.begin() + static_cast<long>(index));
    addToBag(run, result, tier, catalog);  // a legendary result has no tiers
    w.emit(Json{{"type", "forged"}, {"kind", k->kind}, {"result", result}, {"tier", tierable(result, catalog) ? tier : 0}});
    afterBagTrade(w, forgeKeys(run, catalog));
    return w.finish();
  }

  if (does == "transmute") {
    auto results = transmuteResults(k->kind, catalog);
    // The tier in the key is ignored: every copy of the kind is changed, whichever of its groups
    // was chosen.
    std::vector<int> tiers;
    for (const auto& sym : run.bag)
      if (sym.kind == k->kind) tiers.push_back(sym.tierNumber());
    if (results.empty() || tiers.size() < 2) return input;
    const std::string& result = results[static_cast<std::size_t>(randomIndex(w.rng, static_cast<int>(results.size())))];
    // Highest tier first; the last (lowest) copy is the one lost.
    std::stable_sort(tiers.begin(), tiers.end(), std::greater<>());
    // Tiers 0, 2 and 1 sort to 2, 1, 0; dropping the 0 leaves 2 and 1 for the new symbols.
    tiers.pop_back();
    std::erase_if(run.bag, [&](const SymbolInstance& s) { return s.kind == k->kind; });
    for (int tier : tiers) addToBag(run, result, tier, catalog);
    w.emit(Json{{"type", "transmuted"}, {"kind", k->kind}, {"result", result}});
    afterBagTrade(w, transmuteKeys(run, catalog));
    return w.finish();
  }
  return input;
}

RunPtr giveUp(const RunPtr& input, const std::string& id, const Catalog& catalog) {
  const PlaceDef* place = currentPlace(*input, catalog);
  if (!place || !input->swap) return input;
  PlaceWork w(*input, catalog);
  Run& run = w.run;
  // A copy, since swap is reset before the pending id is last used.
  const std::string pending = *run.swap;

  if (catalog.isTrophy(pending)) {
    if (!run.trophy || *run.trophy != id) return input;
    run.trophy = pending;
    run.swap.reset();
    w.emit(took("trophy", pending));
    leave(run);
    return w.finish();
  }

  if (!has(run.charms, id)) return input;
  const bool barter = place->does == "barter";
  std::vector<std::string> drops = run.barterDrops.value_or(std::vector<std::string>{});
  // A charm already marked can't be given up twice, which would make the count of those left too
  // low.
  if (has(drops, id)) return input;
  drops.push_back(id);
  if (barter) {
    // Charms go one at a time until the rest fit the slots the trophy leaves.
    int left = static_cast<int>(run.charms.size() - drops.size());
    // One slot must be free for the new charm, hence the >=. With 7 charms and 5 slots, one drop
    // leaves 6 and two leave 5, so the swap goes on; the third leaves 4 and settles it.
    if (left >= slotsWithoutTrophy(run, catalog)) {
      run.barterDrops = drops;
      return w.finish();
    }
  }
  // Marked charms leave the machine only here, so cancelling partway through a bargain loses none
  // of them.
  std::erase_if(run.charms, [&](const std::string& c) { return has(drops, c); });
  run.swap.reset();
  run.barterDrops.reset();
  takeCharmAndLeave(w, pending, barter);
  return w.finish();
}

bool mayCut(const Run& run, int uid, const Catalog& catalog) {
  if (run.phase == "won" || run.phase == "lost" || run.bag.size() <= 1) return false;
  auto it = std::find_if(run.bag.begin(), run.bag.end(), [&](const SymbolInstance& s) { return s.uid == uid; });
  if (it == run.bag.end()) return false;
  const SymbolDef* def = catalog.symbol(it->kind);
  if (run.practice && !(def && def->dust)) return false;
  // A place's cuts count only during its visit, while removals work in any phase but won and lost.
  return (run.phase == "place" && run.cuts > 0) || run.removals > 0;
}

RunPtr cutSymbol(const RunPtr& input, int uid, const Catalog& catalog) {
  const Run& in = *input;
  if (!mayCut(in, uid, catalog)) return input;
  auto it = std::find_if(in.bag.begin(), in.bag.end(), [&](const SymbolInstance& s) { return s.uid == uid; });
  const bool burial = in.phase == "place" && in.cuts > 0;
  Run run = in;
  run.events.clear();
  if (burial) run.cuts -= 1;
  else run.removals -= 1;
  std::string kind = it->kind;
  // The iterator points into the input's bag; the copy has the same order, so the offset finds the
  // same symbol.
  run.bag.erase(run.bag.begin() + (it - in.bag.begin()));
  run.sawn += 1;
  run.events.push_back(took("cut", kind));
  return std::make_shared<const Run>(std::move(run));
}

std::optional<TradeView> tradeView(const Run& run, const Catalog& catalog) {
  const PlaceDef* place = currentPlace(run, catalog);
  if (!place) return std::nullopt;
  if (run.swap) {
    TradeView v{"swap", {}, {}};
    if (catalog.isTrophy(*run.swap)) {
      if (run.trophy) v.keys.push_back(*run.trophy);
    } else {
      for (const auto& c : run.charms)
        if (!run.barterDrops || !has(*run.barterDrops, c)) v.keys.push_back(c);
    }
    return v;
  }
  const std::string& does = place->does;
  if (does == "cut" && run.cuts > 0 && run.bag.size() > 1) return TradeView{does, bagGroups(run), {}};
  if ((does == "upgrade" || does == "double" || does == "transmute" || does == "forge" || does == "barter") &&
      run.picks > 0 && !run.offer.empty())
    return TradeView{does, run.offer, {}};
  if (does == "level-all") {
    TradeView v{does, {}, {}};
    // The merges are read back from the run's events, so this view is gone once an operation
    // clears them, as cutSymbol does.
    for (const auto& e : run.events)
      if (e.value("type", "") == "merged") v.merged.push_back({e.value("kind", ""), e.value("tier", 0)});
    if (!v.merged.empty()) return v;
  }
  return std::nullopt;
}

}  // namespace jamboree::rules
