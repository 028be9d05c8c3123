/*
 * Carries a game from the title through the opening, the prizes and the trail to the end of a run,
 * and handles the panels and the back button on the way. Most steps follow one pattern: check the
 * phase or panel, build a changed copy of the stored run, store it, then patch the UI store and
 * play a sound. Runs are shared and constant, so a step never edits the current one in place, and
 * a rule that hands back the same pointer has refused the move. Fights are left to the fight
 * actions, which are called here to resume a saved fight or to reveal a bust.
 */
#include "rules/flow/game_flow.hpp"

#include <algorithm>

#include "rules/flow/fight_actions.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/flow/records_actions.hpp"
#include "rules/flow/settings_actions.hpp"
#include "rules/machine/machine.hpp"
#include "rules/prizes/prizes.hpp"
#include "rules/run/fight_setup.hpp"
#include "rules/run/meta.hpp"
#include "rules/trail/heat.hpp"
#include "rules/trail/trail.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {
// A won or lost run stays in the store after it ends, so the phase tells a finished run from a
// playable one.
bool ended(const Run& run) { return run.phase == "won" || run.phase == "lost"; }
bool has(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

// The rule records are settled before the two action objects are built on this flow. Each record
// is judged by one entry: without `visitPlace`, or without `fireLine`, the whole record is
// replaced by the game's own. The fallback for `leaveArchivedRun` captures `this` and uses
// `records_`, so the flow has to stay at its address while that callback can be called.
GameFlow::GameFlow(GameSession& session, CatalogPtr catalog, FlowOptions options)
    : session_(session), catalog_(std::move(catalog)), options_(std::move(options)) {
  if (!options_.rules.visitPlace) options_.rules = gameRunRules();
  if (!options_.fight.fireLine) options_.fight = gameFightRules();
  fight_ = std::make_unique<FightActions>(*this);
  records_ = std::make_unique<RecordsActions>(*this);
  if (!options_.leaveArchivedRun) options_.leaveArchivedRun = [this] { return records_->leaveArchivedRun(); };
}

GameFlow::~GameFlow() = default;

std::int32_t GameFlow::defaultSeed() const { return options_.seed ? options_.seed() : seedFromTime(now()); }

void GameFlow::sound(const std::string& id, double pitch, double delay) const {
  if (options_.play) options_.play(id, pitch, delay);
}

// Commits through the session, whereas `storeRun` only patches the run in the game store.
void GameFlow::setRun(RunPtr next) { session_.commitRun(std::move(next)); }

void GameFlow::storeRun(RunPtr next) { session_.game().setState(GameState::Patch{.run = std::move(next)}); }

// Needs both the active flag and an unfinished phase. A run the player left through `mainMenu` is
// still stored but no longer active, so it does not count.
bool GameFlow::runInProgress() const {
  const auto& state = *session_.game().getState();
  return state.active && !ended(*state.run);
}

// Each empty optional here is a value to write, so it clears its field; a field left out of a
// patch keeps what it had. The prize and trail steps call this after storing a new run, so that no
// pick refers to an offer that has gone.
void GameFlow::clearPicks() {
  session_.ui().setState(UiState::Patch{.peek = std::optional<std::string>{},
                                        .pick = std::optional<std::string>{},
                                        .read = std::optional<std::string>{},
                                        .got = std::optional<Json>{},
                                        .spent = std::optional<Json>{}});
}

// Puts the run screen up with no panel, reveal, line or bonus left over from before. It also drops
// the opening's choices and the coach's place, which is why `continueRun` saves those first.
// Fields not named here, such as `runRecords`, survive.
void GameFlow::resetUiForRun() {
  session_.ui().setState(UiState::Patch{
      .screen = "run",
      .panel = "none",
      .review = false,
      .endShow = std::optional<std::string>{},
      .gunslingerChoice = "cowboy",
      .heatChoice = std::optional<int>{},
      .churchReady = std::optional<bool>{},
      .sermon = 0,
      .churchDecline = false,
      .speech = std::optional<Speech>{},
      .revealing = false,
      .spinning = false,
      .tally = Tally{},
      .line = std::vector<int>{},
      .arming = false,
      .bonusMode = std::optional<std::string>{},
      .bonusResult = false,
      .bonusFast = false,
      .lastRites = std::optional<Json>{},
      .bonusTally = std::optional<Json>{},
      .history = std::optional<HistoryView>{},
      .peek = std::optional<std::string>{},
      .pick = std::optional<std::string>{},
      .standing = std::optional<std::string>{},
      .unboxing = std::optional<std::string>{},
      .flyover = std::optional<std::string>{},
      .coach = 0,
  });
}

// Builds the run fully before storing it, then resets the UI, and tells the start listeners last,
// so they find both the new run and a fresh screen.
void GameFlow::startRun(std::optional<std::int32_t> seed, bool practice, bool atChurch) {
  // The argument of `value_or` is evaluated first, so `defaultSeed` is called even when a seed was
  // passed.
  std::int32_t s = seed.value_or(defaultSeed());
  Run run = practice ? practiceRun(s, *catalog_) : newRun(s, 0, *catalog_);
  // A practice run keeps the phase `practiceRun` gave it and gets no start time here. A real run
  // opens on the choice of gunslinger, or at the church when that choice is to be skipped.
  if (!practice) {
    run.phase = atChurch ? "church" : "gunslinger";
    run.startedAt = now();
  }
  run.locked = lockedTrophies(meta(), *catalog_);
  session_.tickPlayTimer(true);
  session_.game().setState(GameState::Patch{.run = std::make_shared<const Run>(std::move(run)), .active = true});
  resetUiForRun();
  runStart_.tell();
}

// ------------------------------------------------------------ title and menus

void GameFlow::newGame() {
  // A real run under way is not thrown away without asking: the abandon panel opens and
  // `confirmStartOver` does the rest. A practice run is replaced at once.
  if (runInProgress() && !run().practice) {
    session_.ui().setState(UiState::Patch{.panel = "abandon", .startOver = "run",
                                          .peek = std::optional<std::string>{}, .pick = std::optional<std::string>{}});
    return;
  }
  sound("gallop");
  // A player who has not been through the tutorial gets practice first.
  startRun(std::nullopt, !meta().tutored, false);
}

void GameFlow::startTutorial() {
  if (runInProgress() && !run().practice) {
    // `startOver` remembers which kind of run was asked for until the player confirms.
    session_.ui().setState(UiState::Patch{.panel = "abandon", .startOver = "practice"});
    return;
  }
  startRun(std::nullopt, true, false);
}

// Closes the books on an unfinished run: marks the copy abandoned, works its result into the meta
// record, and stores both in one patch so neither is seen without the other.
void GameFlow::recordEnded(const RunPtr& copy) {
  auto ended = std::make_shared<Run>(*copy);
  ended->abandoned = true;
  MetaPtr meta = recordRunEnd(session_.game().getState()->meta, *ended, *catalog_);
  RunPtr kept = ended;
  session_.game().setState(GameState::Patch{.run = kept, .meta = meta});
  if (RunArchive* archive = options_.archive) {
    // The list of past runs is asked for in the callback of `keepRun`, so that it can include the
    // run just kept. Both callbacks use `this`, so the flow must outlive them.
    archive->keepRun(*kept, true, [this, archive] {
      archive->listRuns([this](std::vector<Json> summaries) {
        session_.ui().setState(UiState::Patch{.runRecords = std::move(summaries)});
      });
    });
  }
}

void GameFlow::confirmStartOver() {
  if (ui().panel != "abandon") return;
  sound("gallop");
  // The old run has to be copied and recorded before `startRun` puts the new one in its place.
  // Practice leaves no record.
  RunPtr copy = session_.finishedCopy();
  if (!copy->practice) recordEnded(copy);
  // Read before the next patch sets `startOver` back to `run`; in the other order a request for
  // practice would be lost.
  bool practice = ui().startOver == "practice";
  session_.ui().setState(UiState::Patch{.startOver = "run"});
  if (practice) startRun(std::nullopt, true, false);
  else startRun(std::nullopt, !meta().tutored, false);
}

void GameFlow::skipPractice() {
  sound("tap");
  // Skipping counts as having been tutored, so the next `newGame` starts a real run. The meta
  // record is copied because the stored one is shared.
  if (!meta().tutored) {
    auto tutored = std::make_shared<Meta>(meta());
    tutored->tutored = true;
    session_.game().setState(GameState::Patch{.meta = MetaPtr(tutored)});
  }
  startRun(std::nullopt, false, true);
}

void GameFlow::continueRun() {
  if (!runInProgress()) return;
  sound("gallop");
  // The start time is filled in for a real run that was stored without one. A date already there
  // is kept.
  if (!run().practice && !run().startedAt) {
    auto dated = std::make_shared<Run>(run());
    dated->startedAt = now();
    session_.game().setState(GameState::Patch{.run = RunPtr(dated)});
  }
  session_.tickPlayTimer(true);
  // This must be a copy, not a reference, because the reset below clears the four fields that are
  // then put back. Without them a run saved during the opening would forget the gunslinger and
  // heat shown and how far the church had come.
  UiState keep = ui();
  resetUiForRun();
  session_.ui().setState(UiState::Patch{.gunslingerChoice = keep.gunslingerChoice,
                                        .heatChoice = keep.heatChoice,
                                        .churchReady = keep.churchReady,
                                        .coach = keep.coach});
  // Comes after the reset, which switches `revealing` off and would otherwise cancel a reveal that
  // resuming has started.
  fight_->resume();
}

void GameFlow::openAbandon() {
  if (ended(run())) return;
  session_.ui().setState(UiState::Patch{.panel = "abandon"});
}

void GameFlow::openBag() {
  const UiState& u = ui();
  const std::string& phase = run().phase;
  // The bag stays shut during a reveal or an unboxing and while another panel is open. The phases
  // below narrow it further to the map and the two parts of a turn, `spin` and `line`.
  if (u.screen != "run" || u.panel != "none" || u.revealing || u.unboxing) return;
  if (phase != "spin" && phase != "line" && phase != "map") return;
  sound("bag");
  session_.ui().setState(UiState::Patch{.panel = "bag", .peek = std::optional<std::string>{}, .pick = std::optional<std::string>{}});
}

// With some other panel open this does nothing, since `openBag` refuses unless the panel is
// `none`.
void GameFlow::toggleBag() {
  if (ui().panel == "bag") closePanel();
  else openBag();
}

void GameFlow::closePanel() {
  if (ui().panel == "none") return;
  // The settings menu's panels step back up their tree.
  if (auto back = settingsPanelBack(ui())) {
    if (!back->sound.empty()) sound(back->sound);
    session_.ui().setState(back->patch);
    return;
  }
  sound("tap");
  // The records panels have their own ways out.
  if (ui().panel == "wall") return records_->closeWall();
  if (ui().panel == "runs") return records_->closePastRuns();
  session_.ui().setState(UiState::Patch{.panel = "none", .peek = std::optional<std::string>{}, .pick = std::optional<std::string>{}});
}

// Gives up the current run and goes to the title. Leave listeners are told first, while the run is
// still the unfinished one; then it is recorded, unless it was practice, and the signs of a fight
// are wiped from the UI before the menu opens.
void GameFlow::endRun() {
  if (ended(run())) return;
  sound("gallop");
  runLeave_.tell();
  RunPtr copy = session_.finishedCopy();
  if (!copy->practice) recordEnded(copy);
  session_.ui().setState(UiState::Patch{.revealing = false,
                                        .spinning = false,
                                        .herd = false,
                                        .tally = Tally{},
                                        .line = std::vector<int>{},
                                        .bonusMode = std::optional<std::string>{},
                                        .bonusResult = false,
                                        .bonusFast = false,
                                        .lastRites = std::optional<Json>{},
                                        .bonusTally = std::optional<Json>{},
                                        .peek = std::optional<std::string>{},
                                        .pick = std::optional<std::string>{}});
  session_.ui().setState(UiState::Patch{.speech = std::optional<Speech>{}});
  mainMenu();
}

void GameFlow::mainMenu() {
  // A true answer means that an archived run was being viewed and has been left, so nothing more
  // is done and the player's own run stays as it was.
  if (options_.leaveArchivedRun && options_.leaveArchivedRun()) return;
  session_.flushPlayTime();
  // The run itself remains in the store, but with the flag off `runInProgress` is false and
  // `continueRun` refuses it. `saveAndQuit` leaves the flag alone, which is what lets its run be
  // continued.
  session_.game().setState(GameState::Patch{.active = false});
  session_.ui().setState(UiState::Patch{.screen = "title",
                                        .panel = "none",
                                        .review = false,
                                        .endShow = std::optional<std::string>{},
                                        .arming = false,
                                        .history = std::optional<HistoryView>{},
                                        .flyover = std::optional<std::string>{}});
}

void GameFlow::saveAndQuit() {
  if (ui().screen != "run") return;
  if (options_.leaveArchivedRun && options_.leaveArchivedRun()) return;
  runLeave_.tell();
  session_.flushPlayTime();
  sound("tap");
  // The records and the web build's news outlast the run's screen.
  const UiState& was = ui();
  // Starts from a default UI state and carries over four fields. They are copied before
  // `replaceState`, since `was` refers to the state being replaced.
  UiState start;
  start.runRecords = was.runRecords;
  start.offline = was.offline;
  start.update = was.update;
  start.installable = was.installable;
  session_.ui().replaceState(std::make_shared<const UiState>(std::move(start)));
}

void GameFlow::newGameFromEnd() {
  if (!ended(run())) return;
  // Always a real run that opens on the choice of gunslinger, whatever the meta record says about
  // the tutorial.
  startRun(std::nullopt, false, false);
}

// ------------------------------------------------------------ the opening

void GameFlow::cycleGunslinger(int step, bool swiped) {
  if (ui().panel != "none" || run().phase != "gunslinger") return;
  std::vector<std::string> ids;
  for (const auto& g : catalog_->gunslingerList) ids.push_back(g.id);
  // `random` is an extra stop after the catalog's gunslingers, so the list is never empty and the
  // modulo below never divides by zero.
  ids.push_back("random");
  auto at = std::find(ids.begin(), ids.end(), ui().gunslingerChoice);
  // A choice that is not in the list counts as the first place.
  int i = at == ids.end() ? 0 : static_cast<int>(at - ids.begin());
  int n = static_cast<int>(ids.size());
  // The remainder of a negative number is negative in C++, so `n` is added and the remainder taken
  // again. With 4 ids, stepping -1 from place 0 gives -1, then 3, the last entry.
  int next = ((i + step) % n + n) % n;
  if (swiped) sound("page-turn");
  session_.ui().setState(UiState::Patch{.gunslingerChoice = ids[static_cast<std::size_t>(next)]});
}

// No choice means the highest heat the player has reached, and a choice is held between 0 and that
// top: with a top of 3, a choice of 5 gives 3 and a choice of -1 gives 0.
int GameFlow::heatInForce() const {
  int top = meta().heat;
  return std::clamp(std::min(ui().heatChoice.value_or(top), top), 0, std::max(0, top));
}

void GameFlow::changeHeat(int step) {
  int top = meta().heat;
  // Steps from the heat in force rather than the stored choice, so with nothing chosen and a top
  // of 3 a step of -1 gives 2.
  session_.ui().setState(UiState::Patch{.heatChoice = std::optional<int>(std::clamp(heatInForce() + step, 0, top))});
}

// Returns a copy of the run at the given heat. Once the gunslinger phase is over, or when the heat
// already matches, the copy is unchanged.
RunPtr GameFlow::withHeat(const Run& current, int heat) const {
  heat = clampHeat(*catalog_, heat);
  if (current.phase != "gunslinger" || heat == current.heat) return std::make_shared<const Run>(current);
  // Heat is an input to `newRun`, so the run is built afresh from its `origin` seed instead of
  // being patched. Phase, locked trophies and start time are carried over by hand; a further field
  // set before this point would need the same.
  Run remade = newRun(static_cast<std::int32_t>(current.origin), heat, *catalog_);
  remade.phase = current.phase;
  remade.locked = current.locked;
  remade.startedAt = current.startedAt;
  return std::make_shared<const Run>(std::move(remade));
}

void GameFlow::chooseGunslinger(const std::string& id) {
  // An id missing from the catalog is ignored, so the map lookup guards the run against a
  // gunslinger that does not exist.
  if (run().phase != "gunslinger" || !catalog_->gunslingers.count(id)) return;
  auto next = std::make_shared<Run>(*withHeat(run(), heatInForce()));
  next->gunslinger = id;
  next->phase = "church";
  next->events.clear();
  setRun(next);
  // False until `churchShown` reports that the church is on screen.
  session_.ui().setState(UiState::Patch{.churchReady = std::optional<bool>(false), .speech = std::optional<Speech>{}});
}

// Plays the whole opening on the player's behalf: gunslinger, saddlebag, draft, vault and potion.
// The steps work on local copies and only the finished run is committed, so no screen shows the
// stages between.
void GameFlow::rideAtRandom() {
  if (run().phase != "gunslinger" || catalog_->gunslingerList.empty()) return;
  sound("gallop");
  const Catalog& catalog = *catalog_;
  auto start = std::make_shared<Run>(*withHeat(run(), heatInForce()));
  // The holder advances its seed as it draws, and the new seed is written back to the run before
  // the next rule uses it. Skipping that write would repeat the same random numbers.
  RandomHolder holder{start->seed};
  start->gunslinger = catalog.gunslingerList[static_cast<std::size_t>(
      randomIndex(holder, static_cast<int>(catalog.gunslingerList.size())))].id;
  start->seed = holder.seed;
  start->phase = "booster";
  RunPtr next = rules::openSaddlebag(start, catalog);
  // The limit of 32 ends the loop even if the rule keeps refusing picks and the phase stays at
  // `draft`.
  for (int i = 0; i < 32 && next->phase == "draft" && !next->offer.empty(); ++i) {
    RandomHolder h{next->seed};
    std::string id = next->offer[static_cast<std::size_t>(randomIndex(h, static_cast<int>(next->offer.size())))];
    auto drawn = std::make_shared<Run>(*next);
    drawn->seed = h.seed;
    next = rules::draftPick(drawn, id, catalog);
  }
  if (next->phase == "vault" && !next->offer.empty()) {
    RandomHolder h{next->seed};
    std::string id = next->offer[static_cast<std::size_t>(randomIndex(h, static_cast<int>(next->offer.size())))];
    auto drawn = std::make_shared<Run>(*next);
    drawn->seed = h.seed;
    next = rules::vaultPick(drawn, id, catalog);
  }
  if (next->phase == "potion") next = rules::finishPotion(next, catalog);
  auto done = std::make_shared<Run>(*next);
  // Whatever stage the steps above reached, the run ends on the map with no open offer, pick or
  // swap.
  done->phase = "map";
  done->offer.clear();
  done->picks = 0;
  done->swap.reset();
  setRun(done);
  session_.ui().setState(UiState::Patch{.churchReady = std::optional<bool>{},
                                        .sermon = 0,
                                        .churchDecline = false,
                                        .speech = std::optional<Speech>{}});
}

void GameFlow::churchShown() {
  if (run().phase != "church") return;
  session_.ui().setState(UiState::Patch{.churchReady = std::optional<bool>(true)});
}

void GameFlow::nextSermon() {
  if (run().phase != "church") return;
  sound("tap");
  // The counter has no upper limit here; `leaveChurch` and a new run set it back to 0.
  session_.ui().setState(UiState::Patch{.sermon = ui().sermon + 1});
}

void GameFlow::askDecline(bool flag) {
  if (run().phase != "church") return;
  sound("tap");
  // True puts the question to the player and false takes it back; the run itself does not change
  // until `leaveChurch`.
  session_.ui().setState(UiState::Patch{.churchDecline = flag, .speech = std::optional<Speech>{}});
}

// Accepting leads to the saddlebag and the prizes after it. Declining goes straight to the map,
// with any offer and picks cleared.
void GameFlow::leaveChurch(bool accept) {
  if (run().phase != "church") return;
  sound("gallop");
  auto next = std::make_shared<Run>(run());
  next->events.clear();
  // A run made from target practice still carries the practice fight.
  if (next->fight.outlaw < 0) setUpFight(*next, 0, Omen{}, *catalog_);
  if (accept) {
    next->phase = "booster";
  } else {
    next->phase = "map";
    next->offer.clear();
    next->picks = 0;
  }
  setRun(next);
  session_.ui().setState(UiState::Patch{.sermon = 0, .churchDecline = false});
}

// Turns a won practice fight into a real run that starts at the church. It needs the outlaw's
// health at 0 or below.
void GameFlow::finishPractice() {
  const Run& practice = run();
  if (!practice.practice || practice.fight.hp > 0) return;
  // `practice` refers to the stored run, so everything needed from it is read before `setRun`
  // replaces that run.
  Run church = newRun(practice.seed, 0, *catalog_);
  church.phase = "church";
  church.fight = practice.fight;  // until the church sets up the first outlaw
  church.locked = lockedTrophies(meta(), *catalog_);
  setRun(std::make_shared<const Run>(std::move(church)));
  resetUiForRun();
}

// ------------------------------------------------------------ prizes

void GameFlow::openSaddlebag() {
  RunPtr next = rules::openSaddlebag(session_.game().getState()->run, *catalog_);
  // The same pointer back means the rule did not apply. Storing it anyway would clear the player's
  // picks for nothing.
  if (next == session_.game().getState()->run) return;
  setRun(next);
  clearPicks();
}

void GameFlow::draftPick(const std::string& id) {
  RunPtr before = session_.game().getState()->run;
  RunPtr next = rules::draftPick(before, id, *catalog_);
  if (next == before) return;
  // Counted before the new charm joins, so the pitch climbs with each pick: 1 for the first, 1.12
  // with one charm held, 1.24 with two.
  int made = static_cast<int>(before->charms.size());
  setRun(next);
  clearPicks();
  sound("charm", 1 + 0.12 * made);
  // The flyover is set only when this pick ends the opening; if a further prize stage follows, it
  // is left to that stage.
  if (next->phase == "map") session_.ui().setState(UiState::Patch{.flyover = std::optional<std::string>("linger")});
}

void GameFlow::vaultPick(const std::string& id) {
  RunPtr before = session_.game().getState()->run;
  RunPtr next = rules::vaultPick(before, id, *catalog_);
  if (next == before) return;
  setRun(next);
  clearPicks();
  sound("charm", 1.3);
  if (next->phase == "map") session_.ui().setState(UiState::Patch{.flyover = std::optional<std::string>("linger")});
}

void GameFlow::finishPotion() {
  RunPtr before = session_.game().getState()->run;
  RunPtr next = rules::finishPotion(before, *catalog_);
  if (next == before) return;
  setRun(next);
  clearPicks();
  // Unlike the two picks above, this sets the flyover without looking at the phase.
  session_.ui().setState(UiState::Patch{.flyover = std::optional<std::string>("linger")});
}

// ------------------------------------------------------------ the trail

void GameFlow::goToPlace(const std::string& id) {
  RunPtr before = session_.game().getState()->run;
  // A place that is not on the current fork is refused before the rule is asked.
  if (before->phase != "map" || !has(forkChoices(*before), id)) return;
  RunPtr next = options_.rules.visitPlace(before, id, *catalog_);
  if (next == before) return;
  setRun(next);
  sound("walk-wood");
  // The outcome sounds after the footsteps, with a delay of 0.8. A gamble's result takes
  // precedence over events, and any result other than `won` plays `steal`.
  std::string after;
  if (next->gamble) after = *next->gamble == "won" ? "bounty" : "steal";
  else if (!next->events.empty()) after = "charm";
  if (!after.empty()) sound(after, 1, 0.8);
  clearPicks();
}

// The common path of the place actions: run the rule, stop if it changed nothing, otherwise commit
// and clear the picks. The rule is called before this returns, so callers may capture their
// arguments by reference.
void GameFlow::applyPlaceRule(const std::function<RunPtr(const RunPtr&)>& rule) {
  RunPtr before = session_.game().getState()->run;
  RunPtr next = rule(before);
  if (next == before) return;
  setRun(next);
  clearPicks();
}

void GameFlow::leavePlace() {
  applyPlaceRule([this](const RunPtr& run) { return options_.rules.leavePlace(run, *catalog_); });
}

void GameFlow::openPlaceSaddlebag() {
  // This rule and the four below are optional entries in the record, and calling an empty
  // `std::function` would throw.
  if (!options_.rules.openPlaceSaddlebag) return;
  applyPlaceRule([this](const RunPtr& run) { return options_.rules.openPlaceSaddlebag(run, *catalog_); });
}

void GameFlow::takeOffer(const std::string& key) {
  if (!options_.rules.takeOffer) return;
  applyPlaceRule([&](const RunPtr& run) { return options_.rules.takeOffer(run, key, *catalog_); });
}

void GameFlow::giveUp(const std::string& id) {
  if (!options_.rules.giveUp) return;
  applyPlaceRule([&](const RunPtr& run) { return options_.rules.giveUp(run, id, *catalog_); });
}

void GameFlow::cancelSwap() {
  if (!options_.rules.cancelSwap) return;
  applyPlaceRule([this](const RunPtr& run) { return options_.rules.cancelSwap(run, *catalog_); });
}

void GameFlow::cutSymbol(int uid) {
  if (!options_.rules.cutSymbol) return;
  applyPlaceRule([&](const RunPtr& run) { return options_.rules.cutSymbol(run, uid, *catalog_); });
}

// Leaves the trail for the next fight. The leftovers of the place are cleared first, then the
// fight is set up, and the bet is chosen last because it is worked out from the run as the fight
// will find it.
void GameFlow::rideOn() {
  RunPtr before = session_.game().getState()->run;
  if (!readyToRide(*before)) return;
  auto next = std::make_shared<Run>(*before);
  next->events.clear();
  next->phase = "spin";
  next->place.reset();
  next->offer.clear();
  next->picks = 0;
  next->swap.reset();
  next->cuts = 0;
  next->gamble.reset();
  next->held.clear();
  // One empty cell for each place on the machine: 5 reels of 3 rows make 15.
  next->grid.assign(static_cast<std::size_t>(next->reels * next->rows), std::nullopt);
  setUpFight(*next, next->beaten, next->omen, *catalog_);
  // The omen is spent on this fight. It has to be cleared after `setUpFight`, which takes it as an
  // argument.
  next->omen = Omen{};
  next->bet = affordableBet(*next, *catalog_);
  sound("walk-gravel");
  sound("gallop");
  // A purse that cannot pay one spin at the first bet is busted at once.
  if (next->coins < spinCost(*next, *catalog_, tuning.BETS[0], true)) {
    options_.rules.bust(*next, *catalog_, false);
    // The busted run must be stored before the reveal starts, so that the reveal works from it and
    // not from the run still on the trail.
    setRun(next);
    fight_->startReveal();
    return;
  }
  setRun(next);
}

// ------------------------------------------------------------ the end

void GameFlow::viewMap() {
  if (!ended(run())) return;
  session_.ui().setState(UiState::Patch{.review = true,
                                        .endShow = std::optional<std::string>("done"),
                                        .peek = std::optional<std::string>{},
                                        .pick = std::optional<std::string>{},
                                        .standing = std::optional<std::string>{},
                                        .flyover = std::optional<std::string>{}});
  // Called as well as setting `endShow` above, because this is where the run is marked as having
  // had its end card seen.
  endShowProgress("done");
}

void GameFlow::leaveReview() {
  session_.ui().setState(UiState::Patch{.review = false,
                                        .peek = std::optional<std::string>{},
                                        .pick = std::optional<std::string>{},
                                        .standing = std::optional<std::string>{}});
}

void GameFlow::endShowProgress(const std::string& progress) {
  session_.ui().setState(UiState::Patch{.endShow = std::optional<std::string>(progress)});
  bool viewing = ui().past.has_value();
  // The mark is made once, and not while a past run is being viewed. It goes in as a plain patch
  // of the game store, not through `setRun`.
  if (progress == "done" && !viewing && !run().cardSeen.value_or(false)) {
    auto seen = std::make_shared<Run>(run());
    seen->cardSeen = true;
    seen->events.clear();
    session_.game().setState(GameState::Patch{.run = RunPtr(seen)});
  }
}

// ------------------------------------------------------------ back

void GameFlow::goBack() {
  // Undoes the topmost thing on screen, one per press: unboxing, panels, history, arming, a drawn
  // line or pick, review, then a past run, and with none of these it opens the settings. The order
  // of the tests is that layering. `u` refers to the current state, so each branch returns once it
  // has changed it.
  const UiState& u = ui();
  // An unboxing cannot be backed out of; the press at most drops the pick.
  if (u.unboxing) {
    if (u.pick) session_.ui().setState(UiState::Patch{.pick = std::optional<std::string>{}});
    return;
  }
  if (u.panel == "abandon" && u.screen == "run") {
    session_.ui().setState(UiState::Patch{.panel = "settings"});
    return;
  }
  if (u.panel != "none") {
    closePanel();
    return;
  }
  if (u.history) {
    sound("tap", 0.8);
    if (u.pick) session_.ui().setState(UiState::Patch{.pick = std::optional<std::string>{}});
    else {
      // The history is marked as leaving and stays in the state, so the view is still there to
      // close itself.
      HistoryView closing = *u.history;
      closing.leaving = true;
      session_.ui().setState(UiState::Patch{.history = std::optional<HistoryView>(closing)});
    }
    return;
  }
  if (u.arming) {
    session_.ui().setState(UiState::Patch{.arming = false});
    return;
  }
  if (!u.line.empty() || u.pick) {
    sound("tap", 0.8);
    session_.ui().setState(UiState::Patch{.line = std::vector<int>{}, .pick = std::optional<std::string>{}});
    return;
  }
  if (u.review) {
    sound("tap", 0.8);
    leaveReview();
    return;
  }
  if (u.past) {
    records_->leaveArchivedRun();  // back to Past Runs
    return;
  }
  openSettings();
}

void GameFlow::openSettings(bool withSound) {
  const UiState& u = ui();
  if (u.panel != "none" || u.unboxing) return;
  const std::string& phase = run().phase;
  // The phase matters only away from the title: a finished run and the wheel keep the settings
  // shut, while the title always offers its own panel, `preferences`.
  if (u.screen != "title" && (phase == "won" || phase == "lost" || phase == "wheel")) return;
  if (withSound) sound("bag");
  session_.ui().setState(UiState::Patch{.panel = u.screen == "title" ? "preferences" : "settings"});
}

}  // namespace jamboree::rules
