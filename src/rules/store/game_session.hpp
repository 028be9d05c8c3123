// The game store and the UI store with everything that keeps them: loading
// from local storage at start, writing through on every change, committing a
// rule's run with the end-of-run bookkeeping, and the play timer.
//
//   GameSession session(catalog, storage, {.newRun = ..., .now = ...});
//   session.load();                        // once, before anything else runs
//   session.commitRun(spin(...));          // after every rule that may end a run
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/platform.hpp"
#include "rules/catalog.hpp"
#include "rules/store/archive.hpp"
#include "rules/store/states.hpp"
#include "rules/store/store.hpp"

namespace jamboree::rules {

inline constexpr const char* kRunKey = "gallowmere.run";
inline constexpr const char* kMetaKey = "gallowmere.meta";
inline constexpr const char* kSettingsKey = "gallowmere.settings";

// Longest stretch of quiet that counts as play.
inline constexpr std::int64_t kPlayTickCapMs = 120000;

struct SessionOptions {
  std::function<Run(std::int32_t seed)> newRun;  // the fresh run shown while none is active
  std::function<std::int64_t()> now;             // milliseconds since 1970
  RunArchive* archive = nullptr;                 // none: finished runs are not kept
  bool persist = true;                           // false: nothing is written to storage (simulations)
};

class GameSession {
 public:
  GameSession(CatalogPtr catalog, platform::KeyValueStore& storage, SessionOptions options);
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  Store<GameState>& game() { return game_; }
  Store<UiState>& ui() { return ui_; }

  // Fills the game store from storage, then writes it back once, normalised.
  void load();

  // Makes `next` the current run; false when it is the current run unchanged.
  bool commitRun(RunPtr next);

  // The play timer.
  void tickPlayTimer(bool reset = false);
  RunPtr foldPlayTime(const RunPtr& run);
  void flushPlayTime();
  void pausePlayTimer(bool hidden);
  RunPtr finishedCopy();

  // A restore stops every write for good (the page reloads after it).
  void beginRestore() { restoring_ = true; }
  // While an archived run is viewed the run slot in storage is left alone.
  void setViewingArchive(bool viewing) { viewingArchive_ = viewing; }

 private:
  void writeThrough();
  std::int64_t now() const { return options_.now ? options_.now() : 0; }

  CatalogPtr catalog_;
  platform::KeyValueStore& storage_;
  SessionOptions options_;
  Store<GameState> game_;
  Store<UiState> ui_;

  // What the write step last wrote.
  MetaPtr wroteMeta_;
  SettingsPtr wroteSettings_;
  RunPtr wroteRun_;
  std::optional<bool> wroteActive_;
  bool restoring_ = false;
  bool viewingArchive_ = false;

  std::optional<std::int64_t> lastTick_;
  double pendingMs_ = 0;
};

}  // namespace jamboree::rules
