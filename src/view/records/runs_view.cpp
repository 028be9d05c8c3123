/*
 * Shows the archived runs by building a screen tree from the current UI state and handing the
 * player's choices to the flow's records actions. The constructor binds those actions once,
 * refresh gives them to the tree it shows, and frame and key then drive the same document. state
 * builds a separate tree with no actions, so reading it leaves the screen alone.
 */
#include "view/records/runs_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "rules/flow/records_actions.hpp"
#include "screens/end/records_text.hpp"
#include "screens/runs/runs_screen.hpp"
#include "view/game/screen_parts.hpp"

// Declared outside the namespace because the sheet is a global symbol; inside, it would name a
// different variable.
extern const char* const kRunsSheet;

namespace jamboree::view {

struct RunsView::Impl {
  ScreenContext c;
  ScreenDocument doc;
  screens::RunsActions actions;

  // doc is built from the member c, so c must stay declared before it: members are initialised in
  // the order of declaration.
  explicit Impl(const ScreenContext& context) : c(context), doc(c, "runs", "kdl:src\\screens\\runs.kdl", kRunsSheet, false) {}
};

RunsView::RunsView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  // The lambdas capture the object this reference names, not the local name, so they outlive the
  // constructor but need the flow's records to live on.
  rules::RecordsActions& records = m.c.flow.records();
  m.actions.setFilter = [&records](const std::optional<std::string>& f) { records.setPastFilter(f); };
  m.actions.setSort = [&records](const std::optional<std::string>& s) { records.setPastSort(s); };
  m.actions.open = [&records](const std::string& id) { records.viewArchivedRun(id); };
  m.actions.more = [&records] { records.showMorePastRuns(); };
  m.actions.back = [&records] { records.closePastRuns(); };
}

RunsView::~RunsView() = default;

bool RunsView::frame(double dt) {
  Impl& m = *impl_;
  auto t = m.doc.tick(m.c, dt);
  // Looping motion is reported to the clock apart from the result, which carries only busy.
  if (t.looping) m.c.client.clock().markLooped();
  return t.busy;
}

namespace {

screens::RunsInput inputOf(const ScreenContext& c) {
  return {c.ui(), content::gameContent(), [](std::int64_t ms) { return screens::whenText(screens::localTime(ms)); }};
}

// The rows as they read, for the browser tests: each row's words, its BEST
// stamp, how many kit items and which badges it shows.
std::string rowsJson(const decl::Use& tree) {
  std::string out = "[";
  bool first = true;
  for (const decl::Use& list : tree.slots.at("lists"))
    for (const decl::Use& row : list.slots.at("rows")) {
      // Rows of other prefabs are skipped, so a flag rather than the index decides the comma. The
      // names passed to at() must match those runsTree gives.
      if (row.prefab != "runs-row") continue;
      out += first ? "{" : ",{";
      first = false;
      for (const char* key : {"state", "result", "score", "unit", "detail", "when"})
        out += std::string("\"") + key + "\":" + jsonText(row.bindings.at(key).str()) + ",";
      out += "\"best\":" + std::string(row.bindings.at("best").truthy() ? "true" : "false");
      out += ",\"kit\":" + std::to_string(row.slots.at("kit").size()) + ",\"badges\":[";
      const auto& badges = row.slots.at("badges");
      for (std::size_t i = 0; i < badges.size(); ++i) out += (i ? "," : "") + jsonText(badges[i].bindings.at("state").str());
      out += "]}";
    }
  return out + "]";
}

}  // namespace

void RunsView::refresh() {
  Impl& m = *impl_;
  m.doc.ui->show(screens::runsTree(inputOf(m.c), m.actions));
}

void RunsView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  // Chords are left alone, so Escape with Ctrl held does not close the panel.
  if (e.ctrl || e.meta || e.alt) return;
  if (e.key == "Escape") {
    m.c.flow.records().closePastRuns();
    return;
  }
  decl::handleScreenKey({*m.doc.focus, m.doc.screens, {}}, e);
}

std::string RunsView::state() const {
  Impl& m = *impl_;
  const rules::UiState& u = m.c.ui();
  // A list not yet loaded gives loaded false and 0 runs; a loaded empty one gives true and 0. The
  // runs figure counts the whole list, rows only what the tree shows.
  return "{\"loaded\":" + std::string(u.pastRuns ? "true" : "false") + ",\"runs\":" +
         std::to_string(u.pastRuns ? u.pastRuns->size() : 0) + ",\"rows\":" + rowsJson(screens::runsTree(inputOf(m.c), {})) +
         "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
