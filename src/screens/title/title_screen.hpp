// The title's update function: the signs, the wanted board with its stats and
// halo, the version, the update strip and the press layer, from the lifetime
// record and the UI store. It never writes a store: every tap calls one of
// the actions it is given.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "decl/engine/use.hpp"
#include "rules/catalog.hpp"
#include "rules/run/records.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

inline constexpr const char* kGameVersion = "1.0.2";

// A new build the web distribution knows of.
struct TitleUpdate {
  std::string version;
  bool busy = false;  // downloading or restarting: no buttons
};

struct TitleInput {
  const rules::Meta& meta;
  const rules::UiState& ui;
  const rules::Catalog& catalog;
  bool runInProgress = false;
  bool canExit = false;  // the desktop host, or an installed window whose exit was not refused
  std::optional<TitleUpdate> update;
  float screenWidth = 390;
};

struct TitleActions {
  std::function<void()> newGame, continueRun, exit, wall, pressTap, dismissUpdate, startUpdate;
};

decl::Use titleTree(const TitleInput& in, const TitleActions& act);

}  // namespace jamboree::screens
