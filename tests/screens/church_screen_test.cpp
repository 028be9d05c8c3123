// The church's update function: the hint under the preacher's words, the
// choices of the last page and of the decline question, and which taps answer
// while the speech types and once it is typed.
#include "screens/church/church_screen.hpp"

#include "screen_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::tap;
using testing::tapOf;
using testing::text;

const rules::SpeechLine kWelcome{"church:welcome", "Sit a spell, stranger.", true};
const rules::SpeechLine kGifts{"church:gifts", "Take these.", true};
// The decline text is taken from the rules, so its length in these cases follows any change of
// wording.
const rules::SpeechLine kDecline{"church:decline", rules::kDeclineQuestion, true};

// Records the actions as words in the order they are called. The handlers hold a pointer to this
// object, so it must stay in place and outlive every tree built from its actions.
struct Calls {
  std::vector<std::string> log;
  ChurchActions actions() {
    ChurchActions a;
    a.skip = [this] { log.push_back("skip"); };
    a.tapSpeech = [this] { log.push_back("speech"); };
    a.leave = [this](bool accept) { log.push_back(accept ? "accept" : "ride without"); };
    a.askDecline = [this](bool flag) { log.push_back(flag ? "ask" : "reconsider"); };
    return a;
  }
};

// The speech takes its key from the line, so the typed count always belongs to the line shown. The
// size is that of an upright phone.
ChurchInput input(const rules::SpeechLine& line, int chars, bool last, bool declining, bool calm = false) {
  return {line, rules::Speech{line.key, chars}, last, declining, calm, 390, 844};
}

// Needs a church that has a card: front() on the empty card slot of a quiet church would be
// undefined.
std::vector<std::string> choiceKeys(const decl::Use& church) {
  std::vector<std::string> keys;
  for (const decl::Use& c : church.slots.at("card").front().slots.at("choices")) keys.push_back(text(c, "key"));
  return keys;
}

// Each case builds the tree and also puts the same input to churchTyping and churchChoicePage, so
// the drawn screen and the two predicates cannot drift apart unnoticed.
TEST(ChurchScreen, TheHintAndTheChoicesFollowTheTyping) {
  struct Case {
    const char* name;
    ChurchInput in;
    std::string hint;
    std::vector<std::string> choices;
    // The first flag stands for the church's own skip handler, which takes a tap anywhere, the
    // second for the handler on the card itself.
    bool anywhereSkips, cardTaps;
  };
  // The typed cases use the exact length, not a number beyond it, which pins the point where
  // typing ends: at chars equal to the length the hint is already CONTINUE.
  const int whole = rules::speechLength(kWelcome.text);
  // On a typed first page the card still takes a tap to go on, but once choices are shown neither
  // the card nor the church does, so only a choice can answer. The calm case has 0 characters
  // typed and still counts as whole.
  const std::vector<Case> cases{
      {"first page typing", input(kWelcome, 3, false, false), "TAP TO SKIP", {}, true, true},
      {"first page typed", input(kWelcome, whole, false, false), "CONTINUE", {}, false, true},
      {"last page typing", input(kGifts, 2, true, false), "TAP TO SKIP", {}, true, true},
      {"last page typed", input(kGifts, rules::speechLength(kGifts.text), true, false), "", {"accept", "decline"}, false, false},
      {"decline asked, typing", input(kDecline, 10, true, true), "TAP TO SKIP", {}, true, true},
      {"decline asked, typed", input(kDecline, rules::speechLength(kDecline.text), true, true), "", {"reconsider", "ride-without"}, false, false},
      {"calm shows it whole", input(kGifts, 0, true, false, true), "", {"accept", "decline"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    const decl::Use church = churchTree(c.in, calls.actions());
    const decl::Use& card = church.slots.at("card").front();
    EXPECT_EQ(text(card, "speaker"), "THE PREACHER");
    EXPECT_EQ(text(card, "portrait"), "townsfolk-preacher");
    EXPECT_EQ(text(card, "hint"), c.hint);
    EXPECT_EQ(choiceKeys(church), c.choices);
    EXPECT_EQ(tapOf(church, "skip") != nullptr, c.anywhereSkips);
    EXPECT_EQ(tapOf(card, "tap") != nullptr, c.cardTaps);
    // The view's keys ask the same questions of the same input.
    EXPECT_EQ(churchTyping(c.in), c.anywhereSkips);
    EXPECT_EQ(churchChoicePage(c.in), !c.choices.empty());
  }
}

// The second gift choice does not leave at once: it calls askDecline(true), and only the second
// choice of the question that follows calls leave(false). The final log checks this routing in the
// order of the four taps.
TEST(ChurchScreen, TheChoicesSayTheirWordsAndCallTheFlow) {
  Calls calls;
  const decl::Use gifts = churchTree(input(kGifts, 99, true, false), calls.actions());
  // A reference into the tree, which therefore has to stay alive until both choices have been
  // tapped.
  const auto& offered = gifts.slots.at("card").front().slots.at("choices");
  EXPECT_EQ(text(offered[0], "text"), "Accept the gifts");
  EXPECT_EQ(text(offered[0], "tone"), "reward");
  EXPECT_EQ(text(offered[1], "text"), "Ride without the gifts");
  EXPECT_EQ(text(offered[1], "tone"), "decline");
  tap(offered[0], "tap");
  tap(offered[1], "tap");
  const decl::Use asked = churchTree(input(kDecline, 999, true, true), calls.actions());
  const auto& again = asked.slots.at("card").front().slots.at("choices");
  EXPECT_EQ(text(again[0], "text"), "Let me reconsider");
  EXPECT_EQ(text(again[0], "tone"), "reward");
  EXPECT_EQ(text(again[1], "text"), "I'm sure. I'll ride without the gifts");
  EXPECT_EQ(text(again[1], "tone"), "decline");
  tap(again[0], "tap");
  tap(again[1], "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"accept", "ask", "reconsider", "ride without"}));
}

TEST(ChurchScreen, TheTypedTextNeverSplitsACharacter) {
  struct Case {
    std::string text;
    int chars;
    std::string typed;
  };
  // The count is in characters, not bytes. In UTF-8 the third character of Señor takes two bytes,
  // so 3 characters are 4 bytes, and a cut after 3 bytes would leave half a letter. A count past
  // the end, such as 50, gives the whole text.
  const std::vector<Case> cases{{"Howdy", 0, ""}, {"Howdy", 3, "How"}, {"Howdy", 50, "Howdy"},
                                {"Señor", 3, "Señ"}, {"A · B", 2, "A "}, {"A · B", 3, "A ·"}};
  for (const Case& c : cases) EXPECT_EQ(typedText(c.text, c.chars), c.typed) << c.text << " " << c.chars;
}

TEST(ChurchScreen, BehindTheGiftsTheChurchStandsWithoutItsCard) {
  Calls calls;
  // The last-page and decline flags are set on purpose: without a line they must not make the
  // church count as typing or as a choice page.
  const ChurchInput quiet{std::nullopt, std::nullopt, true, true, false, 390, 844};
  EXPECT_FALSE(churchTyping(quiet));
  EXPECT_FALSE(churchChoicePage(quiet));
  const decl::Use church = churchTree({std::nullopt, std::nullopt, false, false, false, 390, 844}, calls.actions());
  EXPECT_TRUE(church.slots.at("card").empty());
  EXPECT_EQ(text(church, "state"), "quiet");
  EXPECT_EQ(tapOf(church, "skip"), nullptr);
}

}  // namespace
}  // namespace jamboree::screens
