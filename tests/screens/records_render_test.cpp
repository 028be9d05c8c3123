// The records screens on the UI engine: each tree their update functions give
// renders under its own document and sheet with the shared ones, a won and a
// lost end card, the wall with a card open and Past Runs with rows.
#include "content/registry.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/screen_ui.hpp"
#include "document_fixture.hpp"
#include "platform/headless/headless.hpp"
#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"
#include "screens/end/end_screen.hpp"
#include "screens/runs/runs_screen.hpp"
#include "screens/shared/elements.hpp"
#include "screens/wall/wall_screen.hpp"

// A const at namespace scope is private to its own source file unless declared extern. The sheets
// are declared outside the jamboree namespace so that the names refer to global definitions.
extern const char* const kEndSheet;
extern const char* const kWallSheet;
extern const char* const kRunsSheet;

namespace jamboree::screens {
namespace {

using testing::shippedCatalog;
using testing::shippedContent;

// Gives each test its own platform, layer and list of screens. Members are destroyed in reverse
// order, so the list goes before the layer and platform that its screens were built on.
struct RecordsRender : ::testing::Test {
  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<render::Node> layer = std::make_shared<render::Node>();
  decl::ScreenUis list;

  // Runs once before the suite's first test, so the content is loaded and the shared elements are
  // registered before a screen is built.
  static void SetUpTestSuite() {
    shippedContent();
    registerSharedElements({});
  }
  decl::ScreenUiOptions options() {
    decl::ScreenUiOptions o = testing::documentOptions(platform, 390, 844, 48);
    // Turns an error the engine reports through its callback into a test failure; otherwise the
    // screen could render wrongly and still pass.
    o.ui.error = [](const std::string& message) { ADD_FAILURE() << message; };
    return o;
  }
  // Builds one screen, shows the tree, ticks twice and expects at least one target. The name picks
  // the document too: "end" leads to end.kdl. An exception becomes a failure carrying that name,
  // so the remaining screens still get their turn.
  void renders(const char* name, const char* sheet, const decl::Use& tree) {
    try {
      decl::ScreenUi ui(list, name, std::string("kdl:src\\screens\\") + name + ".kdl", sheet, *layer, options());
      ui.show(tree);
      list.tick(0.5);
      list.tick(3);
      EXPECT_FALSE(list.targets().empty()) << name;
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
    }
  }
};

TEST_F(RecordsRender, EachRecordsScreenRendersItsTree) {
  rules::Run won = rules::newRun(5, 0, *shippedCatalog());
  won.phase = "won";
  won.beaten = 8;
  // Outlaws count from 0, so 7 is the eighth, matching the 8 beaten.
  won.fight.outlaw = 7;
  won.coins = 60;
  won.spins = 30;
  won.charms = {shippedContent().charms.at(0).id, shippedContent().charms.at(1).id};
  won.trophy = shippedContent().trophies.at(0).id;
  won.starred = std::vector<std::string>{won.charms[0], *won.trophy};
  rules::Run lost = rules::newRun(5, 0, *shippedCatalog());
  lost.phase = "lost";
  lost.beaten = 2;
  lost.fight.outlaw = 2;
  lost.charms.clear();
  rules::UiState ui;
  // The same pick is used for both runs, so the lost run, whose charms are cleared, renders with a
  // pick it doesn't hold.
  ui.pick = "end:" + won.charms[0];
  for (const rules::Run* run : {&won, &lost}) {
    const auto moments = endMoments(endShowInput(*run, std::nullopt), EndTiming{});
    // Each run is rendered at the start of its show and at its end, four trees in all.
    for (bool done : {false, true}) {
      const EndInput in{*run, ui, shippedContent(), done ? finishedProgress(moments) : EndProgress{},
                        std::vector<rules::RunSummary>{}, 3, 4, 390, 844, ""};
      renders("end", kEndSheet, endTree(in, {}));
    }
  }
  rules::Meta meta;
  meta.downed = {"sloth"};
  meta.seen = {"prickly-pear"};
  rules::UiState wall;
  wall.panel = "wall";
  renders("wall", kWallSheet, wallTree({meta, wall, shippedContent(), *shippedCatalog(), 390}, {}));
  wall.pick = "wall:sloth";
  renders("wall", kWallSheet, wallTree({meta, wall, shippedContent(), *shippedCatalog(), 390}, {}));
  rules::UiState runs;
  runs.panel = "runs";
  // Rendered first with pastRuns unset and then with two summaries.
  renders("runs", kRunsSheet, runsTree({runs, shippedContent(), {}}, {}));
  runs.pastRuns = std::vector<rules::Json>{rules::summaryToJson(rules::summarize(lost)), rules::summaryToJson(rules::summarize(won))};
  renders("runs", kRunsSheet, runsTree({runs, shippedContent(), {}}, {}));
}

}  // namespace
}  // namespace jamboree::screens
