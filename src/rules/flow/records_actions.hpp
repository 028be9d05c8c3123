// The actions of the records screens: the Wanted Wall (its filters, the
// entries opened on it and noticing them), Past Runs (the archive listed,
// filtered, sorted and shown thirty rows at a time) and viewing an archived
// run, which sets the current run aside until the player returns.
#pragma once

#include <optional>
#include <string>

#include "rules/store/game_session.hpp"

namespace jamboree::rules {

class GameFlow;

class RecordsActions {
 public:
  explicit RecordsActions(GameFlow& flow);

  // The Wanted Wall, from the title's wanted board or from the preferences
  // (which it returns to on close).
  void openWall(bool fromPreferences);
  void closeWall();
  void openWallEntry(const std::string& id, bool known);
  void noticeWallEntries();
  // A second tap on the same filter clears it.
  void setWallFilter(const std::string& filter);

  // Past Runs, over the title.
  void openPastRuns();
  void closePastRuns();  // back to the Wanted Wall
  void showMorePastRuns();
  void setPastFilter(const std::optional<std::string>& filter);
  void setPastSort(const std::optional<std::string>& sort);
  void viewArchivedRun(const std::string& id);
  // Puts the set-aside run back and returns to Past Runs; false when no archived run is viewed.
  bool leaveArchivedRun();

 private:
  GameSession& session() const;
  const UiState& ui() const { return *session().ui().getState(); }

  GameFlow& flow_;
  // The game store's run and `active` while an archived run is viewed.
  RunPtr asideRun_;
  bool asideActive_ = false;
  // Bumped whenever Past Runs closes or a view starts, so late answers are dropped.
  int listing_ = 0;
};

}  // namespace jamboree::rules
