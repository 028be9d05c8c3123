// The fight screen's actions and the reveal cycle. An action applies one
// fight rule, stores or commits the new run, sets the UI store and, when the
// result has to be shown, starts a reveal; the views play it and call
// `revealFinished`, which takes the fight's next automatic step (a bonus
// round, the next line of a gauge volley) or hands the turn back. The UI
// store's `revealing` keeps a second action from starting meanwhile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/flow/listeners.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

class GameFlow;

class FightActions {
 public:
  explicit FightActions(GameFlow& flow);

  Listeners& slams() { return slams_; }
  Listeners& bonusCloses() { return bonusCloses_; }

  // The reveal cycle.
  void startReveal(int guard = 0, int enemyGuard = 0);
  void revealFinished();
  void beginBonus();
  // Picks a fight up where a saved run left it (continuing from the title).
  void resume();

  // The player's actions.
  void spinAction();
  void respinAction();
  void fireAction();
  void cycleBet();
  void holdTabAction(int reel);
  void armAction();
  void wildAction(int cell);
  void gaugeAction();
  void slamAction();
  void hurryAction();
  void resultShown();
  void closeBonus();
  void buffaloSpinAction();
  void skySpinAction();
  void skyAutoSpin();
  void duelDrawAction(std::optional<double> offset);
  void duelEndAction();
  std::optional<Json> dropBallAction(int bucket);
  void setBallsLeft(int n);
  // The bonus show has counted this far: the tally's attack, block and coins
  // (and remaining and multiplier when given); what changed is kept as `delta`.
  void showBonusProgress(const Json& figures);
  void dropEndAction();
  void blastPick(int cell);
  void blastConfirm();
  void blastContinue();
  void huntShotAction(int cell);
  void bankAction();
  void huntContinue();
  void wheelSpinAction();
  void wheelDoneAction();

  // The line being drawn (the machine view's line setter).
  void setLine(std::vector<int> cells);
  // In phase `line` with no line drawn and coins on the grid: the line paying
  // the most coins is drawn for the player.
  void drawCoinLine();

  // Stage setters for the views.
  void setSpinning(bool on);
  void setHerd(bool on);
  void setSpinStage(std::optional<std::string> stage);
  void setBlastStage(std::optional<std::string> stage);
  void setHuntStage(std::optional<std::string> stage);
  void setHuntLoaded(bool on);
  void setSkyReady(bool on);

 private:
  bool changed(const RunPtr& before, const RunPtr& after) const { return before != after; }
  void setBonusTally(const Run& run, bool zeroAmounts = false, std::optional<int> keepRemaining = std::nullopt);
  bool bonusWaitsForPlayer(const Run& run) const;

  GameFlow& flow_;
  Listeners slams_, bonusCloses_;
  std::optional<int> blastCell_;
};

}  // namespace jamboree::rules
