// The help card a symbol held on the reels opens: its name, its tag with how
// many like it the bag holds (kind and tier both), its text and flavour; and
// none for a key that names no symbol, or while a reveal runs.
#include "screens/hud/hud_screen.hpp"

#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"

namespace jamboree::screens {
namespace {

using testing::shippedCatalog;
using testing::shippedContent;
using testing::text;

TEST(HudHelp, AHeldSymbolShowsItsCardWithWhatTheBagHolds) {
  struct Case {
    std::string target;
    bool revealing;
    std::string name, tag;  // empty name: no card
  };
  const std::vector<Case> cases{
      {"symbol:six-shooter:0", false, "SIX-SHOOTER", "COMMON \u00b7 COWBOY \u00b7 2 IN YOUR BAG"},
      // The upgraded card, and none upgraded in the bag.
      {"symbol:six-shooter:1", false, "\u2605 UPGRADED SIX-SHOOTER \u2605", "COMMON \u2605 \u00b7 COWBOY"},
      {"symbol:gatling-gun:0", false, "GATLING GUN", "RARE \u00b7 COWBOY"},
      {"symbol:no-such-thing:0", false, "", ""},
      {"symbol:six-shooter:0", true, "", ""},
  };
  HudActions act;
  for (const Case& c : cases) {
    rules::Run run = rules::newRun(5, 0, *shippedCatalog());
    run.phase = "line";
    run.fight.outlaw = 0;
    run.fight.hp = 40;
    run.fight.maxHp = 40;
    rules::UiState ui;
    ui.screen = "run";
    ui.peek = c.target;
    ui.revealing = c.revealing;
    HudMemory memory;
    HudInput in{run, ui, *shippedCatalog(), shippedContent(), MachineLayout{}, 844, 390, nullptr, std::nullopt};
    const auto tree = hudTree(in, act, memory);
    ASSERT_TRUE(tree.has_value()) << c.target;
    const auto& help = tree->slots.at("help");
    if (c.name.empty()) {
      EXPECT_TRUE(help.empty()) << c.target << (c.revealing ? " while revealing" : "");
      continue;
    }
    ASSERT_EQ(help.size(), 1u) << c.target;
    EXPECT_EQ(text(help[0], "name"), c.name) << c.target;
    EXPECT_EQ(text(help[0], "tag"), c.tag) << c.target;
    EXPECT_FALSE(text(help[0], "text").empty()) << c.target;
  }
}

}  // namespace
}  // namespace jamboree::screens
