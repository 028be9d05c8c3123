// The practice coach: which of the rodeo clown's steps is current for the
// fight as it stands, what he says, what a tap on him does, the charm he
// hands over once its step is passed, and the line his swipe guide shows.
//
//   auto step = currentStep(run, ui.coach, ui.line, catalog);   // none: he is quiet
//   auto gift = practiceGift(run, ui.coach, catalog);            // a charm due now
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/church/sermon.hpp"
#include "rules/line/path.hpp"
#include "rules/run/records.hpp"
#include "rules/store/states.hpp"

namespace jamboree::rules {

// The drawn line is whole and may be fired.
bool lineReady(const Run& run, const std::vector<int>& line, const Catalog& catalog);
// Symbols the run may still cut out of its bag.
bool cutsLeft(const Run& run);

// The step the coach is on: none outside practice or between moments; the
// `down` step once the target is down; else the first step of this spin or
// line from `progress` on, passing a `line` step once the line is ready and a
// `cut` step once no cuts are left.
std::optional<int> currentStep(const Run& run, int progress, const std::vector<int>& line, const Catalog& catalog);

// What the coach says now (key "coach:{step}"): none off the run screen or
// while a panel, a reveal or a prize box is up.
std::optional<SpeechLine> coachSpeech(const GameState& game, const UiState& ui, const Catalog& catalog);

// A tap on the coach's card (or a confirm key): finish the typing, or move on.
enum class SpeechTap { finish, advance };
SpeechTap speechTap(const std::optional<Speech>& shown, const SpeechLine& line, bool calm);

// The charm a passed step hands over: in phase spin with the target standing,
// the first gift of the steps before `progress` that the run does not hold.
std::optional<std::string> practiceGift(const Run& run, int progress, const Catalog& catalog);
// Takes the due gift (a `took` charm event); any other id leaves the run as it is.
RunPtr takePracticeGift(const RunPtr& run, const std::string& id, int progress, const Catalog& catalog);

// The line the swipe guide traces: the script's line for this spin when the
// machine matches the script, else the most damaging line the board allows
// (the first of equal ones); empty when there is none.
Path guideLine(const Run& run, const Catalog& catalog);

}  // namespace jamboree::rules
