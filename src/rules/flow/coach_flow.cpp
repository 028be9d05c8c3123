// The coach's two actions on the game flow.
#include "rules/coach/coach.hpp"
#include "rules/flow/game_flow.hpp"

namespace jamboree::rules {

void GameFlow::coachAdvance(int step) {
  const auto& steps = catalog_->coach;
  // Outside practice, or for a step not in the catalog, nothing happens, not even the sound.
  if (step < 0 || step >= static_cast<int>(steps.size()) || !run().practice) return;
  sound("tap");
  if (steps[static_cast<std::size_t>(step)].at == "down") return finishPractice();
  session_.ui().setState(UiState::Patch{.coach = step + 1});
}

void GameFlow::takePracticeGift(const std::string& id) {
  RunPtr before = session_.game().getState()->run;
  // The qualifier is needed because this method hides the free function of the same name.
  RunPtr next = rules::takePracticeGift(before, id, ui().coach, *catalog_);
  // The same pointer back means the gift was refused.
  if (next == before) return;
  sound("charm");
  setRun(next);
  clearPicks();
}

}  // namespace jamboree::rules
