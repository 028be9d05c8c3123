/*
 * Holds the game and UI stores and keeps them in step with storage, the lifetime record, the run
 * archive and the play timer. Once a change settles, only the parts whose pointer differs from the
 * last one written go to storage. Play time gathers in a pending counter at each tick and enters a
 * run record only when folded, so code that needs the full time ticks first and folds second.
 */
#include "rules/store/game_session.hpp"

#include <cmath>

#include "rules/run/load_stored_run.hpp"
#include "rules/run/meta.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {

namespace {

// Fills every pointer, since the session dereferences them without a null test.
std::shared_ptr<const GameState> defaultGameState(const SessionOptions& options) {
  GameState state;
  state.run = std::make_shared<const Run>(options.newRun ? options.newRun(1) : Run{});
  state.active = false;
  state.meta = std::make_shared<const Meta>(newMeta());
  state.settings = std::make_shared<const Settings>();
  return std::make_shared<const GameState>(std::move(state));
}

std::optional<Json> readJson(platform::KeyValueStore& storage, const char* key) {
  std::optional<std::string> text = storage.get(key);
  if (!text) return std::nullopt;
  // With exceptions turned off, broken text yields a discarded value, so a missing key and an
  // unreadable one look the same to the caller.
  Json value = Json::parse(*text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// A practice run is never final, which keeps it from being dated, starred, recorded or archived by
// commitRun.
bool isFinal(const Run& run) { return !run.practice && (run.phase == "won" || run.phase == "lost"); }

}  // namespace

// `game_` is built from `options_`, and members are initialised in the order they are declared, so
// `options_` must stay ahead of it in the class.
GameSession::GameSession(CatalogPtr catalog, platform::KeyValueStore& storage, SessionOptions options)
    : catalog_(std::move(catalog)),
      storage_(storage),
      options_(std::move(options)),
      game_(defaultGameState(options_)),
      ui_(std::make_shared<const UiState>()) {
  game_.onSettled([this] { writeThrough(); });
  // The ids a new run shows are noted in the lifetime record as they appear.
  game_.subscribe([this](const std::shared_ptr<const GameState>& next, const std::shared_ptr<const GameState>& prev) {
    if (next->run == prev->run) return;
    tickPlayTimer();
    if (viewingArchive_) return;  // an archived run is only looked at
    MetaPtr meta = noteSeen(next->meta, *next->run, *catalog_);
    // This runs the subscriber again, but with the same run, so it stops at the first test and
    // does not loop.
    if (meta != next->meta) game_.setState(GameState::Patch{.meta = meta});
  });
  ui_.subscribe([this](const auto&, const auto&) { tickPlayTimer(); });
}

void GameSession::load() {
  GameState::Patch patch;
  if (auto stored = readJson(storage_, kRunKey); stored && stored->is_object() && stored->contains("run")) {
    if (auto run = loadStoredRun((*stored)["run"], *catalog_)) {
      patch.run = std::make_shared<const Run>(std::move(*run));
      auto active = stored->find("active");
      // A missing or non-boolean flag counts as inactive. It is read only when the run itself
      // loaded.
      patch.active = active != stored->end() && active->is_boolean() && active->get<bool>();
    }
  }
  if (auto stored = readJson(storage_, kMetaKey)) {
    try {
      patch.meta = std::make_shared<const Meta>(metaFromJson(*stored, *catalog_));
    } catch (const std::exception&) {
      // The defaults stay.
    }
  }
  if (auto stored = readJson(storage_, kSettingsKey)) {
    try {
      patch.settings = std::make_shared<const Settings>(settingsFromJson(*stored));
    } catch (const std::exception&) {
    }
  }
  game_.setState(patch);
  // The first write stores every key in its normalised form.
  wroteMeta_ = nullptr;
  // The store's pointers are never null, so a cleared mark forces a write even if the setState
  // above has already written.
  wroteSettings_ = nullptr;
  wroteRun_ = nullptr;
  wroteActive_.reset();
  writeThrough();
}

// Parts are compared by pointer, so they must be replaced and never edited in place, or the change
// would go unwritten.
void GameSession::writeThrough() {
  if (restoring_ || !options_.persist) return;
  const auto& state = game_.getState();
  // A failing storage call is ignored: the game goes on from memory.
  if (state->meta != wroteMeta_) {
    storage_.set(kMetaKey, metaToJson(*state->meta).dump());
    wroteMeta_ = state->meta;
  }
  if (state->settings != wroteSettings_) {
    storage_.set(kSettingsKey, settingsToJson(*state->settings).dump());
    wroteSettings_ = state->settings;
  }
  if ((state->run != wroteRun_ || wroteActive_ != state->active) && !viewingArchive_) {
    Json slot{{"active", state->active}, {"run", runToJson(*state->run)}};
    storage_.set(kRunKey, slot.dump());
    wroteRun_ = state->run;
    wroteActive_ = state->active;
  }
}

bool GameSession::commitRun(RunPtr next) {
  const auto state = game_.getState();
  if (!next || next == state->run) return false;
  bool final = isFinal(*next);
  bool leavingPractice = state->run->practice && !next->practice;
  bool dating = final && !next->endedAt;
  bool starring = final && next->phase == "won" && !next->starred;
  MetaPtr meta = state->meta;
  RunPtr committed = next;
  // Most steps commit the record as given; only dating or starring it takes a copy.
  if (leavingPractice || dating || starring) {
    Run run = *next;
    if (leavingPractice) {
      run.startedAt = now();
      // Drops the time pending from practice, before the fold below could add it to the real run.
      tickPlayTimer(true);
    }
    if (dating) {
      // The store still holds the unfinished run here, so the last stretch before the end counts
      // as play.
      tickPlayTimer();
      RunPtr folded = foldPlayTime(std::make_shared<const Run>(run));
      run = *folded;
      run.endedAt = now();
    }
    // Must come before recordRunEnd, so that the stars are judged against the record as it was
    // before this win.
    if (starring) run.starred = starredItems(*meta, run);
    committed = std::make_shared<const Run>(std::move(run));
  }
  if (leavingPractice && !meta->tutored) {
    auto tutored = std::make_shared<Meta>(*meta);
    tutored->tutored = true;
    meta = tutored;
  }
  if (final) meta = recordRunEnd(meta, *committed, *catalog_);
  // Run and record go in as one patch, so no listener sees the finished run without its entry.
  game_.setState(GameState::Patch{.run = committed, .meta = meta});
  if (final && options_.archive) {
    RunArchive* archive = options_.archive;
    // The list is asked for only after the run is kept. Both callbacks use the session, which must
    // still exist when they come.
    archive->keepRun(*committed, false, [this, archive] {
      archive->listRuns([this](std::vector<Json> summaries) {
        ui_.setState(UiState::Patch{.runRecords = std::move(summaries)});
      });
    });
  }
  return true;
}

void GameSession::tickPlayTimer(bool reset) {
  std::int64_t t = now();
  if (reset) {
    pendingMs_ = 0;
  } else if (lastTick_) {
    const Run& run = *game_.getState()->run;
    bool playing = ui_.getState()->screen == "run" && !run.practice && run.phase != "won" && run.phase != "lost";
    // A gap of 300000 ms adds only 120000, and a clock set back adds 0.
    if (playing) pendingMs_ += static_cast<double>(std::min<std::int64_t>(std::max<std::int64_t>(0, t - *lastTick_), kPlayTickCapMs));
  }
  // Moves on even when nobody is playing, so time spent off the run screen is not charged later.
  lastTick_ = t;
}

// Empties the counter into a copy: 1500 pending on 4000 played gives 5500. With nothing to add, or
// in practice, the same pointer comes back, which flushPlayTime reads as no change.
RunPtr GameSession::foldPlayTime(const RunPtr& run) {
  auto ms = static_cast<std::int64_t>(std::floor(pendingMs_ + 0.5));
  pendingMs_ = 0;
  if (ms == 0 || run->practice) return run;
  auto next = std::make_shared<Run>(*run);
  next->playedMs = run->playedMs.value_or(0) + ms;
  return next;
}

void GameSession::flushPlayTime() {
  tickPlayTimer();
  RunPtr run = game_.getState()->run;
  RunPtr folded = foldPlayTime(run);
  if (folded != run) game_.setState(GameState::Patch{.run = folded});
}

void GameSession::pausePlayTimer(bool hidden) {
  if (hidden) {
    if (lastTick_) flushPlayTime();
    // Cleared after the flush, which sets the tick itself; the hidden time then has no starting
    // point.
    lastTick_.reset();
  } else if (!lastTick_) {
    lastTick_ = now();
  }
}

// The pending time goes into the returned copy alone; the store's run stays as it was.
RunPtr GameSession::finishedCopy() {
  tickPlayTimer();
  RunPtr folded = foldPlayTime(game_.getState()->run);
  auto copy = std::make_shared<Run>(*folded);
  copy->endedAt = now();
  return copy;
}

}  // namespace jamboree::rules
