/*
 * Holds the settings menu's arithmetic and panel moves. The free functions only compute: levels
 * snap to tenths, and a panel's way back is returned as a patch for the caller to apply. The
 * class's switches copy the current settings, change the copy and pass it to `write`, while its
 * panel actions check what is showing and then patch the UI store.
 */
#include "rules/flow/settings_actions.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::rules {

// Halves round away from zero, so 0.25 becomes 2.5 and reads as 3 lamps, shown as 30%.
int levelTenths(double level) { return std::clamp(static_cast<int>(std::lround(level * 10)), 0, 10); }

std::string levelPercent(double level) { return std::to_string(10 * levelTenths(level)) + "%"; }

// In tenths first, so 0.25 steps down from 2.5 to 1.5 and rounds to 0.2.
double steppedLevel(double level, int step) {
  // Going up, 0.25 becomes 3.5 and rounds to 0.4. The clamp makes a step past either end return
  // the end itself, which `setLevel` then sees as no change.
  const double tenths = std::clamp(std::round(level * 10 + step), 0.0, 10.0);
  return tenths / 10;
}

// A slide to 0.37 gives 0.4; one that runs off the lamps, say to -0.2 or 1.3, gives 0 or 1.
double slidLevel(double fraction) { return std::clamp(std::round(fraction * 10), 0.0, 10.0) / 10; }

std::string nextSpeed(const std::string& speed) {
  if (speed == "slow") return "normal";
  if (speed == "normal") return "fast";
  // Takes "fast" and any unrecognised value, so the cycle always gets back to a known speed.
  return "slow";
}

bool isSettingsPanel(const std::string& panel) {
  static const char* const panels[] = {"settings", "preferences", "tools",  "diagnostics", "credits",
                                       "abandon",  "update",      "install", "restore"};
  return std::find(std::begin(panels), std::end(panels), panel) != std::end(panels);
}

// None is also the answer for "settings", "abandon", and preferences opened outside a run; the
// caller closes those itself.
std::optional<PanelBack> settingsPanelBack(const UiState& ui) {
  const std::string& p = ui.panel;
  if (p == "preferences" && ui.screen == "run") return PanelBack{{.panel = "settings"}, "bag"};
  if (p == "tools") return PanelBack{{.panel = "preferences"}};
  if (p == "credits" || p == "install") return PanelBack{{.panel = "tools"}};
  if (p == "diagnostics")
    return PanelBack{{.panel = "tools", .diagnostics = std::optional<std::vector<ReportSection>>{}, .copied = false}};
  if (p == "restore") return PanelBack{{.panel = "tools", .restoring = std::optional<RestoreAsk>{}}};
  // An empty patch with no sound is still an answer: back is used up and the panel stays while the
  // update is under way.
  if (p == "update" && ui.update && (ui.update->state == "downloading" || ui.update->state == "restarting"))
    return PanelBack{{}, ""};
  return std::nullopt;
}

void SettingsActions::write(const Settings& next) {
  // An unchanged record is not stored again, so the store is not set for nothing.
  if (next == settings()) return;
  session_.game().setState(GameState::Patch{.settings = std::make_shared<const Settings>(next)});
}

void SettingsActions::setLevel(Level which, double level) {
  level = std::clamp(level, 0.0, 1.0);
  Settings next = settings();
  double& field = which == Level::music ? next.musicLevel : next.soundLevel;
  // Returning here also skips the tap, so pushing against either end is silent. Exact comparison
  // works because steps and slides both produce a whole number divided by ten.
  if (field == level) return;
  field = level;
  write(next);
  // Written first, so the tap sounds at the new level.
  if (which == Level::sound) sound("tap");
}

void SettingsActions::stepLevel(Level which, int step) {
  const Settings& s = settings();
  setLevel(which, steppedLevel(which == Level::music ? s.musicLevel : s.soundLevel, step));
}

void SettingsActions::slideLevel(Level which, double fraction) { setLevel(which, slidLevel(fraction)); }

void SettingsActions::toggleSound() {
  Settings next = settings();
  // Either switch being on counts as on: music on with sounds off turns both off, and only from
  // both off do both come on.
  const bool on = !(next.music || next.sounds);
  next.music = next.sounds = on;
  write(next);
  sound("tap");
}

void SettingsActions::cycleSpeed() {
  Settings next = settings();
  next.speed = nextSpeed(next.speed);
  write(next);
}

void SettingsActions::toggleCalm() {
  Settings next = settings();
  next.calm = !next.calm;
  write(next);
}

void SettingsActions::toggleSaver() {
  Settings next = settings();
  next.saver = !next.saver;
  write(next);
}

void SettingsActions::open(const std::string& panel) { session_.ui().setState(UiState::Patch{.panel = panel}); }

void SettingsActions::openPreferences() {
  if (ui().panel == "settings") open("preferences");
}

void SettingsActions::openTools() {
  if (ui().panel != "preferences") return;
  session_.ui().setState(UiState::Patch{.panel = "tools", .updateCheck = std::optional<std::string>{}});
}

void SettingsActions::openDiagnostics() {
  if (ui().panel != "tools") return;
  session_.ui().setState(
      UiState::Patch{.panel = "diagnostics", .diagnostics = std::optional<std::vector<ReportSection>>{}, .copied = false});
}

void SettingsActions::openCredits() {
  if (ui().panel == "tools") open("credits");
}

void SettingsActions::openInstallHelp() {
  if (ui().panel == "tools") open("install");
}

void SettingsActions::openUpdate() {
  // Besides the tools panel, the bare title can open this, but only when the UI store holds an
  // update to show.
  const bool fromTitle = ui().screen == "title" && ui().panel == "none";
  if ((ui().panel == "tools" || fromTitle) && ui().update) open("update");
}

void SettingsActions::reportArrived(std::vector<ReportSection> report) {
  if (ui().panel != "diagnostics") return;  // closed in the meantime: dropped
  session_.ui().setState(UiState::Patch{.diagnostics = std::optional<std::vector<ReportSection>>(std::move(report))});
}

void SettingsActions::reportCopied(bool copied) {
  if (ui().panel == "diagnostics") session_.ui().setState(UiState::Patch{.copied = copied});
}

void SettingsActions::askRestore(RestoreAsk ask) {
  // Only the screen is checked, so the ask replaces whichever panel is open on the title.
  if (ui().screen != "title") return;
  session_.ui().setState(UiState::Patch{.panel = "restore", .restoring = std::optional<RestoreAsk>(std::move(ask))});
}

}  // namespace jamboree::rules
