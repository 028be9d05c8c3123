/*
 * Loads a saved run in three passes over a copy of the JSON. bringForward first rewrites names and
 * lists from older saves, runFromJson then turns the result into a Run, and brokenInvariant checks
 * the ties between fields that no single field shows. A run that passes gets its missing values
 * filled in, such as the forks, a spin's base or the outlaw's health. A failed check in any pass
 * ends in an empty result with the reason in why. The order matters: renaming must precede
 * reading, and the grid's size must be confirmed before the rounds index into it.
 */
#include "rules/run/load_stored_run.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "rules/run/run_json.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

using namespace stored;

namespace {

// ------------------------------------------------ bringing older saves forward
// These work on the raw JSON and touch only values of the expected type, so a
// damaged save reaches the checks unchanged.

bool isString(const Json& o, const char* key) { return o.is_object() && o.contains(key) && o[key].is_string(); }

// Replaces exact matches in place and leaves other items alone. Each item is looked up once, so a
// new name is not itself renamed again in the same call.
void renameIn(Json& list, const std::map<std::string, std::string>& names) {
  if (!list.is_array()) return;
  for (auto& item : list)
    if (item.is_string()) {
      auto it = names.find(item.get<std::string>());
      if (it != names.end()) item = it->second;
    }
}

// A run standing at one of these is sent to the map, while the same names in the trail and route
// are swapped for living places further down.
const std::set<std::string> kRetiredPlaces{"boot-hill", "faro-table", "gunsmith"};
// twelve-gauge is listed although it lives on as a trophy, so code that erases by this list must
// first save it or make an exception for it.
const std::vector<std::string> kRetiredCharms{"pocket-watch", "twelve-gauge", "saddlebags", "hair-trigger",
                                              "canteen", "lockpick", "undertakers-ledger", "long-rider"};

bool retiredCharm(const Json& v) {
  return v.is_string() &&
         std::find(kRetiredCharms.begin(), kRetiredCharms.end(), v.get<std::string>()) != kRetiredCharms.end();
}

// Rebuilds the list from the items the test does not match, keeping their order. Anything but a
// list is left as it is.
void eraseIf(Json& list, const std::function<bool(const Json&)>& pred) {
  if (!list.is_array()) return;
  Json kept = Json::array();
  for (auto& item : list)
    if (!pred(item)) kept.push_back(item);
  list = kept;
}

// A retired symbol copy brought forward: false when it disappears.
bool bringSymbolForward(Json& sym) {
  // Without a text kind the symbol is kept untouched, and true here means only that it stays.
  if (!isString(sym, "kind")) return true;
  std::string kind = sym["kind"].get<std::string>();
  if (kind == "turquoise") sym["kind"] = "diamond";
  else if (kind == "saguaro") sym["kind"] = "prickly-pear";
  else if (kind == "mine") return false;
  else if (kind == "last-rites-gold" && sym.contains("bonus") && sym["bonus"].is_number()) {
    // The old bonus becomes a coin value one higher: a bonus of 4 gives a gold-nugget with bonus 0
    // and coinValue 5. numberJson stores that 5 as a whole number.
    double old = sym["bonus"].get<double>();
    sym["kind"] = "gold-nugget";
    sym["bonus"] = 0;
    sym["coinValue"] = numberJson(old + 1);
  }
  return true;
}

// A symbol that disappears leaves a null cell behind. Erasing it would shift the later cells and
// leave the grid too short for the machine.
void bringBoardForward(Json& grid) {
  if (!grid.is_array()) return;
  for (auto& cell : grid)
    if (cell.is_object() && !bringSymbolForward(cell)) cell = nullptr;
}

// Walks each log's plays and updates the grid of each; logs or plays of another shape are skipped.
void bringTurnLogsForward(Json& logs) {
  if (!logs.is_array()) return;
  for (auto& log : logs) {
    if (!log.is_object() || !log.contains("plays") || !log["plays"].is_array()) continue;
    for (auto& play : log["plays"])
      if (play.is_object() && play.contains("grid")) bringBoardForward(play["grid"]);
  }
}

// An offer `{kind}:{tier}` brought forward: false when it disappears.
bool bringOfferForward(Json& offer) {
  // turquoise:2 becomes diamond:2, with the colon and tier carried over in rest, and mine:2 is
  // dropped. An offer without a colon is left as it is.
  if (!offer.is_string()) return true;
  std::string text = offer.get<std::string>();
  auto colon = text.find(':');
  if (colon == std::string::npos) return true;
  std::string kind = text.substr(0, colon), rest = text.substr(colon);
  if (kind == "mine") return false;
  if (kind == "turquoise") offer = "diamond" + rest;
  else if (kind == "saguaro") offer = "prickly-pear" + rest;
  return true;
}

// The order of steps counts: the place is tested under its old name before any renaming, and the
// twelve-gauge is moved to the trophy before the retired charms are erased.
void bringForward(Json& run, const Catalog& catalog) {
  if (!run.is_object()) return;
  // A run standing at a retired place goes back to the map.
  if (isString(run, "place") && kRetiredPlaces.count(run["place"].get<std::string>())) {
    // Phase and place change together with offer, picks and swap, so nothing from the retired
    // place remains open on the map.
    run["phase"] = "map";
    run["place"] = nullptr;
    run["offer"] = Json::array();
    run["picks"] = 0;
    run["swap"] = nullptr;
  }
  // The tent revival became the cemetery.
  const std::map<std::string, std::string> revival{{"tent-revival", "cemetery"}};
  if (run.contains("trail") && run["trail"].is_array())
    for (auto& fork : run["trail"]) renameIn(fork, revival);
  if (run.contains("route")) renameIn(run["route"], revival);
  if (isString(run, "place") && run["place"] == "tent-revival") run["place"] = "cemetery";
  // The twelve-gauge moved from the charms to the trophies.
  if (run.contains("charms") && run["charms"].is_array()) {
    bool has = std::any_of(run["charms"].begin(), run["charms"].end(),
                           [](const Json& c) { return c.is_string() && c == "twelve-gauge"; });
    // A trophy of null counts as none. When another trophy is already held it stays, and the
    // twelve-gauge is simply lost with the retired charms below.
    bool hasTrophy = run.contains("trophy") && !run["trophy"].is_null();
    if (has && !hasTrophy) run["trophy"] = "twelve-gauge";
  }
  // Retired places in the trail and route, then no place twice in one fork.
  const std::map<std::string, std::string> retired{
      {"boot-hill", "strangers-bargain"}, {"faro-table", "bank"}, {"gunsmith", "wheelwright"}};
  if (run.contains("trail") && run["trail"].is_array()) {
    for (auto& fork : run["trail"]) {
      renameIn(fork, retired);
      if (!fork.is_array()) continue;
      // Renaming can make two choices equal: bank and faro-table become bank twice, and the second
      // then turns into trading-post. The set starts afresh for each fork, so the same place may
      // appear in different forks.
      std::set<std::string> seen;
      for (auto& id : fork) {
        if (!id.is_string()) continue;
        if (!seen.insert(id.get<std::string>()).second) id = "trading-post";
      }
    }
  }
  if (run.contains("route")) renameIn(run["route"], retired);
  // Retired charms.
  if (run.contains("charms")) eraseIf(run["charms"], retiredCharm);
  // barterDrops loses the retired charms in the same way as the charms held.
  if (run.contains("barterDrops")) eraseIf(run["barterDrops"], retiredCharm);
  if (run.contains("offer"))
    eraseIf(run["offer"], [&](const Json& v) { return retiredCharm(v) && !catalog.isTrophy(v.get<std::string>()); });
  // A pending swap for a retired charm is cancelled with null, not replaced by another charm.
  if (run.contains("swap") && retiredCharm(run["swap"])) run["swap"] = nullptr;
  // Retired symbols.
  if (run.contains("bag") && run["bag"].is_array()) {
    // Unlike a board, the bag has no fixed positions, so a symbol that disappears is left out
    // altogether.
    Json kept = Json::array();
    for (auto& sym : run["bag"])
      if (bringSymbolForward(sym)) kept.push_back(sym);
    run["bag"] = kept;
  }
  if (run.contains("grid")) bringBoardForward(run["grid"]);
  if (run.contains("fight") && run["fight"].is_object()) {
    Json& fight = run["fight"];
    if (fight.contains("log")) bringTurnLogsForward(fight["log"]);
    if (fight.contains("draft") && fight["draft"].is_object()) {
      // The draft is a single log, so it is wrapped in a list of one for the same walker. The list
      // holds a copy, which is why the result is written back.
      Json one = Json::array({fight["draft"]});
      bringTurnLogsForward(one);
      fight["draft"] = one[0];
    }
  }
  if (run.contains("fights") && run["fights"].is_array())
    for (auto& f : run["fights"])
      if (f.is_object() && f.contains("turns")) bringTurnLogsForward(f["turns"]);
  // The retired charms are already gone from the offer; this second pass deals with symbol offers
  // of the form kind:tier.
  if (run.contains("offer") && run["offer"].is_array()) {
    Json kept = Json::array();
    for (auto& offer : run["offer"])
      if (bringOfferForward(offer)) kept.push_back(offer);
    run["offer"] = kept;
  }
}

// ------------------------------------------------ the invariants

const std::map<std::string, std::string>& roundOfPhase() {
  // Pairs each bonus phase with the one round field it must hold; a phase not listed here may hold
  // none. A new bonus needs its entry, or its round counts as outside its phase.
  static const std::map<std::string, std::string> map{
      {"buffalo-spin", "spinRound"}, {"buffalo-blast", "blastRound"}, {"buffalo-hunt", "huntRound"},
      {"stampede", "stampedeRound"}, {"buffalo-jump", "buffaloRound"}, {"big-sky", "skyRound"},
      {"drop", "dropRound"},         {"quick-draw", "duelRound"},     {"gold-rush", "rushRound"}};
  return map;
}

// The bonus rounds' own invariants, beyond the shape their reading checks.
std::string brokenRound(const Run& run, const Catalog& catalog) {
  // Gives the first broken rule as text, or an empty string. It relies on brokenInvariant having
  // matched the run's grid to the machine, since the sticky slots below index into that grid.
  const int cells = run.reels * run.rows;
  if (const auto& s = run.spinRound) {
    if (s->wedges.empty()) return "a buffalo spin without wedges";
    // Landings count from 0, so 8 wedges allow 0 to 7.
    if (s->landed && *s->landed >= static_cast<int>(s->wedges.size())) return "a buffalo spin landed past its wedges";
  }
  if (const auto& b = run.blastRound) {
    if (static_cast<int>(b->grid.size()) != cells) return "a blast grid that does not fit the machine";
    int multipliers = 0;
    for (const auto& cell : b->grid)
      if (cell && cell->kind == "blast-multiplier") ++multipliers;
    if (multipliers != 1) return "a blast grid without exactly one blast multiplier";
    // The sum is checked only once a choice is made. A row of 3 shoot, a column of 2 guard and one
    // link of 4 pays need totals of exactly 3, 2 and 4.
    if (b->chosen) {
      Amounts sum = b->row;
      auto add = [&](const Amounts& a) { sum = {sum.shoot + a.shoot, sum.guard + a.guard, sum.pays + a.pays}; };
      add(b->column);
      for (const auto& link : b->chain) add(link.amounts);
      if (!(sum == b->totals)) return "blast totals that do not add up";
    }
  }
  if (const auto& h = run.huntRound) {
    // The size is settled first because the picks below are used as indexes into the deck.
    if (static_cast<int>(h->deck.size()) != cells) return "a hunt deck without one card per cell";
    std::set<int> distinct(h->picked.begin(), h->picked.end());
    // The set drops repeats, so a smaller set than list means a cell was picked twice.
    if (distinct.size() != h->picked.size() || static_cast<int>(h->picked.size()) > h->shots)
      return "hunt picks that repeat or outnumber the shots";
    // This tests whether banked is stored at all, not its value, so even a stored false skips the
    // comparison.
    if (!h->banked) {
      Amounts want;
      for (int slot : h->picked) {
        const auto& card = h->deck[static_cast<std::size_t>(slot)];
        // Golden and empty cells add no amounts, and neither does a spooked card. With shoot worth
        // 4, picks of shoot, shoot and a golden cell need totals of 8 shoot.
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
    // Reading has refused negative landings, so only the upper end is left to check.
    for (int landed : d->landed)
      if (landed >= static_cast<int>(d->buckets.size())) return "a drop landing outside its buckets";
    if (static_cast<int>(d->landed.size()) > d->balls) return "more drop landings than balls";
  }
  if (const auto& g = run.rushRound) {
    for (int slot : g->sticky) {
      const Cell& cell = run.grid[static_cast<std::size_t>(slot)];
      // An empty cell and a kind the catalog lacks both give no definition, and fail like a symbol
      // that is not wild.
      const SymbolDef* def = cell ? catalog.symbol(cell->kind) : nullptr;
      if (!def || !def->wild) return "a sticky gold-rush cell without a wild";
    }
  }
  if (const auto& s = run.skyRound) {
    // The reel is compared first, so its tower is looked up only when it exists. With towers of 4
    // and 5 cells, hit [1, 4] passes and [1, 5] fails.
    for (const auto& [reel, index] : s->hits)
      if (reel >= static_cast<int>(s->reels.size()) || index >= static_cast<int>(s->reels[static_cast<std::size_t>(reel)].size()))
        return "a big-sky hit outside its towers";
  }
  if (const auto& s = run.stampedeRound) {
    std::set<int> slots;
    for (const auto& lock : s->locked)
      if (!slots.insert(lock.slot).second) return "a stampede cell locked twice";
  }
  return {};
}


}  // namespace

// Returns the first broken rule in words, or an empty string when all hold. The grid's size is
// checked before brokenRound is called, which indexes the grid without a check of its own.
std::string brokenInvariant(const Run& run, const Catalog& catalog) {
  std::set<int> uids;
  for (const auto& sym : run.bag) {
    // New symbols take their uid from nextUid, so one already at or past it could later be given
    // out twice.
    if (sym.uid >= run.nextUid) return "a symbol uid at or past nextUid";
    if (!uids.insert(sym.uid).second) return "a symbol uid twice in the bag";
  }
  if (static_cast<int>(run.grid.size()) != run.reels * run.rows) return "the grid does not fit the machine";
  for (int reel : run.held)
    if (reel >= run.reels) return "a held reel outside the machine";
  const auto& phaseRounds = roundOfPhase();
  auto own = phaseRounds.find(run.phase);
  // Works both ways for every round field: the phase's own round must be there and no other may
  // be. In big-sky a missing skyRound fails, and so does a leftover dropRound.
  for (const auto& name : bonusRoundFields()) {
    bool has = hasRound(run, name);
    bool wanted = own != phaseRounds.end() && own->second == name;
    if (has != wanted) return wanted ? "a bonus phase without its round" : "a bonus round outside its phase";
  }
  if (std::string why = brokenRound(run, catalog); !why.empty()) return why;
  if (run.wheel.has_value() != (run.phase == "wheel")) return "a wheel phase without its wheel, or a wheel out of it";
  if (const auto& wheel = run.wheel) {
    // A wheel is only ever offered to a purse short of the spin, and shows at
    // most WHEEL_MAX_WEDGES wedges, some but not all of them lucky.
    if (wheel->coins >= wheel->cost) return "a wheel for a purse that pays the spin";
    if (wheel->wedges > tuning.WHEEL_MAX_WEDGES) return "a wheel of more wedges than a wheel has";
    if (wheel->lucky >= wheel->wedges) return "a wheel without an unlucky wedge";
    // Landings count from 0, so with 6 wedges the last one is 5.
    if (wheel->landed && *wheel->landed >= wheel->wedges) return "a wheel landed past its wedges";
  }
  return {};
}

// Adds up the worth of the bag's symbols: cowboy goes to shoot, desert to guard and gold to pays,
// gold having its own table by rarity. Other suits and unknown kinds count for nothing.
Amounts bagWorth(const Run& run, const Catalog& catalog, const Modifiers& mods) {
  double shoot = 0, guard = 0, pays = 0;
  for (const auto& sym : run.bag) {
    const SymbolDef* def = catalog.symbol(sym.kind);
    if (!def) continue;
    double worth;
    if (def->suit == "gold") worth = tuning.BONUS_PAYS_WORTH.of(def->rarity);
    else if (def->suit == "cowboy" || def->suit == "desert") worth = tuning.BONUS_WORTH.of(def->rarity);
    else continue;
    worth *= tierMultiplier(sym.tierNumber()) * mods.worthX;
    if (def->suit == "cowboy") shoot += worth;
    else if (def->suit == "desert") guard += worth;
    else pays += worth;
  }
  // Rounding waits for the full sum, so two worths of 1.5 give 3 and not 2. The 1e-9 keeps a sum
  // that comes out as 2.9999999999 from dropping to 2. guardPct is a percentage: 12 guard at 50
  // gives 6.
  return {static_cast<int>(std::floor(shoot + 1e-9)), static_cast<int>(std::floor(guard * mods.guardPct / 100 + 1e-9)),
          static_cast<int>(std::floor(pays + 1e-9))};
}

// Returns the run, or nothing with the reason in why, which may be null. The caller's JSON stays
// unchanged, since the older names are rewritten in a copy.
std::optional<Run> loadStoredRun(const Json& value, const Catalog& catalog, std::string* why) {
  try {
    Json raw = value;
    bringForward(raw, catalog);
    // Noted from the JSON, because the repairs below must tell absent forks from stored ones.
    bool hadForks = raw.is_object() && raw.contains("forks");
    Run run = runFromJson(raw, catalog);
    if (std::string broken = brokenInvariant(run, catalog); !broken.empty()) fail(broken);

    // A run from before the forks were stored takes the first trail's counts.
    if (!hadForks) run.forks = {1, 2, 2, 2, 1, 1, 1};
    // A stampede's coins not yet banked leave the purse again.
    if (run.stampedeRound && !run.stampedeRound->banked.value_or(false)) {
      // A purse of 50 with 20 unbanked coins goes back to 30, and never below 0. Marking the round
      // banked keeps the next load from taking them again.
      run.coins = std::max(0, run.coins - run.stampedeRound->coins);
      run.stampedeRound->banked = true;
    }
    // A buffalo spin without a base takes the bag's worth.
    if (run.spinRound && !run.spinRound->base) {
      // A catalog without a modifiers function falls back to the default Modifiers.
      Modifiers mods = catalog.modifiers ? catalog.modifiers(run) : Modifiers{};
      run.spinRound->base = bagWorth(run, catalog, mods);
    }
    // An old trail one stretch short is completed from a copy of the seed.
    int total = 0;
    // The counts above add up to 10 with a last fork of 1, so an old trail of 9 counts as one
    // stretch short.
    for (int n : run.forks) total += n;
    if (!hadForks && !run.forks.empty() && static_cast<int>(run.trail.size()) == total - run.forks.back() &&
        catalog.drawTrail) {
      auto drawn = catalog.drawTrail(run.seed, run.forks);
      // Only the missing tail is taken from the drawn trail; the places already stored keep their
      // order.
      for (std::size_t i = run.trail.size(); i < drawn.size() && static_cast<int>(run.trail.size()) < total; ++i)
        run.trail.push_back(drawn[i]);
    }
    // A trail shorter than its forks is unplayable.
    if (static_cast<int>(run.trail.size()) < total) fail("the trail is shorter than its forks");
    // The fought outlaw's health stands in for a missing maxHp.
    if (!run.fight.maxHp) {
      // A negative index means the practice target. One past the catalog's outlaws gives 0, and
      // maxHp is then left unset.
      int health = run.fight.outlaw < 0 ? catalog.practiceHealth
                   : run.fight.outlaw < static_cast<int>(catalog.outlaws.size())
                       ? catalog.outlaws[static_cast<std::size_t>(run.fight.outlaw)].health
                       : 0;
      if (health > 0) run.fight.maxHp = health;
    }
    run.events.clear();
    return run;
  } catch (const Invalid& e) {
    // Covers the strict readers and the broken invariants, whose text becomes the reason as it
    // stands.
    if (why) *why = e.what();
  } catch (const nlohmann::json::exception& e) {
    // The JSON library throws its own types on a wrong access, so they need a separate catch to
    // end in the same empty result.
    if (why) *why = e.what();
  }
  return std::nullopt;
}

}  // namespace jamboree::rules
