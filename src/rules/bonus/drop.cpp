// The drop: balls fall through pegs into buckets as wide as their kind's
// share of the bag; attack, guard and coins buckets pay the bag's worth at
// the multiplier, which wild buckets raise and cursed ones lower.
#include <algorithm>
#include <map>

#include "rules/bonus/bonus_games.hpp"
#include "rules/run/json_read.hpp"

namespace jamboree::rules::games {

namespace {

// Turns the bag into a row of buckets and pays balls as they land. This function sorts each copy
// into a bucket kind, wild first, then suit, then cursed rarity; startDrop sizes and prices the
// buckets from those counts. dropBall then takes the bucket from its caller, updates the sums or
// the multiplier in run.dropRound, and refuses once the balls are spent. endDrop banks the sums as
// they stand.
std::string dropKind(const SymbolInstance& copy, const Catalog& catalog) {
  const SymbolDef* d = catalog.symbol(copy.kind);
  if (!d) return "empty";
  if (d->wild) return "multiplier";
  if (d->suit == "cowboy") return "attack";
  if (d->suit == "desert") return "guard";
  if (d->suit == "gold") return "coins";
  if (d->rarity == "cursed") return "reducer";
  return "empty";
}

Json bucketsJson(const std::vector<DropBucket>& buckets) {
  Json out = Json::array();
  for (const auto& b : buckets) out.push_back(Json{{"kind", b.kind}, {"value", stored::numberJson(b.value)}, {"w", stored::numberJson(b.w)}});
  return out;
}

}  // namespace

void startDrop(BonusWork& w) {
  // Reading a missing kind through [] adds it with 0, so kinds absent from the bag count as no
  // copies.
  std::map<std::string, int> copies, slots;
  for (const auto& copy : w.run.bag) copies[dropKind(copy, w.catalog)] += 1;
  std::vector<std::string> board;
  for (const auto& third : tuning.DROP_THIRDS)
    for (const auto& kind : third) board.emplace_back(kind);
  for (const auto& kind : board) slots[kind] += 1;
  // Only kinds with a slot on the board count, so the widths add up to DROP_COLUMNS. With 6 attack
  // copies over 2 slots and 3 guard copies in 1, the sum is 3 + 3 + 3 = 9 and each bucket takes a
  // third.
  double sum = 0;
  for (const auto& kind : board)
    if (copies[kind] > 0) sum += static_cast<double>(copies[kind]) / slots[kind];
  // Belled once here; dropBall only multiplies, so the bell isn't applied again.
  Amounts worth = w.bell(w.bagWorth());
  DropRound round;
  for (const auto& kind : board) {
    if (copies[kind] == 0) continue;
    DropBucket b;
    b.kind = kind;
    b.w = static_cast<double>(copies[kind]) / slots[kind] / sum * tuning.DROP_COLUMNS;
    b.value = kind == "attack" ? worth.shoot : kind == "guard" ? worth.guard : kind == "coins" ? worth.pays
              : kind == "empty" ? 0 : 1;
    round.buckets.push_back(b);
  }
  // Keeps a board to land on when no kind on it is in the bag, as with an empty bag.
  if (round.buckets.empty()) round.buckets.push_back({"empty", 0, static_cast<double>(tuning.DROP_COLUMNS)});
  round.balls = w.run.rows * w.run.reels;
  round.mult = 1;
  // Emitted before the move below, which takes the buckets out of round.
  w.emit(Json{{"type", "drop-start"}, {"buckets", bucketsJson(round.buckets)}, {"balls", round.balls}});
  w.run.dropRound = std::move(round);
}

bool dropBall(BonusWork& w, int bucket) {
  DropRound& round = *w.run.dropRound;
  if (static_cast<int>(round.landed.size()) >= round.balls || bucket < 0 || bucket >= static_cast<int>(round.buckets.size()))
    return false;
  const DropBucket& b = round.buckets[static_cast<std::size_t>(bucket)];
  int paid = 0;
  if (b.kind == "attack" || b.kind == "guard" || b.kind == "coins") {
    // Uses the multiplier as it stands now: a value of 5 at 2 pays 10, and later wild or cursed
    // buckets don't change it.
    paid = roundUp(b.value * round.mult);
    (b.kind == "attack" ? round.sums.shoot : b.kind == "guard" ? round.sums.guard : round.sums.pays) += paid;
  } else if (b.kind == "multiplier") {
    round.mult += b.value;
  } else if (b.kind == "reducer") {
    // Never falls below 1, so a reducer hit at 1 changes nothing.
    round.mult = std::max(1.0, round.mult - b.value);
  }
  round.landed.push_back(bucket);
  w.emit(Json{{"type", "drop-ball"}, {"bucket", bucket}, {"kind", b.kind}, {"value", stored::numberJson(b.value)}, {"paid", paid},
              {"multiplier", stored::numberJson(round.mult)}, {"totals", amountsToJson(round.sums)}});
  return true;
}

void endDrop(BonusWork& w) {
  Amounts totals = w.run.dropRound->sums;
  w.emit(Json{{"type", "drop-end"}, {"totals", amountsToJson(totals)}});
  w.endBonus("drop", totals);
}

}  // namespace jamboree::rules::games
