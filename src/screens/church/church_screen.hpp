// The church's update function: the preacher at the pulpit and, while the
// sermon is read, his speech card with the typed text, the hint under it and,
// on the last page, the two choices (or the decline question's two). Behind
// the gift boxes the church stands on without the card.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "decl/engine/use.hpp"
#include "rules/church/sermon.hpp"

namespace jamboree::screens {

struct ChurchInput {
  // What the preacher says now (none: no card, as behind the gifts).
  std::optional<rules::SpeechLine> line;
  // How much of it is typed.
  std::optional<rules::Speech> shown;
  bool lastPage = false;
  bool declining = false;
  bool calm = false;
  float screenWidth = 390, screenHeight = 844;
};

struct ChurchActions {
  std::function<void()> skip;             // the whole church: finish the typing
  std::function<void()> tapSpeech;        // the card: finish the typing, else the next page
  std::function<void(bool)> leave;        // accept (true) or ride without the gifts
  std::function<void(bool)> askDecline;   // ask again (true) or reconsider
};

// The preacher's speech is still typing out.
bool churchTyping(const ChurchInput& in);
// The speech is typed and its card asks for a choice (the gifts, or the decline question).
bool churchChoicePage(const ChurchInput& in);
// The card's hint: "TAP TO SKIP" while typing, "CONTINUE" when there is a next page, else none.
std::string churchHint(const ChurchInput& in);
// The part of the text typed so far (whole characters, never a split one).
std::string typedText(const std::string& text, int chars);

decl::Use churchTree(const ChurchInput& in, const ChurchActions& act);

}  // namespace jamboree::screens
