/*
 * Plays a run by itself, one action for each call of step. The phase of the current run decides
 * which helper acts: the opening choices, the trail and its places, the fight, or a bonus. Each
 * helper calls the game's flow or fight actions and returns the name of what it did, and step then
 * settles the reveals. Choices come from fixed rankings mixed with draws from pick, whose results
 * are used as indexes from 0 up to one below its argument. Several helpers compare the run pointer
 * before and after an action to learn whether it took effect.
 */
#include "rules/sim/bot.hpp"

#include <algorithm>

#include "rules/flow/fight_actions.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"
#include "rules/machine/rig.hpp"
#include "rules/places/places.hpp"
#include "rules/trail/trail.hpp"

namespace jamboree::rules {

namespace {

// How the bot weighs a line: attack first, then coins (its life), then guard.
double lineWorth(const Amounts& a) { return a.shoot + 0.6 * a.pays + 0.3 * a.guard; }

// The rank is the position in the catalog's list, so the order of that list decides what counts as
// rarer. An unknown rarity gets 0, the same as the first entry.
int rarityRankOf(const Catalog& catalog, const std::string& rarity) {
  for (std::size_t i = 0; i < catalog.rarities.size(); ++i)
    if (catalog.rarities[i].id == rarity) return static_cast<int>(i);
  return 0;
}

int charmRank(const Catalog& catalog, const std::string& id) {
  const CharmDef* c = catalog.charm(id);
  return c ? rarityRankOf(catalog, c->rarity) : 0;
}

// The rarest charm of a list, the first of the rarest.
std::string rarestCharm(const Catalog& catalog, const std::vector<std::string>& ids) {
  // The list must not be empty. The strict comparison below keeps the earliest charm among equals.
  std::string best = ids.front();
  for (const auto& id : ids)
    if (charmRank(catalog, id) > charmRank(catalog, best)) best = id;
  return best;
}

// What the bot would bury first: a blank, then a curse, then a common.
int burialWorth(const Catalog& catalog, const SymbolInstance& sym) {
  const SymbolDef* def = catalog.symbol(sym.kind);
  if (!def) return 0;
  if (def->dust) return 0;
  if (def->has(Word::Hex) || def->rarity == "cursed") return 1;
  // Starting from 2 keeps ordinary symbols above Dust and curses, which cutWorst relies on when it
  // stops at scores over 1. One step of rarity weighs as much as two tiers: rarity index 1 with
  // tier number 3 gives 2 + 2 + 3 = 7.
  return 2 + rarityRankOf(catalog, def->rarity) * 2 + sym.tierNumber();
}

}  // namespace

Bot::Bot(GameFlow& flow, InstantReveals& reveals, const Catalog& catalog, std::int32_t seed)
    : flow_(flow), reveals_(reveals), catalog_(catalog), rng_{seed} {}

// Reads the store afresh on each call and needs a run to be there. A reference taken before an
// action may describe the record from before it.
const Run& Bot::run() const { return *flow_.session().game().getState()->run; }
const UiState& Bot::ui() const { return *flow_.session().ui().getState(); }

// An empty result means the run is over and nothing was done. A phase not named here goes to
// bonus.
std::string Bot::step(const BotPlan& plan) {
  const Run& r = run();
  if (r.phase == "won" || r.phase == "lost" || r.abandoned.value_or(false)) return {};
  std::string did;
  if (r.phase == "gunslinger" || r.phase == "church" || r.phase == "booster" || r.phase == "draft" ||
      r.phase == "vault" || r.phase == "potion")
    did = opening(plan);
  else if (r.phase == "map" || r.phase == "place")
    did = trail();
  else if (r.phase == "spin" || r.phase == "line" || r.phase == "wheel")
    did = fight(plan);
  else
    did = bonus();
  reveals_.settle(flow_.fight());
  return did;
}

std::string Bot::opening(const BotPlan& plan) {
  const Run& r = run();
  if (r.phase == "gunslinger") {
    if (ui().gunslingerChoice != plan.gunslinger) {
      // Moves one place per step until the choice matches, so the plan must name a choice that the
      // cycle reaches, "random" included.
      flow_.cycleGunslinger(1);
      return "cycleGunslinger";
    }
    if (flow_.heatInForce() != plan.heat) {
      // Moves one degree towards the plan: with 1 in force and 3 planned it passes 1, the other
      // way round -1.
      flow_.changeHeat(plan.heat > flow_.heatInForce() ? 1 : -1);
      return "changeHeat";
    }
    if (plan.gunslinger == "random") {
      flow_.rideAtRandom();
      return "rideAtRandom";
    }
    flow_.chooseGunslinger(plan.gunslinger);
    return "chooseGunslinger";
  }
  if (r.phase == "church") {
    if (ui().churchReady != true) {
      flow_.churchShown();
      return "churchShown";
    }
    flow_.leaveChurch(true);
    return "leaveChurch";
  }
  if (r.phase == "booster") {
    flow_.openSaddlebag();
    return "openSaddlebag";
  }
  if (r.phase == "draft") {
    // The rarest charm on offer.
    std::string best = r.offer.front();
    // Starting below every rank lets the first charm win even at rank 0; later ones must be
    // strictly rarer.
    int rank = -1;
    for (const auto& id : r.offer) {
      const CharmDef* c = catalog_.charm(id);
      int k = c ? rarityRankOf(catalog_, c->rarity) : 0;
      if (k > rank) rank = k, best = id;
    }
    flow_.draftPick(best);
    return "draftPick " + best;
  }
  if (r.phase == "vault") {
    std::string id = r.offer[static_cast<std::size_t>(pick(static_cast<int>(r.offer.size())))];
    flow_.vaultPick(id);
    return "vaultPick " + id;
  }
  flow_.finishPotion();
  return "finishPotion";
}

std::string Bot::trail() {
  const Run& r = run();
  if (r.phase == "place") return atPlace();
  // Removals bury the worst symbols from the bag panel before riding on.
  if (r.removals > 0 && r.bag.size() > 1 && !r.practice) {
    // An empty answer means nothing was buried, so the bot goes on to riding or choosing a fork.
    std::string did = cutWorst();
    if (!did.empty()) return did;
  }
  if (readyToRide(r)) {
    flow_.rideOn();
    return "rideOn";
  }
  auto choices = forkChoices(r);
  if (choices.empty()) return "stuck on the map";
  std::string id = choices[static_cast<std::size_t>(pick(static_cast<int>(choices.size())))];
  flow_.goToPlace(id);
  return "goToPlace " + id;
}

// Buries the first of the lowest-scoring symbols, provided it scores 0 or 1. Returns an empty
// string when none qualifies or the run did not change, which callers take as a sign to move on.
std::string Bot::cutWorst() {
  const Run& r = run();
  const SymbolInstance* worst = nullptr;
  for (const auto& sym : r.bag)
    if (!worst || burialWorth(catalog_, sym) < burialWorth(catalog_, *worst)) worst = &sym;
  if (!worst || burialWorth(catalog_, *worst) > 1) return {};  // nothing worth burying
  // Copied out first, because worst points into the bag of a run that the cut may replace.
  int uid = worst->uid;
  RunPtr before = flow_.session().game().getState()->run;
  flow_.cutSymbol(uid);
  if (flow_.session().game().getState()->run == before) return {};
  return "cutSymbol " + std::to_string(uid);
}

// At a place the bot takes what it offers, mostly: the rarest charm, a random
// trade on the bag, the worst symbols buried; a pending swap gives up the
// least charm, and the Stranger's Bargain is taken now and then.
std::string Bot::atPlace() {
  const Run& r = run();
  const PlaceDef* place = r.place ? catalog_.place(*r.place) : nullptr;
  RunPtr before = flow_.session().game().getState()->run;
  // Compares pointers, not contents. When an action leaves the run as it was, the bot leaves the
  // place instead of trying the same thing at every step.
  auto moved = [&] { return flow_.session().game().getState()->run != before; };
  auto leave = [&] {
    flow_.leavePlace();
    return std::string("leavePlace");
  };
  if (!place) return leave();
  const std::string& does = place->does;

  if (r.swap) {
    auto view = tradeView(r, catalog_);
    // One draw in five calls the swap off even when there is something to give up.
    if (!view || view->keys.empty() || pick(5) == 0) {
      flow_.cancelSwap();
      return "cancelSwap";
    }
    std::string least = view->keys.front();
    for (const auto& id : view->keys)
      if (charmRank(catalog_, id) < charmRank(catalog_, least)) least = id;
    flow_.giveUp(least);
    return moved() ? "giveUp " + least : leave();
  }
  if (does == "symbol" && !r.offer.empty()) {
    flow_.openPlaceSaddlebag();
    return moved() ? "openPlaceSaddlebag" : leave();
  }
  if (does == "cut" && r.cuts > 0 && r.bag.size() > 1) {
    std::string did = cutWorst();
    return did.empty() ? leave() : did;
  }
  // The draw is made only for a barter with something on offer, and about one in three is
  // accepted.
  if (r.offer.empty() || (does == "barter" && pick(3) != 0)) return leave();
  std::string key;
  if (does == "charm" || does == "duel" || does == "barter") key = rarestCharm(catalog_, r.offer);
  else key = r.offer[static_cast<std::size_t>(pick(static_cast<int>(r.offer.size())))];
  flow_.takeOffer(key);
  return moved() ? "takeOffer " + key : leave();
}

std::optional<Path> Bot::bestLine() {
  const Run& r = run();
  LinePreviewer previews(r, catalog_);
  // The list of lines depends only on the grid's size, so it is kept between calls and rebuilt
  // when the reels or rows change.
  if (linesReels_ != r.reels || linesRows_ != r.rows) {
    lines_ = allLines({r.reels, r.rows});
    linesReels_ = r.reels;
    linesRows_ = r.rows;
  }
  std::optional<Path> best;
  // Below zero, so that a line worth 0 can still be chosen. Among equals the first stays.
  double most = -1;
  for (const Path& path : lines_) {
    auto totals = previews.totals(path);
    if (!totals) continue;
    // A line with shoot 4 and pays 5 is worth 4 + 3 = 7 and beats one with shoot 6 and guard 2,
    // worth 6.6.
    double worth = lineWorth(*totals);
    if (worth > most) most = worth, best = path;
  }
  return best;
}

// Besides answering, this updates the watch: a new fight or a new lowest hp restarts the count.
// With giveUpTurns at 10 and the last new low on turn 4, it turns true on turn 14.
bool Bot::stalled(const BotPlan& plan) {
  const Run& r = run();
  const FightRecord& f = r.fight;
  // Fights are told apart by the outlaws already beaten: each is fought once.
  if (r.beaten != watchedFight_ || f.hp < lowestHp_) {
    watchedFight_ = r.beaten;
    lowestHp_ = f.hp;
    lowSince_ = f.turn;
    return false;
  }
  return f.turn - lowSince_ >= plan.giveUpTurns;
}

std::string Bot::fight(const BotPlan& plan) {
  const Run& r = run();
  FightActions& fight = flow_.fight();
  if (r.phase == "wheel") {
    if (r.wheel && !r.wheel->landed) {
      fight.wheelSpinAction();
      return "wheelSpinAction";
    }
    fight.wheelDoneAction();
    return "wheelDoneAction";
  }
  if (ui().bonusMode || ui().bonusResult) {
    // The bonus's result card is up: put it away.
    fight.resultShown();
    fight.closeBonus();
    // A value left in bonusMode would bring the next step back into this branch.
    flow_.session().ui().setState(UiState::Patch{.bonusMode = std::optional<std::string>{}});
    return "closeBonus";
  }
  if (r.phase == "spin" && !r.practice && stalled(plan)) {
    // The menu's ABANDON RUN, then END RUN.
    flow_.openAbandon();
    flow_.endRun();
    return "endRun";
  }
  if (r.phase == "spin") {
    fight.spinAction();
    return "spinAction";
  }
  if (rigOf(r, catalog_).gauge && !r.gaugeRound && pick(2) == 0) {
    RunPtr before = flow_.session().game().getState()->run;
    fight.gaugeAction();
    // If the gauge changed nothing, the step goes on to fire a line instead.
    if (flow_.session().game().getState()->run != before) return "gaugeAction";
  }
  auto line = bestLine();
  if (!line) return "no line";
  // fireAction takes no line itself, so the line is set first.
  fight.setLine(*line);
  fight.fireAction();
  return "fireAction";
}

std::string Bot::bonus() {
  const Run& r = run();
  FightActions& fight = flow_.fight();
  const std::string& phase = r.phase;
  int cells = r.reels * r.rows;
  if (phase == "bonus") {
    fight.beginBonus();
    return "beginBonus";
  }
  if (phase == "buffalo-spin") {
    fight.buffaloSpinAction();
    return "buffaloSpinAction";
  }
  if (phase == "big-sky") {
    fight.skySpinAction();
    return "skySpinAction";
  }
  if (phase == "quick-draw") {
    if (r.duelRound && r.duelRound->over) {
      fight.duelEndAction();
      return "duelEndAction";
    }
    // A player's draw: mostly in the zone, sometimes a miss.
    std::optional<double> offset;
    // Four draws in five give an offset from -1.0 to 1.0 in thousandths: a pick of 1500 becomes
    // 0.5. Otherwise the offset stays empty.
    if (pick(5) != 0) offset = (pick(2001) - 1000) / 1000.0;
    fight.duelDrawAction(offset);
    return "duelDrawAction";
  }
  if (phase == "drop") {
    int buckets = r.dropRound ? static_cast<int>(r.dropRound->buckets.size()) : 0;
    int balls = r.dropRound ? r.dropRound->balls : 0;
    int landed = r.dropRound ? static_cast<int>(r.dropRound->landed.size()) : 0;
    // Without a drop round both counts are 0, so this ends the drop at once.
    if (landed >= balls) {
      fight.dropEndAction();
      return "dropEndAction";
    }
    fight.dropBallAction(pick(std::max(1, buckets)));
    return "dropBallAction";
  }
  if (phase == "buffalo-blast") {
    fight.setBlastStage("ready");
    fight.blastPick(pick(std::max(1, cells)));
    flow_.session().ui().setState(UiState::Patch{.bonusMode = std::optional<std::string>("buffalo-blast")});
    fight.blastConfirm();
    return "blastConfirm";
  }
  if (phase == "buffalo-hunt") {
    std::vector<int> picked = r.huntRound ? r.huntRound->picked : std::vector<int>{};
    // Banking is considered only after at least one cell has been picked, and then happens about
    // one time in four.
    if (!picked.empty() && pick(4) == 0) {
      fight.setHuntStage("ready");
      fight.bankAction();
      return "bankAction";
    }
    // Only cells not yet picked are listed, so no cell is shot twice.
    std::vector<int> open;
    for (int c = 0; c < cells; ++c)
      if (std::find(picked.begin(), picked.end(), c) == picked.end()) open.push_back(c);
    if (open.empty()) return "no cell to shoot";
    fight.huntShotAction(open[static_cast<std::size_t>(pick(static_cast<int>(open.size())))]);
    return "huntShotAction";
  }
  // An automatic bonus left waiting: the player watches it play on.
  fight.startReveal();
  return "watch " + phase;
}

}  // namespace jamboree::rules
