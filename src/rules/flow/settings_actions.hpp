// The settings menu's rules: how a sound level reads in tenths and moves by a
// step or a slide, the game speed's cycle, where back leads from each of the
// menu's panels, and the actions behind its switches and buttons (each writes
// the game store's settings record, which the session keeps in storage, or
// moves the UI store's panel).
//
//   SettingsActions settings(session, sounds);
//   settings.stepLevel(Level::music, -1);   // "−" under MUSIC
#pragma once

#include <optional>
#include <string>

#include "rules/flow/listeners.hpp"
#include "rules/store/game_session.hpp"

namespace jamboree::rules {

// A level in lit lamps: round(level × 10), within 0..10.
int levelTenths(double level);
// The level as the menu shows it: "{10 × tenths}%".
std::string levelPercent(double level);
// One step of a tenth up or down from the shown tenths, within 0..1.
double steppedLevel(double level, int step);
// A slide across the lamps: round(fraction × 10) / 10.
double slidLevel(double fraction);
// slow → normal → fast → slow.
std::string nextSpeed(const std::string& speed);

// The panels of the settings menu (their back rules are below).
bool isSettingsPanel(const std::string& panel);

// Where back leads from a settings panel: the patch and the sound it plays;
// none when the panel is not one of the menu's or closes to no panel.
struct PanelBack {
  UiState::Patch patch;
  std::string sound = "tap";
};
std::optional<PanelBack> settingsPanelBack(const UiState& ui);

enum class Level { music, sound };

class SettingsActions {
 public:
  SettingsActions(GameSession& session, SoundCall play) : session_(session), play_(std::move(play)) {}

  // A level is written only when it changes; a new sound level plays `tap` at it.
  void setLevel(Level which, double level);
  void stepLevel(Level which, int step);
  void slideLevel(Level which, double fraction);
  // Both off when either is on, else both on; then `tap`.
  void toggleSound();
  void cycleSpeed();
  void toggleCalm();
  void toggleSaver();

  // The panels the menu's buttons open (each replaces the one shown).
  void openPreferences();  // MENU's "SETTINGS"
  void openTools();        // SETTINGS' "APP TOOLS" (the last update check is cleared)
  void openDiagnostics();  // the old report and its copied flag are cleared
  void openCredits();
  void openInstallHelp();
  void openUpdate();
  // The report arrived: kept only while its panel is still open.
  void reportArrived(std::vector<ReportSection> report);
  void reportCopied(bool copied);
  // A chosen restore file checked: the ask, with what it holds or its problem.
  void askRestore(RestoreAsk ask);

 private:
  const UiState& ui() const { return *session_.ui().getState(); }
  const Settings& settings() const { return *session_.game().getState()->settings; }
  void write(const Settings& next);
  void sound(const std::string& id) const {
    if (play_) play_(id, 1, 0);
  }
  void open(const std::string& panel);

  GameSession& session_;
  SoundCall play_;
};

}  // namespace jamboree::rules
