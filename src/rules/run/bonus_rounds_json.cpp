/*
 * Turns the bonus rounds of a run into JSON and back. Writing goes through the rounds in turn and
 * adds an object only for those the run holds; an empty optional is either left out or written as
 * null, and the matching reader accepts the form its writer gives. Reading hands each stored
 * object to a lambda that checks types and ranges with the strict readers and throws Invalid at
 * the first bad field. The run's reels and rows must be set beforehand, since slot numbers are
 * checked against them. Several ties between fields, such as a landing within its wedges, are left
 * to brokenInvariant.
 */
#include "rules/run/bonus_rounds_json.hpp"

#include <algorithm>

#include "rules/run/json_read.hpp"
#include "rules/run/run_json.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

using namespace stored;

namespace {

// The bounds of an int: kAny as an upper limit leaves a field open above, kNegative as a lower
// limit lets it go below zero.
constexpr std::int64_t kAny = std::numeric_limits<int>::max();
constexpr std::int64_t kNegative = std::numeric_limits<int>::min();

Json cells(const std::vector<int>& list) { return Json(list); }

// No acts give [] and not null, because the array type is set before the loop.
Json actsJson(const std::vector<RoundAct>& acts) {
  Json out = Json::array();
  for (const auto& a : acts) out.push_back(roundActToJson(a));
  return out;
}

// ---- reading

int count(const Json& o, const char* key, const std::string& where, std::int64_t min = 0, std::int64_t max = kAny) {
  // Zero is the lowest value unless the caller passes another, so negatives are refused by
  // default. Messages join where and key, as in "spinRound.remaining is out of range".
  return integer(required(o, key, where + "."), where + "." + key, min, max);
}

// A missing object fails unless optional is set, and then gives zeros. A stored null is refused
// either way, as it is present but not an object. Inside the object an absent shoot, guard or pays
// reads as 0, and negative values pass.
Amounts amountsAt(const Json& o, const char* key, const std::string& where, bool optional = false) {
  const Json* v = field(o, key);
  if (!v) {
    if (optional) return {};
    fail(where + "." + key + " is missing");
  }
  const std::string w = where + "." + key;
  object(*v, w);
  Amounts a;
  // The key is tested first because operator[] on a const object must not be given a key it lacks.
  auto get = [&](const char* k) { return field(*v, k) ? integer((*v)[k], w + "." + k) : 0; };
  a.shoot = get("shoot");
  a.guard = get("guard");
  a.pays = get("pays");
  return a;
}

bool flag(const Json& o, const char* key, const std::string& where) {
  return boolean(required(o, key, where + "."), where + "." + key);
}

// An absent list reads as empty. The highest slot is cells - 1, so 15 cells allow 0 to 14; max
// keeps that bound from going negative. Repeats are not refused here.
std::vector<int> cellList(const Json& o, const char* key, const std::string& where, int cells) {
  const Json* v = field(o, key);
  if (!v) return {};
  return integers(*v, where + "." + key, 0, std::max(0, cells - 1));
}

// Every field of an act is required, though the parts inside amounts may be absent. hex, next,
// grows and gored may be negative, while slot, chain and respin start at 0 and uid at 1.
RoundAct actFrom(const Json& v, const Catalog& catalog, const std::string& where) {
  object(v, where);
  RoundAct a;
  // Bounded by the largest machine the tuning allows, not by this run's size, because the reader
  // is given no run.
  a.slot = count(v, "slot", where, 0, tuning.MAX_REELS * tuning.MAX_ROWS - 1);
  a.uid = count(v, "uid", where, 1);
  a.kind = text(required(v, "kind", where + "."), where + ".kind");
  // A kind the catalog does not know fails the load, so an act that comes through can be looked up
  // there.
  if (!catalog.symbol(a.kind)) fail(where + ".kind names an unknown symbol \"" + a.kind + "\"");
  a.amounts = amountsAt(v, "amounts", where);
  a.hex = count(v, "hex", where, kNegative);
  a.chain = count(v, "chain", where);
  a.mult = number(required(v, "mult", where + "."), where + ".mult", 0);
  a.lucky = flag(v, "lucky", where);
  a.next = count(v, "next", where, kNegative);
  a.respin = count(v, "respin", where);
  a.grows = count(v, "grows", where, kNegative);
  a.burnt = flag(v, "burnt", where);
  a.broke = flag(v, "broke", where);
  a.back = flag(v, "back", where);
  a.gored = count(v, "gored", where, kNegative);
  return a;
}

// An absent list reads as no acts; a present one must be an array, and one bad act fails all of
// it.
std::vector<RoundAct> actsFrom(const Json& o, const char* key, const Catalog& catalog, const std::string& where) {
  std::vector<RoundAct> out;
  const Json* v = field(o, key);
  if (!v) return out;
  for (const auto& a : array(*v, where + "." + key)) out.push_back(actFrom(a, catalog, where + "." + key));
  return out;
}

// A null stays an empty cell, so the cells after it keep their positions. The length is not
// checked here: brokenRound measures the blast grid, and the sky reader its own towers.
Grid gridAt(const Json& v, const Catalog& catalog, const std::string& where) {
  Grid grid;
  for (const auto& cell : array(v, where)) grid.push_back(cell.is_null() ? Cell{} : Cell{symbolFromJson(cell, catalog, where)});
  return grid;
}

// The words each round accepts. The match is exact, case included, so a new word must be added
// here before a save holding it can load.
const std::vector<std::string> kWedges{"cowboy", "desert", "gold", "blank", "wild", "sin"};
// Taking major out would refuse the old saves that still hold that coin.
const std::vector<std::string> kCoins{"nugget", "shield", "minor", "major"};
const std::vector<std::string> kCards{"shoot", "guard", "pays", "spooked"};
const std::vector<std::string> kBuckets{"attack", "guard", "coins", "multiplier", "reducer", "empty"};

// Gives back the text when it is in the list, and otherwise throws with the offending word in the
// message.
std::string oneOf(const Json& v, const std::string& where, const std::vector<std::string>& allowed) {
  std::string s = text(v, where);
  if (std::find(allowed.begin(), allowed.end(), s) == allowed.end()) fail(where + " \"" + s + "\" is not allowed");
  return s;
}

}  // namespace

// The keys must match those actFrom requires: one left out here would make a saved act unreadable.
// mult goes through numberJson, so 2.0 is stored as 2 and 1.5 stays 1.5.
Json roundActToJson(const RoundAct& a) {
  return Json{{"slot", a.slot},       {"uid", a.uid},       {"kind", a.kind},     {"amounts", amountsToJson(a.amounts)},
              {"hex", a.hex},         {"chain", a.chain},   {"mult", numberJson(a.mult)}, {"lucky", a.lucky},
              {"next", a.next},       {"respin", a.respin}, {"grows", a.grows},   {"burnt", a.burnt},
              {"broke", a.broke},     {"back", a.back},     {"gored", a.gored}};
}

// chosen is written even before a choice, as null, and the reader takes null and absence alike.
Json blastRoundToJson(const BlastRound& b) {
  Json chain = Json::array();
  for (const auto& l : b.chain)
    chain.push_back(Json{{"along", l.along}, {"from", l.from}, {"path", cells(l.path)}, {"acts", actsJson(l.acts)},
                         {"amounts", amountsToJson(l.amounts)}});
  return Json{{"grid", gridToJson(b.grid)},        {"chosen", b.chosen ? Json(*b.chosen) : Json(nullptr)},
              {"row", amountsToJson(b.row)},             {"column", amountsToJson(b.column)},
              {"totals", amountsToJson(b.totals)},       {"rowActs", actsJson(b.rowActs)},
              {"columnActs", actsJson(b.columnActs)}, {"chain", chain}};
}

// Adds to the object without clearing it. A round the run lacks gets no key, which roundsFromJson
// reads back as no round.
void roundsToJson(const Run& r, Json& o) {
  if (const auto& s = r.spinRound) {
    Json j{{"wedges", s->wedges}, {"remaining", s->remaining}, {"multiplier", s->multiplier}, {"spins", s->spins},
           {"landed", s->landed ? Json(*s->landed) : Json(nullptr)}, {"totals", amountsToJson(s->totals)}};
    // Left out when unset, and loadStoredRun then works it out from the bag.
    if (s->base) j["base"] = amountsToJson(*s->base);
    o["spinRound"] = j;
  }
  if (const auto& b = r.blastRound) o["blastRound"] = blastRoundToJson(*b);
  if (const auto& h = r.huntRound) {
    Json deck = Json::array();
    // An empty card is written as null and keeps its place, so the deck still lines up with golden
    // cell by cell.
    for (const auto& card : h->deck) deck.push_back(card ? Json(*card) : Json(nullptr));
    Json j{{"deck", deck}, {"golden", h->golden}, {"picked", cells(h->picked)}, {"shots", h->shots},
           {"values", amountsToJson(h->values)}, {"totals", amountsToJson(h->totals)}};
    // These two are left out when unset and not written as null, because their readers would
    // refuse a null.
    if (h->x0) j["x0"] = *h->x0;
    if (h->banked) j["banked"] = *h->banked;
    o["huntRound"] = j;
  }
  if (const auto& b = r.buffaloRound) {
    Json j{{"step", b->step}, {"totals", amountsToJson(b->totals)}};
    if (b->extra) j["extra"] = *b->extra;
    o["buffaloRound"] = j;
  }
  if (const auto& s = r.skyRound) {
    Json reels = Json::array();
    for (const auto& tower : s->reels) reels.push_back(gridToJson(tower));
    Json hits = Json::array();
    // A hit on reel 1, index 4 is stored as [1, 4], the two-item list the reader insists on.
    for (const auto& [reel, index] : s->hits) hits.push_back(Json::array({reel, index}));
    o["skyRound"] = Json{{"remaining", s->remaining}, {"spins", s->spins},
                         {"suit", s->suit ? Json(*s->suit) : Json(nullptr)}, {"reels", reels}, {"hits", hits},
                         {"amounts", amountsToJson(s->amounts)}, {"totals", amountsToJson(s->totals)}, {"mult", s->mult},
                         {"won", amountsToJson(s->won)}, {"fired", s->fired}};
  }
  if (const auto& d = r.duelRound) {
    Json j{{"base", amountsToJson(d->base)}, {"draws", d->draws}, {"clean", d->clean}, {"over", d->over}};
    if (d->x) j["x"] = numberJson(*d->x);
    // An unset won stays distinct from one of zero amounts: the key is missing in the first case
    // and holds zeros in the second.
    if (d->won) j["won"] = amountsToJson(*d->won);
    if (d->zoneX) j["zoneX"] = numberJson(*d->zoneX);
    if (d->turns) j["turns"] = *d->turns;
    o["duelRound"] = j;
  }
  if (const auto& d = r.dropRound) {
    Json buckets = Json::array();
    for (const auto& b : d->buckets) buckets.push_back(Json{{"kind", b.kind}, {"value", numberJson(b.value)}, {"w", numberJson(b.w)}});
    o["dropRound"] = Json{{"buckets", buckets}, {"balls", d->balls}, {"landed", cells(d->landed)},
                          {"sums", amountsToJson(d->sums)}, {"mult", numberJson(d->mult)}};
  }
  if (const auto& g = r.rushRound)
    o["rushRound"] = Json{{"remaining", g->remaining}, {"spins", g->spins}, {"multiplier", g->multiplier},
                          {"sticky", cells(g->sticky)}, {"totals", amountsToJson(g->totals)}};
  if (const auto& s = r.stampedeRound) {
    Json locked = Json::array();
    for (const auto& l : s->locked)
      locked.push_back(Json{{"slot", l.slot}, {"coin", l.coin}, {"damage", l.damage}, {"guard", l.guard}, {"pays", l.pays}});
    Json j{{"remaining", s->remaining}, {"locked", locked}, {"damage", s->damage}, {"guard", s->guard},
           {"coins", s->coins}, {"first", s->first}};
    if (s->banked) j["banked"] = *s->banked;
    if (s->x) j["x"] = *s->x;
    o["stampedeRound"] = j;
  }
}

void roundsFromJson(const Json& v, Run& r, const Catalog& catalog) {
  // Hides the cells helper above within this function. Slots run from 0 to cells - 1, so 5 reels
  // of 3 rows take 0 to 14.
  const int cells = r.reels * r.rows;
  // Each round present (and not null) is read by its own reader, whose
  // messages name the round.
  auto read = [&](const char* key, auto& slot, auto reader) {
    // A null counts as absent and leaves the run's slot as it was. Other values must be objects,
    // and the key becomes the prefix of the reader's messages.
    const Json* x = field(v, key);
    if (x && !x->is_null()) slot = reader(object(*x, key), std::string(key));
  };
  read("spinRound", r.spinRound, [&](const Json& j, const std::string& w) {
    SpinRound s;
    // An empty list gets through here and is refused later by brokenRound.
    for (const auto& wedge : array(required(j, "wedges", w + "."), w + ".wedges")) s.wedges.push_back(oneOf(wedge, w + ".wedges", kWedges));
    s.remaining = count(j, "remaining", w);
    s.multiplier = count(j, "multiplier", w, 1);
    s.spins = count(j, "spins", w);
    // Only the lower bound is checked; brokenRound compares the landing with the number of wedges.
    if (const Json* l = field(j, "landed"); l && !l->is_null()) s.landed = integer(*l, w + ".landed", 0);
    s.totals = amountsAt(j, "totals", w);
    // An old base without its coins is dropped (and worked out again); a stored ring is ignored.
    if (const Json* b = field(j, "base"); b && b->is_object() && b->contains("pays")) s.base = amountsAt(j, "base", w);
    return s;
  });
  read("blastRound", r.blastRound, [&](const Json& j, const std::string& w) {
    BlastRound b;
    b.grid = gridAt(required(j, "grid", w + "."), catalog, w + ".grid");
    if (const Json* c = field(j, "chosen"); c && !c->is_null()) b.chosen = integer(*c, w + ".chosen", 0, std::max(0, cells - 1));
    b.row = amountsAt(j, "row", w);
    b.column = amountsAt(j, "column", w);
    b.totals = amountsAt(j, "totals", w);
    b.rowActs = actsFrom(j, "rowActs", catalog, w);
    b.columnActs = actsFrom(j, "columnActs", catalog, w);
    // An absent chain stays empty. A link in it needs along, from and amounts, while its path and
    // acts may be left out and then read as empty.
    if (const Json* chain = field(j, "chain")) {
      for (const auto& l : array(*chain, w + ".chain")) {
        object(l, w + ".chain");
        BlastLink link;
        link.along = oneOf(required(l, "along", w + ".chain."), w + ".chain.along", {"row", "column"});
        link.from = count(l, "from", w + ".chain", 0, std::max(0, cells - 1));
        link.path = cellList(l, "path", w + ".chain", cells);
        link.acts = actsFrom(l, "acts", catalog, w + ".chain");
        link.amounts = amountsAt(l, "amounts", w + ".chain");
        b.chain.push_back(std::move(link));
      }
    }
    return b;
  });
  read("huntRound", r.huntRound, [&](const Json& j, const std::string& w) {
    HuntRound h;
    for (const auto& card : array(required(j, "deck", w + "."), w + ".deck"))
      h.deck.push_back(card.is_null() ? std::nullopt : std::optional<std::string>(oneOf(card, w + ".deck", kCards)));
    if (const Json* g = field(j, "golden")) h.golden = integers(*g, w + ".golden", 0, kAny);
    // golden runs parallel to the deck, and brokenRound indexes both by the same slot. A short or
    // absent list is padded with 0 and a long one is cut: a deck of 15 with 12 values gains three
    // zeros.
    h.golden.resize(h.deck.size(), 0);
    h.picked = cellList(j, "picked", w, cells);
    h.shots = count(j, "shots", w);
    // Absence is kept as an empty optional and not replaced by a default here; a stored value must
    // be at least 1.
    if (const Json* x = field(j, "x0")) h.x0 = integer(*x, w + ".x0", 1);
    h.values = amountsAt(j, "values", w);
    h.totals = amountsAt(j, "totals", w);
    if (const Json* b = field(j, "banked")) h.banked = boolean(*b, w + ".banked");
    return h;
  });
  read("buffaloRound", r.buffaloRound, [&](const Json& j, const std::string& w) {
    BuffaloRound b;
    b.step = count(j, "step", w);
    b.totals = amountsAt(j, "totals", w);
    if (const Json* x = field(j, "extra")) b.extra = integer(*x, w + ".extra", 0);
    return b;
  });
  read("skyRound", r.skyRound, [&](const Json& j, const std::string& w) {
    SkyRound s;
    s.remaining = count(j, "remaining", w);
    s.spins = count(j, "spins", w);
    if (const Json* x = field(j, "suit"); x && !x->is_null()) s.suit = text(*x, w + ".suit");
    // The tallest tower follows from the largest machine: were MAX_ROWS 5, it would be 3 * 5 - 4 =
    // 11 cells, with indexes 0 to 10.
    const int tallest = 3 * tuning.MAX_ROWS - 4;
    for (const auto& tower : array(required(j, "reels", w + "."), w + ".reels")) {
      Grid cellsOf = gridAt(tower, catalog, w + ".reels");
      // An empty tower fails along with one above the limit.
      if (cellsOf.empty() || static_cast<int>(cellsOf.size()) > tallest) fail(w + ".reels has a tower of the wrong height");
      s.reels.push_back(std::move(cellsOf));
    }
    for (const auto& hit : array(required(j, "hits", w + "."), w + ".hits")) {
      // One range serves both numbers, so it is only a coarse check on the reel; brokenRound holds
      // each hit against the towers themselves.
      auto pair = integers(hit, w + ".hits", 0, tallest - 1);
      if (pair.size() != 2) fail(w + ".hits holds something other than a pair");
      s.hits.emplace_back(pair[0], pair[1]);
    }
    s.amounts = amountsAt(j, "amounts", w);
    s.totals = amountsAt(j, "totals", w);
    s.mult = count(j, "mult", w, 1);
    s.won = amountsAt(j, "won", w);
    s.fired = flag(j, "fired", w);
    return s;
  });
  read("duelRound", r.duelRound, [&](const Json& j, const std::string& w) {
    DuelRound d;
    d.base = amountsAt(j, "base", w);
    d.draws = count(j, "draws", w);
    d.clean = count(j, "clean", w);
    // Equal is allowed: 3 clean of 3 draws passes, 4 of 3 fails.
    if (d.clean > d.draws) fail(w + ".clean is more than its draws");
    d.over = flag(j, "over", w);
    if (const Json* x = field(j, "x")) d.x = number(*x, w + ".x", 0);
    // The presence test must come first, since amountsAt would throw on a missing won.
    if (field(j, "won")) d.won = amountsAt(j, "won", w);
    if (const Json* x = field(j, "zoneX")) {
      d.zoneX = number(*x, w + ".zoneX", 0);
      // The lower bound in number is inclusive and lets 0 through, so zero needs this second test.
      if (*d.zoneX <= 0) fail(w + ".zoneX is not positive");
    }
    if (const Json* x = field(j, "turns")) d.turns = integer(*x, w + ".turns", 1);
    return d;
  });
  read("dropRound", r.dropRound, [&](const Json& j, const std::string& w) {
    DropRound d;
    for (const auto& b : array(required(j, "buckets", w + "."), w + ".buckets")) {
      object(b, w + ".buckets");
      DropBucket bucket;
      bucket.kind = oneOf(required(b, "kind", w + ".buckets."), w + ".buckets.kind", kBuckets);
      bucket.value = number(required(b, "value", w + ".buckets."), w + ".buckets.value", 0);
      bucket.w = number(required(b, "w", w + ".buckets."), w + ".buckets.w", 0);
      // Zero passes the inclusive bound above and is refused here, whereas value may be 0.
      if (bucket.w <= 0) fail(w + ".buckets.w is not positive");
      d.buckets.push_back(bucket);
    }
    d.balls = count(j, "balls", w);
    if (const Json* l = field(j, "landed")) d.landed = integers(*l, w + ".landed", 0, kAny);
    // Read as optional, so a board stored without sums gets zeros; without mult it keeps the 1
    // that DropRound starts with.
    d.sums = amountsAt(j, "sums", w, true);
    if (const Json* m = field(j, "mult")) {
      d.mult = number(*m, w + ".mult", 0);
      if (d.mult <= 0) fail(w + ".mult is not positive");
    }
    return d;
  });
  read("rushRound", r.rushRound, [&](const Json& j, const std::string& w) {
    RushRound g;
    g.remaining = count(j, "remaining", w);
    g.spins = count(j, "spins", w);
    g.multiplier = count(j, "multiplier", w, 1);
    // brokenRound later demands a wild in the run's grid at each of these slots.
    g.sticky = cellList(j, "sticky", w, cells);
    g.totals = amountsAt(j, "totals", w);
    return g;
  });
  read("stampedeRound", r.stampedeRound, [&](const Json& j, const std::string& w) {
    StampedeRound s;
    if (const Json* b = field(j, "banked")) s.banked = boolean(*b, w + ".banked");
    s.remaining = count(j, "remaining", w);
    s.damage = count(j, "damage", w);
    // An absent guard reads as 0, here and in each lock, while damage and the coins are required.
    s.guard = field(j, "guard") ? count(j, "guard", w) : 0;
    s.coins = count(j, "coins", w);
    s.first = flag(j, "first", w);
    for (const auto& l : array(required(j, "locked", w + "."), w + ".locked")) {
      object(l, w + ".locked");
      StampedeLock lock;
      // Two locks on the same slot pass here and are refused by brokenRound.
      lock.slot = count(l, "slot", w + ".locked", 0, std::max(0, cells - 1));
      lock.coin = oneOf(required(l, "coin", w + ".locked."), w + ".locked.coin", kCoins);
      lock.damage = count(l, "damage", w + ".locked");
      lock.guard = field(l, "guard") ? count(l, "guard", w + ".locked") : 0;
      lock.pays = count(l, "pays", w + ".locked");
      s.locked.push_back(lock);
    }
    if (const Json* x = field(j, "x")) s.x = integer(*x, w + ".x", 1);
    return s;
  });
}

}  // namespace jamboree::rules
