// The game's top level: the actions behind every button, tap and key outside
// the fight itself. Each reads both stores, applies one rule to the run,
// commits the result and then sets the UI store (the game store first, so
// screens refreshed by the UI change see the new run). An action whose
// conditions fail does nothing at all.
//
//   GameFlow flow(session, catalog, {.now = clock, .play = sounds});
//   flow.newGame();            // the title's NEW GAME
//   flow.chooseGunslinger("trapper");
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rules/catalog.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/listeners.hpp"
#include "rules/flow/run_rules.hpp"
#include "rules/store/game_session.hpp"

namespace jamboree::rules {

class FightActions;
class RecordsActions;

struct FlowOptions {
  std::function<std::int64_t()> now;  // milliseconds since 1970
  std::function<std::int32_t()> seed; // where a new run's seed comes from (none: the clock)
  SoundCall play;                     // none: silent
  RunArchive* archive = nullptr;      // where ended runs are kept
  RunRules rules;                     // the place, bust and wheel rules
  FightRules fight;                   // the fight and bonus rules
  // Told when a reveal starts: the views play the run's events and then call
  // `revealFinished` (a headless driver calls it at once).
  std::function<void()> onReveal;
  // Leaves an archived run being viewed; false when none is. By default the
  // records actions' own.
  std::function<bool()> leaveArchivedRun;
};

class GameFlow {
 public:
  GameFlow(GameSession& session, CatalogPtr catalog, FlowOptions options);
  ~GameFlow();
  GameFlow(const GameFlow&) = delete;
  GameFlow& operator=(const GameFlow&) = delete;

  FightActions& fight() { return *fight_; }
  RecordsActions& records() { return *records_; }
  RunArchive* archive() const { return options_.archive; }
  GameSession& session() { return session_; }
  Listeners& runStart() { return runStart_; }
  Listeners& runLeave() { return runLeave_; }

  // A real run (or practice) the title's CONTINUE would resume.
  bool runInProgress() const;

  void startRun(std::optional<std::int32_t> seed, bool practice, bool atChurch);

  // Title and menus.
  void newGame();
  void continueRun();
  void startTutorial();
  void confirmStartOver();
  void skipPractice();
  void openAbandon();
  void closePanel();
  // The bag panel: opens on the run screen with no panel, no reveal and no
  // box open, in phase spin, line or map (its picks cleared); the bag key
  // closes it again.
  void openBag();
  void toggleBag();
  void endRun();
  void saveAndQuit();
  void mainMenu();
  void newGameFromEnd();

  // The opening.
  void cycleGunslinger(int step, bool swiped = false);
  void changeHeat(int step);
  int heatInForce() const;
  void chooseGunslinger(const std::string& id);
  void rideAtRandom();
  void churchShown();
  void nextSermon();
  void askDecline(bool flag);
  void leaveChurch(bool accept);

  // Prizes.
  void openSaddlebag();
  void draftPick(const std::string& id);
  void vaultPick(const std::string& id);
  void finishPotion();

  // The trail.
  void goToPlace(const std::string& id);
  void rideOn();
  // The place screen's way back to the map.
  void leavePlace();
  // The trades at a place (the place, trade and bag screens call them).
  void openPlaceSaddlebag();
  void takeOffer(const std::string& key);
  void giveUp(const std::string& id);
  void cancelSwap();
  void cutSymbol(int uid);

  // The end.
  void viewMap();
  void leaveReview();
  void endShowProgress(const std::string& progress);

  // Back key, Escape and the platform's back button.
  void goBack();
  // The cog: the preferences on the title, the in-run menu elsewhere (not at
  // the end of a run or the wheel, nor over another panel or a prize box).
  void openSettings(bool withSound = true);

  // The practice run's last coach step: a church run from the practice run's seed.
  void finishPractice();
  // The coach: a tap step done moves his progress on (the last one ends the
  // practice run); the charm he hands over is taken through the prize opener.
  void coachAdvance(int step);
  void takePracticeGift(const std::string& id);

 private:
  const Run& run() const { return *session_.game().getState()->run; }
  const UiState& ui() const { return *session_.ui().getState(); }
  const Meta& meta() const { return *session_.game().getState()->meta; }
  std::int64_t now() const { return options_.now ? options_.now() : 0; }
  std::int32_t defaultSeed() const;
  void sound(const std::string& id, double pitch = 1, double delay = 0) const;
  void setRun(RunPtr next);
  void storeRun(RunPtr next);
  void resetUiForRun();
  void clearPicks();
  void recordEnded(const RunPtr& copy);
  void applyPlaceRule(const std::function<RunPtr(const RunPtr&)>& rule);
  RunPtr withHeat(const Run& run, int heat) const;

  GameSession& session_;
  CatalogPtr catalog_;
  FlowOptions options_;
  Listeners runStart_, runLeave_;
  std::unique_ptr<FightActions> fight_;
  std::unique_ptr<RecordsActions> records_;

  friend class FightActions;
};

}  // namespace jamboree::rules
