/*
 * Works out the coach's current step from the run's phase and spin count, and draws his speech,
 * practice gift and guide line from the catalog's steps and the board. The functions read the run
 * without changing it; taking a gift builds a new run and leaves the old one as it was. The
 * caller's progress is an index into the steps: the step search starts there, and gifts are due
 * only from the steps before it.
 */
#include "rules/coach/coach.hpp"

#include <algorithm>

#include "rules/fight/fight.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/take_charm.hpp"

namespace jamboree::rules {

namespace {

// Moments run spin 1, line 1, spin 2, line 2, ...
int momentOf(const CoachStep& step) { return 2 * step.n + (step.at == "line" ? 1 : 0); }

}  // namespace

bool lineReady(const Run& run, const std::vector<int>& line, const Catalog& catalog) {
  if (run.phase != "line" || static_cast<int>(line.size()) != run.reels) return false;
  return isValidLine(run, line, catalog, modifiersOf(run, catalog));
}

// The `cuts` count matters only in phase `place`, while `removals` count in any phase.
bool cutsLeft(const Run& run) { return run.removals > 0 || (run.phase == "place" && run.cuts > 0); }

std::optional<int> currentStep(const Run& run, int progress, const std::vector<int>& line, const Catalog& catalog) {
  if (!run.practice) return std::nullopt;
  const auto& steps = catalog.coach;
  if (run.fight.hp <= 0) {
    for (std::size_t i = 0; i < steps.size(); ++i)
      if (steps[i].at == "down") return static_cast<int>(i);
    return std::nullopt;
  }
  // With no spins made, phase `spin` gives 2, the moment of a spin step with n 1; with one spin
  // made, phase `line` gives 3, the moment of its line step.
  int now = 0;
  if (run.phase == "spin") now = 2 * (run.spins + 1);
  else if (run.phase == "line") now = 2 * run.spins + 1;
  else return std::nullopt;
  for (int i = std::max(0, progress); i < static_cast<int>(steps.size()); ++i) {
    const CoachStep& step = steps[static_cast<std::size_t>(i)];
    if (step.at == "down") continue;
    const int at = momentOf(step);
    if (at < now) continue;
    // The steps must stand in moment order, because the first later one ends the search.
    if (at > now) return std::nullopt;
    if (step.wait == "line" && lineReady(run, line, catalog)) continue;
    if (step.wait == "cut" && !cutsLeft(run)) continue;
    return i;
  }
  return std::nullopt;
}

std::optional<SpeechLine> coachSpeech(const GameState& game, const UiState& ui, const Catalog& catalog) {
  if (ui.screen != "run" || ui.panel != "none" || ui.revealing || ui.unboxing || !game.run) return std::nullopt;
  const auto step = currentStep(*game.run, ui.coach, ui.line, catalog);
  if (!step) return std::nullopt;
  const CoachStep& s = catalog.coach[static_cast<std::size_t>(*step)];
  return SpeechLine{"coach:" + std::to_string(*step), s.text, s.wait == "tap"};
}

SpeechTap speechTap(const std::optional<Speech>& shown, const SpeechLine& line, bool calm) {
  return speechFinished(shown, line, calm) ? SpeechTap::advance : SpeechTap::finish;
}

std::optional<std::string> practiceGift(const Run& run, int progress, const Catalog& catalog) {
  if (!run.practice || run.phase != "spin" || run.fight.hp <= 0) return std::nullopt;
  // Progress past the last step is cut back so the loop stays inside the list.
  const int passed = std::min(progress, static_cast<int>(catalog.coach.size()));
  for (int i = 0; i < passed; ++i) {
    const std::string& gift = catalog.coach[static_cast<std::size_t>(i)].gift;
    if (!gift.empty() && std::find(run.charms.begin(), run.charms.end(), gift) == run.charms.end()) return gift;
  }
  return std::nullopt;
}

RunPtr takePracticeGift(const RunPtr& input, const std::string& id, int progress, const Catalog& catalog) {
  // With no gift due the optional is empty and differs from every id, so the same run comes back.
  if (practiceGift(*input, progress, catalog) != id) return input;
  Run run = *input;
  run.events.clear();
  takeCharm(run, id, catalog);
  run.events.push_back(Json{{"type", "took"}, {"kind", "charm"}, {"id", id}});
  return std::make_shared<const Run>(std::move(run));
}

Path guideLine(const Run& run, const Catalog& catalog) {
  if (Path scripted = practiceLine(run, catalog); !scripted.empty()) return scripted;
  const Modifiers mods = modifiersOf(run, catalog);
  Path best;
  // Starting below zero lets a valid line that deals 0 damage win over no line at all.
  int most = -1;
  for (const Path& path : allLines({run.reels, run.rows})) {
    if (!isValidLine(run, path, catalog, mods)) continue;
    const auto outcome = turnPreview(run, path, catalog);
    const int damage = outcome ? outcome->damage : 0;
    if (damage > most) {
      most = damage;
      best = path;
    }
  }
  return best;
}

}  // namespace jamboree::rules
