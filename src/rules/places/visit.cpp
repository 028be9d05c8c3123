// Riding in: the Unmarked Door's pick, the price, the arrival summary and the
// place's arrival effect.
#include <algorithm>
#include <cmath>

#include "rules/fight/fight.hpp"
#include "rules/machine/machine.hpp"
#include "rules/machine/rig.hpp"
#include "rules/places/bag_trades.hpp"
#include "rules/places/place_work.hpp"
#include "rules/places/places.hpp"
#include "rules/prizes/draws.hpp"
#include "rules/random.hpp"
#include "rules/run/take_charm.hpp"
#include "rules/trail/trail.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

// A pct above 100 counts as 100 and a negative one as 0, so the boss can neither turn a risk into
// a gain nor add to it. An n of 15 at 50 gives 7.5, floored to 7.
int scaledRisk(double n, double trailBossPct) {
  return static_cast<int>(std::floor(n * (100 - std::clamp(trailBossPct, 0.0, 100.0)) / 100));
}

int charmSlots(const Run& run, const Catalog& catalog) { return tuning.MAX_CHARMS + rigOf(run, catalog).slots; }

std::string arrivalVisit(const Run& run) {
  if (run.phase != "place" || !run.place || !run.arrival) return "";
  // Built from figures taken before the price and from the trail so far, which takeOffer does not
  // alter, so the key holds through the visit's trades. The form is place@route/beaten/coins/bag,
  // such as inn@3/2/40/12.
  return *run.place + "@" + std::to_string(run.route.size()) + "/" + std::to_string(run.beaten) + "/" +
         std::to_string(run.arrival->before.coins) + "/" + std::to_string(run.arrival->before.bag);
}

bool arrivalShown(const Run& run, const std::optional<Json>& show) {
  const std::string visit = arrivalVisit(run);
  if (visit.empty()) return true;
  return show && show->is_object() && show->value("visit", "") == visit && show->value("done", false);
}

namespace {

int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// The figures the arrival summary compares. The spin is priced as the next
// fight will charge it, without the last fight's free spins, tax or rebate.
ArrivalFigures figures(const Run& run, const Catalog& catalog) {
  Run measured = run;
  measured.fight.freeSpins = 0;
  measured.fight.tax = 0;
  measured.fight.rebate = 0;
  // A health of 50 with hardPct 10 shows as 55. The steal figure adds the rage of the deals to
  // that of the omen.
  const OutlawDef& next = catalog.outlawAt(run.beaten);
  return {.coins = run.coins,
          .spin = spinCost(measured, catalog),
          .health = roundHalfUp(next.health * (1 + run.omen.hardPct / 100.0)),
          .bounty = upcomingBounty(run, catalog),
          .steal = run.deals.rage + run.omen.rage,
          .jams = run.deals.jams,
          .income = run.deals.income,
          .bag = static_cast<int>(run.bag.size())};
}

// The charm offer: charms not on the machine of at least `floor`, by rarity, then the sure epic.
std::vector<std::string> charmOffer(PlaceWork& w, const std::optional<std::string>& floor, int size) {
  const Catalog& c = w.catalog;
  // Without a floor the rank is -1, which every rarity reaches, so nothing is filtered out by it.
  int floorRank = floor ? rarityRank(c, *floor) : -1;
  std::vector<std::string> candidates;
  for (const auto& charm : c.charmList)
    if (std::find(w.run.charms.begin(), w.run.charms.end(), charm.id) == w.run.charms.end() &&
        rarityRank(c, charm.rarity) >= floorRank)
      candidates.push_back(charm.id);
  RarityOf rarityOf = [&c](const std::string& id) {
    const CharmDef* def = c.charm(id);
    return def ? def->rarity : std::string();
  };
  auto offer = drawByRarity(w.rng, c, candidates, rarityOf, size, w.run.beaten, w.mods);
  // No protected item is passed, so the charm in the last slot is the one a sure epic replaces.
  return sureEpic(w.rng, c, std::move(offer), candidates, rarityOf, w.run.beaten, w.mods, std::nullopt);
}

// Grows the machine within its limits; the board is emptied to the new size.
void grow(Run& run, bool row, bool reel) {
  if (row && run.rows < tuning.MAX_ROWS) run.rows += 1;
  if (reel && run.reels < tuning.MAX_REELS) run.reels += 1;
  run.grid.assign(static_cast<std::size_t>(run.reels * run.rows), std::nullopt);
}

void payThePrice(PlaceWork& w, const PlaceDef& place, std::vector<AddedSymbols>& added) {
  Run& run = w.run;
  const double boss = w.mods.trailBossPct;
  // Words apply in order, and tithe takes its share of the coins left by earlier ones: with no
  // Trail Boss, 50 coins under pay 10 then tithe 10 end at 36, the other way round at 35. Jam adds
  // the raw n, so the Trail Boss does not lessen it.
  for (const auto& word : place.words) {
    const double n = word.args.empty() ? 0 : word.args[0];
    const int s = scaledRisk(n, boss);
    if (word.name == "pay") run.coins = std::max(0, run.coins - s);
    else if (word.name == "tithe") run.coins -= static_cast<int>(std::floor(run.coins * s / 100.0));
    else if (word.name == "curse" && place.curse) {
      // Scaled twice, first floored and then rounded: 3 curses at a trailBossPct of 50 give 1, and
      // a curseX of 1.5 makes that 2.
      int count = roundHalfUp(s * w.mods.curseX);
      for (int i = 0; i < count; ++i) addToBag(run, *place.curse, 0, w.catalog);
      if (count > 0) added.push_back({*place.curse, count});
    } else if (word.name == "harder") run.omen.hardPct += s;
    else if (word.name == "enraged") run.omen.rage += s;
    else if (word.name == "blanker") run.deals.blankPct += s;
    else if (word.name == "spin-tax") run.deals.spinTax += s;
    else if (word.name == "haunt") run.deals.haunt += s;
    else if (word.name == "vendetta") run.deals.rage += s;
    else if (word.name == "jam") run.deals.jams += static_cast<int>(n);
  }
  run.coins = std::clamp(run.coins, 0, tuning.MAX_COINS);
}

// Some places take effect here and report it through events; others only fill offer, picks or cuts
// and leave the rest to takeOffer, openPlaceSaddlebag and cutSymbol. It must run after the price,
// so that offers built from the bag see the bag as the price left it.
void arrive(PlaceWork& w, const PlaceDef& place, const std::string& visited) {
  Run& run = w.run;
  const Catalog& c = w.catalog;
  const int itemOffer = place.offer.value_or(tuning.OFFER_SIZE) + static_cast<int>(w.mods.extraChoice + w.mods.lockpick);
  Json took{{"type", "took"}, {"kind", place.does}, {"place", visited}};
  const std::string& does = place.does;
  if (does == "symbol") {
    SaddlebagOptions o;
    o.size = place.offer.value_or(tuning.BOOSTER_SIZE) + static_cast<int>(w.mods.deepPockets);
    o.floor = place.rarity;
    o.minTier = w.mods.upgradedBags ? topTier() : place.amount;
    o.beaten = run.beaten;
    o.mods = w.mods;
    run.offer = drawSaddlebag(w.rng, c, o);
  } else if (does == "charm") {
    run.offer = charmOffer(w, place.rarity, itemOffer);
  } else if (does == "barter") {
    // Not a draw: every charm not carried is on offer, so no random number is used.
    run.offer.clear();
    for (const auto& charm : c.charmList)
      if (std::find(run.charms.begin(), run.charms.end(), charm.id) == run.charms.end()) run.offer.push_back(charm.id);
    run.picks = 1;
  } else if (does == "trophy") {
    run.offer = drawTrophies(w.rng, run, c, itemOffer);
  } else if (does == "upgrade") {
    run.offer = upgradeKeys(run, c);
    // At least one pick, since takeOffer refuses every merge at 0 picks.
    run.picks = std::max(1, place.amount);
  } else if (does == "cut") {
    run.cuts = place.amount;
  } else if (does == "double") {
    run.offer = bagGroups(run);
    run.picks = std::max(1, place.amount);
  } else if (does == "forge") {
    run.offer = forgeKeys(run, c);
    run.picks = place.amount;
  } else if (does == "transmute") {
    run.offer = transmuteKeys(run, c);
    run.picks = std::max(1, place.amount);
  } else if (does == "row" || does == "reel" || does == "machine") {
    Json grew{{"type", "grew"}, {"reels", run.reels}, {"rows", run.rows}};
    // A machine place is neither reel nor row, so both flags come out true; row grows only rows
    // and reel only reels.
    grow(run, does != "reel", does != "row");
    w.emit(took);
    w.emit(grew);
  } else if (does == "grow") {
    run.offer.clear();
    if (run.rows < tuning.MAX_ROWS) run.offer.push_back("row");
    if (run.reels < tuning.MAX_REELS) run.offer.push_back("reel");
    run.picks = 1;
  } else if (does == "coins") {
    run.coins = clampCoins(static_cast<long>(run.coins) + place.amount);
    w.emit(took);
  } else if (does == "level-all") {
    w.emit(took);
    // Keys are listed once per round, so copies merged in this round wait for the next unless
    // their group was listed too. Four copies at tier 0 become two at tier 1 with amount 1, and
    // one at tier 2 with amount 2, if the tiers go that far. An odd copy stays as it is.
    for (int round = 0; round < place.amount; ++round)
      for (const auto& key : upgradeKeys(run, c)) {
        auto k = parseOfferKey(key);
        while (mergePair(run, k->kind, k->tier, c)) w.emit(Json{{"type", "merged"}, {"kind", k->kind}, {"tier", k->tier + 1}});
      }
  } else if (does == "bounty") {
    run.omen.bountyX = std::max(run.omen.bountyX, static_cast<double>(place.amount));
    w.emit(took);
  } else if (does == "income") {
    run.deals.income += place.amount;
    w.emit(took);
  } else if (does == "duel") {
    bool won = nextRandom(w.rng) * 100 < place.chance;
    int before = run.coins;
    if (won) {
      run.coins = clampCoins(static_cast<long>(run.coins) + place.amount);
      run.offer = charmOffer(w, std::nullopt, itemOffer);
    } else {
      // The loss is capped by the coins held: a stake of 10 with 6 coins takes 6, and the event
      // reports -6. The offer stays empty, so there is no charm to take.
      run.coins -= std::min(place.stake, run.coins);
    }
    run.gamble = won ? "won" : "lost";
    w.emit(Json{{"type", "gamble"}, {"won", won}, {"coins", run.coins - before}});
  } else {
    w.emit(took);
  }
}

}  // namespace

RunPtr goToPlace(const RunPtr& input, const std::string& id, const Catalog& catalog) {
  const Run& in = *input;
  if (in.phase != "map") return input;
  auto choices = forkChoices(in);
  if (std::find(choices.begin(), choices.end(), id) == choices.end()) return input;
  const PlaceDef* chosen = catalog.place(id);
  if (!chosen) return input;

  // The Unmarked Door leads to any place the machine can still take, drawn evenly from a copy of the seed.
  const PlaceDef* place = chosen;
  if (chosen->does == "mystery") {
    std::vector<const PlaceDef*> doors;
    for (const auto& p : catalog.placeList)
      if (p.does != "mystery" && growthFits(p, tuning.MAX_ROWS - in.rows, tuning.MAX_REELS - in.reels)) doors.push_back(&p);
    if (doors.empty()) return input;
    // Drawing from a copy leaves the run's seed as it was, and the same run opens the same door
    // each time it is tried.
    RandomHolder copy{in.seed};
    place = doors[static_cast<std::size_t>(randomIndex(copy, static_cast<int>(doors.size())))];
  }

  PlaceWork w(in, catalog);
  Run& run = w.run;
  const int fork = currentFork(in);
  // At fork 2 the route keeps two entries and id becomes the third, so anything beyond the current
  // fork is dropped.
  run.route.resize(static_cast<std::size_t>(std::max(0, fork)));
  run.route.push_back(id);
  run.phase = "place";
  // The route keeps the id that was chosen, a mystery door included, while place holds where it
  // led.
  run.place = place->id;
  run.offer.clear();
  run.picks = 0;
  run.cuts = 0;
  run.gamble.reset();
  run.swap.reset();
  run.barterDrops.reset();

  Arrival arrival;
  arrival.before = figures(run, catalog);
  payThePrice(w, *place, arrival.added);
  const int bagAfterPrice = static_cast<int>(run.bag.size());
  arrive(w, *place, place->id);
  arrival.after = figures(run, catalog);
  // The bag count is put back to the one after the price, so the summary shows added curses but
  // not what the place itself merged.
  arrival.after.bag = bagAfterPrice;
  run.arrival = std::move(arrival);
  return w.finish();
}

}  // namespace jamboree::rules
