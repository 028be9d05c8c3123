// Buffalo hunt: a card under every cell; each shot takes one, gold raises
// the multiplier, a spook ends the hunt with nothing. Bank before it does.
#include <algorithm>

#include "rules/bonus/bonus_games.hpp"

namespace jamboree::rules::games {

namespace {

// Runs a hunt over two parallel lists, deck and golden, one entry per cell, with picked recording
// the shots in order. The multiplier and the spook are not stored but worked out from picked each
// time, so the helpers here agree with any saved round. Here 3 rows and two picked gold cells of 2
// give 7. huntShot gathers plain amounts, and endHunt multiplies the whole haul, so gold also
// raises what was shot before it.
int multiplierOf(const HuntRound& round, const Run& run) {
  int x = round.x0.value_or(run.rows);
  for (int cell : round.picked)
    if (cell >= 0 && cell < static_cast<int>(round.golden.size())) x += round.golden[static_cast<std::size_t>(cell)];
  return x;
}

// The bound is checked on deck alone, so golden must be just as long.
bool spooked(const HuntRound& round) {
  for (int cell : round.picked)
    if (cell >= 0 && cell < static_cast<int>(round.deck.size()) && round.golden[static_cast<std::size_t>(cell)] == 0 &&
        round.deck[static_cast<std::size_t>(cell)] == std::optional<std::string>("spooked"))
      return true;
  return false;
}

Json deckJson(const HuntRound& round) {
  Json deck = Json::array();
  for (const auto& card : round.deck) deck.push_back(card ? Json(*card) : Json(nullptr));
  return deck;
}

}  // namespace

bool huntOver(const HuntRound& round, const Run&) {
  return round.banked.value_or(false) || static_cast<int>(round.picked.size()) >= round.shots || spooked(round);
}

void startHunt(BonusWork& w) {
  HuntRound round;
  int wilds = 0;
  for (const auto& copy : w.run.bag)
    if (const SymbolDef* d = w.catalog.symbol(copy.kind); d && d->wild) ++wilds;
  // Each gold cell is worth the number of wild copies in the bag, and at least 1 so that gold
  // still counts without any.
  int g = std::max(1, wilds);
  // One draw per cell picks among these five; the null entry is a gold cell, which gets no card
  // and a golden value above 0.
  static const char* cards[] = {"shoot", "guard", "pays", nullptr, "spooked"};
  for (int cell = 0; cell < w.cells(); ++cell) {
    const char* card = cards[randomIndex(w.rng, 5)];
    round.deck.push_back(card ? std::optional<std::string>(card) : std::nullopt);
    round.golden.push_back(card ? 0 : g);
  }
  round.shots = w.run.reels;
  round.x0 = w.run.rows;
  round.values = w.bell(w.bagWorth());
  w.run.huntRound = std::move(round);
  // Reads the run and not round, which has just been moved from.
  w.emit(Json{{"type", "hunt-start"}, {"shots", w.run.reels}, {"multiplier", w.run.rows}});
}

bool huntShot(BonusWork& w, int cell) {
  HuntRound& round = *w.run.huntRound;
  if (cell < 0 || cell >= static_cast<int>(round.deck.size()) || huntOver(round, w.run)) return false;
  // A cell can be shot once; a repeat is refused and costs no shot.
  if (std::find(round.picked.begin(), round.picked.end(), cell) != round.picked.end()) return false;
  round.picked.push_back(cell);
  std::string action;
  int value = 0;
  if (round.golden[static_cast<std::size_t>(cell)] > 0) {
    action = "golden";
    value = round.golden[static_cast<std::size_t>(cell)];
  } else {
    action = round.deck[static_cast<std::size_t>(cell)].value_or("spooked");
    // Assigns value first and then adds it, so the event reports the same unmultiplied amount that
    // joins the totals.
    if (action == "shoot") round.totals.shoot += value = round.values.shoot;
    else if (action == "guard") round.totals.guard += value = round.values.guard;
    else if (action == "pays") round.totals.pays += value = round.values.pays;
  }
  // A spook leaves 0 shots whatever the count; otherwise the shot just recorded is already taken
  // off.
  int remaining = spooked(round) ? 0 : round.shots - static_cast<int>(round.picked.size());
  w.emit(Json{{"type", "hunt-shot"}, {"slot", cell}, {"action", action}, {"value", value},
              {"totals", amountsToJson(round.totals)}, {"remaining", remaining}, {"multiplier", multiplierOf(round, w.run)}});
  return true;
}

void endHunt(BonusWork& w) {
  const HuntRound round = *w.run.huntRound;
  int x = multiplierOf(round, w.run);
  bool spook = spooked(round);
  // A haul of 4 attack at 5 banks 20, and a spook banks nothing. The event still carries the haul
  // before multiplying as baseTotals.
  Amounts totals = spook ? Amounts{} : Amounts{round.totals.shoot * x, round.totals.guard * x, round.totals.pays * x};
  Json e{{"type", "hunt-end"}, {"totals", amountsToJson(totals)}, {"deck", deckJson(round)}, {"picked", round.picked},
         {"values", amountsToJson(round.values)}, {"golden", round.golden}, {"multiplier", x},
         {"baseTotals", amountsToJson(round.totals)}};
  if (spook) e["spooked"] = true;
  w.emit(std::move(e));
  w.endBonus("buffalo-hunt", totals);
}

}  // namespace jamboree::rules::games
