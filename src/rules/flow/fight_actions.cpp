/*
 * Turns the player's actions and the end of each reveal into rule calls on the current run. An
 * action typically reads the run, asks a rule for the next one, stops if changed() finds no
 * difference, then stores the result and calls startReveal. revealFinished takes the step after
 * that: it opens a bonus, waits for the player, advances a bonus game, fires the next gauge row,
 * or clears the reveal flags. The UI state's revealing, bonusMode, bonusResult and stage fields
 * decide which actions respond, so their order against storing the run matters.
 */
#include "rules/flow/fight_actions.hpp"

#include <algorithm>
#include <cmath>

#include "rules/coach/coach.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"
#include "rules/machine/rig.hpp"

namespace jamboree::rules {

namespace {

bool hasEvent(const Run& run, const char* type) {
  const auto& events = run.events.records();
  return std::any_of(events.begin(), events.end(), [&](const RunEvent& e) { return e.type() == type; });
}

// With no duel round this is false, so a quick-draw phase without one counts as waiting for the
// player.
bool duelOver(const Run& run) { return run.duelRound && run.duelRound->over; }

// With no drop round this is false, so a drop phase without one does not wait, unlike the duel.
bool ballsLeft(const Run& run) {
  return run.dropRound && static_cast<int>(run.dropRound->landed.size()) < run.dropRound->balls;
}

}  // namespace

FightActions::FightActions(GameFlow& flow) : flow_(flow) {}

// ------------------------------------------------------------ the reveal cycle

void FightActions::startReveal(int guard, int enemyGuard) {
  // Stays empty when both figures are 0; otherwise it holds only the figures that are not 0.
  std::optional<Json> extra;
  if (guard != 0 || enemyGuard != 0) {
    Json figures = Json::object();
    if (guard != 0) figures["guard"] = guard;
    // The current and maximum enemy guard start equal, so 9 is shown as 9 of 9.
    if (enemyGuard != 0) figures["enemyGuard"] = figures["enemyGuardMax"] = enemyGuard;
    extra = figures;
  }
  // One patch resets everything tied to the move just made: the drawn line, arming, peek and pick,
  // and the tally of the last reveal. Callers that need the old line must read it before this
  // call.
  flow_.session_.ui().setState(UiState::Patch{.panel = "none",
                                              .revealing = true,
                                              .tally = Tally{},
                                              .tallyExtra = extra,
                                              .line = std::vector<int>{},
                                              .arming = false,
                                              .lastRites = std::optional<Json>{},
                                              .unbanked = std::optional<Json>{},
                                              .history = std::optional<HistoryView>{},
                                              .peek = std::optional<std::string>{},
                                              .pick = std::optional<std::string>{}});
  // The hook runs after the patch, so it already finds revealing set.
  if (flow_.options_.onReveal) flow_.options_.onReveal();
}

// Big-sky waits for as long as its phase lasts. A finished duel or a drop with no balls left does
// not, which lets revealFinished go on to advanceBonus for them.
bool FightActions::bonusWaitsForPlayer(const Run& run) const {
  return run.phase == "big-sky" || (run.phase == "quick-draw" && !duelOver(run)) ||
         (run.phase == "drop" && ballsLeft(run));
}

// Works down the cases in order, and each one that applies returns. A step that changes the run
// starts another reveal, so a chain of bonus steps or gauge rows plays one step per reveal until
// nothing changes.
void FightActions::revealFinished() {
  const Catalog& catalog = *flow_.catalog_;
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  auto& ui = flow_.session_.ui();
  if (run->phase == "bonus") {
    beginBonus();
    return;
  }
  // Handled apart from the other waiting games because it must also bring up the wheel stage.
  if (run->phase == "buffalo-spin") {
    ui.setState(UiState::Patch{.revealing = false, .spinStage = std::optional<std::string>("wheel")});
    return;
  }
  if (bonusWaitsForPlayer(*run)) {
    ui.setState(UiState::Patch{.revealing = false});
    return;
  }
  if (isBonusGamePhase(run->phase)) {
    RunPtr next = rules.advanceBonus(run, catalog);
    if (changed(run, next)) {
      flow_.setRun(next);
      startReveal();
      return;
    }
    // An interactive game that cannot advance by itself is waiting for a choice. Returning here
    // keeps bonusMode, which the patch at the end would clear.
    if (rules.interactive && rules.interactive(run->phase)) return;
  }
  if (rules.fireGaugeRow) {
    // Fires one row of an open gauge round; the reveal started below leads back here for the next.
    RunPtr next = gaugeStep(run, catalog, [&](const RunPtr& r, const Path& path) { return rules.fireGaugeRow(r, path, catalog); });
    if (changed(run, next)) {
      flow_.setRun(next);
      startReveal();
      return;
    }
  }
  // Reached only when no step is left, so the bonus flags can go and control returns to the
  // player.
  ui.setState(UiState::Patch{.revealing = false,
                             .bonusMode = std::optional<std::string>{},
                             .bonusResult = false,
                             .bonusFast = false});
  // startReveal emptied the line, so a suggestion can be drawn unless one has been set since.
  drawCoinLine();
}

// Replaces the whole shown tally with the rules' progress. zeroAmounts hides the amounts but
// leaves the remaining count, and keepRemaining overrides that count with the one given.
void FightActions::setBonusTally(const Run& run, bool zeroAmounts, std::optional<int> keepRemaining) {
  const FightRules& rules = flow_.options_.fight;
  if (!rules.progress) return;
  BonusProgress p = rules.progress(run, *flow_.catalog_);
  if (zeroAmounts) p.attack = p.block = p.coins = 0;
  if (keepRemaining) p.remaining = *keepRemaining;
  flow_.session_.ui().setState(UiState::Patch{.bonusTally = std::optional<Json>(bonusTallyJson(p))});
}

// Opens the bonus the rules choose. It does nothing outside the bonus phase, so both
// revealFinished and resume may call it.
void FightActions::beginBonus() {
  const Catalog& catalog = *flow_.catalog_;
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (run->phase != "bonus") return;
  // Practice has its own bonus rule and sets no bonusMode, so closing and hurrying, which look at
  // that field, do not come into play through here.
  if (run->practice) {
    RunPtr next = rules.practiceBonus ? rules.practiceBonus(run, catalog) : run;
    flow_.setRun(next);
    if (changed(run, next)) startReveal();
    return;
  }
  std::string bonus = gunslingerBonus(*run, catalog);
  RunPtr next = rules.startBonus ? rules.startBonus(run, bonus, catalog) : run;
  if (!changed(run, next)) return;
  flow_.session_.ui().setState(UiState::Patch{.bonusMode = std::optional<std::string>(bonus),
                                              .bonusResult = false,
                                              .bonusFast = false});
  // The amounts start at 0 so that the reveal can count them up, while remaining is already that
  // of the new run.
  setBonusTally(*next, true);
  if (bonus == "buffalo-spin") {
    // Here the stage and the revealing flag are set before the run is stored, the reverse of the
    // path below, so anything reacting to the new run finds the intro in place.
    flow_.session_.ui().setState(UiState::Patch{.spinStage = std::optional<std::string>("intro")});
    startReveal();
    flow_.setRun(next);
    return;
  }
  flow_.setRun(next);
  startReveal();
}

// Rebuilds the bonus display from the stored run's phase, then either waits for the player or
// takes the step that was due. An open gauge round goes first, as it shares the line phase with
// ordinary lines.
void FightActions::resume() {
  const Catalog& catalog = *flow_.catalog_;
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (run->phase == "line" && run->gaugeRound && rules.fireGaugeRow) {
    RunPtr next = gaugeStep(run, catalog, [&](const RunPtr& r, const Path& path) { return rules.fireGaugeRow(r, path, catalog); });
    flow_.setRun(next);
    if (changed(run, next)) startReveal();
    return;
  }
  // Harmless for the other phases, since drawCoinLine returns unless the phase is line.
  drawCoinLine();
  if (run->phase == "bonus") {
    beginBonus();
    return;
  }
  if (!isBonusGamePhase(run->phase)) return;
  flow_.session_.ui().setState(UiState::Patch{.bonusMode = std::optional<std::string>(run->phase)});
  // Unlike at the start of a bonus, the real amounts are shown, because part of the game may have
  // been played.
  setBonusTally(*run);
  // The empty big-sky branch matters: without it that phase would fall through to the later
  // branches, which reveal or advance, when it should wait for a spin.
  if (run->phase == "buffalo-spin") {
    flow_.session_.ui().setState(UiState::Patch{.spinStage = std::optional<std::string>("wheel")});
  } else if (run->phase == "big-sky") {
  } else if (run->phase == "quick-draw") {
    // A duel that was already decided has no draw left to trigger its end, so it is ended here.
    if (duelOver(*run)) duelEndAction();
  } else if (run->phase == "drop") {
    if (!ballsLeft(*run)) dropEndAction();
  } else if (rules.interactive && rules.interactive(run->phase)) {
    // The choice still belongs to the player, so this reveals without advancing the run.
    startReveal();
  } else {
    RunPtr next = rules.advanceBonus(run, catalog);
    flow_.setRun(next);
    if (changed(run, next)) startReveal();
  }
}

// ------------------------------------------------------------ the line

void FightActions::setLine(std::vector<int> cells) {
  flow_.session_.ui().setState(UiState::Patch{.line = std::move(cells)});
}

// Suggests the valid line that pays the most coins, ignoring attack and guard.
void FightActions::drawCoinLine() {
  const Catalog& catalog = *flow_.catalog_;
  const Run& run = *flow_.session_.game().getState()->run;
  // A line already drawn is kept, so a suggestion does not overwrite the player's cells.
  if (run.phase != "line" || !flow_.ui().line.empty()) return;
  // Without a coin on the grid there is nothing to suggest, and the search over all lines is
  // skipped.
  if (std::none_of(run.grid.begin(), run.grid.end(), [](const Cell& c) { return c && c->coinValue; })) return;
  LinePreviewer previews(run, catalog);
  std::optional<Path> best;
  int most = -1;
  for (const Path& path : allLines({run.reels, run.rows})) {
    auto totals = previews.totals(path);
    if (!totals) continue;
    int pays = totals->pays;
    // The strict comparison keeps the first of equals: pays of 0, 4 and 4 pick the second line. As
    // most starts at -1, a line paying 0 can still be chosen.
    if (pays > most) {
      most = pays;
      best = path;
    }
  }
  if (best) {
    flow_.sound("select");
    setLine(*best);
  }
}

// ------------------------------------------------------------ the player's actions

void FightActions::spinAction() {
  const UiState& ui = flow_.ui();
  if (ui.history || ui.revealing) return;
  RunPtr run = flow_.session_.game().getState()->run;
  // The coach holds the lever while he waits for the bag's cuts.
  if (run->practice) {
    const auto step = currentStep(*run, ui.coach, ui.line, *flow_.catalog_);
    // Only a step that waits for a cut blocks the spin; with no current step the lever works as
    // usual.
    if (step && flow_.catalog_->coach[static_cast<std::size_t>(*step)].wait == "cut") return;
  }
  // Read from the run before the spin, because the reveal shows the guard held at that moment.
  int guard = run->fight.combo.guard + run->fight.armor;
  RunPtr next = spin(run, *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal(guard);
}

void FightActions::respinAction() {
  if (flow_.ui().revealing) return;
  RunPtr run = flow_.session_.game().getState()->run;
  int guard = run->fight.combo.guard + run->fight.armor;
  RunPtr next = respin(run, *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal(guard);
}

// Fires the drawn line. Both guard figures are worked out before the rule runs, since they
// describe the state the shot meets and not the one it leaves.
void FightActions::fireAction() {
  const UiState& ui = flow_.ui();
  const FightRules& rules = flow_.options_.fight;
  if (ui.revealing || !rules.fireLine) return;
  const Catalog& catalog = *flow_.catalog_;
  RunPtr run = flow_.session_.game().getState()->run;
  const Combo& combo = run->fight.combo;
  int guard = combo.guard + run->fight.armor;
  auto preview = linePreview(*run, ui.line, catalog);
  // Adds the line's own weakness to the combo's and caps the sum at 100: 30 and 25 give 55, while
  // 80 and 40 give 100. A line without a preview adds 0.
  double weakness = std::round(std::min(100.0, (preview ? preview->weakness : 0) + combo.weakness.value_or(0)));
  int g = rules.intentGuard ? rules.intentGuard(*run, catalog) : 0;
  // Weakness cuts the guard by that percentage, rounded down: 20 at 55 leaves 9. The tiny addend
  // stops floating-point error from turning a product just under 9 into 8.
  int enemyGuard = static_cast<int>(std::floor(g * (1 - weakness / 100) + 0.000000001));
  RunPtr next = rules.fireLine(run, ui.line, catalog);
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal(guard, enemyGuard);
}

void FightActions::cycleBet() {
  RunPtr run = flow_.session_.game().getState()->run;
  std::vector<int> bets = offeredBets(*run, *flow_.catalog_);
  if (bets.empty()) return;
  auto at = std::find(bets.begin(), bets.end(), run->bet);
  // Moves to the place after the current bet, or to the first when the current bet is not offered.
  // With bets 1, 2 and 5, a bet of 2 goes to 5, and 5 wraps round to 1.
  std::size_t i = at == bets.end() ? 0 : static_cast<std::size_t>(at - bets.begin()) + 1;
  if (i >= bets.size()) i = 0;
  RunPtr next = switchBet(run, bets[i], *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.storeRun(next);
  // The second argument rises by 0.12 per place, so the third bet passes 1.24; wrapping down to a
  // smaller bet gives the tap instead.
  flow_.sound(next->bet > run->bet ? "charm" : "tap", 1 + 0.12 * static_cast<double>(i));
}

// The same tab has two jobs: it toggles a hold in the spin phase, and it nudges or rerolls the
// reel in the line phase.
void FightActions::holdTabAction(int reel) {
  const Catalog& catalog = *flow_.catalog_;
  RunPtr run = flow_.session_.game().getState()->run;
  if (run->phase == "spin") {
    RunPtr next = toggleHold(run, reel, catalog);
    if (!changed(run, next)) return;
    flow_.storeRun(next);
    // Looked up in the new run to learn which way the toggle went.
    bool held = std::find(next->held.begin(), next->held.end(), reel) != next->held.end();
    flow_.sound(held ? "hold" : "tap");
    return;
  }
  if (run->phase != "line" || flow_.ui().revealing) return;
  // A rig with nudges left uses them first; reroll is tried only when there are none.
  bool nudges = rigOf(*run, catalog).nudges > 0;
  RunPtr next = nudges ? nudge(run, reel, catalog) : reroll(run, reel, catalog);
  if (!changed(run, next)) return;
  flow_.sound("stop", nudges ? 1.2 : 0.9);
  // The grid is about to change, so a line drawn on the old one is dropped before the new run is
  // stored.
  flow_.session_.ui().setState(UiState::Patch{.line = std::vector<int>{}, .arming = false});
  flow_.setRun(next);
  // Moving a reel normally needs no reveal, but one that triggers a bonus does, because
  // revealFinished is what opens the bonus.
  if (hasEvent(*next, "bonus-trigger")) startReveal();
}

void FightActions::armAction() {
  const UiState& ui = flow_.ui();
  const Run& run = *flow_.session_.game().getState()->run;
  // Arming only prepares wildAction and spends nothing, so here it is enough that a token exists.
  if (ui.revealing || run.phase != "line" || run.tokens <= 0) return;
  flow_.sound(ui.arming ? "tap" : "select");
  flow_.session_.ui().setState(UiState::Patch{.arming = !ui.arming,
                                              .peek = std::optional<std::string>{},
                                              .pick = std::optional<std::string>{}});
}

void FightActions::wildAction(int cell) {
  if (!flow_.ui().arming) return;
  RunPtr run = flow_.session_.game().getState()->run;
  RunPtr next = placeToken(run, cell, *flow_.catalog_);
  // Arming ends even if the rules refuse the cell, so another try needs armAction again.
  flow_.session_.ui().setState(UiState::Patch{.arming = false});
  if (!changed(run, next)) return;
  flow_.sound("land", 1.5);
  flow_.storeRun(next);
}

// Starts the gauge; rows still to fire afterwards come from gaugeStep in revealFinished.
void FightActions::gaugeAction() {
  const UiState& ui = flow_.ui();
  if (ui.screen != "run" || ui.panel != "none" || ui.revealing) return;
  RunPtr run = flow_.session_.game().getState()->run;
  RunPtr next = gaugeFire(run, *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal();
}

// Only notifies the listeners while the reels spin; the run itself is not touched.
void FightActions::slamAction() {
  if (!flow_.ui().spinning) return;
  flow_.sound("tap");
  slams_.tell();
}

// Speeds up a bonus game's reveal. It works once per reveal of a game, as bonusFast then blocks
// it, and not for interactive games, where the player sets the pace.
void FightActions::hurryAction() {
  const UiState& ui = flow_.ui();
  const FightRules& rules = flow_.options_.fight;
  if (ui.screen != "run" || ui.panel != "none" || !ui.revealing || !ui.bonusMode || ui.bonusResult || ui.bonusFast)
    return;
  if (rules.interactive && rules.interactive(*ui.bonusMode)) return;
  flow_.sound("select");
  flow_.session_.ui().setState(UiState::Patch{.bonusFast = true});
}

void FightActions::resultShown() {
  UiState::Patch p{.bonusResult = true, .bonusFast = false};
  // The card shows what the game banked: its totals joined the turn's draft as it ended.
  const Run& run = flow_.run();
  const UiState& ui = flow_.ui();
  // The last bonus in the draft must be the game on screen; otherwise the tally is left as it was,
  // so another game's totals cannot appear on this card.
  if (run.fight.draft && !run.fight.draft->bonuses.empty() && run.fight.draft->bonuses.back().id == ui.bonusMode) {
    const Amounts& banked = run.fight.draft->bonuses.back().totals;
    Json tally = ui.bonusTally.value_or(Json::object());
    tally["attack"] = banked.shoot;
    tally["block"] = banked.guard;
    tally["coins"] = banked.pays;
    tally["remaining"] = 0;
    p.bonusTally = std::optional<Json>(tally);
  }
  flow_.session_.ui().setState(p);
}

void FightActions::closeBonus() {
  const UiState& ui = flow_.ui();
  // Closing needs a result card or a hunt or blast in its reveal stage, so a game still being
  // played cannot be dismissed.
  if (!ui.bonusResult && ui.huntStage != "reveal" && ui.blastStage != "reveal") return;
  flow_.sound("select");
  // Listeners are told before the patch, while bonusMode and the stages still name the game being
  // closed.
  bonusCloses_.tell();
  // Forgotten here so that blastConfirm cannot use this game's cell in the next one.
  blastCell_.reset();
  flow_.session_.ui().setState(UiState::Patch{.bonusMode = std::optional<std::string>{},
                                              .bonusResult = false,
                                              .blastStage = std::optional<std::string>{},
                                              .huntStage = std::optional<std::string>{}});
}

void FightActions::buffaloSpinAction() {
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (!rules.spinWheel) return;
  RunPtr next = rules.spinWheel(run, *flow_.catalog_);
  if (!changed(run, next)) return;
  // Still in the same phase means the wheel goes on, so the run is stored without a reveal. Once
  // the phase changes, the count stage and reveal are set before the run is stored.
  if (next->phase == "buffalo-spin") {
    flow_.storeRun(next);
    return;
  }
  flow_.session_.ui().setState(UiState::Patch{.spinStage = std::optional<std::string>("count")});
  startReveal();
  flow_.setRun(next);
}

void FightActions::skySpinAction() {
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (!rules.skySpin) return;
  RunPtr next = rules.skySpin(run, *flow_.catalog_);
  if (!changed(run, next)) return;
  // A spin that stays in big-sky is only stored; leaving the phase starts the reveal that moves
  // the fight on.
  if (next->phase == "big-sky") {
    flow_.storeRun(next);
    return;
  }
  flow_.setRun(next);
  startReveal();
}

void FightActions::skyAutoSpin() {
  const UiState& ui = flow_.ui();
  if (!ui.skyReady || ui.screen != "run" || ui.panel != "none" || flow_.run().phase != "big-sky") return;
  // Cleared before spinning, so a repeated call does nothing until setSkyReady raises the flag
  // again.
  flow_.session_.ui().setState(UiState::Patch{.skyReady = false});
  skySpinAction();
}

// Plays one draw and refreshes the tally without a reveal. Even the deciding draw leaves the phase
// to duelEndAction, which advances the run separately.
void FightActions::duelDrawAction(std::optional<double> offset) {
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (!rules.duelDraw) return;
  RunPtr next = rules.duelDraw(run, offset, *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.storeRun(next);
  setBonusTally(*next);
}

void FightActions::duelEndAction() {
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (run->phase != "quick-draw") return;
  RunPtr next = rules.advanceBonus(run, *flow_.catalog_);
  // If the rules will not advance the duel yet, nothing is stored and the phase stays.
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal();
}

// Drops one ball and returns its event for the caller to show, or nothing when the rule is absent,
// the drop is refused or no such event was recorded.
std::optional<Json> FightActions::dropBallAction(int bucket) {
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (!rules.dropBall) return std::nullopt;
  RunPtr next = rules.dropBall(run, bucket, *flow_.catalog_);
  if (!changed(run, next)) return std::nullopt;
  flow_.storeRun(next);
  // Keeps the ball count now on screen, so the new amounts appear at once but the count changes
  // only through setBallsLeft. With 5 shown and 4 left in the run, the tally still says 5.
  std::optional<int> shown;
  if (const auto& tally = flow_.ui().bonusTally; tally && tally->contains("remaining"))
    shown = (*tally)["remaining"].get<int>();
  setBonusTally(*next, false, shown);
  for (const auto& e : next->events)
    if (e.value("type", "") == "drop-ball") return e;
  return std::nullopt;
}

void FightActions::setBallsLeft(int n) {
  auto tally = flow_.ui().bonusTally;
  if (!tally) return;
  (*tally)["remaining"] = n;
  flow_.session_.ui().setState(UiState::Patch{.bonusTally = tally});
}

// Merges partial figures into the shown tally, so a key that is missing keeps its value. Attack,
// block and coins also record their change.
void FightActions::showBonusProgress(const Json& figures) {
  Json tally = flow_.ui().bonusTally.value_or(Json::object());
  Json delta = Json::object();
  for (const char* key : {"attack", "block", "coins"}) {
    if (!figures.contains(key)) continue;
    const int now = figures.value(key, 0), was = tally.value(key, 0);
    // Going from 5 to 12 attack records a delta of 7; an unchanged figure adds no entry.
    if (now != was) delta[key] = now - was;
    tally[key] = now;
  }
  for (const char* key : {"remaining", "multiplier"})
    if (figures.contains(key)) tally[key] = figures[key];
  if (!delta.empty()) tally["delta"] = delta;
  // Equal tallies skip the update, so repeated figures cause no needless state change.
  if (tally == flow_.ui().bonusTally) return;
  flow_.session_.ui().setState(UiState::Patch{.bonusTally = std::optional<Json>(tally)});
}

void FightActions::dropEndAction() {
  const FightRules& rules = flow_.options_.fight;
  RunPtr run = flow_.session_.game().getState()->run;
  if (run->phase != "drop") return;
  RunPtr next = rules.advanceBonus(run, *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal();
}

// Only remembers the cell, so the player can change the choice freely; the run changes in
// blastConfirm.
void FightActions::blastPick(int cell) { blastCell_ = cell; }

void FightActions::blastConfirm() {
  const UiState& ui = flow_.ui();
  const FightRules& rules = flow_.options_.fight;
  // Needs the ready stage and a picked cell, so confirming early or without a choice does nothing.
  if (ui.blastStage != "ready" || !blastCell_ || !rules.chooseBlast) return;
  if (ui.screen != "run" || ui.panel != "none" || ui.bonusMode != "buffalo-blast") return;
  RunPtr run = flow_.session_.game().getState()->run;
  RunPtr next = rules.chooseBlast(run, *blastCell_, *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal();
}

void FightActions::blastContinue() {
  const UiState& ui = flow_.ui();
  if (ui.bonusMode == "buffalo-blast" && ui.blastStage == "reveal") closeBonus();
}

// Does not look at the revealing flag, because revealFinished leaves it set while an interactive
// game waits for a choice.
void FightActions::huntShotAction(int cell) {
  const UiState& ui = flow_.ui();
  const FightRules& rules = flow_.options_.fight;
  if (ui.screen != "run" || ui.panel != "none" || ui.bonusResult || !rules.huntShot) return;
  RunPtr run = flow_.session_.game().getState()->run;
  RunPtr next = rules.huntShot(run, cell, *flow_.catalog_);
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal();
}

void FightActions::bankAction() {
  const UiState& ui = flow_.ui();
  const FightRules& rules = flow_.options_.fight;
  if (ui.screen != "run" || ui.panel != "none" || ui.bonusResult || ui.huntStage != "ready" || !rules.bank) return;
  RunPtr run = flow_.session_.game().getState()->run;
  RunPtr banked = rules.bank(run, *flow_.catalog_);
  if (!changed(run, banked)) return;
  // Banking and advancing are stored as one change, so the state between them is never put in the
  // store. If advancing does nothing, next is still the banked run.
  RunPtr next = rules.advanceBonus(banked, *flow_.catalog_);
  flow_.setRun(next);
  startReveal();
}

// Closes the hunt's own reveal stage only; once the result card is up, closeBonus has to be called
// directly.
void FightActions::huntContinue() {
  const UiState& ui = flow_.ui();
  if (ui.bonusMode == "buffalo-hunt" && ui.huntStage == "reveal" && !ui.bonusResult) closeBonus();
}

void FightActions::wheelSpinAction() {
  RunPtr run = flow_.session_.game().getState()->run;
  RunPtr next = flow_.options_.rules.spinSecondChance(run);
  flow_.setRun(next);
}

void FightActions::wheelDoneAction() {
  RunPtr run = flow_.session_.game().getState()->run;
  RunPtr next = flow_.options_.rules.collectSecondChance(run, *flow_.catalog_);
  // Without a changed run there is nothing to collect, so no reveal starts.
  if (!changed(run, next)) return;
  flow_.setRun(next);
  startReveal();
}

// ------------------------------------------------------------ stage setters

void FightActions::setSpinning(bool on) {
  // Skips the update when the flag already has this value, so repeated calls do not disturb the
  // state's listeners.
  if (flow_.ui().spinning != on) flow_.session_.ui().setState(UiState::Patch{.spinning = on});
}
void FightActions::setHerd(bool on) {
  if (flow_.ui().herd != on) flow_.session_.ui().setState(UiState::Patch{.herd = on});
}
void FightActions::setSpinStage(std::optional<std::string> stage) {
  // The outer optional marks the field as part of the patch and the inner one is its value, so
  // passing an empty stage clears it instead of leaving it alone. The blast and hunt setters
  // depend on the same wrapping.
  flow_.session_.ui().setState(UiState::Patch{.spinStage = std::optional<std::optional<std::string>>(stage)});
}
void FightActions::setBlastStage(std::optional<std::string> stage) {
  flow_.session_.ui().setState(UiState::Patch{.blastStage = std::optional<std::optional<std::string>>(stage)});
}
void FightActions::setHuntStage(std::optional<std::string> stage) {
  flow_.session_.ui().setState(UiState::Patch{.huntStage = std::optional<std::optional<std::string>>(stage)});
}
void FightActions::setHuntLoaded(bool on) { flow_.session_.ui().setState(UiState::Patch{.huntLoaded = on}); }
void FightActions::setSkyReady(bool on) { flow_.session_.ui().setState(UiState::Patch{.skyReady = on}); }

}  // namespace jamboree::rules
