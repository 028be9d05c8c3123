/*
 * Steers each bonus game from its trigger to its payout. Each public step checks the phase and the
 * round on the shared run, then lets step build a BonusWork, whose copy of the run the functions
 * in games:: change. startBonus opens a round, the player's steps and advanceBonus move it on, and
 * the game's ending calls endBonus, which pays into the fight's combo and returns the phase to
 * "line". A refused step hands back the same pointer, so callers can tell it from a step that ran.
 */
#include "rules/bonus/bonus.hpp"

#include <algorithm>

#include "rules/bonus/bonus_games.hpp"
#include "rules/machine/rig.hpp"
#include "rules/run/load_stored_run.hpp"

namespace jamboree::rules {


int chargeSize(const Run& run, const Catalog& catalog) { return chargeSize(rigOf(run, catalog)); }

bool chargeFull(const Run& run, const Catalog& catalog) { return run.charge >= chargeSize(run, catalog); }

// Wild is tested before suit, so a wild copy never counts for the suit it also carries. A kind the
// catalog doesn't know counts as "sin".
std::string bonusClass(const SymbolInstance& copy, const Catalog& catalog) {
  const SymbolDef* d = catalog.symbol(copy.kind);
  if (!d) return "sin";
  return d->wild ? "wild" : d->suit;
}

// Money copies read their own rarity table, as they pay coins; the result then scales with the
// copy's tier and the charm factor. Unknown kinds and other suits are worth 0.
double symbolWorth(const SymbolInstance& copy, const Catalog& catalog, const Modifiers& mods) {
  const SymbolDef* d = catalog.symbol(copy.kind);
  if (!d || (d->suit != "cowboy" && d->suit != "desert" && d->suit != "gold")) return 0;
  double worth = d->suit == "gold" ? tuning.BONUS_PAYS_WORTH.of(d->rarity) : tuning.BONUS_WORTH.of(d->rarity);
  return worth * tierMultiplier(copy.tierNumber()) * mods.worthX;
}

// Folds the modifiers anew on each call; inside a step, BonusWork::worth uses the ones already
// folded.
double symbolWorth(const Run& run, const SymbolInstance& copy, const Catalog& catalog) {
  return symbolWorth(copy, catalog, modifiersOf(run, catalog));
}

// The rules:: prefix is needed: inside the class the plain name finds this member and not the free
// function.
Amounts BonusWork::bagWorth() const { return rules::bagWorth(run, catalog, mods); }

void BonusWork::endBonus(const std::string& id, const Amounts& totals) {
  FightRecord& f = run.fight;
  f.combo.attack = f.combo.attack.value_or(0) + totals.shoot;
  // Only guard is capped, and the cap applies to the sum with what the turn already holds. The
  // record pushed below keeps the game's full totals.
  f.combo.guard = std::min(tuning.GUARD_MAX, f.combo.guard + totals.guard);
  f.combo.coins = f.combo.coins.value_or(0) + totals.pays;
  // The first bonus of a turn opens the draft and notes coins, health and bounty as they stand
  // now. A later one finds the draft there and must leave that snapshot alone.
  if (!f.draft) {
    f.draft.emplace();
    f.draft->before = {run.coins, f.hp, bountyNow(run, catalog)};
    f.draft->maxHp = f.maxHp.value_or(f.hp);
  }
  f.draft->bonuses.push_back({id, totals});
  // Comes last because totals is a reference: a caller that passed one into its round would lose
  // it here.
  clearRounds(run);
  run.phase = "line";
}

namespace {

// The gate for startBonus and isInteractiveBonus. An id added here also needs a branch in
// startBonus, or it starts the buffalo jump, and counts as interactive unless excluded there.
bool knownBonus(const std::string& id) {
  static const std::vector<std::string> ids{"stampede", "buffalo-jump", "buffalo-hunt", "buffalo-blast", "buffalo-spin",
                                            "gold-rush", "quick-draw", "big-sky", "drop"};
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Runs one step on a copy of the run; an unchanged run when the step refuses.
template <class Step>
RunPtr step(const RunPtr& run, const Catalog& catalog, Step body) {
  BonusWork w(*run, catalog);
  // A refusal drops the copy along with whatever the body had already changed in it.
  if (!body(w)) return run;
  return w.finish();
}

}  // namespace

RunPtr startBonus(const RunPtr& run, const std::string& id, const Catalog& catalog) {
  if (run->phase != "bonus" || !knownBonus(id)) return run;
  return step(run, catalog, [&](BonusWork& w) {
    // Set before the game starts, so a game that finishes at once can still move the phase on
    // through endBonus.
    w.run.phase = id;
    if (id == "stampede") games::startStampede(w);
    else if (id == "buffalo-spin") games::startSpin(w);
    else if (id == "buffalo-blast") games::startBlast(w);
    else if (id == "buffalo-hunt") games::startHunt(w);
    else if (id == "gold-rush") games::startRush(w);
    else if (id == "quick-draw") games::startDuel(w);
    else if (id == "big-sky") games::startSky(w);
    else if (id == "drop") games::startDrop(w);
    else games::startJump(w);
    return true;
  });
}

// The conditions read the original run while the games change the copy, so phase stays valid even
// after endBonus rewrites the copy's phase. A game that still waits for its player matches no
// branch and the run comes back unchanged.
RunPtr advanceBonus(const RunPtr& run, const Catalog& catalog) {
  const Run& r = *run;
  const std::string& phase = r.phase;
  return step(run, catalog, [&](BonusWork& w) {
    if (phase == "stampede" && r.stampedeRound) games::stepStampede(w);
    else if (phase == "gold-rush" && r.rushRound) games::stepRush(w);
    else if (phase == "buffalo-jump" && r.buffaloRound) games::stepJump(w);
    else if (phase == "buffalo-spin" && r.spinRound && r.spinRound->remaining == 0) return games::spinWheel(w);
    else if (phase == "buffalo-blast" && r.blastRound && r.blastRound->chosen) games::endBlast(w);
    else if (phase == "buffalo-hunt" && r.huntRound && games::huntOver(*r.huntRound, r)) games::endHunt(w);
    else if (phase == "quick-draw" && r.duelRound && r.duelRound->over) games::endDuel(w);
    else if (phase == "big-sky" && r.skyRound && r.skyRound->remaining == 0) games::endSky(w);
    else if (phase == "drop" && r.dropRound && static_cast<int>(r.dropRound->landed.size()) >= r.dropRound->balls) games::endDrop(w);
    else return false;
    return true;
  });
}

// Leaves the bonus phase without opening a round or paying anything.
RunPtr practiceBonus(const RunPtr& run, const Catalog& catalog) {
  if (run->phase != "bonus" || !run->practice) return run;
  return step(run, catalog, [](BonusWork& w) {
    w.run.phase = "line";
    w.emit(Json{{"type", "practice-bonus"}});
    return true;
  });
}

bool isInteractiveBonus(const std::string& id) {
  return knownBonus(id) && id != "stampede" && id != "gold-rush" && id != "buffalo-jump";
}

// Mirrors the conditions in advanceBonus: for these six games exactly one of the two holds while
// the round exists. Change them together, or a game can get stuck waiting.
bool bonusWaitsForPlayer(const Run& r) {
  if (r.phase == "buffalo-spin") return r.spinRound && r.spinRound->remaining > 0;
  if (r.phase == "buffalo-blast") return r.blastRound && !r.blastRound->chosen;
  if (r.phase == "buffalo-hunt") return r.huntRound && !games::huntOver(*r.huntRound, r);
  if (r.phase == "quick-draw") return r.duelRound && !r.duelRound->over;
  if (r.phase == "big-sky") return r.skyRound && r.skyRound->remaining > 0;
  if (r.phase == "drop") return r.dropRound && static_cast<int>(r.dropRound->landed.size()) < r.dropRound->balls;
  return false;
}

// A spin takes two calls, one to land and one to clear the landed wedge. With 2 spins left the
// calls land, clear, land, and the fourth ends the game.
RunPtr spinWheel(const RunPtr& run, const Catalog& catalog) {
  if (run->phase != "buffalo-spin" || !run->spinRound) return run;
  return step(run, catalog, [](BonusWork& w) { return games::spinWheel(w); });
}

// The round must be checked here, because games::chooseBlast dereferences it without looking.
RunPtr chooseBlast(const RunPtr& run, int cell, const Catalog& catalog) {
  if (run->phase != "buffalo-blast" || !run->blastRound) return run;
  return step(run, catalog, [&](BonusWork& w) { return games::chooseBlast(w, cell); });
}

RunPtr huntShot(const RunPtr& run, int cell, const Catalog& catalog) {
  if (run->phase != "buffalo-hunt" || !run->huntRound) return run;
  return step(run, catalog, [&](BonusWork& w) { return games::huntShot(w, cell); });
}

// Needs at least one pick and a hunt that isn't over, so a spooked hunt can't be banked. It ends
// the hunt in the same step, with no advanceBonus call after it.
RunPtr bank(const RunPtr& run, const Catalog& catalog) {
  const Run& r = *run;
  if (r.phase != "buffalo-hunt" || !r.huntRound || r.huntRound->picked.empty() || games::huntOver(*r.huntRound, r)) return run;
  return step(run, catalog, [](BonusWork& w) {
    w.run.huntRound->banked = true;
    games::endHunt(w);
    return true;
  });
}

// An empty offset is a played miss that ends the duel, while an offset out of range is refused and
// costs no draw.
RunPtr duelDraw(const RunPtr& run, std::optional<double> offset, const Catalog& catalog) {
  if (run->phase != "quick-draw" || !run->duelRound) return run;
  return step(run, catalog, [&](BonusWork& w) { return games::duelDraw(w, offset); });
}

RunPtr dropBall(const RunPtr& run, int bucket, const Catalog& catalog) {
  if (run->phase != "drop" || !run->dropRound) return run;
  return step(run, catalog, [&](BonusWork& w) { return games::dropBall(w, bucket); });
}

RunPtr skySpin(const RunPtr& run, const Catalog& catalog) {
  if (run->phase != "big-sky" || !run->skyRound) return run;
  return step(run, catalog, [](BonusWork& w) { return games::skySpin(w); });
}

}  // namespace jamboree::rules
