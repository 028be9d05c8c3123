/*
 * Reads the stored summaries in one pass that takes the counts and the best score before the
 * filter applies, then sorts the rows that pass and cuts them to the number shown.
 */
#include "rules/records/past_runs.hpp"

#include <algorithm>

namespace jamboree::rules {

PastRunsView pastRunsView(const std::vector<Json>& summaries, const std::optional<std::string>& filter,
                          const std::optional<std::string>& sort, int shown) {
  PastRunsView view;
  std::vector<RunSummary> rows;
  for (const auto& json : summaries) {
    auto s = summaryFromJson(json);
    if (!s) continue;
    view.all += 1;
    view.won += s->outcome == "won";
    view.lost += s->outcome == "lost";
    view.abandoned += s->outcome == "abandoned";
    if (s->score && *s->score > 0 && (!view.bestScore || *s->score > *view.bestScore)) view.bestScore = s->score;
    // The row is moved away here, so the counts and the best score have to be taken first.
    if (!filter || s->outcome == *filter) rows.push_back(std::move(*s));
  }
  // Newest first; by score, runs without one count as -1 and equal scores stay newest first.
  std::stable_sort(rows.begin(), rows.end(), [](const RunSummary& a, const RunSummary& b) { return a.endedAt > b.endedAt; });
  if (sort == "score")
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RunSummary& a, const RunSummary& b) { return a.score.value_or(-1) > b.score.value_or(-1); });
  view.matching = static_cast<int>(rows.size());
  // Clamped before the cast, as -1 would become a huge size and keep every row. With 45 matching
  // rows and 30 shown, matching stays 45, more is true and 30 rows remain.
  const auto keep = static_cast<std::size_t>(std::max(0, shown));
  view.more = rows.size() > keep;
  if (view.more) rows.resize(keep);
  view.rows = std::move(rows);
  return view;
}

}  // namespace jamboree::rules
