/*
 * Connects the run archive panel to the shared UI state without keeping any list data of its own.
 * User actions go out through the callbacks set in the constructor to RecordsActions, and
 * refresh() rebuilds the whole tree from whatever the state then holds. Animation runs apart from
 * that, through frame().
 */
#include "view/records/runs_view.hpp"

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "rules/flow/records_actions.hpp"
#include "screens/end/records_text.hpp"
#include "screens/runs/runs_screen.hpp"
#include "view/game/screen_parts.hpp"

extern const char* const kRunsSheet;

namespace jamboree::view {

struct RunsView::Impl {
  // Must stay declared before doc, whose constructor is handed this member.
  ScreenContext c;
  ScreenDocument doc;
  screens::RunsActions actions;

  explicit Impl(const ScreenContext& context) : c(context), doc(c, "runs", "kdl:src\\screens\\runs.kdl", kRunsSheet, false) {}
};

RunsView::RunsView(const ScreenContext& context) : impl_(std::make_unique<Impl>(context)) {
  Impl& m = *impl_;
  // The callbacks capture this reference, so the object behind it must outlive the view.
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
  if (t.looping) m.c.client.clock().markLooped();
  return t.busy;
}

void RunsView::refresh() {
  Impl& m = *impl_;
  const screens::RunsInput in{m.c.ui(), content::gameContent(),
                              [](std::int64_t ms) { return screens::whenText(screens::localTime(ms)); }};
  m.doc.ui->show(screens::runsTree(in, m.actions));
}

void RunsView::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  // Tested before Escape, so Ctrl+Escape does not close the panel either.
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
  // Not loaded and loaded but empty both report 0 runs; only the loaded flag tells them apart.
  return "{\"loaded\":" + std::string(u.pastRuns ? "true" : "false") + ",\"runs\":" +
         std::to_string(u.pastRuns ? u.pastRuns->size() : 0) + "," + m.doc.focusJson() + "}";
}

}  // namespace jamboree::view
