#include "rules/store/states.hpp"

namespace jamboree::rules {

namespace {
// Sets `field` from the patch when given and different; notes the change.
template <class T>
void take(T& field, const std::optional<T>& value, bool& changed) {
  if (value && !(*value == field)) {
    field = *value;
    changed = true;
  }
}
}  // namespace

std::shared_ptr<const GameState> GameState::merge(const std::shared_ptr<const GameState>& state, const Patch& patch) {
  GameState next = *state;
  bool changed = false;
  take(next.run, patch.run, changed);  // shared pointers compare by identity
  take(next.active, patch.active, changed);
  take(next.meta, patch.meta, changed);
  take(next.settings, patch.settings, changed);
  return changed ? std::make_shared<const GameState>(std::move(next)) : state;
}

std::shared_ptr<const UiState> UiState::merge(const std::shared_ptr<const UiState>& state, const Patch& patch) {
  UiState next = *state;
  bool changed = false;
  take(next.screen, patch.screen, changed);
  take(next.panel, patch.panel, changed);
  take(next.startOver, patch.startOver, changed);
  take(next.review, patch.review, changed);
  take(next.past, patch.past, changed);
  take(next.endShow, patch.endShow, changed);
  take(next.gunslingerChoice, patch.gunslingerChoice, changed);
  take(next.heatChoice, patch.heatChoice, changed);
  take(next.churchReady, patch.churchReady, changed);
  take(next.sermon, patch.sermon, changed);
  take(next.churchDecline, patch.churchDecline, changed);
  take(next.speech, patch.speech, changed);
  take(next.exitRefused, patch.exitRefused, changed);
  take(next.pressStart, patch.pressStart, changed);
  take(next.bonusMetricHelp, patch.bonusMetricHelp, changed);
  take(next.revealing, patch.revealing, changed);
  take(next.spinning, patch.spinning, changed);
  take(next.herd, patch.herd, changed);
  take(next.tally, patch.tally, changed);
  take(next.tallyExtra, patch.tallyExtra, changed);
  take(next.line, patch.line, changed);
  take(next.arming, patch.arming, changed);
  take(next.bonusMode, patch.bonusMode, changed);
  take(next.bonusResult, patch.bonusResult, changed);
  take(next.bonusFast, patch.bonusFast, changed);
  take(next.lastRites, patch.lastRites, changed);
  take(next.bonusTally, patch.bonusTally, changed);
  take(next.unbanked, patch.unbanked, changed);
  take(next.spinStage, patch.spinStage, changed);
  take(next.blastStage, patch.blastStage, changed);
  take(next.huntStage, patch.huntStage, changed);
  take(next.huntMessage, patch.huntMessage, changed);
  take(next.huntLoaded, patch.huntLoaded, changed);
  take(next.skyReady, patch.skyReady, changed);
  take(next.history, patch.history, changed);
  take(next.peek, patch.peek, changed);
  take(next.pick, patch.pick, changed);
  take(next.read, patch.read, changed);
  take(next.got, patch.got, changed);
  take(next.spent, patch.spent, changed);
  take(next.arrivalShow, patch.arrivalShow, changed);
  take(next.standing, patch.standing, changed);
  take(next.unboxing, patch.unboxing, changed);
  take(next.flyover, patch.flyover, changed);
  take(next.coach, patch.coach, changed);
  take(next.runRecords, patch.runRecords, changed);
  take(next.wallFilter, patch.wallFilter, changed);
  take(next.wallRead, patch.wallRead, changed);
  take(next.wallBack, patch.wallBack, changed);
  take(next.pastRuns, patch.pastRuns, changed);
  take(next.pastShown, patch.pastShown, changed);
  take(next.pastFilter, patch.pastFilter, changed);
  take(next.pastSort, patch.pastSort, changed);
  take(next.diagnostics, patch.diagnostics, changed);
  take(next.copied, patch.copied, changed);
  take(next.restoring, patch.restoring, changed);
  take(next.offline, patch.offline, changed);
  take(next.update, patch.update, changed);
  take(next.installable, patch.installable, changed);
  take(next.updateCheck, patch.updateCheck, changed);
  return changed ? std::make_shared<const UiState>(std::move(next)) : state;
}

}  // namespace jamboree::rules
