/*
 * Puts a run into words and small records for the place screen: ledger rows, the text under the
 * title, a trade's count line and the preview strip of a trade. Nothing here changes the run;
 * previews work out what a trade would do from the bag, the offer keys and the rules' result
 * lists. The kind of place, its `does` word, picks the branch in most of these functions and is
 * often part of the text key too, so a new kind needs both a branch and its texts. Charms,
 * trophies and symbols share one key space, which cardFace resolves.
 */
#include "screens/place/place_words.hpp"

#include <algorithm>
#include <cmath>

#include "content/places.hpp"
#include "rules/places/bag_trades.hpp"
#include "rules/prizes/draws.hpp"
#include "rules/tuning.hpp"

namespace jamboree::screens {

namespace {

// Whole values lose their decimals: 2.0 gives "2" and 1.5 gives "1.5". Others are cut to six
// significant digits.
std::string number(double v) {
  if (v == std::floor(v)) return std::to_string(static_cast<long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string plural(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string placeName(const content::Content& c, const std::string& id) {
  const content::Place* p = c.places.find(id);
  return p ? p->name : id;
}

// The next outlaw's name; its catalog id past the end of the trail.
std::string nextOutlawName(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog) {
  // The check for a negative count comes first because the cast would turn it into a huge index.
  if (run.beaten >= 0 && static_cast<std::size_t>(run.beaten) < c.outlaws.size())
    return c.outlaws[static_cast<std::size_t>(run.beaten)]->name;
  return catalog.outlawAt(run.beaten).id;
}

}  // namespace

// A key that does not parse as an offer key is taken whole, as a kind of tier 0.
std::pair<std::string, int> splitKey(const std::string& key) {
  if (auto k = rules::parseOfferKey(key)) return {k->kind, k->tier};
  return {key, 0};
}

// Counts one kind at one tier; a symbol without a tier counts as tier 0. kindCount below takes the
// kind at every tier.
int groupCount(const rules::Run& run, const std::string& kind, int tier) {
  return static_cast<int>(std::count_if(run.bag.begin(), run.bag.end(), [&](const rules::SymbolInstance& s) {
    return s.kind == kind && s.tier.value_or(0) == tier;
  }));
}

int kindCount(const rules::Run& run, const std::string& kind) {
  return static_cast<int>(
      std::count_if(run.bag.begin(), run.bag.end(), [&](const rules::SymbolInstance& s) { return s.kind == kind; }));
}

std::string placeText(const content::Content& c, std::string_view key, const TextValues& values) {
  return content::locationText(c.placeTexts, key, values);
}

// Starts at tier 1, as tier 0 has no pips. Multipliers of 1.5 and 2 would read "1 pip x1.5, 2 pips
// x2".
std::string pipsText() {
  std::string out;
  for (std::size_t t = 1; t < rules::tuning.TIERS.size(); ++t) {
    const int n = static_cast<int>(t);
    out += (out.empty() ? "" : ", ") + std::to_string(n) + " pip" + (n == 1 ? "" : "s") + " x" +
           number(rules::tierMultiplier(n));
  }
  return out;
}

std::string onwardText(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog) {
  const rules::OutlawDef& next = catalog.outlawAt(run.beaten);
  // The arrival's own figure wins, so this text agrees with the ledger. Without one, the omen's
  // percentage is added and halves round up: 50 with 25 percent more is 62.5, shown as 63.
  const int health = run.arrival ? run.arrival->after.health
                                 : static_cast<int>(std::floor(next.health * (1 + run.omen.hardPct / 100.0) + 0.5));
  return placeText(c, "onward", {{"outlaw", nextOutlawName(run, c, catalog)}, {"health", std::to_string(health)}});
}

// Makes one row for each figure that changed, with bad rows first, then the bag, then good ones.
// The arrival show and the place screen both walk this order.
std::vector<LedgerRow> ledgerRows(const rules::Arrival& a, const content::Content& c) {
  struct Figure {
    const char* id;
    int rules::ArrivalFigures::*field;
    bool upIsGood, coin, plus;
  };
  // The order here is the order of rows within the bad and the good group. The flags say whether a
  // rise is good, whether a coin is shown and whether the figure is written with a plus.
  static const Figure figures[] = {{"coins", &rules::ArrivalFigures::coins, true, true, false},
                                   {"income", &rules::ArrivalFigures::income, true, true, true},
                                   {"bounty", &rules::ArrivalFigures::bounty, true, true, false},
                                   {"spin", &rules::ArrivalFigures::spin, false, true, false},
                                   {"health", &rules::ArrivalFigures::health, false, false, false},
                                   {"steal", &rules::ArrivalFigures::steal, false, false, true},
                                   {"jams", &rules::ArrivalFigures::jams, false, false, false}};
  std::vector<LedgerRow> bad, good;
  for (const Figure& f : figures) {
    const int was = a.before.*f.field, now = a.after.*f.field;
    if (was == now) continue;
    LedgerRow row;
    row.figure = f.id;
    row.name = placeText(c, std::string("ledger-") + f.id);
    row.was = was;
    row.now = now;
    // Good when the direction matches the figure: coins going up are good, while a spin price from
    // 10 to 12 is a rise where a rise is not good, so it is bad.
    row.good = (now > was) == f.upIsGood;
    row.coin = f.coin;
    row.wasText = (f.plus ? "+" : "") + std::to_string(was);
    row.nowText = (f.plus ? "+" : "") + std::to_string(now);
    (row.good ? good : bad).push_back(std::move(row));
  }
  std::vector<LedgerRow> rows = std::move(bad);
  // The row depends on symbols having been added, not on the bag's size, and it bypasses the good
  // and bad lists so that it always lands between them.
  if (!a.added.empty()) {
    LedgerRow bag;
    bag.figure = "bag";
    bag.name = placeText(c, "ledger-bag");
    bag.was = a.before.bag;
    bag.now = a.after.bag;
    bag.wasText = std::to_string(bag.was);
    bag.nowText = std::to_string(bag.now);
    for (const auto& added : a.added) bag.added.push_back({added.kind, "symbol-" + added.kind, added.count});
    rows.push_back(std::move(bag));
  }
  for (auto& r : good) rows.push_back(std::move(r));
  return rows;
}

// A bad row makes the arrival risky; for the bag row that holds only when calm is off.
bool riskyArrival(const std::vector<LedgerRow>& rows, bool calm) {
  return std::any_of(rows.begin(), rows.end(), [calm](const LedgerRow& r) {
    return !r.good && (r.figure != "bag" || !calm);
  });
}

std::string throughText(const rules::Run& run, const content::Content& c) {
  if (run.route.empty() || !run.place) return "";
  const content::Place* via = c.places.find(run.route.back());
  // The stop before must be a mystery place other than the one the run stands on now. If it is the
  // same place, the run has not been led on and there is nothing to tell.
  if (!via || via->does != "mystery" || via->id == *run.place) return "";
  return placeText(c, "through", {{"via", via->name}, {"place", placeName(c, *run.place)}});
}

// Picks the text by what the place does and puts the door's sentence before it, with nothing added
// in between. Trophy, charm and barter places say nothing more while their offer is open and show
// the "empty" text once it is gone.
std::string placeSubText(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog,
                         const std::optional<std::string>& grew) {
  if (!run.place) return "";
  const content::Place* place = c.places.find(*run.place);
  if (!place) return "";
  const std::string onward = onwardText(run, c, catalog);
  const TextValues o{{"onward", onward}};
  const std::string& d = place->does;
  const bool offerLeft = !run.offer.empty();
  std::string kind;
  if (d == "symbol") kind = onward;
  else if (d == "trophy") kind = offerLeft ? "" : placeText(c, "trophy-empty", o);
  else if (d == "charm" || d == "barter") kind = offerLeft ? "" : placeText(c, "charm-empty", o);
  else if (d == "forge") kind = placeText(c, "forge-empty", o);
  else if (d == "upgrade" || d == "double" || d == "transmute" || d == "cut") kind = placeText(c, d + "-empty", o);
  else if (d == "row" || d == "reel" || d == "machine") kind = placeText(c, d + "-result", o);
  else if (d == "grow") {
    // A growth being played comes before the offer, which may still be filled at that moment.
    if (grew) kind = placeText(c, *grew + "-result", o);
    else if (!offerLeft) kind = placeText(c, "grow-empty", o);
    else kind = placeText(c, "grow-instructions");
  } else if (d == "coins") kind = placeText(c, "coins-result", o);
  else if (d == "level-all") kind = placeText(c, "level-all-none", o);
  else if (d == "bounty") {
    kind = placeText(c, "bounty-result", {{"outlaw", nextOutlawName(run, c, catalog)},
                                          {"amount", std::to_string(place->amount)},
                                          {"onward", onward}});
  } else if (d == "income") kind = placeText(c, "income-result", {{"amount", std::to_string(place->amount)}, {"onward", onward}});
  else if (d == "duel") {
    kind = run.gamble.value_or("") == "won"
               ? placeText(c, "duel-won", {{"amount", std::to_string(place->amount)}, {"onward", onward}})
               : placeText(c, "duel-lost", {{"stake", std::to_string(place->stake)}, {"onward", onward}});
  } else kind = onward;
  return throughText(run, c) + kind;
}

// Tells how many uses a trade has left. Kinds in the table share one pattern; the others have
// fixed lines, and an unknown kind gives an empty one.
std::string tradeSubLine(const content::Content& c, const SubInput& in) {
  struct Words {
    const char* does;
    const char* verb;
    const char* nouns;
    const char* one;
    const char* many;
  };
  static const Words words[] = {{"upgrade", "FORGE", "FORGES", "FORGE", "FORGES"},
                                {"cut", "BURY", "BURIALS", "BURIAL", "BURIALS"},
                                {"double", "WISH", "WISHES", "WISH", "WISHES"},
                                {"forge", "READ", "READINGS", "READING", "READINGS"},
                                {"transmute", "DOSE", "TONICS", "TONIC", "TONICS"}};
  for (const Words& w : words) {
    if (in.does != w.does) continue;
    // Once spent, a forge-type "upgrade" reads "NOTHING LEFT TO FORGE" when stuck and "NO FORGES
    // LEFT" otherwise. `stuck` has no effect before that.
    if (in.spent) return in.stuck ? std::string("NOTHING LEFT TO ") + w.verb : std::string("NO ") + w.nouns + " LEFT";
    // One use of "transmute" gives "1 TONIC LEFT"; two of "forge" give "2 READINGS LEFT · FREE".
    return plural(in.left, w.one, w.many) + " LEFT" + (in.does == "forge" ? " · FREE" : "");
  }
  if (in.does == "barter") return placeText(c, "trade-barter-sub");
  if (in.does == "level-all") return "EVERY PAIR YOU HELD";
  if (in.does == "swap")
    return in.trophySwap ? placeText(c, "swap-trophy-sub")
                         : placeText(c, "swap-sub", {{"capacity", std::to_string(in.capacity)}, {"give", std::to_string(in.give)}});
  return "";
}

// Treats the results as equally likely and rounds halves up: 3 give 33%, 8 give 13%. The shares
// need not add up to 100, and no results give no text rather than a division by zero.
std::string chanceText(std::size_t results) {
  if (results == 0) return "";
  return std::to_string(static_cast<int>(std::floor(100.0 / static_cast<double>(results) + 0.5))) + "%";
}

// Charms and trophies are looked up by the whole key before it is split, as they carry no tier. A
// key found nowhere becomes its own picture, with the other fields at their defaults.
CardFace cardFace(const content::Content& c, const std::string& key) {
  CardFace f;
  if (const content::Charm* ch = c.charms.find(key)) return {ch->pic, ch->rarity, ch->name, 0, false};
  if (const content::Trophy* t = c.trophies.find(key)) return {t->pic, "trophy", t->name, 0, false};
  const auto [kind, tier] = splitKey(key);
  if (const content::Symbol* s = c.symbols.find(kind)) return {"symbol-" + s->id, s->rarity, s->name, tier, true};
  f.pic = key;
  return f;
}

// Fills `in` with what is given and `out` with what comes back. Struck cards are the ones that go.
// Kinds that need no pick are handled first, then the function stops unless something is slotted.
Strip previewStrip(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog,
                   const StripInput& in) {
  Strip s;
  const int bag = static_cast<int>(run.bag.size());
  auto card = [&](const std::string& key, const std::string& count, bool struck) {
    const CardFace f = cardFace(c, key);
    StripCard out;
    out.key = key;
    out.pic = f.pic;
    out.rarity = f.rarity;
    out.tier = f.tier;
    out.count = count;
    out.struck = struck;
    return out;
  };
  auto times = [](int n) { return "\u00d7" + std::to_string(n); };
  auto bagLine = [](int from, int to) { return "BAG " + std::to_string(from) + " \u2192 " + std::to_string(to); };
  auto chances = [&](const std::vector<std::string>& results, std::size_t shown) {
    // The chance is taken over all results, not just those shown: five results with three on show
    // still read 20% each.
    const std::string chance = chanceText(results.size());
    for (std::size_t i = 0; i < results.size() && i < shown; ++i) {
      // Results come in at tier 0, whatever tier was handed over.
      StripCard r = card(rules::offerKey(results[i], 0), "", false);
      r.chance = chance;
      s.out.push_back(std::move(r));
    }
  };

  // Needs no pick, so it must come before the check for a slotted card.
  if (in.does == "level-all") {
    s.note = placeText(c, "preview-level-all");
    return s;
  }
  if (in.does == "swap") {
    StripCard get;
    if (in.pending) {
      get = card(*in.pending, "", false);
      get.tag = "IN";
      get.label = "YOU GET";
    }
    // With nothing picked to give up, the new card stands alone without an arrow.
    if (!in.slotted) {
      if (in.pending) s.out.push_back(get);
      s.note = placeText(c, "preview-pick-swap");
      return s;
    }
    StripCard give = card(*in.slotted, "", true);
    give.tag = "OUT";
    give.label = "YOU GIVE UP";
    s.in.push_back(std::move(give));
    s.arrow = true;
    if (in.pending) s.out.push_back(get);
    s.note = placeText(c, "preview-swap");
    return s;
  }
  if (!in.slotted) return s;
  const std::string& key = *in.slotted;
  // The slotted key is used whole here, before the split below into kind and tier.
  if (in.does == "barter") {
    if (run.trophy) {
      StripCard yours = card(*run.trophy, "", true);
      yours.tag = "YOURS";
      s.in.push_back(std::move(yours));
    }
    s.arrow = true;
    StripCard fresh = card(key, "", false);
    fresh.tag = "NEW";
    s.out.push_back(std::move(fresh));
    // Without a trophy to hand over, the new card still shows, with its own text.
    s.note = placeText(c, run.trophy ? "preview-barter" : "no-trophy");
    return s;
  }
  const auto [kind, tier] = splitKey(key);
  if (in.does == "upgrade") {
    // Two of a kind and tier become one of the next tier, so the bag ends one smaller: 20 to 19.
    s.in.push_back(card(key, times(2), true));
    s.arrow = true;
    s.out.push_back(card(rules::offerKey(kind, tier + 1), times(1), false));
    s.note = placeText(c, "preview-upgrade");
    s.bag = bagLine(bag, bag - 1);
  } else if (in.does == "cut") {
    s.in.push_back(card(key, times(1), true));
    s.arrow = true;
    // The arrow points at nothing, since the symbol simply leaves the bag.
    s.note = placeText(c, "preview-cut");
    s.bag = bagLine(bag, bag - 1);
  } else if (in.does == "double") {
    // Copies just the slotted kind and tier. A group of 3 goes from ×3 to ×6 and a bag of 20 grows
    // to 23; the first card is not struck because those symbols stay.
    const int n = groupCount(run, kind, tier);
    s.in.push_back(card(key, times(n), false));
    s.arrow = true;
    s.out.push_back(card(key, times(2 * n), false));
    s.note = placeText(c, "preview-double");
    s.bag = bagLine(bag, bag + n);
  } else if (in.does == "transmute") {
    // Counts the kind at every tier, though the card shows the slotted one. With 4 in a bag of 20,
    // the card reads ×4, the note gets a count of 3 and the bag line ends at 19.
    const int n = kindCount(run, kind);
    const std::vector<std::string> results = rules::transmuteResults(kind, catalog);
    s.in.push_back(card(key, times(n), true));
    s.arrow = true;
    chances(results, 3);
    // Three results are shown, so five add " +2" to the note.
    const std::string more = results.size() > 3 ? " +" + std::to_string(results.size() - 3) : "";
    s.note = placeText(c, "preview-transmute", {{"count", std::to_string(n - 1)}, {"more", more}});
    s.bag = bagLine(bag, bag - 1);
  } else if (in.does == "forge") {
    const std::vector<std::string> results = rules::forgeResults(kind, catalog);
    s.in.push_back(card(key, times(1), true));
    s.arrow = true;
    chances(results, results.size());
    // Up to four results leave room for the note; with more, the strip turns small and has none.
    // No bag line is set for this trade.
    if (results.size() <= 4) s.note = placeText(c, "preview-forge", {{"results", std::to_string(results.size())}});
    else s.small = true;
  }
  return s;
}

}  // namespace jamboree::screens
