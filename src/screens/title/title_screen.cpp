/*
 * Turns the lifetime record, the UI state and the given actions into one "title" use, with signs,
 * stats and update buttons as child lists. The tree is built afresh from its inputs on each call
 * and nothing is kept between calls. An action that isn't wired, or doesn't apply in the present
 * state, becomes an empty value instead of a handler, which is how the CONTINUE sign and the press
 * layer lose their tap.
 */
#include "screens/title/title_screen.hpp"

#include "rules/records/wall.hpp"

namespace jamboree::screens {

using decl::Use;
using decl::use;

namespace {

decl::Value tapOr(const std::function<void()>& fn) { return fn ? decl::Value(decl::handler(fn)) : decl::Value(); }

}  // namespace

Use titleTree(const TitleInput& in, const TitleActions& act) {
  const rules::UiState& ui = in.ui;
  // One flag drives both sides: while it holds, the press layer takes taps and the signs are
  // "waiting"; an open panel ends both.
  const bool pressUp = ui.pressStart && ui.panel == "none";
  const std::string held = pressUp ? "waiting" : "";

  std::vector<Use> signs;
  signs.push_back(use("title-sign", {{"key", "new-game"}, {"label", "NEW GAME"}, {"state", "first"}, {"tap", tapOr(act.newGame)}}));
  // Without a run in progress this sign stays in place but is "shut" and has no tap, unlike EXIT,
  // which is left out of the list.
  signs.push_back(use("title-sign", {{"key", "continue"},
                                     {"label", "CONTINUE"},
                                     {"state", in.runInProgress ? "second" : "second shut"},
                                     {"tap", in.runInProgress ? tapOr(act.continueRun) : decl::Value()}}));
  if (in.canExit && !ui.exitRefused)
    signs.push_back(use("title-sign", {{"key", "exit"}, {"label", "EXIT"}, {"state", "third"}, {"tap", tapOr(act.exit)}}));

  const rules::Completion done = rules::completion(in.meta, in.catalog);
  // Lost is runs less wins, so 10 runs with 3 wins show 7 lost.
  std::vector<Use> stats{
      use("title-stat", {{"key", "won"}, {"label", "WON"}, {"value", std::to_string(in.meta.wins)}}),
      use("title-stat", {{"key", "lost"}, {"label", "LOST"}, {"value", std::to_string(in.meta.runs - in.meta.wins)}}),
      use("title-stat", {{"key", "found"},
                         {"label", "FOUND"},
                         {"value", std::to_string(done.found.have) + " / " + std::to_string(done.found.of)}})};

  decl::Bindings b{{"layout", in.screenWidth >= 600 ? "wide" : "narrow"},
                   {"signsState", held},
                   {"wall", tapOr(act.wall)},
                   {"halo", rules::wallComplete(in.meta, in.catalog)},
                   {"holy", rules::wallStarred(in.meta, in.catalog)},
                   {"version", std::string("v") + kGameVersion},
                   {"hasUpdate", in.update.has_value()},
                   {"pressState", pressUp ? "" : "gone"},
                   {"pressTap", pressUp ? tapOr(act.pressTap) : decl::Value()}};
  std::vector<Use> updateButtons;
  if (in.update) {
    // The offered build can carry the running version's number, and naming both would then print
    // the same number twice.
    b["updateVersion"] = in.update->version == kGameVersion
                             ? std::string("A new build of version ") + kGameVersion + " is ready to download"
                             : "Version " + in.update->version + " is ready to download (you have " + kGameVersion + ")";
    if (!in.update->busy) {
      updateButtons.push_back(use("btn", {{"key", "not-now"}, {"label", "NOT NOW"}, {"state", ""}, {"tap", tapOr(act.dismissUpdate)}}));
      updateButtons.push_back(use("btn", {{"key", "update"}, {"label", "UPDATE"}, {"state", "primary"}, {"tap", tapOr(act.startUpdate)}}));
    }
  }
  return use("title", std::move(b), {{"signs", std::move(signs)}, {"stats", std::move(stats)}, {"updateButtons", std::move(updateButtons)}});
}

}  // namespace jamboree::screens
