/*
 * Moves the UI store between the title, the wall and the list of past runs, and swaps an archived
 * run into the game store for viewing. Each of the wall and list actions first checks the panel or
 * screen it belongs to and does nothing elsewhere. Archive answers come through callbacks, so
 * `listing_` serves as a ticket: a request remembers its number, and an answer whose number is no
 * longer current is dropped. Viewing keeps the store's own run in `asideRun_`, and leaving puts it
 * back, so the two calls work as a pair.
 */
#include "rules/flow/records_actions.hpp"

#include <algorithm>

#include "rules/flow/game_flow.hpp"
#include "rules/records/past_runs.hpp"
#include "rules/run/meta.hpp"

namespace jamboree::rules {

RecordsActions::RecordsActions(GameFlow& flow) : flow_(flow) {}

GameSession& RecordsActions::session() const { return flow_.session(); }

// The conditional covers the whole test: from the preferences only the panel matters, otherwise
// the title must be showing with no archived run open. `wallRead` starts empty on each opening and
// gathers the ids read during that visit.
void RecordsActions::openWall(bool fromPreferences) {
  // From the preferences it opens on any screen, and goes back there.
  if (fromPreferences ? ui().panel != "preferences" : ui().screen != "title" || ui().past) return;
  session().ui().setState(UiState::Patch{.panel = "wall",
                                         .pick = std::optional<std::string>{},
                                         .wallFilter = std::optional<std::string>{},
                                         .wallRead = std::vector<std::string>{},
                                         .wallBack = fromPreferences});
}

void RecordsActions::closeWall() {
  if (ui().panel != "wall") return;
  // Reading an entry only lists its id in the UI store; this is where the visit's ids reach the
  // meta record.
  noticeWallEntries();
  session().ui().setState(UiState::Patch{.panel = ui().wallBack ? "preferences" : "none",
                                         .pick = std::optional<std::string>{},
                                         .wallBack = false});
}

// Toggles one entry: with `pick` at "wall:x", opening "x" again clears it, while opening "y" moves
// it to "wall:y". A known id joins `wallRead` once, however often it is tapped; an unknown one can
// be opened but is not listed as read.
void RecordsActions::openWallEntry(const std::string& id, bool known) {
  if (ui().panel != "wall") return;
  const std::string key = "wall:" + id;
  UiState::Patch patch;
  patch.pick = ui().pick == key ? std::optional<std::string>{} : std::optional<std::string>(key);
  const auto& read = ui().wallRead;
  if (known && std::find(read.begin(), read.end(), id) == read.end()) {
    auto more = read;
    more.push_back(id);
    patch.wallRead = std::move(more);
  }
  session().ui().setState(patch);
}

void RecordsActions::noticeWallEntries() {
  MetaPtr meta = session().game().getState()->meta;
  MetaPtr next = meta;
  // Each id is applied to the record the previous one returned, so a single store write carries
  // them all, and none is made if the same pointer comes back.
  for (const auto& id : ui().wallRead) next = noticeEntry(next, id);
  if (next != meta) session().game().setState(GameState::Patch{.meta = next});
}

void RecordsActions::setWallFilter(const std::string& filter) {
  if (ui().panel != "wall") return;
  std::optional<std::string> next;
  // Both a repeated name and an unrecognised one leave `next` empty, which clears the filter:
  // "new" over "new" gives none, "missing" over "new" switches.
  if (ui().wallFilter != filter && (filter == "new" || filter == "missing" || filter == "starred")) next = filter;
  session().ui().setState(UiState::Patch{.wallFilter = next});
}

void RecordsActions::openPastRuns() {
  if (ui().screen != "title" || ui().past) return;
  // Going on to the runs from the wall doesn't pass through `closeWall`, so the entries read there
  // are noticed here.
  noticeWallEntries();
  const int listing = ++listing_;
  // An empty `pastRuns` means the list has not arrived yet, which differs from a list with no
  // rows; `showMorePastRuns` does nothing until it is set.
  session().ui().setState(UiState::Patch{.panel = "runs",
                                         .pick = std::optional<std::string>{},
                                         .pastRuns = std::optional<std::vector<Json>>{},
                                         .pastShown = kPastRunsPage,
                                         .pastFilter = std::optional<std::string>{},
                                         .pastSort = std::optional<std::string>{}});
  RunArchive* archive = flow_.archive();
  auto fill = [this, listing](std::vector<Json> summaries) {
    // Only while the same Past Runs is still open.
    if (listing != listing_ || ui().panel != "runs") return;
    session().ui().setState(UiState::Patch{.pastRuns = std::optional<std::vector<Json>>(std::move(summaries))});
  };
  if (archive) archive->listRuns(fill);
  else fill({});
}

void RecordsActions::closePastRuns() {
  if (ui().panel != "runs" || ui().past) return;
  // Makes any answer still on its way stale, even if the list is opened again before it comes.
  ++listing_;
  session().ui().setState(UiState::Patch{.panel = "wall", .pick = std::optional<std::string>{}});
}

void RecordsActions::showMorePastRuns() {
  if (ui().panel != "runs" || !ui().pastRuns) return;
  PastRunsView view = pastRunsView(*ui().pastRuns, ui().pastFilter, ui().pastSort, ui().pastShown);
  // Asks the view under the current filter and sort, so `pastShown` stops growing once those leave
  // no further rows.
  if (!view.more) return;
  session().ui().setState(UiState::Patch{.pastShown = ui().pastShown + kPastRunsPage});
}

void RecordsActions::setPastFilter(const std::optional<std::string>& filter) {
  if (ui().panel != "runs") return;
  // Unlike the wall's filter, an unrecognised name is ignored here and the old filter stays; only
  // an empty value clears it. A change starts again from the first page.
  if (filter && *filter != "won" && *filter != "lost" && *filter != "abandoned") return;
  session().ui().setState(UiState::Patch{.pastShown = kPastRunsPage, .pastFilter = filter});
}

void RecordsActions::setPastSort(const std::optional<std::string>& sort) {
  if (ui().panel != "runs") return;
  if (sort && *sort != "score") return;
  session().ui().setState(UiState::Patch{.pastShown = kPastRunsPage, .pastSort = sort});
}

void RecordsActions::viewArchivedRun(const std::string& id) {
  RunArchive* archive = flow_.archive();
  if (!archive || ui().panel != "runs" || ui().past) return;
  // A second choice made before the first has loaded takes a newer number, so only the latest one
  // can open.
  const int listing = ++listing_;
  archive->loadRun(id, [this, id, listing](std::optional<Run> loaded) {
    // A run that cannot be loaded is simply not opened; nor is one the player has moved away from.
    if (!loaded || listing != listing_ || ui().panel != "runs" || ui().past) return;
    const auto& state = *session().game().getState();
    asideRun_ = state.run;
    asideActive_ = state.active;
    // Set before the archived run enters the store and cleared only after the player's own run is
    // back, so the archived run is never in the store without this mark.
    session().setViewingArchive(true);
    session().game().setState(GameState::Patch{.run = std::make_shared<const Run>(std::move(*loaded))});
    session().ui().setState(UiState::Patch{.screen = "run",
                                           .panel = "none",
                                           .review = false,
                                           .past = std::optional<std::string>(id),
                                           .endShow = std::optional<std::string>("done"),
                                           .line = std::vector<int>{},
                                           .history = std::optional<HistoryView>{},
                                           .peek = std::optional<std::string>{},
                                           .pick = std::optional<std::string>{},
                                           .read = std::optional<std::string>{},
                                           .standing = std::optional<std::string>{}});
  });
}

// Needs both the viewed id and the run set aside; the latter is released on leaving, so a second
// call returns false. The list, its filter, sort and number of rows are not touched, so the player
// returns to the same rows.
bool RecordsActions::leaveArchivedRun() {
  if (!ui().past || !asideRun_) return false;
  session().game().setState(GameState::Patch{.run = asideRun_, .active = asideActive_});
  asideRun_.reset();
  session().setViewingArchive(false);
  session().ui().setState(UiState::Patch{.screen = "title",
                                         .panel = "runs",
                                         .review = false,
                                         .past = std::optional<std::string>{},
                                         .endShow = std::optional<std::string>{},
                                         .history = std::optional<HistoryView>{},
                                         .peek = std::optional<std::string>{},
                                         .pick = std::optional<std::string>{},
                                         .flyover = std::optional<std::string>{}});
  return true;
}

}  // namespace jamboree::rules
