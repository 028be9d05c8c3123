// The settings menu's update functions: the corner (the cog and the sound
// toggle) on every screen outside a fight, and the open panel (the MENU,
// SETTINGS, APP TOOLS, DIAGNOSTICS, CREDITS, the ask before abandoning, and
// the web build's install help, update and restore panels). Every tap calls
// one of the actions it is given; an action left unset hides its button.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/flow/settings_actions.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

struct SettingsInput {
  const rules::UiState& ui;
  const rules::Settings& settings;
  const rules::Run& run;
  bool runInProgress = false;  // a real run the title's CONTINUE would resume
  int outlaws = 8;             // outlaws on the trail
  const content::Content& content;
  bool desktop = false;    // inside the desktop host
  bool saveFiles = false;  // the platform can offer a file and open a file chooser
  // The panel replaced another or opens over a still screen: it comes up without the fade.
  bool swap = false;
};

struct SettingsMenuActions {
  std::function<void()> openMenu, toggleSound, back;
  std::function<void()> preferences, saveAndQuit, abandon, endRun, startOver;
  std::function<void(rules::Level, int step)> stepLevel;
  std::function<void(rules::Level, double fraction)> slideLevel;
  std::function<void()> cycleSpeed, toggleCalm, toggleSaver, wall, tools;
  std::function<void()> tutorial, backUp, restore, confirmRestore, diagnostics, copy, discord, credits;
  // The web build's extras, each hidden while its action is unset (and always in the desktop host).
  std::function<void()> startOfflineDownload, promptInstall, installHelp, openUpdate, applyUpdate;
  std::function<void(bool force)> checkForUpdate;
};

// Whether the corner shows: settings may open and no fight is on screen.
bool cornerShown(const rules::UiState& ui, const rules::Run& run);
std::optional<decl::Use> settingsCornerTree(const SettingsInput& in, const SettingsMenuActions& act);
// None when the open panel is not one of the menu's.
std::optional<decl::Use> settingsPanelTree(const SettingsInput& in, const SettingsMenuActions& act);

// The OFFLINE PLAY switch's value and note.
struct SwitchWords {
  std::string value, note;
  bool operator==(const SwitchWords&) const = default;
};
SwitchWords offlineWords(const rules::OfflineStatus& offline);
// The update button's label, and whether it is the primary one.
struct UpdateButton {
  std::string label;
  bool primary = false;
  bool operator==(const UpdateButton&) const = default;
};
UpdateButton updateButton(const rules::UiState& ui);
// A report value with a zero-width space after every "/", ";" and ",".
std::string breakable(const std::string& value);

}  // namespace jamboree::screens
