// The unbox screen's update function: while a place's prize box is open (a
// saddlebag, a strongbox or a safe) the place's head stands over the dark,
// with what riding in cost. The prize opener draws the box, the cards and a
// picked card's help; on a narrow screen that help takes the top, so the head
// steps aside while a card is picked.
#pragma once
#include <optional>
#include <string>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/run/records.hpp"

namespace jamboree::screens {

struct UnboxInput {
  const rules::Run& run;
  const content::Content& content;
  std::optional<std::string> unboxing;  // the opener's use: bag, loot, grave, booster, ...
  bool picked = false;                  // a prize card is picked (its help is up)
  bool calm = false;
  float screenWidth = 390;
};

// Whether an opening is a place's own box (the others are the trail's or the church's).
bool placeBox(const std::string& use);

// The head over the opener, or none when no place's box is open.
std::optional<decl::Use> unboxTree(const UnboxInput& in);

}  // namespace jamboree::screens
