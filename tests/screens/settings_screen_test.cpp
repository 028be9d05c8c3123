// The settings menu's update functions: the corner's place and toggle, which
// buttons each panel offers on the title, in a run and in the desktop host,
// the web build's extras from fixtures of their UI store fields, the abandon
// and restore asks, and every panel rendered under its document and sheet.
#include "decl/css/tokens.hpp"
#include "decl/engine/screen_ui.hpp"
#include "document_fixture.hpp"
#include "platform/headless/headless.hpp"
#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"
#include "screens/settings/settings_screen.hpp"
#include "screens/shared/elements.hpp"

// Declared at global scope, before the namespace opens, so that it names the global sheet.
extern const char* const kSettingsSheet;

namespace jamboree::screens {
namespace {

using testing::shippedCatalog;
using testing::shippedContent;
using testing::tap;
using testing::text;

// Records the menu's callbacks as strings in the order they run. The callbacks hold this object's
// address, so it must outlive the trees made with them.
struct Calls {
  std::vector<std::string> log;
  // When false, the download, install and update callbacks stay empty, as in a build that doesn't
  // wire them. It is read when actions() runs, so set it before that call.
  bool web = true;
  SettingsMenuActions actions() {
    SettingsMenuActions a;
    // Makes a callback that logs one fixed word. It keeps just the pointer, which is enough
    // because each caller passes a string literal, and those last for the whole program.
    auto note = [this](const char* what) { return [this, what] { log.push_back(what); }; };
    a.openMenu = note("menu");
    a.toggleSound = note("toggle");
    a.back = note("back");
    a.preferences = note("preferences");
    a.saveAndQuit = note("save and quit");
    a.abandon = note("abandon");
    a.endRun = note("end run");
    a.startOver = note("start over");
    a.stepLevel = [this](rules::Level l, int step) {
      // Logs the level and the signed step, so one step down on the music reads "music -1" and one
      // step up on the other level reads "sound 1".
      log.push_back(std::string(l == rules::Level::music ? "music " : "sound ") + std::to_string(step));
    };
    a.slideLevel = [this](rules::Level, double f) { log.push_back("slide " + std::to_string(f)); };
    a.cycleSpeed = note("speed");
    a.toggleCalm = note("calm");
    a.toggleSaver = note("saver");
    a.wall = note("wall");
    a.tools = note("tools");
    a.tutorial = note("tutorial");
    a.backUp = note("back up");
    a.restore = note("restore");
    a.confirmRestore = note("confirm restore");
    a.diagnostics = note("diagnostics");
    a.copy = note("copy");
    a.credits = note("credits");
    if (web) {
      a.startOfflineDownload = note("download");
      a.promptInstall = note("install");
      a.installHelp = note("install help");
      a.openUpdate = note("open update");
      a.applyUpdate = note("apply update");
      // The two words differ so that a test can tell a check the player asked for from one that
      // isn't forced.
      a.checkForUpdate = [this](bool force) { log.push_back(force ? "check forced" : "check"); };
    }
    return a;
  }
};

// Holds the state a settings tree is built from, so a test can start from a typical place, change
// a few fields and build the tree again.
struct Where {
  rules::UiState ui;
  rules::Settings settings;
  // A run is present even on the title. Whether it counts as one to go back to is told by
  // inProgress, which starts false.
  rules::Run run = rules::newRun(3, 0, *shippedCatalog());
  bool inProgress = false, desktop = false, files = true;

  // Fills the input by position, so the order here must follow the fields of SettingsInput; two
  // swapped flags would still compile.
  SettingsInput input() const {
    return {ui, settings, run, inProgress, 8, shippedContent(), desktop, files, false};
  }
  // Leaves the screen at its default, which the tests below treat as the title.
  static Where title(const std::string& panel = "none") {
    Where w;
    w.ui.panel = panel;
    return w;
  }
  // A run standing in a place, where the corner may show. It leaves inProgress false: in a run the
  // screen alone is enough for the panels to treat it as a run.
  static Where place(const std::string& panel = "none") {
    Where w;
    w.ui.screen = "run";
    w.ui.panel = panel;
    w.run.phase = "place";
    return w;
  }
};

// Reads the labels of a slot in order. A slot missing from the tree makes at() throw, which fails
// the test, while a slot that is there but empty gives an empty list.
std::vector<std::string> labels(const decl::Use& u, const std::string& slot) {
  std::vector<std::string> out;
  for (const decl::Use& item : u.slots.at(slot)) out.push_back(text(item, "label"));
  return out;
}
// Builds the panel afresh on each call, so it shows the state as it is at that moment.
std::vector<std::string> buttonsOf(const Where& w, Calls& calls, const std::string& slot = "buttons") {
  const auto tree = settingsPanelTree(w.input(), calls.actions());
  // A marker instead of an empty list, so that a panel which isn't drawn at all can't be mistaken
  // for one drawn without buttons.
  if (!tree) return {"(none)"};
  return labels(*tree, slot);
}

TEST(SettingsCorner, ShowsOutsideFightsWithItsPlaceAndSound) {
  Calls calls;
  struct Case {
    const char* screen;
    const char* phase;
    bool revealing;
    const char* where;  // "" hidden
  };
  // The title row has the phase "spin", which hides the corner in a run, so it shows that the
  // phase is ignored on the title. The map appears twice: with a reveal running the corner goes
  // away.
  for (const Case& c : std::vector<Case>{{"title", "spin", false, "trail title"},
                                         {"run", "map", false, "trail"},
                                         {"run", "place", false, "trail"},
                                         {"run", "gunslinger", false, "trail picker"},
                                         {"run", "church", false, "trail"},
                                         {"run", "spin", false, ""},
                                         {"run", "line", false, ""},
                                         {"run", "stampede", false, ""},
                                         {"run", "map", true, ""},
                                         {"run", "wheel", false, ""},
                                         {"run", "won", false, ""}}) {
    // Screen, phase and reveal are overwritten from the case; what stays from place() is that no
    // panel is open.
    Where w = Where::place();
    w.ui.screen = c.screen;
    w.run.phase = c.phase;
    w.ui.revealing = c.revealing;
    const auto corner = settingsCornerTree(w.input(), calls.actions());
    // A missing corner is read as an empty string, so one comparison covers both its absence and
    // its variant.
    EXPECT_EQ(corner ? text(*corner, "where") : "", c.where) << c.screen << " " << c.phase;
  }
  Where open = Where::place("settings");
  EXPECT_FALSE(settingsCornerTree(open.input(), calls.actions())) << "a panel hides the corner";
  Where w = Where::place();
  // The icon turns to off when both sounds and music are off. Switching off just the sounds leaves
  // it on.
  w.settings.sounds = false;  // music still on
  auto corner = settingsCornerTree(w.input(), calls.actions());
  EXPECT_EQ(text(*corner, "sound"), "ui-sound");
  w.settings.music = false;
  corner = settingsCornerTree(w.input(), calls.actions());
  EXPECT_EQ(text(*corner, "sound"), "ui-sound-off");
  tap(*corner, "cog");
  tap(*corner, "toggle");
  // The log holds just these two entries, so building the many corners above ran no callback.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"menu", "toggle"}));
}

TEST(SettingsPanels, EachOffersItsButtonsOnTheTitleInARunAndInTheDesktopHost) {
  Calls calls;
  // Without the web callbacks the lists below hold just the buttons common to the builds; the
  // extras have a test of their own.
  calls.web = false;
  EXPECT_EQ(buttonsOf(Where::place("settings"), calls), (std::vector<std::string>{"SETTINGS", "SAVE AND QUIT", "ABANDON RUN"}));
  // The way out sits in a slot of its own, "close", and its label depends on both panel and
  // screen: RESUME or CLOSE for the menu, BACK or CLOSE for the preferences.
  EXPECT_EQ(buttonsOf(Where::place("settings"), calls, "close"), std::vector<std::string>{"RESUME"});
  EXPECT_EQ(buttonsOf(Where::title("settings"), calls), std::vector<std::string>{"SETTINGS"});
  EXPECT_EQ(buttonsOf(Where::title("settings"), calls, "close"), std::vector<std::string>{"CLOSE"});
  EXPECT_EQ(buttonsOf(Where::title("preferences"), calls, "close"), std::vector<std::string>{"CLOSE"});
  EXPECT_EQ(buttonsOf(Where::place("preferences"), calls, "close"), std::vector<std::string>{"BACK"});
  EXPECT_EQ(buttonsOf(Where::place("preferences"), calls), (std::vector<std::string>{"WANTED WALL", "APP TOOLS"}));
  EXPECT_EQ(buttonsOf(Where::title("tools"), calls),
            (std::vector<std::string>{"TUTORIAL", "BACK UP SAVE", "RESTORE SAVE", "DIAGNOSTICS", "CREDITS"}));
  // In a run the tools drop TUTORIAL and RESTORE SAVE but keep BACK UP SAVE.
  EXPECT_EQ(buttonsOf(Where::place("tools"), calls), (std::vector<std::string>{"BACK UP SAVE", "DIAGNOSTICS", "CREDITS"}));
  Where desktop = Where::title("tools");
  // The desktop host and a host without file access end with the same list: either flag alone
  // removes both backing up and restoring.
  desktop.desktop = true;
  EXPECT_EQ(buttonsOf(desktop, calls), (std::vector<std::string>{"TUTORIAL", "DIAGNOSTICS", "CREDITS"}));
  Where noFiles = Where::title("tools");
  noFiles.files = false;
  EXPECT_EQ(buttonsOf(noFiles, calls), (std::vector<std::string>{"TUTORIAL", "DIAGNOSTICS", "CREDITS"}));
  // Panels that are not the menu's draw nothing here.
  EXPECT_EQ(buttonsOf(Where::title("wall"), calls), std::vector<std::string>{"(none)"});
  // The title's inProgress is false here. The same panel does appear on the title once that flag
  // is set, as a later test shows.
  EXPECT_EQ(buttonsOf(Where::title("abandon"), calls), std::vector<std::string>{"(none)"}) << "no run to abandon";
}

TEST(SettingsPanels, ThePreferencesShowLevelsInTenthsAndTheSwitches) {
  Calls calls;
  Where w = Where::title("preferences");
  // A value halfway between two steps: 0.25 is 2.5 tenths and rounds up to 3, so the text says 30%
  // and three of the ten lamps are lit, the third one marked as the top.
  w.settings.musicLevel = 0.25;
  w.settings.speed = "fast";
  w.settings.calm = true;
  const decl::Use tree = *settingsPanelTree(w.input(), calls.actions());
  const decl::Use& music = tree.slots.at("levels").at(0);
  EXPECT_EQ(text(music, "label"), "MUSIC");
  EXPECT_EQ(text(music, "value"), "30%");
  std::vector<std::string> lamps;
  for (const decl::Use& lamp : music.slots.at("lamps")) lamps.push_back(text(lamp, "state"));
  EXPECT_EQ(lamps, (std::vector<std::string>{"lit", "lit", "lit top", "unlit", "unlit", "unlit", "unlit", "unlit", "unlit", "unlit"}));
  // The music is the first level and the sound the second, so these taps must log "music -1" and
  // "sound 1" in that order.
  tap(music, "decrease");
  tap(tree.slots.at("levels").at(1), "increase");
  const auto& switches = tree.slots.at("switches");
  EXPECT_EQ(text(switches.at(0), "value"), "FAST");
  EXPECT_EQ(text(switches.at(0), "state"), "pace fast");
  EXPECT_EQ(text(switches.at(1), "label"), "REDUCED MOTION");
  EXPECT_EQ(text(switches.at(1), "value"), "ON");
  EXPECT_EQ(text(switches.at(1), "state"), "lit");
  // The third switch was not touched above, so this is its default.
  EXPECT_EQ(text(switches.at(2), "value"), "OFF");
  EXPECT_EQ(text(switches.at(2), "note"), "Pause idle effects to save power");
  // Tapping in slot order shows that each switch is joined to its own callback, since the log must
  // read speed, calm, saver.
  for (const decl::Use& s : switches) tap(s, "tap");
  EXPECT_EQ(calls.log, (std::vector<std::string>{"music -1", "sound 1", "speed", "calm", "saver"}));
}

TEST(SettingsPanels, TheWebExtrasReadTheirStoreFields) {
  struct Offline {
    rules::OfflineStatus status;
    SwitchWords words;
  };
  // A status is its state, what is done and the total. 3e6 of 12e6 reads 25%. For a waiting
  // download the size is what remains: 41.6e6 reads 42 MB, and a rest of 0.1e6 reads 1 MB, not 0.
  for (const Offline& c : std::vector<Offline>{
           {{"ready", 9e6, 9e6}, {"READY", "The whole game is on this device: it plays with no connection"}},
           {{"downloading", 3e6, 12e6}, {"25%", "Downloading the game to this device to play with no connection"}},
           {{"paused", 3e6, 12e6}, {"PAUSED", "Carries on downloading once there's a connection again"}},
           {{"waiting", 0, 41.6e6}, {"GET", "Tap to download the rest of the game (42 MB) to play with no connection"}},
           {{"waiting", 41.5e6, 41.6e6}, {"GET", "Tap to download the rest of the game (1 MB) to play with no connection"}}})
    EXPECT_EQ(offlineWords(c.status), c.words) << c.status.state;

  struct Update {
    const char* screen;
    std::optional<rules::UpdateStatus> update;
    std::optional<std::string> check;
    UpdateButton button;
  };
  const rules::UpdateStatus found{.state = "paused", .version = "1.0.3"};
  // With an update found, the screen decides: the title offers it and a run just points there.
  // With none, the text follows the check's state. The flag is true just in the first row; it
  // isn't a sign that the button works, as CHECK FOR UPDATES has it false and still acts on a tap
  // below.
  for (const Update& c : std::vector<Update>{{"title", found, "found", {"UPDATE TO 1.0.3", true}},
                                             {"run", found, "found", {"1.0.3 ON THE TITLE", false}},
                                             {"title", std::nullopt, "checking", {"CHECKING\u2026", false}},
                                             {"title", std::nullopt, "none", {"UP TO DATE", false}},
                                             {"title", std::nullopt, "offline", {"NO CONNECTION", false}},
                                             {"title", std::nullopt, std::nullopt, {"CHECK FOR UPDATES", false}}}) {
    rules::UiState ui;
    ui.screen = c.screen;
    ui.update = c.update;
    ui.updateCheck = c.check;
    EXPECT_EQ(updateButton(ui), c.button) << c.button.label;
  }

  // APP TOOLS with every extra wired, on the title, in order.
  Calls calls;
  Where w = Where::title("tools");
  w.ui.offline = {"waiting", 0, 12e6};
  w.ui.installable = "apple";
  // The order matters to the taps below, which pick buttons by index: 4 is CHECK FOR UPDATES.
  EXPECT_EQ(buttonsOf(w, calls), (std::vector<std::string>{"TUTORIAL", "ADD TO HOME SCREEN", "BACK UP SAVE", "RESTORE SAVE",
                                                          "CHECK FOR UPDATES", "DIAGNOSTICS", "CREDITS"}));
  const decl::Use tools = *settingsPanelTree(w.input(), calls.actions());
  EXPECT_EQ(text(tools.slots.at("switches").at(0), "label"), "OFFLINE PLAY");
  tap(tools.slots.at("switches").at(0), "tap");
  tap(tools.slots.at("buttons").at(4), "tap");
  // The button asks for a forced check, unlike the plain "check" that the recorder can also log.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"download", "check forced"}));
  // With "prompt" the button keeps its place and changes its label, so the indexes used below
  // still hold.
  w.ui.installable = "prompt";
  EXPECT_EQ(buttonsOf(w, calls).at(1), "INSTALL APP");
  // A ready copy's switch does nothing; so does a check already running.
  calls.log.clear();
  // Both controls are still drawn, so the taps reach something; what is tested is that neither
  // leads to a callback.
  w.ui.offline = {"ready", 1, 1};
  w.ui.updateCheck = "checking";
  const decl::Use ready = *settingsPanelTree(w.input(), calls.actions());
  tap(ready.slots.at("switches").at(0), "tap");
  tap(ready.slots.at("buttons").at(4), "tap");
  EXPECT_TRUE(calls.log.empty());
  // A browser that keeps no offline copy offers none.
  w.ui.offline = {"off", 0, 0};
  // In the state "off" the slot is still in the tree but empty, which is why at() can be used.
  EXPECT_TRUE(settingsPanelTree(w.input(), calls.actions())->slots.at("switches").empty());
  // The desktop host shows none of them.
  w.ui.offline = {"ready", 1, 1};
  // The offline copy is ready and the callbacks are still wired, so it is the desktop flag by
  // itself that hides the switch and the buttons.
  w.desktop = true;
  const decl::Use host = *settingsPanelTree(w.input(), calls.actions());
  EXPECT_TRUE(host.slots.at("switches").empty());
  EXPECT_EQ(labels(host, "buttons"), (std::vector<std::string>{"TUTORIAL", "DIAGNOSTICS", "CREDITS"}));

  // The update panel, by the download's state.
  Where up = Where::title("update");
  // 2.5e6 of 10e6 gives "2.5 of 10.0 MB", one decimal even for a whole number, and a fill of 25%.
  // There are no buttons while the download runs.
  up.ui.update = rules::UpdateStatus{.state = "downloading", .version = "1.0.3", .done = 2.5e6, .total = 10e6};
  decl::Use panel = *settingsPanelTree(up.input(), calls.actions());
  EXPECT_EQ(text(panel, "title"), "UPDATING");
  EXPECT_EQ(text(panel, "words"), "Downloading version 1.0.3. The game restarts on it when it's done.");
  EXPECT_EQ(text(panel, "progress"), "2.5 of 10.0 MB");
  EXPECT_EQ(text(panel, "fill"), "width: 25%");
  EXPECT_TRUE(panel.slots.at("buttons").empty());
  up.ui.update->state = "paused";
  // A total of 0 means the size isn't known yet: there is no fraction to show, and the text says
  // that the changes are being checked.
  up.ui.update->total = 0;
  panel = *settingsPanelTree(up.input(), calls.actions());
  EXPECT_EQ(text(panel, "title"), "UPDATE PAUSED");
  EXPECT_EQ(text(panel, "progress"), "Checking what changed\u2026");
  EXPECT_EQ(labels(panel, "buttons"), (std::vector<std::string>{"TRY AGAIN", "BACK"}));
  up.ui.update->state = "restarting";
  EXPECT_EQ(text(*settingsPanelTree(up.input(), calls.actions()), "words"), "Starting version 1.0.3\u2026");
}

// Goes through the three asks: ending a run from inside it, starting over from the title, and
// restoring a save, the last also with a file that can't be used.
TEST(SettingsPanels, TheAsksNameWhatIsAtStake) {
  Calls calls;
  Where run = Where::place("abandon");
  run.run.coins = 57;
  run.run.beaten = 2;
  decl::Use ask = *settingsPanelTree(run.input(), calls.actions());
  EXPECT_EQ(text(ask, "title"), "END THIS RUN?");
  EXPECT_EQ(text(ask, "note"), "This run stays in your records. You return to the main menu.");
  EXPECT_EQ(text(ask.slots.at("rows").at(0), "value"), "57");
  // Outlaws beaten out of the total, in the fourth row; the coins are in the first.
  EXPECT_EQ(text(ask.slots.at("rows").at(3), "value"), "2 / 8");
  EXPECT_EQ(labels(ask, "buttons"), (std::vector<std::string>{"KEEP PLAYING", "END RUN"}));
  // The second button is the one that acts; the first keeps things as they are.
  tap(ask.slots.at("buttons").at(1), "tap");
  EXPECT_EQ(calls.log, std::vector<std::string>{"end run"});

  Where title = Where::title("abandon");
  // On the title the ask needs a run in progress; without one the panel isn't drawn.
  title.inProgress = true;
  // What starts next decides the note and the second button: "practice" gives TUTORIAL and "run"
  // gives NEW GAME, while the title and the first button stay.
  title.ui.startOver = "practice";
  ask = *settingsPanelTree(title.input(), calls.actions());
  EXPECT_EQ(text(ask, "title"), "START OVER?");
  EXPECT_EQ(text(ask, "note"), "This run stays in your records. Target practice starts now.");
  EXPECT_EQ(labels(ask, "buttons"), (std::vector<std::string>{"KEEP CURRENT RUN", "TUTORIAL"}));
  title.ui.startOver = "run";
  ask = *settingsPanelTree(title.input(), calls.actions());
  EXPECT_EQ(text(ask, "note"), "This run stays in your records. A new run starts immediately.");
  EXPECT_EQ(labels(ask, "buttons").at(1), "NEW GAME");

  Where restore = Where::title("restore");
  // The time is in milliseconds and falls exactly on midnight UTC. Formatted in a local zone west
  // of it, the date would come out a day early, so the expected value holds for UTC.
  restore.ui.restoring = rules::RestoreAsk{.savedAt = 1767225600000, .downed = 3, .runs = 12};
  ask = *settingsPanelTree(restore.input(), calls.actions());
  EXPECT_EQ(text(ask, "title"), "RESTORE THIS SAVE?");
  EXPECT_EQ(text(ask.slots.at("rows").at(0), "value"), "2026-01-01");
  EXPECT_EQ(text(ask.slots.at("rows").at(1), "value"), "3 / 8");
  EXPECT_EQ(labels(ask, "buttons"), (std::vector<std::string>{"KEEP MINE", "RESTORE"}));
  // A problem takes the place of the question: its text is shown as it stands and just BACK is
  // offered, so there is nothing to confirm.
  restore.ui.restoring = rules::RestoreAsk{.problem = "That file isn't a Cinderwick Jamboree save."};
  ask = *settingsPanelTree(restore.input(), calls.actions());
  EXPECT_EQ(text(ask, "title"), "NOT A SAVE");
  EXPECT_EQ(text(ask, "words"), "That file isn't a Cinderwick Jamboree save.");
  EXPECT_EQ(labels(ask, "buttons"), std::vector<std::string>{"BACK"});
}

TEST(SettingsPanels, TheReportWaitsThenWrapsItsValuesAndCopies) {
  Calls calls;
  Where w = Where::title("diagnostics");
  // The report isn't set yet, so the panel says it is waiting and has no COPY, as there would be
  // nothing to copy.
  decl::Use panel = *settingsPanelTree(w.input(), calls.actions());
  EXPECT_TRUE(testing::flag(panel, "waiting"));
  EXPECT_EQ(labels(panel, "buttons"), std::vector<std::string>{"BACK"});
  w.ui.diagnostics = std::vector<rules::ReportSection>{{"BROWSER", {{"User agent", "Mozilla/5.0 (X11; Linux)"}}}};
  panel = *settingsPanelTree(w.input(), calls.actions());
  EXPECT_FALSE(testing::flag(panel, "waiting"));
  const decl::Use& row = panel.slots.at("sections").at(0).slots.at("rows").at(0);
  // A zero-width space follows the slash and the semicolon, which lets a long value break across
  // lines there without a visible change. A plain comparison with the input text would fail.
  EXPECT_EQ(text(row, "value"), "Mozilla/\u200b5.0 (X11;\u200b Linux)");
  EXPECT_EQ(labels(panel, "buttons"), (std::vector<std::string>{"COPY", "BACK"}));
  w.ui.copied = true;
  // The label follows the copied flag, which the test sets by hand because the recorder doesn't
  // touch the UI state.
  EXPECT_EQ(labels(*settingsPanelTree(w.input(), calls.actions()), "buttons").at(0), "COPIED");
}

TEST(SettingsPanels, CreditsFollowTheDocument) {
  Calls calls;
  // The temporary Where lives until the end of this whole statement, so its fields are still there
  // while the tree is built.
  const decl::Use panel = *settingsPanelTree(Where::title("credits").input(), calls.actions());
  const auto& sections = panel.slots.at("sections");
  // Fatal on purpose: the lines below take the first section, and the counts must agree for that
  // comparison to mean anything. The expected words come from the loaded content, so editing the
  // credits doesn't break the test.
  ASSERT_EQ(sections.size(), shippedContent().credits.size());
  EXPECT_EQ(text(sections.at(0), "heading"), shippedContent().credits.at(0).heading);
  const decl::Use& line = sections.at(0).slots.at("lines").at(0);
  EXPECT_EQ(text(line, "what"), shippedContent().credits.at(0).lines.at(0).what);
}

// Renders the trees on the headless platform, which catches faults that the checks on trees above
// can't see, such as an error from the document or its sheet.
struct SettingsRender : ::testing::Test {
  platform::headless::HeadlessPlatform platform;
  std::shared_ptr<render::Node> layer = std::make_shared<render::Node>();
  decl::ScreenUis list;

  // Loads the content and registers the shared elements once, before the first screen of the suite
  // is made.
  static void SetUpTestSuite() {
    shippedContent();
    registerSharedElements({});
  }
  // The corner and the panels share one document, so the first argument serves just to name the
  // case in failures.
  void renders(const std::string& what, const decl::Use& tree) {
    decl::ScreenUiOptions o = testing::documentOptions(platform, 390, 844, 48);
    o.top = true;
    // Captures the name by reference, which holds because the screen using the callback is gone
    // before this function returns.
    o.ui.error = [&what](const std::string& message) { ADD_FAILURE() << what << ": " << message; };
    try {
      decl::ScreenUi ui(list, "settings", "kdl:src\\screens\\settings.kdl", kSettingsSheet, *layer, o);
      ui.show(tree);
      list.tick(0.5);
      list.tick(3);
      EXPECT_FALSE(list.targets().empty()) << what;
      // Beyond having targets, nothing may spill at 390 by 844, so a longer label or an extra row
      // can fail here even when the tree itself is right.
      EXPECT_TRUE(ui.spills().empty()) << what << " spills";
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": " << e.what();
    }
  }
};

// Draws the corner in its two variants and then each panel, with the web callbacks wired so that
// the extras can appear too.
TEST_F(SettingsRender, EveryPanelAndTheCornerRender) {
  Calls calls;
  Where corner = Where::title();
  renders("corner", *settingsCornerTree(corner.input(), calls.actions()));
  Where picker = Where::place();
  picker.run.phase = "gunslinger";
  renders("picker corner", *settingsCornerTree(picker.input(), calls.actions()));
  for (const char* panel : {"settings", "preferences", "tools", "diagnostics", "credits", "install", "abandon"}) {
    Where w = Where::place(panel);
    // The install and report fields are filled for the whole loop, so each panel that reads them
    // has something to show.
    w.ui.installable = "apple";
    w.ui.diagnostics = std::vector<rules::ReportSection>{{"BUILD", {{"Version", "1.0.2"}, {"Mode", "release"}}}};
    renders(panel, *settingsPanelTree(w.input(), calls.actions()));
  }
  // The update and restore panels read state of their own, so they are built outside the loop, on
  // the title as in the tests above.
  Where up = Where::title("update");
  up.ui.update = rules::UpdateStatus{.state = "paused", .version = "1.0.3", .done = 1e6, .total = 4e6};
  renders("update", *settingsPanelTree(up.input(), calls.actions()));
  Where restore = Where::title("restore");
  restore.ui.restoring = rules::RestoreAsk{.savedAt = 1, .downed = 1, .runs = 1};
  renders("restore", *settingsPanelTree(restore.input(), calls.actions()));
}

}  // namespace
}  // namespace jamboree::screens
