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

// The bottom row holds the cog, the big button and the right column side by
// side, none overlapping another or leaving the HUD's column, each still a
// finger wide: with the Wild Cards or the gauge alone, and beside the respin
// button ("both"), on a tall phone, a short one and a laptop.
TEST(HudDocument, TheRightColumnFitsTheBottomRowBesideTheRespinButton) {
  shippedContent();
  registerSharedElements({});
  platform::headless::HeadlessPlatform platform;
  struct Case {
    std::string name, trophy;
    int respins;
    std::vector<std::string> buttons;
  };
  const std::vector<Case> cases{
      {"the cards alone", "willies-deck", 0, {"cog", "go", "arm-wild"}},
      {"the cards beside the respins", "willies-deck", 2, {"cog", "go", "arm-wild", "side"}},
      {"the gauge beside the respins", "twelve-gauge", 1, {"cog", "go", "shoot-all", "side"}},
  };
  auto boxOf = [](std::vector<decl::Target>& targets, const std::string& key) -> std::optional<render::Rect> {
    for (const decl::Target& t : targets)
      if (t.id.size() >= key.size() + 1 && t.id.compare(t.id.size() - key.size() - 1, std::string::npos, "|" + key) == 0) return t.box;
    return std::nullopt;
  };
  HudActions act;
  act.go = act.side = act.openSettings = act.armWild = act.shootAllLines = [] {};
  for (auto [w, h] : std::vector<std::pair<float, float>>{{390, 844}, {390, 600}, {1152, 720}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at " << w << "x" << h);
      decl::ScreenUis list;
      auto layer = std::make_shared<render::Node>();
      decl::ScreenUiOptions o = testing::documentOptions(platform, w, h);
      decl::ScreenUi ui(list, "hud", "kdl:src\\screens\\hud.kdl", kHudSheet, *layer, o);
      rules::Run run = rules::newRun(5, 0, *shippedCatalog());
      run.phase = "line";
      run.fight.outlaw = 0;
      run.fight.hp = 40;
      run.fight.maxHp = 40;
      run.trophy = c.trophy;
      run.tokens = 3;
      run.fight.respins = c.respins;
      rules::UiState state;
      state.screen = "run";
      HudMemory memory;
      HudInput in{run, state, *shippedCatalog(), shippedContent(), MachineLayout{}, h, w, nullptr, std::nullopt};
      const auto tree = hudTree(in, act, memory);
      ASSERT_TRUE(tree.has_value());
      ui.show(*tree);
      list.tick(1);
      auto targets = list.targets();
      std::vector<render::Rect> boxes;
      for (const std::string& key : c.buttons) {
        const auto box = boxOf(targets, key);
        ASSERT_TRUE(box.has_value()) << key;
        EXPECT_GE(box->width, 44.0f) << key;
        EXPECT_GE(box->height, 44.0f) << key;
        boxes.push_back(*box);
      }
      // Left to right in the row, each clear of the next, all within the column.
      const float columnRight = w >= 760 ? 16 + 374 : std::min(w, 390.0f);
      EXPECT_GE(boxes.front().x, 0.0f);
      EXPECT_LE(boxes.back().x + boxes.back().width, columnRight + 0.5f);
      for (std::size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_LE(boxes[i - 1].x + boxes[i - 1].width, boxes[i].x + 0.5f) << c.buttons[i - 1] << " runs into " << c.buttons[i];
        EXPECT_NEAR(boxes[i].y + boxes[i].height / 2, boxes[0].y + boxes[0].height / 2, 1.0f) << c.buttons[i] << " stands in the row";
      }
    }
  }
}

}  // namespace
}  // namespace jamboree::screens
