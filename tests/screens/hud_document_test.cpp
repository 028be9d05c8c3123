// The fight HUD's document and sheet laid out on a phone and on wide windows:
// whatever stands over the machine (the help card, the bonus result card)
// is centred on the `machine` box, however wide the room beside the HUD's column.
#include <gtest/gtest.h>

#include <cmath>

#include "decl/css/tokens.hpp"
#include "decl/engine/marks.hpp"
#include "decl/engine/screen_ui.hpp"
#include "document_fixture.hpp"
#include "platform/headless/headless.hpp"
#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"
#include "screens/hud/hud_screen.hpp"
#include "screens/shared/elements.hpp"

extern const char* const kHudSheet;

namespace jamboree::screens {
namespace {

using testing::shippedCatalog;
using testing::shippedContent;

TEST(HudDocument, TheCardsOverTheMachineStandOnItsCentreAtEveryWidth) {
  shippedContent();
  registerSharedElements({});
  platform::headless::HeadlessPlatform platform;
  rules::Run run = rules::newRun(5, 0, *shippedCatalog());
  run.phase = "line";
  run.fight.outlaw = 0;
  run.fight.hp = 40;
  run.fight.maxHp = 40;
  struct Case {
    std::string name, mark;
    std::function<void(rules::UiState&)> set;
  };
  const std::vector<Case> cases{
      {"the purse's help card", "help-card", [](rules::UiState& u) { u.pick = "hud:coins"; }},
      {"the bonus result card", "bonus-attack",
       [](rules::UiState& u) {
         u.bonusMode = "stampede";
         u.bonusResult = true;
         u.bonusTally = rules::Json{{"attack", 18}, {"block", 0}, {"coins", 28}};
       }},
  };
  const HudActions act;
  for (auto [w, h] : std::vector<std::pair<float, float>>{{390, 844}, {1152, 720}, {1600, 720}}) {
    decl::ScreenUis list;
    auto layer = std::make_shared<render::Node>();
    decl::ScreenUiOptions o = testing::documentOptions(platform, w, h);
    decl::ScreenUi ui(list, "hud", "kdl:src\\screens\\hud.kdl", kHudSheet, *layer, o);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at " << w << "x" << h);
      rules::UiState state;
      state.screen = "run";
      c.set(state);
      HudMemory memory;
      HudInput in{run, state, *shippedCatalog(), shippedContent(), MachineLayout{}, h, w, nullptr, std::nullopt};
      const auto tree = hudTree(in, act, memory);
      ASSERT_TRUE(tree.has_value());
      ui.show(*tree);
      list.tick(1);
      const auto machine = decl::markRect("machine", *layer);
      const auto card = decl::markRect(c.mark, *layer);
      ASSERT_TRUE(machine.has_value());
      ASSERT_TRUE(card.has_value());
      EXPECT_NEAR(card->x + card->width / 2, machine->x + machine->width / 2, 1.0f);
      // The card stands inside the machine's box, never over the HUD's column.
      EXPECT_GE(card->x, machine->x);
      EXPECT_LE(card->x + card->width, machine->x + machine->width);
    }
  }
}

}  // namespace
}  // namespace jamboree::screens
