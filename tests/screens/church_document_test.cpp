// The church's document and sheet render every state of its update function:
// the sermon typing and typed, the last page's choices, the decline question
// and the church behind the gift boxes, on a phone and on a laptop.
#include <gtest/gtest.h>

#include "content/registry.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/screen_ui.hpp"
#include "document_fixture.hpp"
#include "platform/headless/headless.hpp"
#include "view/render/events.hpp"
#include "screens/church/church_screen.hpp"
#include "screens/shared/elements.hpp"

// Feeds hand-made church inputs through churchTree into a real ScreenUi, with no game running
// behind it. The first test only asks that each state lays out without throwing. The second sends
// presses through an EventSystem on the same layer and checks which action answers. Both register
// the embedded documents and shared elements before building the ScreenUi that names them.
extern const char* const kChurchSheet;

namespace jamboree::screens {
namespace {

TEST(ChurchDocument, EveryStateRendersOnAPhoneAndALaptop) {
  content::registerEmbeddedDocuments();
  registerSharedElements({});
  platform::headless::HeadlessPlatform platform;
  const rules::SpeechLine welcome{"church:welcome", "So you're the new gun in town.", true};
  const rules::SpeechLine gifts{"church:gifts", "Take these: a saddlebag, a strongbox and the old safe.", true};
  const rules::SpeechLine decline{"church:decline", rules::kDeclineQuestion, true};
  // The number in each Speech is how many characters are out: 4 stops inside the welcome line,
  // while 99 and 999 exceed their lines' lengths and so stand for fully typed.
  const std::vector<ChurchInput> states{
      {std::nullopt, std::nullopt, false, false, false},
      {welcome, rules::Speech{welcome.key, 4}, false, false, false},
      {welcome, rules::Speech{welcome.key, 99}, false, false, false},
      {gifts, rules::Speech{gifts.key, 99}, true, false, false},
      {decline, rules::Speech{decline.key, 0}, true, true, false},
      {decline, rules::Speech{decline.key, 999}, true, true, true},
  };
  for (auto [w, h] : std::vector<std::pair<float, float>>{{390, 844}, {1152, 720}}) {
    decl::ScreenUis list;
    auto layer = std::make_shared<render::Node>();
    decl::ScreenUiOptions o = testing::documentOptions(platform, w, h);
    // One ScreenUi takes all six states in turn, so each show also exercises the change from the
    // state before it.
    decl::ScreenUi ui(list, "church", "kdl:src\\screens\\church.kdl", kChurchSheet, *layer, o);
    for (std::size_t i = 0; i < states.size(); ++i) {
      // Copied because the states are const and shared by both window sizes, which are filled in
      // here.
      ChurchInput in = states[i];
      in.screenWidth = w;
      in.screenHeight = h;
      SCOPED_TRACE(::testing::Message() << "state " << i << " at " << w << "x" << h);
      EXPECT_NO_THROW({
        ui.show(churchTree(in, {}));
        list.tick(0.5);
      });
    }
  }
}

// Each choice takes a tap where it is drawn, the lower as well as the upper.
TEST(ChurchDocument, EachChoiceTakesATapWhereItIsDrawn) {
  content::registerEmbeddedDocuments();
  registerSharedElements({});
  platform::headless::HeadlessPlatform platform;
  const rules::SpeechLine gifts{"church:gifts", "Take these: a saddlebag, a strongbox and the old safe. Now go.", true};
  decl::ScreenUis list;
  auto layer = std::make_shared<render::Node>();
  render::EventSystem events(layer);
  decl::ScreenUiOptions o = testing::documentOptions(platform);
  decl::ScreenUi ui(list, "church", "kdl:src\\screens\\church.kdl", kChurchSheet, *layer, o);
  std::vector<std::string> taps;
  ChurchActions act;
  act.skip = [&] { taps.push_back("skip"); };
  act.tapSpeech = [&] { taps.push_back("speech"); };
  act.leave = [&](bool accept) { taps.push_back(accept ? "accept" : "ride-without"); };
  // The recorded names for accept and decline match the choices' keys, so the last check can
  // compare them directly.
  act.askDecline = [&](bool ask) { taps.push_back(ask ? "decline" : "reconsider"); };
  // The page types out first (the card then takes taps itself), then asks.
  for (int chars : {4, 999}) {
    ui.show(churchTree({gifts, rules::Speech{gifts.key, chars}, true, false, false, 390, 844}, act));
    for (int i = 0; i < 40; ++i) list.tick(0.1);
  }
  // The actions only record, so the page stays as shown and decline can still be found after
  // accept was tapped.
  for (const char* choice : {"accept", "decline"}) {
    SCOPED_TRACE(choice);
    const auto targets = list.targets();
    auto t = std::find_if(targets.begin(), targets.end(),
                          [&](const decl::Target& x) { return x.id.find(std::string("church-choice:") + choice) != std::string::npos; });
    // Stops the test here when no target matched, since the next line reads through t.
    ASSERT_NE(t, targets.end());
    const float x = t->box.x + t->box.width / 2, y = t->box.y + t->box.height / 2;
    taps.clear();
    // The press goes in by position, so a choice covered by another element would record something
    // else or nothing.
    events.pointerDown(1, x, y);
    events.pointerUp(1, x, y);
    EXPECT_EQ(taps, std::vector<std::string>{choice});
  }
}

}  // namespace
}  // namespace jamboree::screens
