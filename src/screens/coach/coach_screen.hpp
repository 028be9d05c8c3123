// The coach's update function: the rodeo clown's speech card for the current
// step (typed out, with "TAP TO SKIP" while typing and "GO ON" once a tap
// step is whole), the catch panel that takes a tap anywhere on a tap step,
// and SKIP PRACTICE. Nothing at all while no step is current.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "decl/engine/use.hpp"
#include "rules/church/sermon.hpp"

namespace jamboree::screens {

struct CoachInput {
  std::optional<rules::SpeechLine> line;  // what the coach says now
  std::optional<rules::Speech> shown;     // how much of it is typed
  std::string mark;                       // what the step points at
  bool calm = false;
};

struct CoachActions {
  std::function<void()> tapSpeech;  // finish the typing, else go on
  std::function<void()> skip;       // SKIP PRACTICE
};

inline constexpr const char* kCoachSpeaker = "RODEO CLOWN";
inline constexpr const char* kCoachPortrait = "townsfolk-rodeo-clown";

// The text is still typing out.
bool coachTyping(const CoachInput& in);
// The card's words under the text: "TAP TO SKIP" while typing, then "GO ON"
// on a step that waits for a tap, else nothing (the fight itself must move).
std::string coachHint(const CoachInput& in);

std::optional<decl::Use> coachTree(const CoachInput& in, const CoachActions& act);

}  // namespace jamboree::screens
