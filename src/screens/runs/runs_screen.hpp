// Past Runs' update function: the outcome chips with their counts, the
// order chips, the rows of the archived runs (rider, the outlaw it ended on,
// the score or the outlaws down, the kit and the badges) and the buttons.
// Every tap calls one of the actions it is given.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/records/score.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

struct RunsInput {
  const rules::UiState& ui;
  const content::Content& content;
  // A run's end as the row reads it ("Dec 14, 9:05").
  std::function<std::string(std::int64_t endedAt)> when;
};

struct RunsActions {
  std::function<void(const std::optional<std::string>& filter)> setFilter;
  std::function<void(const std::optional<std::string>& sort)> setSort;
  std::function<void(const std::string& id)> open;
  std::function<void()> more, back;
};

decl::Use runsTree(const RunsInput& in, const RunsActions& act);

// "TRAPPER VS GREED · HEAT 2 · TIME 12:05"
std::string runDetail(const rules::RunSummary& run, const content::Content& content);

}  // namespace jamboree::screens
