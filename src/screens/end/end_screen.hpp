// The end card's update function: the result and its story, the poster with
// the rider and the outlaw of the last fight, the kit shelf with its stars, a
// win's score with its badges and goal or a loss's outlaws down with the
// ender's health, the tiles, the fine print and the buttons, as far as the
// end show has come. Every tap calls one of the actions it is given.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/records/score.hpp"
#include "rules/store/states.hpp"
#include "screens/end/end_show.hpp"

namespace jamboree::screens {

struct EndInput {
  const rules::Run& run;
  const rules::UiState& ui;
  const content::Content& content;
  EndProgress progress;
  // The runs to compare with (none until the archive has answered).
  std::optional<std::vector<rules::RunSummary>> summaries;
  int spinCost = 0;  // the price of a spin as the run ended
  int charmSlots = 0;
  float width = 390, height = 844;  // the screen in design pixels
  std::string endedText;            // an archived run's end date and time
};

struct EndActions {
  std::function<void()> dismiss, newGame, viewMap, mainMenu, pastRuns;
  std::function<void(const std::string& id)> toggleHelp;
};

decl::Use endTree(const EndInput& in, const EndActions& act);

// What the card's show needs to know of the run.
EndShowInput endShowInput(const rules::Run& run, const std::optional<rules::RecordComparison>& comparison);

// The comparison shown, once the runs are known (an archived run against every other).
std::optional<rules::RecordComparison> endComparison(const rules::Run& run, const rules::UiState& ui,
                                                     const std::optional<std::vector<rules::RunSummary>>& summaries);

// "WINNER", "BUSTED" or "GAVE UP".
std::string endTitle(const rules::Run& run);
// "All 8 outlaws down in 42 spins", "Gave up against Greed", "Out of coins against Greed: ...".
std::string endStory(const rules::Run& run, const content::Content& content, int spinCost);

// The goal towards the next badge once the show is done: its text and the
// bar's fill in percent; none with every badge.
struct Goal {
  std::string text;
  int pct = 0;
  bool operator==(const Goal&) const = default;
};
std::optional<Goal> goalOf(int total);

}  // namespace jamboree::screens
