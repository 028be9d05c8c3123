// The records of the two stores.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::rules {

// What survives a restart; written through to local storage.
struct GameState {
  RunPtr run;
  bool active = false;
  MetaPtr meta;
  SettingsPtr settings;

  struct Patch {
    std::optional<RunPtr> run{};
    std::optional<bool> active{};
    std::optional<MetaPtr> meta{};
    std::optional<SettingsPtr> settings{};
  };
  static std::shared_ptr<const GameState> merge(const std::shared_ptr<const GameState>& state, const Patch& patch);
};

// What is on screen; never saved. The screens that use a field give its
// meaning (the flow, the fight HUD, the map, the records).
struct Tally {
  int coins = 0, hp = 0, hits = 0;
  bool operator==(const Tally&) const = default;
};

struct Speech {
  std::string key;
  int chars = 0;
  bool operator==(const Speech&) const = default;
};

// The fight history while it is open: which fight, turn and line are read.
struct HistoryView {
  std::optional<int> fight;  // none: the current fight
  int turn = 0, play = 0;
  bool all = false, leaving = false;
  bool operator==(const HistoryView&) const = default;
};

// The web build's offline copy of the game: "off", "downloading", "paused"
// or "ready", with the bytes fetched of the whole.
struct OfflineStatus {
  std::string state = "off";
  double done = 0, total = 0;
  bool operator==(const OfflineStatus&) const = default;
};

// An update found for the web build: "downloading", "paused" or "restarting",
// the version and build it brings, and the bytes fetched of the whole.
struct UpdateStatus {
  std::string state{};
  std::string version{}, build{};
  double done = 0, total = 0;
  bool operator==(const UpdateStatus&) const = default;
};

// The diagnostics report as the settings menu shows it: headings with rows
// of [label, value].
struct ReportSection {
  std::string heading{};
  std::vector<std::pair<std::string, std::string>> rows{};
  bool operator==(const ReportSection&) const = default;
};

// The restore ask: the problem of a file that is not a save, or what the
// chosen save holds.
struct RestoreAsk {
  std::optional<std::string> problem{};
  std::int64_t savedAt = 0;
  int downed = 0, runs = 0;
  bool operator==(const RestoreAsk&) const = default;
};

struct UiState {
  // The flow.
  std::string screen = "title";  // "title" or "run"
  std::string panel = "none";
  std::string startOver = "run";
  bool review = false;
  std::optional<std::string> past;
  std::optional<std::string> endShow;
  // Gunslinger choice and church.
  std::string gunslingerChoice = "cowboy";
  std::optional<int> heatChoice;
  std::optional<bool> churchReady;
  int sermon = 0;
  bool churchDecline = false;
  std::optional<Speech> speech;
  // The fight and its reveal.
  bool exitRefused = false, pressStart = false;
  std::optional<std::string> bonusMetricHelp;
  bool revealing = false, spinning = false, herd = false;
  Tally tally;
  std::optional<Json> tallyExtra;  // the tally's optional figures (bounty, shots, guard, ...)
  std::vector<int> line;
  bool arming = false;
  std::optional<std::string> bonusMode;
  bool bonusResult = false, bonusFast = false;
  std::optional<Json> lastRites, bonusTally, unbanked;
  std::optional<std::string> spinStage, blastStage, huntStage, huntMessage;
  bool huntLoaded = false, skyReady = false;
  std::optional<HistoryView> history;
  // Picking and help cards.
  std::optional<std::string> peek, pick, read, standing, unboxing, flyover;
  std::optional<Json> got, spent, arrivalShow;
  int coach = 0;
  // Records: every summary (for the end card of the current run), the
  // Wanted Wall's filter and the entries opened on it this time (and whether
  // it goes back to the preferences), and Past Runs (none while loading).
  std::vector<Json> runRecords;
  std::optional<std::string> wallFilter;
  std::vector<std::string> wallRead;
  bool wallBack = false;
  std::optional<std::vector<Json>> pastRuns;
  int pastShown = 30;
  std::optional<std::string> pastFilter, pastSort;
  // The settings menu: the diagnostics report (none while gathering), whether
  // it was copied, the restore ask, and the web build's offline copy, update,
  // last update check ("checking", "none", "offline", "found") and install
  // offer ("prompt" or "apple").
  std::optional<std::vector<ReportSection>> diagnostics;
  bool copied = false;
  std::optional<RestoreAsk> restoring;
  OfflineStatus offline;
  std::optional<UpdateStatus> update;
  std::optional<std::string> installable, updateCheck;

  struct Patch {
    std::optional<std::string> screen{}, panel{}, startOver{};
    std::optional<bool> review{};
    std::optional<std::optional<std::string>> past{}, endShow{};
    std::optional<std::string> gunslingerChoice{};
    std::optional<std::optional<int>> heatChoice{};
    std::optional<std::optional<bool>> churchReady{};
    std::optional<int> sermon{};
    std::optional<bool> churchDecline{};
    std::optional<std::optional<Speech>> speech{};
    std::optional<bool> exitRefused{}, pressStart{};
    std::optional<std::optional<std::string>> bonusMetricHelp{};
    std::optional<bool> revealing{}, spinning{}, herd{};
    std::optional<Tally> tally{};
    std::optional<std::optional<Json>> tallyExtra{};
    std::optional<std::vector<int>> line{};
    std::optional<bool> arming{};
    std::optional<std::optional<std::string>> bonusMode{};
    std::optional<bool> bonusResult{}, bonusFast{};
    std::optional<std::optional<Json>> lastRites{}, bonusTally{}, unbanked{};
    std::optional<std::optional<std::string>> spinStage{}, blastStage{}, huntStage{}, huntMessage{};
    std::optional<bool> huntLoaded{}, skyReady{};
    std::optional<std::optional<HistoryView>> history{};
    std::optional<std::optional<std::string>> peek{}, pick{}, read{}, standing{}, unboxing{}, flyover{};
    std::optional<std::optional<Json>> got{}, spent{}, arrivalShow{};
    std::optional<int> coach{};
    std::optional<std::vector<Json>> runRecords{};
    std::optional<std::optional<std::string>> wallFilter{};
    std::optional<std::vector<std::string>> wallRead{};
    std::optional<bool> wallBack{};
    std::optional<std::optional<std::vector<Json>>> pastRuns{};
    std::optional<int> pastShown{};
    std::optional<std::optional<std::string>> pastFilter{}, pastSort{};
    std::optional<std::optional<std::vector<ReportSection>>> diagnostics{};
    std::optional<bool> copied{};
    std::optional<std::optional<RestoreAsk>> restoring{};
    std::optional<OfflineStatus> offline{};
    std::optional<std::optional<UpdateStatus>> update{};
    std::optional<std::optional<std::string>> installable{}, updateCheck{};
  };
  static std::shared_ptr<const UiState> merge(const std::shared_ptr<const UiState>& state, const Patch& patch);
};

}  // namespace jamboree::rules
