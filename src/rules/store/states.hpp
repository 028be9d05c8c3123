// The records of the two stores.
#pragma once

#include <memory>
#include <optional>
#include <string>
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

// The flow part of what is on screen; never saved. The screens' own fields
// join it as their screens arrive.
struct UiState {
  std::string screen = "title";  // "title" or "run"
  std::string panel = "none";
  std::string startOver = "run";
  bool review = false;
  std::optional<std::string> past;
  bool revealing = false, spinning = false, herd = false;
  std::vector<int> line;
  bool arming = false;
  bool bonusResult = false, bonusFast = false;
  int coach = 0, sermon = 0;
  std::vector<Json> runRecords;

  struct Patch {
    std::optional<std::string> screen{}, panel{}, startOver{};
    std::optional<bool> review{};
    std::optional<std::optional<std::string>> past{};
    std::optional<bool> revealing{}, spinning{}, herd{};
    std::optional<std::vector<int>> line{};
    std::optional<bool> arming{}, bonusResult{}, bonusFast{};
    std::optional<int> coach{}, sermon{};
    std::optional<std::vector<Json>> runRecords{};
  };
  static std::shared_ptr<const UiState> merge(const std::shared_ptr<const UiState>& state, const Patch& patch);
};

}  // namespace jamboree::rules
