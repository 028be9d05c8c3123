// The settings menu's rules: levels in tenths, stepped and slid; the sound
// toggle; the speed's cycle; the panel tree back walks; a late report; and
// settings written through to storage, read back by the next session.
#include "rules/flow/settings_actions.hpp"

#include <gtest/gtest.h>

#include "archive_fixture.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/flow/records_actions.hpp"

namespace jamboree::rules {
namespace {

TEST(SettingsLevels, ReadInTenthsAndStepOrSlideToTenths) {
  struct Case {
    double level;
    int tenths;
    const char* shown;
    double down, up;
  };
  // A step starts from the rounded tenth, not from the raw level: 0.25 reads as 3 tenths, so it
  // steps to 0.2 or 0.4 and not to 0.15 or 0.35. The ends hold: 0.04 rounds to 0 and cannot go
  // lower, 0.96 rounds to 10 and cannot go higher.
  for (const Case& c : std::vector<Case>{{0.25, 3, "30%", 0.2, 0.4},
                                         {0.2, 2, "20%", 0.1, 0.3},
                                         {0, 0, "0%", 0, 0.1},
                                         {1, 10, "100%", 0.9, 1},
                                         {0.04, 0, "0%", 0, 0.1},
                                         {0.96, 10, "100%", 0.9, 1}}) {
    EXPECT_EQ(levelTenths(c.level), c.tenths) << c.level;
    EXPECT_EQ(levelPercent(c.level), c.shown) << c.level;
    EXPECT_DOUBLE_EQ(steppedLevel(c.level, -1), c.down) << c.level;
    EXPECT_DOUBLE_EQ(steppedLevel(c.level, 1), c.up) << c.level;
  }
  struct Slide {
    double fraction, level;
  };
  // A slide rounds to the nearest tenth, 0.34 to 0.3, and a drag past either end of the bar is
  // held at 0 or 1.
  for (const Slide& s : std::vector<Slide>{{0.04, 0}, {0.96, 1}, {0.5, 0.5}, {0.34, 0.3}, {-0.2, 0}, {1.4, 1}})
    EXPECT_DOUBLE_EQ(slidLevel(s.fraction), s.level) << s.fraction;
  EXPECT_EQ(nextSpeed("slow"), "normal");
  EXPECT_EQ(nextSpeed("normal"), "fast");
  EXPECT_EQ(nextSpeed("fast"), "slow");
}

// A session over in-memory storage, with a GameFlow and a separate SettingsActions working on that
// same session, so a panel opened through one can be closed through the other. Both report their
// sounds to one list.
class SettingsMenu : public ::testing::Test {
 protected:
  // Declared before the session and the flow because both take a raw pointer to its archive and
  // read its clock through callbacks.
  testing::ArchiveBench bench;
  platform::headless::MemoryStore storage;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<GameFlow> flow;
  std::unique_ptr<SettingsActions> settings;
  std::vector<std::string> sounds;

  // Every session opened here shares the fixture's storage, so a second one loads what the first
  // has written.
  std::unique_ptr<GameSession> openSession() {
    SessionOptions options;
    options.newRun = [this](std::int32_t seed) { return newRun(seed, 0, *bench.catalog); };
    options.now = [this] { return bench.now; };
    options.archive = bench.archive.get();
    auto s = std::make_unique<GameSession>(bench.catalog, storage, options);
    s->load();
    return s;
  }

  void SetUp() override {
    session = openSession();
    FlowOptions flowOptions;
    flowOptions.now = [this] { return bench.now; };
    flowOptions.archive = bench.archive.get();
    flowOptions.play = [this](const std::string& id, double, double) { sounds.push_back(id); };
    flow = std::make_unique<GameFlow>(*session, bench.catalog, flowOptions);
    settings = std::make_unique<SettingsActions>(*session, flowOptions.play);
  }

  const UiState& ui() const { return *session->ui().getState(); }
  const Settings& current() const { return *session->game().getState()->settings; }
  // Swaps in a whole new Settings object. Since the current one is never edited in place, an
  // unchanged pointer proves that nothing was written.
  void writeSettings(Settings s) {
    session->game().setState(GameState::Patch{.settings = std::make_shared<const Settings>(std::move(s))});
  }
};

TEST_F(SettingsMenu, LevelsAreWrittenOnlyWhenTheyChangeAndTheSoundLevelTaps) {
  Settings s;
  s.musicLevel = 0.25;
  writeSettings(s);
  // 0.25 counts as 3 tenths, so one step down lands on 0.2.
  settings->stepLevel(Level::music, -1);
  EXPECT_DOUBLE_EQ(current().musicLevel, 0.2);
  EXPECT_TRUE(sounds.empty());  // music is heard, not tapped
  settings->slideLevel(Level::sound, 0.04);
  EXPECT_DOUBLE_EQ(current().soundLevel, 0);
  EXPECT_EQ(sounds, std::vector<std::string>{"tap"});
  const SettingsPtr before = session->game().getState()->settings;
  settings->slideLevel(Level::sound, 0.02);  // still 0: nothing written, nothing played
  EXPECT_EQ(session->game().getState()->settings, before);
  EXPECT_EQ(sounds.size(), 1u);
  settings->slideLevel(Level::sound, 0.96);
  EXPECT_DOUBLE_EQ(current().soundLevel, 1);
  settings->stepLevel(Level::sound, 1);  // already full
  // Two taps in all, for the drop to 0 and the rise to 1. The repeated 0 and the step up from full
  // added none.
  EXPECT_EQ(sounds.size(), 2u);
}

TEST_F(SettingsMenu, TheSoundToggleTurnsBothOffWhenEitherIsOnElseBothOn) {
  Settings s;
  s.sounds = false;  // music on, sounds off
  writeSettings(s);
  // Starting from a mixed state tells this rule apart from flipping each switch by itself, which
  // would leave the sounds on.
  settings->toggleSound();
  EXPECT_FALSE(current().music);
  EXPECT_FALSE(current().sounds);
  settings->toggleSound();
  EXPECT_TRUE(current().music);
  EXPECT_TRUE(current().sounds);
  // The first toggle switches the sounds off and its tap is still sent to the play callback.
  EXPECT_EQ(sounds, (std::vector<std::string>{"tap", "tap"}));
}

TEST_F(SettingsMenu, SwitchesSurviveARestart) {
  settings->cycleSpeed();
  settings->cycleSpeed();
  settings->toggleCalm();
  settings->toggleSaver();
  settings->stepLevel(Level::music, 1);
  // Two steps end at "slow", going from "normal" through "fast".
  EXPECT_EQ(current().speed, "slow");
  // The first session is still open at this point, so the settings must have reached storage as
  // they changed and not when it closed.
  const auto reopened = openSession();
  const Settings& kept = *reopened->game().getState()->settings;
  EXPECT_EQ(kept.speed, "slow");
  EXPECT_TRUE(kept.calm);
  EXPECT_TRUE(kept.saver);
  EXPECT_DOUBLE_EQ(kept.musicLevel, 0.3);
}

TEST_F(SettingsMenu, BackWalksUpThePanelTree) {
  // The way back depends on the screen: in a run the preferences return to the settings menu,
  // while on the title they close outright.
  flow->startRun(7, false, false);
  ASSERT_EQ(ui().screen, "run");
  struct Step {
    const char* from;
    const char* to;
  };
  // In a run: MENU → SETTINGS → APP TOOLS → each leaf, and back up again.
  session->ui().setState(UiState::Patch{.panel = "settings"});
  settings->openPreferences();
  EXPECT_EQ(ui().panel, "preferences");
  settings->openTools();
  EXPECT_EQ(ui().panel, "tools");
  // Each leaf is set directly in the UI state, so this checks the way back alone and not how the
  // leaf is opened.
  for (const char* leaf : {"diagnostics", "credits", "install", "restore"}) {
    session->ui().setState(UiState::Patch{.panel = leaf});
    flow->goBack();
    EXPECT_EQ(ui().panel, "tools") << leaf;
  }
  for (const Step& s : std::vector<Step>{{"tools", "preferences"}, {"preferences", "settings"}, {"settings", "none"},
                                         {"abandon", "settings"}}) {
    session->ui().setState(UiState::Patch{.panel = s.from});
    flow->goBack();
    EXPECT_EQ(ui().panel, s.to) << s.from;
  }
  // An update on its way holds its panel; a paused one lets it close.
  session->ui().setState(UiState::Patch{.panel = "update", .update = UpdateStatus{.state = "downloading", .version = "1.0.3"}});
  flow->goBack();
  EXPECT_EQ(ui().panel, "update");
  // Only the update's state changes; the panel is still open from the refused back above.
  session->ui().setState(UiState::Patch{.update = UpdateStatus{.state = "paused", .version = "1.0.3"}});
  flow->goBack();
  EXPECT_EQ(ui().panel, "none");
  // On the title the preferences close outright, and the wall goes back to them.
  flow->saveAndQuit();
  // The same call opens a different panel here: the title has no run menu, so it goes straight to
  // the preferences.
  flow->openSettings();
  EXPECT_EQ(ui().panel, "preferences");
  flow->records().openWall(true);
  EXPECT_EQ(ui().panel, "wall");
  flow->goBack();
  EXPECT_EQ(ui().panel, "preferences");
  flow->goBack();
  EXPECT_EQ(ui().panel, "none");
}

TEST_F(SettingsMenu, TheCogOpensTheMenuInAFightButNotAtTheWheelNorAtTheEnd) {
  flow->startRun(7, false, false);
  for (const char* phase : {"spin", "map", "wheel", "won"}) {
    auto run = std::make_shared<rules::Run>(*session->game().getState()->run);
    run->phase = phase;
    session->game().setState(GameState::Patch{.run = RunPtr(run)});
    // Closed again on each pass, or the menu opened for "map" would still be there when "wheel" is
    // checked.
    session->ui().setState(UiState::Patch{.panel = "none"});
    flow->openSettings();
    const bool opens = std::string(phase) == "spin" || std::string(phase) == "map";
    EXPECT_EQ(ui().panel, opens ? "settings" : "none") << phase;
  }
}

TEST_F(SettingsMenu, AReportThatArrivesAfterItsPanelClosedIsDropped) {
  session->ui().setState(UiState::Patch{.panel = "tools"});
  settings->openDiagnostics();
  ASSERT_EQ(ui().panel, "diagnostics");
  // An empty value means the report is still being gathered, which is different from a report with
  // no sections.
  EXPECT_FALSE(ui().diagnostics.has_value());  // CHECKING…
  const std::vector<ReportSection> report{{"BUILD", {{"Version", "1.0.2"}}}};
  // The test plays the part of whatever gathers the report, which lets it choose whether the
  // report lands before or after the panel closes.
  settings->reportArrived(report);
  EXPECT_EQ(ui().diagnostics, report);
  settings->reportCopied(true);
  flow->goBack();  // the report and its copied flag go with the panel
  EXPECT_EQ(ui().panel, "tools");
  EXPECT_FALSE(ui().diagnostics.has_value());
  EXPECT_FALSE(ui().copied);
  settings->openDiagnostics();
  flow->goBack();
  // The panel is back at the tools by now, so the same report that was accepted above is not
  // stored.
  settings->reportArrived(report);  // too late
  EXPECT_FALSE(ui().diagnostics.has_value());
}

TEST_F(SettingsMenu, TheUpdatePanelOpensFromTheToolsOrStraightFromTheTitleOnlyWithAnUpdateFound) {
  // No update found: nothing opens.
  settings->openUpdate();
  EXPECT_EQ(ui().panel, "none");
  session->ui().setState(UiState::Patch{.update = UpdateStatus{.state = "ready", .version = "1.0.3"}});
  // The title's UPDATE, with no panel open.
  ASSERT_EQ(ui().screen, "title");
  settings->openUpdate();
  EXPECT_EQ(ui().panel, "update");
  // In a run only the tools panel leads there.
  flow->startRun(7, false, false);
  // The update is set again along with the closed panel, so the refusal that follows comes from
  // being in a run without the tools open, not from a lack of an update.
  session->ui().setState(UiState::Patch{.panel = "none", .update = UpdateStatus{.state = "ready", .version = "1.0.3"}});
  settings->openUpdate();
  EXPECT_EQ(ui().panel, "none");
  // Only the panel differs from the refused attempt, which makes it the deciding condition.
  session->ui().setState(UiState::Patch{.panel = "tools"});
  settings->openUpdate();
  EXPECT_EQ(ui().panel, "update");
}

}  // namespace
}  // namespace jamboree::rules
