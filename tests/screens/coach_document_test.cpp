// The coach's document and sheet render every kind of step on a phone and a
// laptop: a tap step typing and typed at each mark, an action step, none.
#include <gtest/gtest.h>

#include "content/registry.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/screen_ui.hpp"
#include "document_fixture.hpp"
#include "platform/headless/headless.hpp"
#include "screens/coach/coach_screen.hpp"
#include "screens/shared/elements.hpp"

// Builds a list of coach steps and shows them one after another in a single ScreenUi per window
// size, ticking after each. Nothing is measured: a step passes if neither building its tree,
// showing it nor ticking throws.
extern const char* const kCoachSheet;

namespace jamboree::screens {
namespace {

TEST(CoachDocument, EveryStepRendersOnAPhoneAndALaptop) {
  content::registerEmbeddedDocuments();
  registerSharedElements({});
  platform::headless::HeadlessPlatform platform;
  const rules::SpeechLine tap{"coach:1", "That's your target on the poster. Knock its health down to nothing and it's beat.", true};
  const rules::SpeechLine act{"coach:8", "Swipe the middle row: Gold Nugget, Gold Nugget, Six-Shooter.", false};
  std::vector<CoachInput> states{{std::nullopt, std::nullopt, "", false}};
  // Three states for each of nine marks, plus the empty one above, make 28 states per window.
  for (const char* mark : {"center", "coins", "poster", "intent", "spin", "reels", "bag", "ledger", "charge"}) {
    states.push_back({tap, rules::Speech{tap.key, 5}, mark, false});
    states.push_back({tap, rules::Speech{tap.key, 999}, mark, false});
    // The action step has no Speech at all, so its line is never partly typed.
    states.push_back({act, std::nullopt, mark, true});
  }
  for (auto [w, h] : std::vector<std::pair<float, float>>{{390, 844}, {1280, 800}}) {
    decl::ScreenUis list;
    auto layer = std::make_shared<render::Node>();
    decl::ScreenUiOptions o = testing::documentOptions(platform, w, h);
    decl::ScreenUi ui(list, "coach", "kdl:src\\screens\\coach.kdl", kCoachSheet, *layer, o);
    for (std::size_t i = 0; i < states.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "state " << i << " (" << states[i].mark << ") at " << w << "x" << h);
      // Catching here records the exception's message as a failure and lets the loop go on to the
      // remaining states, with the trace naming the state, mark and window.
      try {
        ui.show(coachTree(states[i], {}));
        list.tick(0.5);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace jamboree::screens
