/*
 * Turns a partial record into the next immutable state for each of the two stores. Store::setState
 * passes its current pointer and a patch to merge, which offers the patch's fields one by one to a
 * local Merge and returns what done() gives. When nothing differs that is the very pointer passed
 * in, and Store::commit relies on this identity to leave its listeners uncalled. The current
 * record is never written to, so listeners can compare the previous and next states.
 */
#include "rules/store/states.hpp"

namespace jamboree::rules {

namespace {
// A patch merged field by field into a copy of the record, made only when a
// field the patch gives differs: most patches change nothing, and a UI
// record is a large one to copy.
template <class S>
class Merge {
 public:
  explicit Merge(const std::shared_ptr<const S>& state) : state_(state) {}
  // Sets the field from the patch when given and different.
  template <class T>
  void take(T S::*field, const std::optional<T>& value) {
    // Only the outer optional means "not given". For a field that is itself optional, a given but
    // empty value clears it: with heatChoice at 2, a patch holding an empty inner optional sets it
    // to none. The comparison reads the original record, not the copy, so take each field once per
    // merge.
    if (!value || *value == (*state_).*field) return;
    // Later differing fields write into this same copy, so a patch changing three fields still
    // yields one new record.
    if (!next_) next_.emplace(*state_);
    (*next_).*field = *value;
  }
  // Moves the copy out, so call it once, after the last take.
  std::shared_ptr<const S> done() { return next_ ? std::make_shared<const S>(std::move(*next_)) : state_; }

 private:
  // A reference to the caller's pointer, which must be non-null and outlive this object.
  const std::shared_ptr<const S>& state_;
  std::optional<S> next_;
};
}  // namespace

std::shared_ptr<const GameState> GameState::merge(const std::shared_ptr<const GameState>& state, const Patch& patch) {
  Merge<GameState> m(state);
  m.take(&GameState::run, patch.run);  // shared pointers compare by identity
  m.take(&GameState::active, patch.active);
  m.take(&GameState::meta, patch.meta);
  m.take(&GameState::settings, patch.settings);
  return m.done();
}

// A field added to Patch needs its own take here, or its value is silently dropped.
std::shared_ptr<const UiState> UiState::merge(const std::shared_ptr<const UiState>& state, const Patch& patch) {
  Merge<UiState> m(state);
  m.take(&UiState::screen, patch.screen);
  m.take(&UiState::panel, patch.panel);
  m.take(&UiState::startOver, patch.startOver);
  m.take(&UiState::review, patch.review);
  m.take(&UiState::past, patch.past);
  m.take(&UiState::endShow, patch.endShow);
  m.take(&UiState::gunslingerChoice, patch.gunslingerChoice);
  m.take(&UiState::heatChoice, patch.heatChoice);
  m.take(&UiState::churchReady, patch.churchReady);
  m.take(&UiState::sermon, patch.sermon);
  m.take(&UiState::churchDecline, patch.churchDecline);
  m.take(&UiState::speech, patch.speech);
  m.take(&UiState::exitRefused, patch.exitRefused);
  m.take(&UiState::pressStart, patch.pressStart);
  m.take(&UiState::bonusMetricHelp, patch.bonusMetricHelp);
  m.take(&UiState::revealing, patch.revealing);
  m.take(&UiState::spinning, patch.spinning);
  m.take(&UiState::herd, patch.herd);
  // Nested records are replaced whole: a patch of Tally{5} over {3, 2, 1} gives {5, 0, 0}.
  m.take(&UiState::tally, patch.tally);
  m.take(&UiState::tallyExtra, patch.tallyExtra);
  m.take(&UiState::line, patch.line);
  m.take(&UiState::arming, patch.arming);
  m.take(&UiState::bonusMode, patch.bonusMode);
  m.take(&UiState::bonusResult, patch.bonusResult);
  m.take(&UiState::bonusFast, patch.bonusFast);
  m.take(&UiState::lastRites, patch.lastRites);
  m.take(&UiState::bonusTally, patch.bonusTally);
  m.take(&UiState::unbanked, patch.unbanked);
  m.take(&UiState::spinStage, patch.spinStage);
  m.take(&UiState::blastStage, patch.blastStage);
  m.take(&UiState::huntStage, patch.huntStage);
  m.take(&UiState::huntMessage, patch.huntMessage);
  m.take(&UiState::huntLoaded, patch.huntLoaded);
  m.take(&UiState::skyReady, patch.skyReady);
  m.take(&UiState::history, patch.history);
  m.take(&UiState::peek, patch.peek);
  m.take(&UiState::pick, patch.pick);
  m.take(&UiState::read, patch.read);
  m.take(&UiState::got, patch.got);
  m.take(&UiState::spent, patch.spent);
  m.take(&UiState::arrivalShow, patch.arrivalShow);
  m.take(&UiState::standing, patch.standing);
  m.take(&UiState::unboxing, patch.unboxing);
  m.take(&UiState::flyover, patch.flyover);
  m.take(&UiState::coach, patch.coach);
  m.take(&UiState::runRecords, patch.runRecords);
  m.take(&UiState::wallFilter, patch.wallFilter);
  m.take(&UiState::wallRead, patch.wallRead);
  m.take(&UiState::wallBack, patch.wallBack);
  // An empty inner optional returns this to loading, while an empty list means loaded with no
  // runs.
  m.take(&UiState::pastRuns, patch.pastRuns);
  m.take(&UiState::pastShown, patch.pastShown);
  m.take(&UiState::pastFilter, patch.pastFilter);
  m.take(&UiState::pastSort, patch.pastSort);
  m.take(&UiState::diagnostics, patch.diagnostics);
  m.take(&UiState::copied, patch.copied);
  m.take(&UiState::restoring, patch.restoring);
  m.take(&UiState::offline, patch.offline);
  m.take(&UiState::update, patch.update);
  m.take(&UiState::installable, patch.installable);
  m.take(&UiState::updateCheck, patch.updateCheck);
  return m.done();
}

}  // namespace jamboree::rules
