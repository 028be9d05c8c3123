// The Past Runs list: the archived runs' summaries filtered by outcome,
// sorted newest first or by best score, shown thirty rows at a time, with the
// count behind each filter chip and the best mark.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/records/score.hpp"

namespace jamboree::rules {

inline constexpr int kPastRunsPage = 30;

struct PastRunsView {
  int all = 0, won = 0, lost = 0, abandoned = 0;  // every summary, whatever the filter
  std::vector<RunSummary> rows;                   // the rows shown, in order
  int matching = 0;                               // rows the filter passes
  bool more = false;                              // rows past those shown
  std::optional<int> bestScore;                   // the highest score of all runs, when above 0
  bool best(const RunSummary& row) const { return bestScore && row.score == bestScore; }
};

// `filter`: none, "won", "lost" or "abandoned"; `sort`: none (newest) or "score".
PastRunsView pastRunsView(const std::vector<Json>& summaries, const std::optional<std::string>& filter,
                          const std::optional<std::string>& sort, int shown);

}  // namespace jamboree::rules
