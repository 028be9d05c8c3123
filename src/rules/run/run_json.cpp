/*
 * Turns the run, the lifetime record and the settings into JSON, and builds them again from JSON
 * while checking types, ranges and catalog ids. Both halves work from the bottom up: converters
 * for symbols, amounts and turns serve the fight's, and these serve runToJson and runFromJson. The
 * halves share nothing but the key names, so a field added to one must be added to the other. A
 * reader meets an absent key with a default, an unset value or a call to fail, which the code
 * relies on never returning. Bonus rounds go through a separate pair of functions.
 */
#include "rules/run/run_json.hpp"

#include <algorithm>

#include "rules/run/bonus_rounds_json.hpp"
#include "rules/run/json_object.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

using namespace stored;

// ---------------------------------------------------------------- writing

namespace {

// None is written as null and the key stays in the object; idOrNone reads null and an absent key
// alike.
Json optionalText(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

Json figuresToJson(const TurnFigures& f) { return Json{{"coins", f.coins}, {"hp", f.hp}, {"bounty", f.bounty}}; }

Json intMap(const std::map<std::string, int>& m) {
  // Starting from an object makes an empty map come out as {}; a plain Json would stay null.
  Json out = Json::object();
  for (const auto& [k, v] : m) out[k] = v;
  return out;
}

// Both sides of the visit use the same eight keys, so one lambda writes them, as one lambda reads
// them in arrivalFrom.
Json arrivalToJson(const Arrival& a) {
  auto figures = [](const ArrivalFigures& f) {
    return Json{{"coins", f.coins}, {"spin", f.spin},     {"health", f.health}, {"bounty", f.bounty},
                {"steal", f.steal}, {"jams", f.jams},     {"income", f.income}, {"bag", f.bag}};
  };
  // Begun as an array so that no added symbols gives [] and not null. The other lists built by
  // push_back below start the same way for the same reason.
  Json added = Json::array();
  for (const auto& x : a.added) added.push_back(Json{{"kind", x.kind}, {"count", x.count}});
  return Json{{"before", figures(a.before)}, {"after", figures(a.after)}, {"added", added}};
}

Json fightToJson(const FightRecord& f) {
  // nlohmann makes an object of a braced list only when each element is a pair that starts with
  // text. One element of another shape would turn the whole value into an array, so conditional
  // fields are set one by one afterwards.
  Json o{{"outlaw", f.outlaw}, {"hp", f.hp}, {"fury", f.fury}, {"turn", f.turn}, {"rage", f.rage},
         {"respins", f.respins}, {"primed", f.primed}, {"tax", f.tax}, {"freeSpins", f.freeSpins},
         {"hearts", f.hearts}, {"blinding", f.blinding}, {"blind", f.blind}, {"enraged", f.enraged},
         {"dozing", f.dozing}, {"snubbing", f.snubbing}, {"snub", f.snub},
         {"bountyX", numberJson(f.bountyX)}, {"spun", f.spun}, {"switches", f.switches},
         {"nudges", f.nudges}, {"nudged", f.nudged}, {"holds", f.holds}, {"rerolls", f.rerolls},
         {"herded", f.herded}, {"armor", f.armor}, {"rebate", f.rebate}, {"second", f.second},
         {"echo", amountsToJson(f.echo)}, {"broken", f.broken}, {"veins", intMap(f.veins)},
         {"spent", f.spent}, {"buffs", intMap(f.buffs)}, {"playedWilds", f.playedWilds},
         {"wheeled", f.wheeled}, {"turnedAway", f.turnedAway}, {"gaugeReload", f.gaugeReload},
         {"gaugeBlanks", f.gaugeBlanks}};
  // Left out when unset, so that reading gives back none and not a made-up maximum.
  if (f.maxHp) o["maxHp"] = *f.maxHp;
  Json combo{{"step", f.combo.step}, {"guard", f.combo.guard}, {"braced", f.combo.braced}};
  // The three factors are written only when set. An unset factor thus stays apart from one that
  // happens to be 0 or 1, and fightFrom leaves it unset again.
  if (f.combo.attack) combo["attack"] = numberJson(*f.combo.attack);
  if (f.combo.coins) combo["coins"] = numberJson(*f.combo.coins);
  if (f.combo.weakness) combo["weakness"] = numberJson(*f.combo.weakness);
  o["combo"] = combo;
  Json pins = Json::array();
  for (const auto& p : f.pins) pins.push_back(Json{{"slot", p.slot}, {"sym", symbolToJson(p.sym)}, {"left", p.left}});
  o["pins"] = pins;
  Json log = Json::array();
  for (const auto& t : f.log) log.push_back(turnLogToJson(t));
  o["log"] = log;
  // The unfinished turn has the same form as a logged one; null stands for no turn under way.
  o["draft"] = f.draft ? turnLogToJson(*f.draft) : Json(nullptr);
  return o;
}

}  // namespace

Json amountsToJson(const Amounts& a) { return Json{{"shoot", a.shoot}, {"guard", a.guard}, {"pays", a.pays}}; }

// Keys go in alphabetically: bonus, coinValue, kind, tier, uid, used. A new field belongs at its
// place in that row, since each insert is hinted at the end of the map. Skipping an unset
// coinValue or tier does not disturb the order.
Json symbolToJson(const SymbolInstance& sym) {
  SortedObject o;  // every landed cell writes one: in its keys' order
  o.add("bonus", sym.bonus);
  if (sym.coinValue) o.add("coinValue", *sym.coinValue);
  o.add("kind", sym.kind);
  if (sym.tier) o.add("tier", *sym.tier);
  // done moves the map out, so nothing may be added to the object after it.
  return o.add("uid", sym.uid).add("used", sym.used).done();
}

// An empty cell is written as null and not skipped, because a cell's position in the list is its
// index on the board.
Json gridToJson(const Grid& grid) {
  Json out = Json::array();
  for (const auto& cell : grid) out.push_back(cell ? symbolToJson(*cell) : Json(nullptr));
  return out;
}

Json ledgerToJson(const Ledger& ledger) {
  // std::map iterates in key order, which gives guard, pays, shoot, whatever order the amounts
  // were entered in.
  SortedObject why;  // the ledger's amounts are in order already, as are an entry's keys
  for (const auto& [amount, entries] : ledger) {
    Json list = Json::array();
    // Room for all entries is taken at once, so the list does not regrow while it is filled.
    // get_ref reaches the array inside the Json and needs it to be an array already, which
    // Json::array() on the line above ensures.
    list.get_ref<Json::array_t&>().reserve(entries.size());
    // Each entry's keys go in as id, n, op, again alphabetically. The op is one char and is stored
    // as a text of length one; ledgerFrom takes its first char back.
    for (const auto& e : entries)
      list.push_back(SortedObject().add("id", e.id).add("n", numberJson(e.n)).add("op", std::string(1, e.op)).done());
    why.add(amount.c_str(), std::move(list));
  }
  return why.done();
}

// Writes one fired line. A slot's amounts are doubles and go through numberJson, while the extra
// amounts are whole numbers. A slot without a ledger has no "why" key, and a play that has no hit
// has no "hit" key.
Json playToJson(const PlayRecord& p) {
  Json slots = Json::array();
  for (const auto& s : p.slots) {
    Json o{{"slot", s.slot}, {"shoot", numberJson(s.shoot)}, {"guard", numberJson(s.guard)},
           {"pays", numberJson(s.pays)}, {"hex", s.hex}};
    if (s.why) o["why"] = ledgerToJson(*s.why);
    slots.push_back(o);
  }
  Json o{{"grid", gridToJson(p.grid)}, {"rows", p.rows}, {"path", p.path}, {"slots", slots},
         {"extra", amountsToJson(p.extra)}};
  if (p.hit)
    o["hit"] = Json{{"shot", p.hit->shot}, {"open", p.hit->open}, {"blocked", p.hit->blocked}, {"damage", p.hit->damage}};
  return o;
}

// The moves keep their order in "did"; each is a name with its number, and the number is written
// even when it is 0.
Json replyToJson(const Reply& r) {
  Json did = Json::array();
  for (const auto& m : r.did) did.push_back(Json{{"move", m.move}, {"n", m.n}});
  return Json{{"text", r.text},       {"stole", r.stole},         {"blocked", r.blocked}, {"healed", r.healed},
              {"reflected", r.reflected}, {"spare", r.spare}, {"did", did}};
}

// Serves the fight's log, its draft turn and the turns of the past fights, so a change of form
// here touches all three. A missing reply is written as null, which turnLogFrom reads as none.
Json turnLogToJson(const TurnLog& t) {
  Json plays = Json::array();
  for (const auto& p : t.plays) plays.push_back(playToJson(p));
  Json bonuses = Json::array();
  for (const auto& b : t.bonuses) bonuses.push_back(Json{{"id", b.id}, {"totals", amountsToJson(b.totals)}});
  Json coins = Json::array();
  for (const auto& c : t.coins) coins.push_back(Json{{"id", c.id}, {"n", c.n}});
  return Json{{"turn", t.turn},     {"before", figuresToJson(t.before)}, {"after", figuresToJson(t.after)},
              {"maxHp", t.maxHp},   {"bonuses", bonuses},               {"plays", plays},
              {"reply", t.reply ? replyToJson(*t.reply) : Json(nullptr)},   {"coins", coins}};
}

// Fields that always have a value go into the first braced list, with null for an unset trophy,
// place, swap or gamble. Parts built in loops and optional parts follow as single assignments. The
// run's events are not written at all.
Json runToJson(const Run& r) {
  Json o{{"seed", r.seed}, {"origin", r.origin}, {"gunslinger", r.gunslinger}, {"practice", r.practice},
         {"heat", r.heat}, {"phase", r.phase}, {"coins", r.coins}, {"bet", r.bet}, {"charge", r.charge},
         {"tokens", r.tokens}, {"nextUid", r.nextUid}, {"reels", r.reels}, {"rows", r.rows},
         {"held", r.held}, {"charms", r.charms}, {"trophy", optionalText(r.trophy)},
         {"fight", fightToJson(r.fight)}, {"beaten", r.beaten}, {"forks", r.forks}, {"trail", r.trail.items()},
         {"route", r.route}, {"place", optionalText(r.place)}, {"offer", r.offer}, {"picks", r.picks},
         {"swap", optionalText(r.swap)}, {"cuts", r.cuts}, {"removals", r.removals},
         {"gamble", optionalText(r.gamble)}, {"lastStand", r.lastStand}, {"locked", r.locked},
         {"spins", r.spins}, {"bestHit", r.bestHit}, {"burnt", r.burnt}, {"sawn", r.sawn},
         {"played", intMap(r.played)}};
  Json bag = Json::array();
  for (const auto& s : r.bag) bag.push_back(symbolToJson(s));
  o["bag"] = bag;
  o["grid"] = gridToJson(r.grid);
  // No gauge round means no key, unlike the wheel below, which is written as null. runFromJson
  // checks the wheel for null but not the gauge round, so the two forms should not be swapped.
  if (r.gaugeRound)
    o["gaugeRound"] = Json{{"paths", r.gaugeRound->paths}, {"index", r.gaugeRound->index}, {"lull", r.gaugeRound->lull}};
  roundsToJson(r, o);
  // An empty list and no list are different states: the first is written as [], the second leaves
  // the key out.
  if (r.barterDrops) o["barterDrops"] = *r.barterDrops;
  if (r.arrival) o["arrival"] = arrivalToJson(*r.arrival);
  o["deals"] = Json{{"blankPct", r.deals.blankPct}, {"spinTax", r.deals.spinTax}, {"haunt", r.deals.haunt},
                    {"income", r.deals.income},     {"rage", r.deals.rage},       {"jams", r.deals.jams}};
  o["omen"] = Json{{"hardPct", r.omen.hardPct}, {"rage", r.omen.rage}, {"bountyX", numberJson(r.omen.bountyX)}};
  if (r.wheel) {
    // landed is null until it has a value, because 0 is a valid landing and could not stand for
    // none.
    o["wheel"] = Json{{"coins", r.wheel->coins}, {"cost", r.wheel->cost}, {"wedges", r.wheel->wedges},
                      {"lucky", r.wheel->lucky}, {"landed", r.wheel->landed ? Json(*r.wheel->landed) : Json(nullptr)}};
  } else {
    o["wheel"] = nullptr;
  }
  // As with the barter drops, a run with a list of no fights writes [], and one without a list
  // writes nothing. Within an entry, reward, bounty and interest are likewise written only when
  // set, so 0 keeps its own meaning.
  if (r.fights) {
    Json fights = Json::array();
    for (const auto& f : *r.fights) {
      Json turns = Json::array();
      for (const auto& t : f.turns) turns.push_back(turnLogToJson(t));
      Json e{{"outlaw", f.outlaw}, {"turns", turns}};
      if (f.reward) e["reward"] = *f.reward;
      if (f.bounty) e["bounty"] = *f.bounty;
      if (f.interest) e["interest"] = *f.interest;
      fights.push_back(e);
    }
    o["fights"] = fights;
  }
  // These last fields are all optional and simply absent when unset. For the two flags that leaves
  // three states: true, false and not recorded.
  if (r.startedAt) o["startedAt"] = *r.startedAt;
  if (r.endedAt) o["endedAt"] = *r.endedAt;
  if (r.playedMs) o["playedMs"] = *r.playedMs;
  if (r.starred) o["starred"] = *r.starred;
  if (r.cardSeen) o["cardSeen"] = *r.cardSeen;
  if (r.abandoned) o["abandoned"] = *r.abandoned;
  return o;
}

Json metaToJson(const Meta& m) {
  Json o{{"runs", m.runs}, {"wins", m.wins},     {"furthest", m.furthest}, {"bestHit", m.bestHit},
         {"tutored", m.tutored}, {"downed", m.downed}, {"seen", m.seen}, {"won", m.won}, {"heat", m.heat}};
  // Leaving the key out keeps a record without a noticed list that way through a save, so
  // noticedList goes on deriving it from the seen, downed and won ids. Writing [] here would make
  // all of those count as unnoticed.
  if (m.noticed) o["noticed"] = *m.noticed;
  return o;
}

// Every setting is written, including those that still have their default value. The two levels
// are doubles and go through numberJson.
Json settingsToJson(const Settings& s) {
  return Json{{"music", s.music}, {"sounds", s.sounds}, {"musicLevel", numberJson(s.musicLevel)},
              {"soundLevel", numberJson(s.soundLevel)}, {"calm", s.calm}, {"saver", s.saver}, {"speed", s.speed}};
}

// ---------------------------------------------------------------- reading

namespace {

// The list is built once, at the first call. A phase that is not in it cannot be loaded, so a new
// phase must be added here before runs are saved in it. The order has no effect.
const std::vector<std::string>& phases() {
  static const std::vector<std::string> list{
      "gunslinger", "church", "booster", "draft", "vault", "potion", "spin", "line",
      "bonus", "stampede", "buffalo-jump", "buffalo-hunt", "buffalo-blast", "buffalo-spin",
      "gold-rush", "quick-draw", "big-sky", "drop", "wheel", "map", "place", "lost", "won"};
  return list;
}

// Optional fields read their default when absent.
template <class F>
auto opt(const Json& o, const char* key, decltype(std::declval<F>()(std::declval<const Json&>())) dflt, F read) {
  const Json* v = field(o, key);
  return v ? read(*v) : dflt;
}

// An absent key gives the default, or fails when there is none: passing std::nullopt is how a
// caller makes a field required. The default itself is not checked against min and max. `where`
// brings its own trailing dot, so "fight." and "hp" are reported as "fight.hp".
int intField(const Json& o, const char* key, const std::string& where, std::int64_t min, std::int64_t max,
             std::optional<int> dflt) {
  const Json* v = field(o, key);
  if (!v) {
    if (!dflt) fail(where + key + " is missing");
    return *dflt;
  }
  return integer(*v, where + key, min, max);
}

// Follows the same rule as intField: no default makes the flag required.
bool boolField(const Json& o, const char* key, const std::string& where, std::optional<bool> dflt) {
  const Json* v = field(o, key);
  if (!v) {
    if (!dflt) fail(where + key + " is missing");
    return *dflt;
  }
  return boolean(*v, where + key);
}

// An absent list reads as an empty one; min and max apply to the elements, not to the length.
std::vector<int> intList(const Json& o, const char* key, const std::string& where, std::int64_t min,
                         std::int64_t max) {
  const Json* v = field(o, key);
  return v ? integers(*v, where + key, min, max) : std::vector<int>{};
}

std::map<std::string, int> intMapField(const Json& o, const char* key, const std::string& where) {
  std::map<std::string, int> out;
  const Json* v = field(o, key);
  if (!v) return out;
  // The key is part of the reported name, so a bad value under "12" in the veins is reported as
  // "fight.veins.12". The keys themselves are taken as they come.
  for (const auto& [k, n] : object(*v, where + key).items()) out[k] = integer(n, where + key + "." + k);
  return out;
}

// An id or none; `known` says whether the id exists.
template <class Known>
std::optional<std::string> idOrNone(const Json& o, const char* key, const std::string& where, Known known) {
  // Null and absent both mean none. A text that is there must name something the caller's test
  // knows, otherwise the load fails instead of dropping the id.
  const Json* v = field(o, key);
  if (!v || v->is_null()) return std::nullopt;
  std::string id = text(*v, where + key);
  if (!known(id)) fail(where + key + " names an unknown id \"" + id + "\"");
  return id;
}

// The arrival summary. Its figures are only shown, so a figure that an older
// save left out reads as 0; what is there must be a whole number.
Arrival arrivalFrom(const Json& v, const Catalog& catalog) {
  object(v, "arrival");
  Arrival a;
  // A missing side leaves its figures at 0. The reference lets the same code fill the before and
  // the after figures.
  auto figures = [&](const char* key, ArrivalFigures& f) {
    const Json* o = field(v, key);
    if (!o) return;
    const std::string w = std::string("arrival.") + key + ".";
    // The prefix ends in a dot for the fields below; cutting the last char turns "arrival.before."
    // into "arrival.before" for the check of the object itself.
    object(*o, w.substr(0, w.size() - 1));
    // Figures may be negative down to -any, as a visit can be described with losses; the bag's
    // size alone starts at 0.
    const std::int64_t any = std::numeric_limits<int>::max();
    f.coins = intField(*o, "coins", w, -any, any, 0);
    f.spin = intField(*o, "spin", w, -any, any, 0);
    f.health = intField(*o, "health", w, -any, any, 0);
    f.bounty = intField(*o, "bounty", w, -any, any, 0);
    f.steal = intField(*o, "steal", w, -any, any, 0);
    f.jams = intField(*o, "jams", w, -any, any, 0);
    f.income = intField(*o, "income", w, -any, any, 0);
    f.bag = intField(*o, "bag", w, 0, any, 0);
  };
  figures("before", a.before);
  figures("after", a.after);
  if (const Json* added = field(v, "added")) {
    for (const auto& x : array(*added, "arrival.added")) {
      object(x, "arrival.added");
      AddedSymbols one;
      one.kind = text(required(x, "kind", "arrival.added."), "arrival.added.kind");
      if (!catalog.symbol(one.kind)) fail("arrival.added names an unknown symbol \"" + one.kind + "\"");
      // An added symbol needs a count of at least 1: an entry for nothing is refused, and so is
      // one without a count.
      one.count = intField(x, "count", "arrival.added.", 1, std::numeric_limits<int>::max(), std::nullopt);
      a.added.push_back(std::move(one));
    }
  }
  return a;
}

// Each amount may be left out and then reads as 0. The range is that of int, negative values
// included.
Amounts amountsFrom(const Json& v, const std::string& where) {
  object(v, where);
  Amounts a;
  a.shoot = intField(v, "shoot", where + ".", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
  a.guard = intField(v, "guard", where + ".", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
  a.pays = intField(v, "pays", where + ".", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
  return a;
}

// Like amountsFrom, this fills gaps with 0 and takes any int, so figures in the history are not
// held to the limits of the live run.
TurnFigures figuresFrom(const Json& v, const std::string& where) {
  object(v, where);
  TurnFigures f;
  f.coins = intField(v, "coins", where + ".", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
  f.hp = intField(v, "hp", where + ".", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
  f.bounty = intField(v, "bounty", where + ".", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
  return f;
}

// Declared ahead because playFrom reads a grid and stands before the definition.
Grid gridFrom(const Json& v, const Catalog& catalog, const std::string& where);

Ledger ledgerFrom(const Json& v, const std::string& where) {
  Ledger ledger;
  // Any of the three amounts may be missing, but a fourth name is refused.
  for (const auto& [amount, list] : object(v, where).items()) {
    if (amount != "shoot" && amount != "guard" && amount != "pays") fail(where + " names an unknown amount \"" + amount + "\"");
    // The lookup creates the amount even when its list is empty, so "pays": [] comes back as an
    // empty list and is written out again.
    auto& entries = ledger[amount];
    for (const auto& e : array(list, where + "." + amount)) {
      object(e, where + "." + amount);
      LedgerEntry entry;
      entry.id = text(required(e, "id", where + "."), where + ".id");
      std::string op = text(required(e, "op", where + "."), where + ".op");
      // The op must be exactly one of three texts, which also makes sure that op[0] below exists
      // and is the whole of it.
      if (op != "+" && op != "x" && op != "=") fail(where + ".op is not +, x or =");
      entry.op = op[0];
      entry.n = number(required(e, "n", where + "."), where + ".n");
      entries.push_back(std::move(entry));
    }
  }
  return ledger;
}

// Shorthand for figures of the history that are only held to the range of int and read as 0 when
// absent.
int anyIntField(const Json& o, const char* key, const std::string& where) {
  return intField(o, key, where, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
}

// Reads back what playToJson wrote. Nearly everything may be absent and then keeps the record's
// default; a slot, however, must name its cell, since its amounts belong to nowhere without it.
PlayRecord playFrom(const Json& v, const Catalog& catalog, const std::string& where) {
  object(v, where);
  const std::string w = where + ".";
  PlayRecord p;
  if (const Json* g = field(v, "grid")) p.grid = gridFrom(*g, catalog, w + "grid");
  p.rows = intField(v, "rows", w, 0, tuning.MAX_ROWS, 0);
  // The bound is the largest board the tuning allows, not the run's present one: a play stores its
  // rows but no reel count. With 5 reels and 4 rows as the maximum, cells 0 to 19 would pass.
  p.path = intList(v, "path", w, 0, static_cast<std::int64_t>(tuning.MAX_REELS) * tuning.MAX_ROWS - 1);
  if (const Json* ss = field(v, "slots")) {
    for (const auto& s : array(*ss, w + "slots")) {
      object(s, w + "slots");
      PlaySlot slot;
      slot.slot = intField(s, "slot", w + "slots.", 0, static_cast<std::int64_t>(tuning.MAX_REELS) * tuning.MAX_ROWS - 1, std::nullopt);
      if (const Json* x = field(s, "shoot")) slot.shoot = number(*x, w + "slots.shoot");
      if (const Json* x = field(s, "guard")) slot.guard = number(*x, w + "slots.guard");
      if (const Json* x = field(s, "pays")) slot.pays = number(*x, w + "slots.pays");
      slot.hex = anyIntField(s, "hex", w + "slots.");
      if (const Json* why = field(s, "why")) slot.why = ledgerFrom(*why, w + "slots.why");
      p.slots.push_back(std::move(slot));
    }
  }
  if (const Json* e = field(v, "extra")) p.extra = amountsFrom(*e, w + "extra");
  // Null and absent both leave the hit unset, which differs from a hit whose figures are all 0.
  if (const Json* h = field(v, "hit"); h && !h->is_null()) {
    object(*h, w + "hit");
    PlayHit hit;
    hit.shot = anyIntField(*h, "shot", w + "hit.");
    hit.open = boolField(*h, "open", w + "hit.", false);
    hit.blocked = anyIntField(*h, "blocked", w + "hit.");
    hit.damage = anyIntField(*h, "damage", w + "hit.");
    p.hit = hit;
  }
  return p;
}

// Only a move's name is required; the text and the figures fall back to empty and 0.
Reply replyFrom(const Json& v, const std::string& where) {
  object(v, where);
  const std::string w = where + ".";
  Reply r;
  if (const Json* t = field(v, "text")) r.text = text(*t, w + "text");
  r.stole = anyIntField(v, "stole", w);
  r.blocked = anyIntField(v, "blocked", w);
  r.healed = anyIntField(v, "healed", w);
  r.reflected = anyIntField(v, "reflected", w);
  r.spare = anyIntField(v, "spare", w);
  if (const Json* d = field(v, "did")) {
    for (const auto& m : array(*d, w + "did")) {
      object(m, w + "did");
      r.did.push_back({text(required(m, "move", w + "did."), w + "did.move"), anyIntField(m, "n", w + "did.")});
    }
  }
  return r;
}

// Reads a turn for the log, the draft and the past fights; `where` tells them apart in a failure.
// Missing parts keep their defaults, but a bonus or coin entry must have its id.
TurnLog turnLogFrom(const Json& v, const Catalog& catalog, const std::string& where) {
  object(v, where);
  TurnLog t;
  const std::string w = where + ".";
  t.turn = intField(v, "turn", w, 0, std::numeric_limits<int>::max(), 0);
  if (const Json* b = field(v, "before")) t.before = figuresFrom(*b, w + "before");
  if (const Json* a = field(v, "after")) t.after = figuresFrom(*a, w + "after");
  t.maxHp = intField(v, "maxHp", w, 0, std::numeric_limits<int>::max(), 0);
  if (const Json* bs = field(v, "bonuses")) {
    for (const auto& b : array(*bs, w + "bonuses")) {
      object(b, w + "bonuses");
      t.bonuses.push_back({text(required(b, "id", w + "bonuses."), w + "bonuses.id"),
                           b.contains("totals") ? amountsFrom(b["totals"], w + "bonuses.totals") : Amounts{}});
    }
  }
  if (const Json* ps = field(v, "plays")) {
    for (const auto& p : array(*ps, w + "plays")) t.plays.push_back(playFrom(p, catalog, w + "plays"));
  }
  // An absent or null reply stays none and is not turned into an empty Reply, because none has a
  // meaning of its own in the record.
  if (const Json* r = field(v, "reply"); r && !r->is_null()) t.reply = replyFrom(*r, w + "reply");
  if (const Json* cs = field(v, "coins")) {
    for (const auto& c : array(*cs, w + "coins")) {
      object(c, w + "coins");
      t.coins.push_back({text(required(c, "id", w + "coins."), w + "coins.id"),
                         intField(c, "n", w + "coins.", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0)});
    }
  }
  return t;
}

// Null cells become empty ones and hold their position, since the index gives the place: with 3
// rows, index 4 is reel 1, row 1.
Grid gridFrom(const Json& v, const Catalog& catalog, const std::string& where) {
  Grid grid;
  for (const auto& cell : array(v, where)) {
    if (cell.is_null()) grid.push_back(std::nullopt);
    else grid.push_back(symbolFromJson(cell, catalog, where));
  }
  return grid;
}

// `cells` and `reels` come from the run's own board and bound the positions below, so the caller
// has to read the board's size first. On a board of 3 by 3, hearts may be 0 to 8 and blind reels 0
// to 2.
FightRecord fightFrom(const Json& v, const Catalog& catalog, int cells, int reels) {
  const std::string w = "fight.";
  object(v, "fight");
  FightRecord f;
  int outlaws = static_cast<int>(catalog.outlaws.size());
  // -1 is the practice target. With 12 outlaws the range is -1 to 11; with an empty catalog it
  // shrinks to -1 alone.
  f.outlaw = intField(v, "outlaw", w, -1, std::max(-1, outlaws - 1), std::nullopt);
  f.hp = intField(v, "hp", w, 0, std::numeric_limits<int>::max(), std::nullopt);
  if (const Json* m = field(v, "maxHp")) f.maxHp = integer(*m, w + "maxHp", 1);
  const auto anyInt = std::numeric_limits<int>::max();
  f.fury = boolField(v, "fury", w, false);
  // From here, a field passed std::nullopt must be in the save, while one with 0 or false may be
  // missing.
  f.turn = intField(v, "turn", w, 0, anyInt, std::nullopt);
  f.rage = intField(v, "rage", w, std::numeric_limits<int>::min(), anyInt, std::nullopt);
  f.respins = intField(v, "respins", w, 0, anyInt, std::nullopt);
  f.primed = intField(v, "primed", w, std::numeric_limits<int>::min(), anyInt, std::nullopt);
  f.tax = intField(v, "tax", w, 0, anyInt, std::nullopt);
  f.freeSpins = intField(v, "freeSpins", w, 0, anyInt, std::nullopt);
  f.hearts = intList(v, "hearts", w, 0, std::max(0, cells - 1));
  f.blinding = intField(v, "blinding", w, 0, anyInt, 0);
  f.blind = intList(v, "blind", w, 0, std::max(0, reels - 1));
  // Older saves kept these two as flags.
  auto countOrFlag = [&](const char* key) {
    const Json* x = field(v, key);
    if (!x) return 0;
    if (x->is_boolean()) return x->get<bool>() ? 1 : 0;
    return integer(*x, w + key, 0);
  };
  f.enraged = countOrFlag("enraged");
  f.dozing = countOrFlag("dozing");
  // More lenient than the bag or the pins, where an unknown symbol fails the load: here it only
  // means that nothing is snubbed. Both fields are plain texts, so empty stands for none.
  auto snubId = [&](const char* key) {
    const Json* x = field(v, key);
    if (!x || x->is_null()) return std::string();
    std::string id = text(*x, w + key);
    return catalog.symbol(id) ? id : std::string();  // an unknown id reads as empty
  };
  f.snubbing = snubId("snubbing");
  f.snub = snubId("snub");
  // Absent leaves the record's default of 1, which changes nothing as a factor; 0 would wipe the
  // bounty out.
  if (const Json* b = field(v, "bountyX")) f.bountyX = number(*b, w + "bountyX", 0);
  f.spun = intField(v, "spun", w, 0, anyInt, 0);
  f.switches = intField(v, "switches", w, 0, anyInt, 0);
  f.nudges = intField(v, "nudges", w, 0, anyInt, 0);
  f.nudged = intList(v, "nudged", w, 0, std::max(0, reels - 1));
  f.holds = intField(v, "holds", w, 0, anyInt, 0);
  f.rerolls = intField(v, "rerolls", w, 0, anyInt, 0);
  f.herded = boolField(v, "herded", w, false);
  // Absent factors stay unset, matching fightToJson, while the three counters read as 0.
  if (const Json* c = field(v, "combo")) {
    object(*c, w + "combo");
    if (const Json* x = field(*c, "attack")) f.combo.attack = number(*x, w + "combo.attack");
    if (const Json* x = field(*c, "coins")) f.combo.coins = number(*x, w + "combo.coins");
    if (const Json* x = field(*c, "weakness")) f.combo.weakness = number(*x, w + "combo.weakness");
    f.combo.step = intField(*c, "step", w + "combo.", 0, anyInt, 0);
    f.combo.guard = intField(*c, "guard", w + "combo.", 0, anyInt, 0);
    f.combo.braced = intField(*c, "braced", w + "combo.", 0, anyInt, 0);
  }
  f.armor = intField(v, "armor", w, 0, anyInt, 0);
  f.rebate = intField(v, "rebate", w, 0, anyInt, 0);
  f.second = boolField(v, "second", w, false);
  if (const Json* e = field(v, "echo")) f.echo = amountsFrom(*e, w + "echo");
  f.broken = intList(v, "broken", w, 1, anyInt);
  f.veins = intMapField(v, "veins", w);
  f.spent = intList(v, "spent", w, 1, anyInt);
  f.buffs = intMapField(v, "buffs", w);
  if (const Json* ps = field(v, "pins")) {
    for (const auto& p : array(*ps, w + "pins")) {
      object(p, w + "pins");
      Pin pin;
      // A pin must name a cell of the present board and carry a complete symbol. Its symbol passes
      // the same checks as one in the bag.
      pin.slot = integer(required(p, "slot", w + "pins."), w + "pins.slot", 0, std::max(0, cells - 1));
      pin.sym = symbolFromJson(required(p, "sym", w + "pins."), catalog, w + "pins.sym");
      pin.left = intField(p, "left", w + "pins.", 0, anyInt, 0);
      f.pins.push_back(pin);
    }
  }
  f.playedWilds = intList(v, "playedWilds", w, 1, anyInt);
  f.wheeled = boolField(v, "wheeled", w, false);
  f.turnedAway = boolField(v, "turnedAway", w, false);
  f.gaugeReload = boolField(v, "gaugeReload", w, false);
  f.gaugeBlanks = intList(v, "gaugeBlanks", w, 0, std::max(0, reels - 1));
  // A failure in a turn is reported under "fight.log" without the turn's position in the list.
  if (const Json* l = field(v, "log"))
    for (const auto& t : array(*l, w + "log")) f.log.push_back(turnLogFrom(t, catalog, w + "log"));
  if (const Json* d = field(v, "draft"); d && !d->is_null()) f.draft = turnLogFrom(*d, catalog, w + "draft");
  return f;
}

}  // namespace

// Reads one copy for the bag, a grid cell or a pin. uid, kind, bonus and used are required;
// coinValue and tier stay unset when absent, so a symbol without a tier is written back without
// one even though it counts as tier 0.
SymbolInstance symbolFromJson(const Json& v, const Catalog& catalog, const std::string& where) {
  object(v, where);
  const std::string w = where + ".";
  SymbolInstance s;
  s.uid = intField(v, "uid", w, 1, std::numeric_limits<int>::max(), std::nullopt);
  s.kind = text(required(v, "kind", w), w + "kind");
  const SymbolDef* def = catalog.symbol(s.kind);
  // The definition is used for the rarity further down, so an unknown kind has to stop here.
  if (!def) fail(w + "kind names an unknown symbol \"" + s.kind + "\"");
  s.bonus = intField(v, "bonus", w, 0, std::numeric_limits<int>::max(), std::nullopt);
  s.used = intField(v, "used", w, 0, std::numeric_limits<int>::max(), std::nullopt);
  if (const Json* c = field(v, "coinValue")) s.coinValue = integer(*c, w + "coinValue", 1);
  if (const Json* t = field(v, "tier")) {
    // The tier must be a valid index into the tuning's tiers: four tiers would allow 0 to 3. This
    // check comes before the reset for fixed rarities, so an out-of-range tier fails even where it
    // would be set to 0.
    s.tier = integer(*t, w + "tier", 0, static_cast<int>(tuning.TIERS.size()) - 1);
    const RarityDef* rarity = catalog.rarity(def->rarity);
    if (rarity && rarity->fixed) s.tier = 0;  // a fixed rarity is never upgraded
  }
  return s;
}

// Builds a run field by field and stops at the first one that fails. Absent optional keys leave
// the defaults of Run in place. The order matters where a later range rests on an earlier value:
// reels and rows come before the fight and the gauge round.
Run runFromJson(const Json& v, const Catalog& catalog) {
  object(v, "run");
  // Top-level keys carry no prefix, so a failure names just "coins" or "bet".
  const std::string w;
  const auto anyInt = std::numeric_limits<int>::max();
  Run r;
  // The range is checked at 64 bits first, so the cast to 32 bits cannot change the value.
  r.seed = static_cast<std::int32_t>(whole(required(v, "seed", w), "seed", std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
  if (const Json* o = field(v, "origin")) r.origin = whole(*o, "origin", std::numeric_limits<std::int64_t>::min());
  if (const Json* g = field(v, "gunslinger")) {
    r.gunslinger = text(*g, "gunslinger");
    // The check is skipped when the catalog lists no gunslingers; otherwise no id could pass. An
    // absent key keeps the record's default without a check.
    if (!catalog.gunslingers.empty() && !catalog.gunslingers.count(r.gunslinger))
      fail("gunslinger names an unknown id \"" + r.gunslinger + "\"");
  }
  r.practice = boolField(v, "practice", w, false);
  // Heat is pulled into range and not refused: with 5 levels, 9 becomes 5 and -1 becomes 0.
  if (const Json* h = field(v, "heat")) r.heat = std::clamp(integer(*h, "heat"), 0, catalog.heatLevels);
  r.phase = text(required(v, "phase", w), "phase");
  if (std::find(phases().begin(), phases().end(), r.phase) == phases().end()) fail("phase \"" + r.phase + "\" is unknown");
  r.coins = intField(v, "coins", w, 0, tuning.MAX_COINS, std::nullopt);
  // An absent bet is the first one of the tuning's list.
  r.bet = intField(v, "bet", w, 1, 9, tuning.BETS[0]);
  r.charge = intField(v, "charge", w, 0, tuning.CHARGE_MAX, 0);
  r.tokens = intField(v, "tokens", w, 0, anyInt, 0);
  for (const auto& s : array(required(v, "bag", w), "bag")) r.bag.push_back(symbolFromJson(s, catalog, "bag"));
  // At least one symbol is required, so code that gets a loaded run can count on a bag that is not
  // empty.
  if (r.bag.empty()) fail("the bag is empty");
  r.nextUid = intField(v, "nextUid", w, 1, anyInt, std::nullopt);
  r.reels = intField(v, "reels", w, tuning.START_REELS, tuning.MAX_REELS, std::nullopt);
  r.rows = intField(v, "rows", w, tuning.START_ROWS, tuning.MAX_ROWS, std::nullopt);
  // The number of cells on this run's board. It bounds the fight's hearts and pins and the gauge's
  // paths, whose highest index is cells - 1.
  int cells = r.reels * r.rows;
  r.grid = gridFrom(required(v, "grid", w), catalog, "grid");
  r.held = integers(required(v, "held", w), "held", 0, tuning.MAX_REELS - 1);
  r.charms = texts(required(v, "charms", w), "charms");
  for (const auto& id : r.charms)
    if (!catalog.isCharm(id)) fail("charms names an unknown charm \"" + id + "\"");
  r.trophy = idOrNone(v, "trophy", w, [&](const std::string& id) { return catalog.isTrophy(id); });
  r.fight = fightFrom(required(v, "fight", w), catalog, cells, r.reels);
  // Each path is a list of cells on the present board. Paths and index may be absent, but the
  // round itself then still exists, with no paths and index 0.
  if (const Json* g = field(v, "gaugeRound")) {
    object(*g, "gaugeRound");
    GaugeRound round;
    if (const Json* ps = field(*g, "paths"))
      for (const auto& p : array(*ps, "gaugeRound.paths")) round.paths.push_back(integers(p, "gaugeRound.paths", 0, cells - 1));
    round.index = intField(*g, "index", "gaugeRound.", 0, anyInt, 0);
    if (const Json* l = field(*g, "lull")) {
      // The lull is a number from 0 to 2, but a flag is taken too: true counts as 2 and false as
      // 0.
      round.lull = l->is_boolean() ? (l->get<bool>() ? 2 : 0) : integer(*l, "gaugeRound.lull", 0, 2);
    }
    r.gaugeRound = round;
  }
  roundsFromJson(v, r, catalog);
  int outlaws = static_cast<int>(catalog.outlaws.size());
  r.beaten = intField(v, "beaten", w, 0, outlaws, std::nullopt);
  if (const Json* f = field(v, "forks")) {
    r.forks = integers(*f, "forks", 0, anyInt);
    // There is one fork between each two outlaws in a row, so 12 outlaws need 11 entries. An
    // absent list stays empty and is not measured, and neither is one read with an empty catalog.
    if (outlaws > 0 && static_cast<int>(r.forks.size()) != outlaws - 1) fail("forks has the wrong length");
  }
  // The trail is a list of forks, each a list of place ids. Unlike the route, it is required, and
  // one unknown place fails the whole run.
  for (const auto& fork : array(required(v, "trail", w), "trail")) {
    auto ids = texts(fork, "trail");
    for (const auto& id : ids)
      if (!catalog.places.count(id)) fail("trail names an unknown place \"" + id + "\"");
    r.trail.push_back(ids);
  }
  if (const Json* route = field(v, "route")) {
    r.route = texts(*route, "route");
    for (const auto& id : r.route)
      if (!catalog.places.count(id)) fail("route names an unknown place \"" + id + "\"");
  }
  r.place = idOrNone(v, "place", w, [&](const std::string& id) { return catalog.places.count(id) > 0; });
  // Offers are not looked up in the catalog: besides charms and trophies they can have the form
  // kind:tier, which is no id.
  r.offer = texts(required(v, "offer", w), "offer");
  r.picks = intField(v, "picks", w, 0, anyInt, 0);
  // Charms and trophies can both be swapped, so either kind of id passes.
  r.swap = idOrNone(v, "swap", w, [&](const std::string& id) { return catalog.isCharm(id) || catalog.isTrophy(id); });
  // The list is set only when the key is there, which keeps "no barter" apart from "nothing
  // dropped".
  if (const Json* b = field(v, "barterDrops")) {
    r.barterDrops = texts(*b, "barterDrops");
    for (const auto& id : *r.barterDrops)
      if (!catalog.isCharm(id)) fail("barterDrops names an unknown charm \"" + id + "\"");
  }
  if (const Json* a = field(v, "arrival"); a && !a->is_null()) r.arrival = arrivalFrom(*a, catalog);
  r.cuts = intField(v, "cuts", w, 0, anyInt, std::nullopt);
  r.removals = intField(v, "removals", w, 0, anyInt, std::nullopt);
  // Three states: none, "won" and "lost". Any other text fails.
  if (const Json* g = field(v, "gamble"); g && !g->is_null()) {
    r.gamble = text(*g, "gamble");
    if (*r.gamble != "won" && *r.gamble != "lost") fail("gamble is neither won nor lost");
  }
  if (const Json* d = field(v, "deals")) {
    object(*d, "deals");
    r.deals.blankPct = intField(*d, "blankPct", "deals.", 0, anyInt, 0);
    r.deals.spinTax = intField(*d, "spinTax", "deals.", 0, anyInt, 0);
    r.deals.haunt = intField(*d, "haunt", "deals.", 0, anyInt, 0);
    // Income is the one deal that may go below 0; the others start there.
    r.deals.income = intField(*d, "income", "deals.", std::numeric_limits<int>::min(), anyInt, 0);
    r.deals.rage = intField(*d, "rage", "deals.", 0, anyInt, 0);
    r.deals.jams = intField(*d, "jams", "deals.", 0, anyInt, 0);
  }
  if (const Json* o = field(v, "omen")) {
    object(*o, "omen");
    // An omen can lower as well as raise these two, so negative values pass, while the bounty
    // factor below starts at 0 and defaults to 1.
    r.omen.hardPct = intField(*o, "hardPct", "omen.", std::numeric_limits<int>::min(), anyInt, 0);
    r.omen.rage = intField(*o, "rage", "omen.", std::numeric_limits<int>::min(), anyInt, 0);
    if (const Json* b = field(*o, "bountyX")) r.omen.bountyX = number(*b, "omen.bountyX", 0);
  }
  if (const Json* wh = field(v, "wheel"); wh && !wh->is_null()) {
    object(*wh, "wheel");
    Wheel wheel;
    // A wheel that is there must be complete: all four numbers are required, with at least two
    // wedges. Only landed may be null or absent.
    wheel.coins = intField(*wh, "coins", "wheel.", 1, anyInt, std::nullopt);
    wheel.cost = intField(*wh, "cost", "wheel.", 1, anyInt, std::nullopt);
    wheel.wedges = intField(*wh, "wedges", "wheel.", 2, anyInt, std::nullopt);
    wheel.lucky = intField(*wh, "lucky", "wheel.", 1, anyInt, std::nullopt);
    if (const Json* l = field(*wh, "landed"); l && !l->is_null()) wheel.landed = integer(*l, "wheel.landed", 0);
    r.wheel = wheel;
  }
  r.lastStand = boolField(v, "lastStand", w, false);
  if (const Json* l = field(v, "locked")) {
    r.locked = texts(*l, "locked");
    for (const auto& id : r.locked)
      if (!catalog.isTrophy(id)) fail("locked names an unknown trophy \"" + id + "\"");
  }
  r.spins = intField(v, "spins", w, 0, anyInt, std::nullopt);
  r.bestHit = intField(v, "bestHit", w, 0, anyInt, std::nullopt);
  r.burnt = intField(v, "burnt", w, 0, anyInt, 0);
  r.sawn = intField(v, "sawn", w, 0, anyInt, 0);
  // Suits are taken as they come, but a count below 0 fails.
  if (const Json* p = field(v, "played")) {
    for (const auto& [suit, n] : object(*p, "played").items()) r.played[suit] = integer(n, "played." + suit, 0);
  }
  if (const Json* fs = field(v, "fights")) {
    std::vector<FightEntry> fights;
    for (const auto& f : array(*fs, "fights")) {
      object(f, "fights");
      FightEntry e;
      // Past fights start at outlaw 0, so the practice target's -1, which the current fight
      // accepts, is refused here.
      e.outlaw = intField(f, "outlaw", "fights.", 0, std::max(0, outlaws - 1), std::nullopt);
      if (const Json* ts = field(f, "turns"))
        for (const auto& t : array(*ts, "fights.turns")) e.turns.push_back(turnLogFrom(t, catalog, "fights.turns"));
      // These three stay unset when absent, so an entry without a reward differs from one with a
      // reward of 0.
      if (const Json* x = field(f, "reward")) e.reward = integer(*x, "fights.reward");
      if (const Json* x = field(f, "bounty")) e.bounty = integer(*x, "fights.bounty");
      if (const Json* x = field(f, "interest")) e.interest = integer(*x, "fights.interest");
      fights.push_back(std::move(e));
    }
    r.fights = std::move(fights);
  }
  // The two times and the duration are 64-bit fields, hence whole and not integer, whose result is
  // an int. None may be negative.
  if (const Json* t = field(v, "startedAt")) r.startedAt = whole(*t, "startedAt", 0);
  if (const Json* t = field(v, "endedAt")) r.endedAt = whole(*t, "endedAt", 0);
  if (const Json* t = field(v, "playedMs")) r.playedMs = whole(*t, "playedMs", 0);
  if (const Json* s = field(v, "starred")) r.starred = texts(*s, "starred");
  if (const Json* c = field(v, "cardSeen")) r.cardSeen = boolean(*c, "cardSeen");
  if (const Json* a = field(v, "abandoned")) r.abandoned = boolean(*a, "abandoned");
  return r;
}

// The counts are required, the lists may be absent. Ids in the lists are not looked up in the
// catalog, so a record that names a removed item still loads.
Meta metaFromJson(const Json& v, const Catalog& catalog) {
  object(v, "meta");
  const auto anyInt = std::numeric_limits<int>::max();
  Meta m;
  m.runs = intField(v, "runs", "", 0, anyInt, std::nullopt);
  m.wins = intField(v, "wins", "", 0, anyInt, std::nullopt);
  m.furthest = intField(v, "furthest", "", 0, anyInt, std::nullopt);
  m.bestHit = intField(v, "bestHit", "", 0, anyInt, std::nullopt);
  m.tutored = boolField(v, "tutored", "", true);  // written before the tutorial existed
  if (const Json* x = field(v, "downed")) m.downed = texts(*x, "downed");
  if (const Json* x = field(v, "seen")) m.seen = texts(*x, "seen");
  if (const Json* x = field(v, "won")) m.won = texts(*x, "won");
  // Clamped as in runFromJson, so a record from a catalog with more heat levels loads at the
  // present top level.
  if (const Json* h = field(v, "heat")) m.heat = std::clamp(integer(*h, "heat"), 0, catalog.heatLevels);
  // Absent must stay none: noticedList then treats all that was seen, downed or won as noticed.
  if (const Json* x = field(v, "noticed")) m.noticed = texts(*x, "noticed");
  return m;
}

// Every setting may be absent, so an empty object gives the defaults. Those of the flags are
// repeated here and have to match the ones in Settings. The old switch is read last and therefore
// wins: music true with muted true ends with music and sounds off, while muted false changes
// nothing.
Settings settingsFromJson(const Json& v) {
  object(v, "settings");
  Settings s;
  s.music = boolField(v, "music", "", true);
  s.sounds = boolField(v, "sounds", "", true);
  // A level runs from 0 to 1; an absent one keeps the default of the record.
  if (const Json* x = field(v, "musicLevel")) s.musicLevel = number(*x, "musicLevel", 0, 1);
  if (const Json* x = field(v, "soundLevel")) s.soundLevel = number(*x, "soundLevel", 0, 1);
  s.calm = boolField(v, "calm", "", false);
  s.saver = boolField(v, "saver", "", false);
  if (const Json* x = field(v, "speed")) {
    s.speed = text(*x, "speed");
    if (s.speed != "slow" && s.speed != "normal" && s.speed != "fast") fail("speed is not slow, normal or fast");
  }
  // An old `muted` switch is read once and never written again.
  if (const Json* x = field(v, "muted"); x && boolean(*x, "muted")) s.music = s.sounds = false;
  return s;
}

}  // namespace jamboree::rules
