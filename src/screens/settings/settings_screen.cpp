/*
 * Turns the UI state, the settings and the run into either the corner controls or one settings
 * panel, built as prefab uses with bindings, slots and tap handlers. It holds no changing state of
 * its own: a tap calls an action the caller gave, and a change shows once the tree is built again
 * from new input. The corner and a panel exclude each other, since the corner needs ui.panel to be
 * "none" and no panel answers to that value. The panel is chosen by ui.panel alone, then its
 * builder assembles rows, switches and buttons from the shared helpers and hands them to modal.
 */
#include "screens/settings/settings_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rules/flow/fight_rules.hpp"
#include "rules/store/save_file.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;
using rules::Level;

namespace {

bool finished(const rules::Run& run) { return run.phase == "won" || run.phase == "lost"; }

// Besides the phases of a fight, the revealing and history flags count as fighting whatever the
// phase is, so cornerShown hides the corner for them too.
bool fighting(const rules::UiState& ui, const rules::Run& run) {
  const std::string& p = run.phase;
  return p == "spin" || p == "line" || p == "bonus" || rules::isBonusGamePhase(p) || ui.revealing || ui.history;
}

// The run screen with the run neither won nor lost.
bool liveRun(const SettingsInput& in) { return in.ui.screen == "run" && !finished(in.run); }
bool onTitle(const SettingsInput& in) { return in.ui.screen == "title"; }

std::string upper(std::string s) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The action is copied into the handler, so the tap does not depend on the caller's
// SettingsMenuActions staying alive. An empty action is allowed and gives a button whose tap does
// nothing; toolsPanel relies on that for its update button.
Use button(const std::string& key, const std::string& label, const std::string& state, const std::function<void()>& fn) {
  return use("btn", {{"key", key}, {"label", label}, {"state", state}, {"tap", handler([fn] {
                       if (fn) fn();
                     })}});
}

// "12.3" for 12,345,678 bytes.
std::string tenthsOfMb(double bytes) {
  char text[32];
  // Megabytes here are decimal, 1e6 bytes, and snprintf cuts the text to the buffer rather than
  // writing past it.
  std::snprintf(text, sizeof text, "%.1f", bytes / 1e6);
  return text;
}

Use modal(const std::string& prefab, const SettingsInput& in, decl::Bindings bindings, decl::Slots slots) {
  // The layout binding starts with the prefab's own name and gains " swap" when in.swap is set,
  // for example "credits swap". It is written after the caller's bindings arrive, so a panel
  // cannot set its own layout through them.
  std::string layout = prefab;
  if (in.swap) layout += " swap";
  bindings["layout"] = layout;
  return use(prefab, std::move(bindings), std::move(slots));
}

std::vector<Use> closeWith(const std::string& label, const SettingsMenuActions& act) {
  return {button("close", label, "", act.back)};
}

// One volume row of ten lamps with step and slide handlers. The handlers only report the change
// together with `which`; the lamps and the percentage move when the tree is rebuilt with the new
// value.
Use level(const std::string& key, const std::string& label, double value, Level which, const SettingsMenuActions& act) {
  const int lit = rules::levelTenths(value);
  std::vector<Use> lamps;
  for (int i = 0; i < 10; ++i) {
    std::string state = i < lit ? "lit" : "unlit";
    // The last lit lamp is also the top one. With lit = 3, lamps 0 and 1 are "lit", lamp 2 is "lit
    // top" and the rest are "unlit"; with lit = 0 the test looks for lamp -1, so no lamp is the
    // top.
    if (i == lit - 1) state += " top";
    lamps.push_back(use("settings-level-lamp", {{"key", std::to_string(i)}, {"state", state}}));
  }
  auto step = act.stepLevel;
  auto slide = act.slideLevel;
  return use("settings-level",
             {{"key", key},
              {"label", label},
              {"value", rules::levelPercent(value)},
              {"decrease", handler([step, which] { if (step) step(which, -1); })},
              {"increase", handler([step, which] { if (step) step(which, 1); })},
              {"slide", decl::slideHandler([slide, which](double f) { if (slide) slide(which, f); })}},
             {{"lamps", std::move(lamps)}});
}

// The state is a free string of style words and the value is the text shown, so a switch can have
// more than two positions: game speed and offline play use this directly, while onOff narrows it
// to ON and OFF.
Use toggle(const std::string& key, const std::string& label, const std::string& note, const std::string& value,
           const std::string& state, const std::function<void()>& fn) {
  return use("settings-switch", {{"key", key}, {"label", label}, {"note", note}, {"value", value}, {"state", state},
                                 {"tap", handler([fn] { if (fn) fn(); })}});
}

Use onOff(const std::string& key, const std::string& label, const std::string& note, bool on, const std::function<void()>& fn) {
  return toggle(key, label, note, on ? "ON" : "OFF", on ? "lit" : "unlit", fn);
}

// ---- The panels ----

Use menuPanel(const SettingsInput& in, const SettingsMenuActions& act) {
  std::vector<Use> buttons{button("preferences", "SETTINGS", "", act.preferences)};
  // Saving and abandoning make sense only for a run still being played, and the same test words
  // the close button. Both wordings call act.back.
  const bool live = liveRun(in);
  if (live) {
    buttons.push_back(button("save", "SAVE AND QUIT", "", act.saveAndQuit));
    buttons.push_back(button("abandon", "ABANDON RUN", "danger", act.abandon));
  }
  return modal("settings-menu", in, {}, {{"buttons", std::move(buttons)}, {"close", closeWith(live ? "RESUME" : "CLOSE", act)}});
}

Use preferencesPanel(const SettingsInput& in, const SettingsMenuActions& act) {
  const rules::Settings& s = in.settings;
  std::vector<Use> levels{level("music", "MUSIC", s.musicLevel, Level::music, act),
                          level("sound", "SOUND EFFECTS", s.soundLevel, Level::sound, act)};
  std::vector<Use> switches{
      toggle("speed", "GAME SPEED", "How fast a line and the outlaw's turn play out", upper(s.speed), "pace " + s.speed,
             act.cycleSpeed),
      onOff("calm", "REDUCED MOTION", "Less movement, no screen shake", s.calm, act.toggleCalm),
      onOff("saver", "BATTERY SAVER", "Pause idle effects to save power", s.saver, act.toggleSaver)};
  std::vector<Use> buttons{button("wall", "WANTED WALL", "", act.wall), button("tools", "APP TOOLS", "", act.tools)};
  // The close label follows where the panel was opened: "CLOSE" on the title, "BACK" elsewhere,
  // with the same action behind both.
  return modal("settings", in, {},
               {{"levels", std::move(levels)},
                {"switches", std::move(switches)},
                {"buttons", std::move(buttons)},
                {"close", closeWith(onTitle(in) ? "CLOSE" : "BACK", act)}});
}

// The entries depend on the platform, the screen and which actions were supplied. On desktop the
// offline switch and the install, save file and update buttons all drop out, leaving the tutorial
// on the title, diagnostics, Discord if linked, and credits.
Use toolsPanel(const SettingsInput& in, const SettingsMenuActions& act) {
  const rules::UiState& u = in.ui;
  const bool web = !in.desktop;
  std::vector<Use> switches, buttons;
  // "off": this browser keeps no offline copy (no service worker, or it would not register), so nothing to get.
  if (web && act.startOfflineDownload && u.offline.state != "off") {
    const SwitchWords w = offlineWords(u.offline);
    const std::string state = u.offline.state;
    auto start = act.startOfflineDownload;
    // A ready download is "lit"; otherwise the state's name follows "unlit", as in "unlit paused",
    // so the states can be told apart.
    switches.push_back(toggle("offline", "OFFLINE PLAY", w.note, w.value, state == "ready" ? "lit" : "unlit " + state,
                              [start, state] {
                                // A tap does nothing once the game is downloaded or while it is
                                // downloading, so a second download isn't started. The state is
                                // the one captured when the tree was built. `start` needs no empty
                                // check here because the enclosing condition already made it.
                                if (state != "ready" && state != "downloading") start();
                              }));
  }
  if (onTitle(in)) buttons.push_back(button("tutorial", "TUTORIAL", "", act.tutorial));
  // This button and the next share the key "install". They test the same field for different
  // values, so at most one of them is added.
  if (web && u.installable == "prompt" && act.promptInstall)
    buttons.push_back(button("install", "INSTALL APP", "", act.promptInstall));
  if (web && u.installable == "apple" && act.installHelp)
    buttons.push_back(button("install", "ADD TO HOME SCREEN", "", act.installHelp));
  if (web && in.saveFiles) {
    buttons.push_back(button("backup", "BACK UP SAVE", "", act.backUp));
    // A backup can be made from any screen, but restoring, which replaces the progress on this
    // device, is offered on the title alone.
    if (onTitle(in)) buttons.push_back(button("restore", "RESTORE SAVE", "", act.restore));
  }
  if (web && act.checkForUpdate) {
    const UpdateButton b = updateButton(u);
    // Stays empty when a tap has nothing to do: an update is waiting but the title isn't showing,
    // or a check is already running. The button still appears then, with its label as the
    // explanation.
    std::function<void()> tap;
    if (u.update && onTitle(in)) tap = act.openUpdate;
    else if (!u.update && u.updateCheck != "checking") tap = [check = act.checkForUpdate] { check(true); };
    buttons.push_back(button("update", b.label, b.primary ? "primary" : "", tap));
  }
  buttons.push_back(button("diagnostics", "DIAGNOSTICS", "", act.diagnostics));
  if (const content::Link* discord = in.content.links.find("discord"); discord && !discord->url.empty())
    buttons.push_back(button("discord", "DISCORD", "", act.discord));
  buttons.push_back(button("credits", "CREDITS", "", act.credits));
  return modal("app-tools", in, {},
               {{"switches", std::move(switches)}, {"buttons", std::move(buttons)}, {"close", closeWith("BACK", act)}});
}

// Until u.diagnostics is filled, the panel is marked as waiting and has only its back button; the
// copy button comes with the report, as there is nothing to copy before.
Use diagnosticsPanel(const SettingsInput& in, const SettingsMenuActions& act) {
  const rules::UiState& u = in.ui;
  std::vector<Use> sections, buttons;
  if (u.diagnostics) {
    for (const rules::ReportSection& s : *u.diagnostics) {
      std::vector<Use> rows;
      // Row keys restart at 0 in each section, so they are unique only within it. The section
      // itself is keyed by its heading.
      int i = 0;
      for (const auto& [label, value] : s.rows)
        rows.push_back(use("diagnostics-row", {{"key", std::to_string(i++)}, {"label", label}, {"value", breakable(value)}}));
      sections.push_back(use("diagnostics-section", {{"key", s.heading}, {"heading", s.heading}}, {{"rows", std::move(rows)}}));
    }
    buttons.push_back(button("copy", u.copied ? "COPIED" : "COPY", u.copied ? "primary" : "", act.copy));
  }
  buttons.push_back(button("close", "BACK", "", act.back));
  return modal("diagnostics", in, {{"waiting", !u.diagnostics.has_value()}},
               {{"sections", std::move(sections)}, {"buttons", std::move(buttons)}});
}

Use creditsPanel(const SettingsInput& in, const SettingsMenuActions& act) {
  std::vector<Use> sections;
  for (const auto& [id, section] : in.content.credits) {
    std::vector<Use> lines;
    int i = 0;
    // The lines keep the content's order and are keyed by position. An empty `by` or `note` is
    // bound as None instead of an empty string, which keeps "absent" distinct from text.
    for (const content::CreditLine& l : section->lines)
      lines.push_back(use("credits-line", {{"key", std::to_string(i++)},
                                           {"what", l.what},
                                           {"by", l.by.empty() ? decl::Value(decl::None{}) : decl::Value(l.by)},
                                           {"note", l.note.empty() ? decl::Value(decl::None{}) : decl::Value(l.note)}}));
    sections.push_back(use("credits-section", {{"key", id}, {"heading", section->heading}}, {{"lines", std::move(lines)}}));
  }
  return modal("credits", in, {}, {{"sections", std::move(sections)}, {"close", closeWith("BACK", act)}});
}

// Serves two questions. On the title it confirms starting over, by a new game or target practice,
// and calls act.startOver; during a run it confirms ending it and calls act.endRun. The rows of
// what would be lost are the same for both.
Use abandonPanel(const SettingsInput& in, const SettingsMenuActions& act) {
  const rules::Run& r = in.run;
  const bool title = onTitle(in);
  // Matters only on the title, where it picks the note and the confirm label; in the run branch it
  // is not used.
  const bool practice = in.ui.startOver == "practice";
  std::vector<Use> rows{
      use("abandon-row", {{"key", "coins"}, {"label", "Coins"}, {"value", std::to_string(r.coins)}}),
      use("abandon-row", {{"key", "bag"}, {"label", "Symbols in your bag"}, {"value", std::to_string(r.bag.size())}}),
      use("abandon-row", {{"key", "charms"}, {"label", "Charms"}, {"value", std::to_string(r.charms.size())}}),
      use("abandon-row", {{"key", "outlaws"},
                          {"label", "Outlaws brought down"},
                          {"value", std::to_string(r.beaten) + " / " + std::to_string(in.outlaws)}})};
  std::string note = "This run stays in your records. ";
  if (!title) note += "You return to the main menu.";
  else note += practice ? "Target practice starts now." : "A new run starts immediately.";
  std::vector<Use> buttons;
  if (title) {
    buttons.push_back(button("keep", "KEEP CURRENT RUN", "", act.back));
    buttons.push_back(button("confirm", practice ? "TUTORIAL" : "NEW GAME", "danger", act.startOver));
  } else {
    buttons.push_back(button("keep", "KEEP PLAYING", "", act.back));
    buttons.push_back(button("confirm", "END RUN", "danger", act.endRun));
  }
  return modal("abandon", in,
               {{"title", title ? "START OVER?" : "END THIS RUN?"},
                {"sub", "Your current coins, bag, charms, and trophy will be lost."},
                {"note", note}},
               {{"rows", std::move(rows)}, {"buttons", std::move(buttons)}});
}

Use installPanel(const SettingsInput& in, const SettingsMenuActions& act) {
  static const char* const steps[] = {
      "Tap the Share button in Safari's toolbar (the square with an arrow pointing up).",
      "Scroll down and choose Add to Home Screen, then Add.",
      "Open Cinderwick Jamboree from your home screen: it fills the screen, keeps your saves, and plays with no connection."};
  std::vector<Use> items;
  // The bound must match the number of entries in `steps`: a larger one would read past the array
  // and a smaller one would drop steps. Keys and shown numbers count from 1.
  for (int i = 0; i < 3; ++i)
    items.push_back(use("install-step", {{"key", std::to_string(i + 1)}, {"number", std::to_string(i + 1)}, {"words", steps[i]}}));
  return modal("install-help", in, {}, {{"steps", std::move(items)}, {"close", closeWith("BACK", act)}});
}

Use updatePanel(const SettingsInput& in, const SettingsMenuActions& act) {
  // settingsPanelTree calls this only when an update is present, so the empty status is just a
  // fallback.
  const rules::UpdateStatus u = in.ui.update.value_or(rules::UpdateStatus{});
  std::string title, words;
  std::vector<Use> buttons;
  // Restarting and downloading offer no buttons. Any other state, even an unknown one, lands in
  // the paused branch, so the player always gets a retry and a way back there.
  if (u.state == "restarting") {
    title = "RESTARTING";
    words = "Starting version " + u.version + "\u2026";
  } else if (u.state == "downloading") {
    title = "UPDATING";
    words = "Downloading version " + u.version + ". The game restarts on it when it's done.";
  } else {
    title = "UPDATE PAUSED";
    words = "The download stopped (is the connection gone?). Try again to carry on where it left off.";
    buttons.push_back(button("retry", "TRY AGAIN", "primary", act.applyUpdate));
    buttons.push_back(button("close", "BACK", "", act.back));
  }
  // A total of 0 means the size isn't known yet: the bar stays empty and the text says it is
  // checking, which also avoids dividing by zero. With 3,000,000 of 12,000,000 bytes, fill is
  // 0.25, the text "3.0 of 12.0 MB" and the binding "width: 25%". The clamp limits the bar but not
  // the text.
  const double fill = u.total > 0 ? std::clamp(u.done / u.total, 0.0, 1.0) : 0;
  const std::string progress =
      u.total > 0 ? tenthsOfMb(u.done) + " of " + tenthsOfMb(u.total) + " MB" : std::string("Checking what changed\u2026");
  const std::string width = std::to_string(std::lround(fill * 100)) + "%";
  return modal("update", in, {{"title", title}, {"words", words}, {"progress", progress}, {"fill", "width: " + width}},
               {{"buttons", std::move(buttons)}});
}

Use restorePanel(const SettingsInput& in, const SettingsMenuActions& act) {
  // A missing request is treated like an unreadable file: the fallback carries a problem, so the
  // panel shows the refusal and never reaches the confirm button with made-up figures.
  const rules::RestoreAsk ask = in.ui.restoring.value_or(rules::RestoreAsk{.problem = std::string(rules::kNotASave)});
  if (ask.problem)
    return modal("restore", in, {{"title", "NOT A SAVE"}, {"words", *ask.problem}},
                 {{"rows", {}}, {"buttons", {button("close", "BACK", "", act.back)}}});
  std::vector<Use> rows{
      use("abandon-row", {{"key", "saved"}, {"label", "Saved"}, {"value", rules::utcDay(ask.savedAt)}}),
      use("abandon-row", {{"key", "downed"},
                          {"label", "Outlaws ever brought down"},
                          {"value", std::to_string(ask.downed) + " / " + std::to_string(in.outlaws)}}),
      use("abandon-row", {{"key", "runs"}, {"label", "Past runs"}, {"value", std::to_string(ask.runs)}})};
  return modal("restore", in,
               {{"title", "RESTORE THIS SAVE?"}, {"words", "Your progress on this device is replaced by the save's, past runs too."}},
               {{"rows", std::move(rows)},
                {"buttons", {button("keep", "KEEP MINE", "", act.back), button("confirm", "RESTORE", "danger", act.confirmRestore)}}});
}

}  // namespace

// Whether the corner may show. An open panel or an unboxing hides it on every screen; the run's
// phase is looked at only off the title, since a run that is finished or in a fight must not hide
// the corner there.
bool cornerShown(const rules::UiState& ui, const rules::Run& run) {
  if (ui.panel != "none" || ui.unboxing) return false;
  if (ui.screen != "title") {
    if (finished(run) || run.phase == "wheel" || fighting(ui, run)) return false;
  }
  return true;
}

std::optional<Use> settingsCornerTree(const SettingsInput& in, const SettingsMenuActions& act) {
  if (!cornerShown(in.ui, in.run)) return std::nullopt;
  // The title is tested before the phase, so a run waiting in the "gunslinger" phase gives "trail
  // title" on the title screen and "trail picker" elsewhere.
  std::string where = "trail";
  if (onTitle(in)) where += " title";
  else if (in.run.phase == "gunslinger") where += " picker";
  // The icon shows sound as on while either music or sounds is on; it turns off only when both
  // are.
  const bool on = in.settings.music || in.settings.sounds;
  auto open = act.openMenu;
  auto toggleSound = act.toggleSound;
  return use("settings-cog", {{"where", where},
                              {"sound", on ? "ui-sound" : "ui-sound-off"},
                              {"cog", handler([open] { if (open) open(); })},
                              {"toggle", handler([toggleSound] { if (toggleSound) toggleSound(); })}});
}

// Gives no tree for "none", for an unknown name and for a panel whose conditions fail, so callers
// must handle nullopt even while ui.panel names a panel.
std::optional<Use> settingsPanelTree(const SettingsInput& in, const SettingsMenuActions& act) {
  const std::string& p = in.ui.panel;
  if (p == "settings") return menuPanel(in, act);
  if (p == "preferences") return preferencesPanel(in, act);
  if (p == "tools") return toolsPanel(in, act);
  if (p == "diagnostics") return diagnosticsPanel(in, act);
  if (p == "credits") return creditsPanel(in, act);
  if (p == "abandon") {
    // There must be something to abandon: a live run on the run screen, or a run in progress
    // behind the title. Otherwise the panel stays closed.
    if (liveRun(in) || (onTitle(in) && in.runInProgress)) return abandonPanel(in, act);
    return std::nullopt;
  }
  // The panels below this line are for the web only; a desktop build gets nothing for them even if
  // ui.panel names one. A panel meant for both belongs above.
  if (in.desktop) return std::nullopt;
  if (p == "install") return installPanel(in, act);
  if (p == "update" && in.ui.update) return updatePanel(in, act);
  if (p == "restore") return restorePanel(in, act);
  return std::nullopt;
}

// The words for the offline switch by download state. States not named here read as an offer to
// download, so toolsPanel filters out "off" before calling.
SwitchWords offlineWords(const rules::OfflineStatus& o) {
  if (o.state == "ready") return {"READY", "The whole game is on this device: it plays with no connection"};
  if (o.state == "downloading") {
    // Rounded down so that 100% appears only when everything has arrived: 299 of 300 is 99.67 and
    // shows "99%". An unknown total shows "0%".
    const int percent = o.total > 0 ? static_cast<int>(std::clamp(std::floor(o.done / o.total * 100), 0.0, 100.0)) : 0;
    return {std::to_string(percent) + "%", "Downloading the game to this device to play with no connection"};
  }
  if (o.state == "paused") return {"PAUSED", "Carries on downloading once there's a connection again"};
  // Whole megabytes left, at least 1 so the offer never reads "0 MB". With 50,000,000 bytes in
  // total and 12,400,000 done, 37.6 rounds to 38; 300,000 bytes left would round to 0 and shows as
  // 1.
  const long left = std::max(1L, std::lround(std::max(0.0, o.total - o.done) / 1e6));
  return {"GET", "Tap to download the rest of the game (" + std::to_string(left) + " MB) to play with no connection"};
}

// A found update outranks the result of the last check. It is primary only on the title, matching
// toolsPanel, which gives the button its openUpdate tap only there.
UpdateButton updateButton(const rules::UiState& ui) {
  if (ui.update) {
    if (ui.screen == "title") return {"UPDATE TO " + ui.update->version, true};
    return {ui.update->version + " ON THE TITLE", false};
  }
  // No check yet becomes an empty string, which matches none of the results and falls through to
  // the plain offer to check.
  const std::string check = ui.updateCheck.value_or("");
  if (check == "checking") return {"CHECKING\u2026"};
  if (check == "none") return {"UP TO DATE"};
  if (check == "offline") return {"NO CONNECTION"};
  return {"CHECK FOR UPDATES"};
}

// Adds a zero-width space after each slash, semicolon and comma, so long values such as paths can
// wrap there without a visible change. Going byte by byte is sound for UTF-8, as these ASCII bytes
// never occur inside a longer character. The result holds extra characters, so it is for display;
// the report itself is left unchanged.
std::string breakable(const std::string& value) {
  std::string out;
  for (char c : value) {
    out += c;
    if (c == '/' || c == ';' || c == ',') out += "\u200b";
  }
  return out;
}

}  // namespace jamboree::screens
