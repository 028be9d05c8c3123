/*
 * Builds the cog corner and the settings panel as two trees over one shared state, and turns their
 * taps into calls on the flow, the settings actions, the page or the save archive. A tap usually
 * changes the UI store; refresh() then reads the store and shows both trees again, while frame()
 * moves them and key() feeds the open panel. Backup, restore, report and copy finish through
 * callbacks, each of which checks that the overlay still exists before touching it. A restore
 * takes two steps: a chosen file is checked and kept, and a later confirmation writes it.
 */
#include "view/settings/settings_overlay.hpp"

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "facts_json.hpp"
#include "report.hpp"
#include "rules/flow/records_actions.hpp"
#include "rules/flow/settings_actions.hpp"
#include "rules/store/save_file.hpp"
#include "screens/settings/settings_screen.hpp"
#include "screens/shared/host.hpp"
#include "view/game/screen_parts.hpp"
#include "view/settings/save_transfer.hpp"

#ifdef __EMSCRIPTEN__
#include "gather.hpp"
#endif

extern const char* const kSettingsSheet;

namespace jamboree::view {

using rules::UiState;

namespace {

// The store keeps report sections as the rules' own type, so a gathered report is copied across
// heading by heading with its rows; reportOf turns it back when the text is wanted for copying.
std::vector<rules::ReportSection> sectionsOf(const diagnostics::Report& report) {
  std::vector<rules::ReportSection> out;
  for (const diagnostics::Section& s : report) out.push_back({s.heading, s.rows});
  return out;
}

diagnostics::Report reportOf(const std::vector<rules::ReportSection>& sections) {
  diagnostics::Report out;
  for (const rules::ReportSection& s : sections) out.push_back({s.heading, s.rows});
  return out;
}

// Natively the report is built from the build's own facts and the rows
// the client registered; on the web the page is asked first.
void gather(bool desktop, std::function<void(diagnostics::Report)> done) {
#ifdef __EMSCRIPTEN__
  (void)desktop;
  diagnostics::gatherReport(std::move(done));
#else
  diagnostics::Facts facts;
  facts.build = diagnostics::thisBuild();
  facts.desktop = desktop;
  // Here `done` runs before gather returns, so callers must have their state ready before they
  // call.
  done(diagnostics::buildReport(facts, diagnostics::registeredSections()));
#endif
}

void copy(const std::string& text, std::function<void(bool)> done) {
#ifdef __EMSCRIPTEN__
  diagnostics::copyText(text, std::move(done));
#else
  (void)text;
  done(false);  // no clipboard here
#endif
}

// Scenes over which a panel appears without its fade; refresh() compares the scene's name with
// these exact strings, so an empty name counts as not still.
bool stillScene(const std::string& scene) {
  return scene == "place" || scene == "gunslinger" || scene == "church" || scene == "prizes";
}

}  // namespace

// Members are destroyed in reverse order: `alive` goes first, which expires the weak pointers held
// by callbacks, and `screens` outlasts the corner, panel and focus ring built on it.
struct SettingsOverlay::Impl {
  ScreenContext c;
  SettingsOverlayOptions options;
  decl::ScreenUis screens;
  std::unique_ptr<decl::ScreenUi> corner, panel;
  std::unique_ptr<decl::FocusRing> focus;
  rules::SettingsActions settings;
  screens::SettingsMenuActions actions;
  // Goes up by one per gathering. If requests 1 and 2 are both under way, the answer to 1 finds 2
  // here and is dropped.
  int reportRequest = 0;
  // The checked save waiting for confirmation; empty until a file passes the check, and emptied
  // again by the next file or by the restore itself.
  std::optional<rules::SaveFile> pendingRestore;
  // The panel last shown, and whether it came up in place of another.
  std::string shownPanel = "none";
  bool swap = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  Impl(const ScreenContext& context, SettingsOverlayOptions o)
      : c(context), options(std::move(o)), settings(c.session, c.sound) {
    decl::ScreenUiOptions uo = screens::screenUiOptions(c.client, true);
    // The lambda keeps `this`, so an Impl must stay at one address; SettingsOverlay holds it by
    // unique_ptr and never moves it.
    uo.ui.texture = [this](const std::string& picture) { return screenPicture(c, picture); };
    corner = std::make_unique<decl::ScreenUi>(screens, "settings-corner", "kdl:src\\screens\\settings.kdl", kSettingsSheet,
                                              c.client.layer(Layer::top), uo);
    panel = std::make_unique<decl::ScreenUi>(screens, "settings", "kdl:src\\screens\\settings.kdl", kSettingsSheet,
                                             c.client.layer(Layer::top), uo);
    focus = std::make_unique<decl::FocusRing>(screens, c.client.layer(Layer::top), focusOptions(c.client, false));
  }

  bool panelOpen() const { return rules::isSettingsPanel(c.ui().panel); }
  bool webExtras() const { return !options.desktop; }
  bool saveFiles() const { return !options.desktop && save_transfer::available(); }

  void gatherReport() {
    const int request = ++reportRequest;
    std::weak_ptr<bool> live = alive;
    gather(options.desktop, [this, live, request](diagnostics::Report report) {
      // Only the newest request counts; the flow drops it if the panel closed.
      if (live.expired() || request != reportRequest) return;
      settings.reportArrived(sectionsOf(report));
    });
  }

  void copyReport() {
    if (!c.ui().diagnostics) return;
    std::weak_ptr<bool> live = alive;
    copy(diagnostics::reportText(reportOf(*c.ui().diagnostics)), [this, live](bool copied) {
      if (!live.expired()) settings.reportCopied(copied);
    });
  }

  void backUp() {
    rules::RunArchive* archive = c.flow.archive();
    if (!archive || !saveFiles()) return;
    // One reading of the time serves both the backup and its file name, so the two agree however
    // long the backup takes. Without a clock it is 0.
    const std::int64_t now = options.now ? options.now() : 0;
    std::weak_ptr<bool> live = alive;
    rules::backUpSave(c.client.platform().storage(), *archive, now, [this, live, now](rules::Backup backup) {
      if (live.expired()) return;
      if (!backup.ok()) {
        c.client.platform().warn("save: could not back up (" + backup.error + ")");
        return;
      }
      save_transfer::offer(rules::saveFileName(now), backup.text);
    });
  }

  void chooseRestore() {
    // Restoring starts from the title alone, so no other screen can open the chooser.
    if (!saveFiles() || c.ui().screen != "title") return;
    std::weak_ptr<bool> live = alive;
    save_transfer::choose([this, live](std::string text) {
      if (live.expired()) return;
      // Drop the earlier file before checking the new one; otherwise a rejected file would leave
      // the previous save ready to be confirmed.
      pendingRestore.reset();
      rules::SaveCheck check = rules::readSaveFile(text, *c.catalog);
      if (!check.ok()) {
        c.client.logScene({"SETTINGS", "NOT A SAVE", check.why}, "UI");
        settings.askRestore({.problem = check.problem.empty() ? std::string(rules::kNotASave) : check.problem});
        return;
      }
      // The summary must be read before the next line moves the save out of `check`.
      const rules::SaveOverview seen = rules::overview(*check.save, *c.catalog);
      pendingRestore = std::move(check.save);
      settings.askRestore({.savedAt = seen.savedAt, .downed = seen.downed, .runs = seen.runs});
    });
  }

  void restore() {
    rules::RunArchive* archive = c.flow.archive();
    if (!pendingRestore || !archive || c.ui().panel != "restore") return;
    // Taken out and cleared before the write begins, so a second confirmation finds nothing to
    // restore. After a failure the player has to choose the file again.
    const rules::SaveFile save = std::move(*pendingRestore);
    pendingRestore.reset();
    std::weak_ptr<bool> live = alive;
    rules::restoreSave(save, c.client.platform().storage(), *archive, &c.session, [this, live](std::string error) {
      // Success is handled before the liveness check because the reload uses nothing of the
      // overlay and is needed even if it has gone.
      if (error.empty()) {
        save_transfer::reload();
        return;
      }
      if (live.expired()) return;
      c.client.platform().warn("save: the restore failed (" + error + ")");
      settings.askRestore({.problem = "The save could not be restored: " + error});
    });
  }

  void wire() {
    rules::GameFlow& flow = c.flow;
    rules::SettingsActions& s = settings;
    actions.openMenu = [&flow] { flow.openSettings(false); };
    actions.toggleSound = [&s] { s.toggleSound(); };
    actions.back = [&flow] { flow.goBack(); };
    actions.preferences = [&s] { s.openPreferences(); };
    actions.saveAndQuit = [&flow] { flow.saveAndQuit(); };
    actions.abandon = [&flow] { flow.openAbandon(); };
    actions.endRun = [&flow] { flow.endRun(); };
    actions.startOver = [&flow] { flow.confirmStartOver(); };
    actions.stepLevel = [&s](rules::Level which, int step) { s.stepLevel(which, step); };
    actions.slideLevel = [&s](rules::Level which, double f) { s.slideLevel(which, f); };
    actions.cycleSpeed = [&s] { s.cycleSpeed(); };
    actions.toggleCalm = [&s] { s.toggleCalm(); };
    actions.toggleSaver = [&s] { s.toggleSaver(); };
    actions.wall = [&flow] { flow.records().openWall(true); };
    actions.tools = [&s] { s.openTools(); };
    actions.tutorial = [&flow] { flow.startTutorial(); };
    actions.backUp = [this] { backUp(); };
    // The menu's restore only opens the chooser; confirmRestore below is what writes the save.
    actions.restore = [this] { chooseRestore(); };
    actions.confirmRestore = [this] { restore(); };
    actions.diagnostics = [this] {
      settings.openDiagnostics();
      // Gather only if the panel really opened, since the store decides that.
      if (c.ui().panel == "diagnostics") gatherReport();
    };
    actions.copy = [this] { copyReport(); };
    actions.discord = [] {
      const content::Link* link = content::gameContent().links.find("discord");
      if (link && content::isInviteLink(link->url) && !link->url.empty()) save_transfer::openLink(link->url);
    };
    actions.credits = [&s] { s.openCredits(); };
    // On the desktop the web actions stay unset and `back` keeps its plain form from above.
    if (!webExtras()) return;
    const WebExtrasActions& web = options.web;
    actions.startOfflineDownload = web.startOfflineDownload;
    actions.promptInstall = web.promptInstall;
    actions.checkForUpdate = web.checkForUpdate;
    // The help is the page's own: it needs only the install state the web side sets.
    if (web.promptInstall) actions.installHelp = [&s] { s.openInstallHelp(); };
    if (web.applyUpdate) {
      // The panel opens first, so it is already up when the update starts to report its progress.
      actions.openUpdate = [&s, apply = web.applyUpdate] {
        s.openUpdate();
        apply();
      };
      actions.applyUpdate = web.applyUpdate;
    }
    if (web.dismissUpdate)
      actions.back = [&flow, dismiss = web.dismissUpdate, this] {
        // Read before goBack, which may change the panel. Going from "update" to "none" dismisses
        // the update; going back from another panel, or staying on "update", does not.
        const bool leavingUpdate = c.ui().panel == "update";
        flow.goBack();
        if (leavingUpdate && c.ui().panel != "update") dismiss();
      };
  }

  screens::SettingsInput input() const {
    const auto& game = *c.session.game().getState();
    return {c.ui(),          *game.settings, *game.run, c.flow.runInProgress(), static_cast<int>(c.catalog->outlaws.size()),
            content::gameContent(), options.desktop, saveFiles(), swap};
  }

  // `swap` is worked out only when the panel changes and then holds, so later refreshes of the
  // same panel pass the same value. From "wall" to a settings panel it is true; from "none" over a
  // scene that is not still, with no unboxing, it is false. The old `shownPanel` must be tested
  // before it is overwritten.
  void refresh() {
    const UiState& u = c.ui();
    if (u.panel != shownPanel) {
      // A panel in place of another, or over a still screen, comes up without the fade.
      const bool fromPanel = rules::isSettingsPanel(shownPanel) || shownPanel == "wall";
      const std::string scene = options.scene ? options.scene() : "";
      swap = fromPanel || stillScene(scene) || u.unboxing.has_value();
      shownPanel = u.panel;
      // The focused target belonged to the panel just left.
      focus->clear();
    }
    const screens::SettingsInput in = input();
    panel->show(screens::settingsPanelTree(in, actions));
    corner->show(screens::settingsCornerTree(in, actions));
  }
};

SettingsOverlay::SettingsOverlay(const ScreenContext& context, SettingsOverlayOptions options)
    : impl_(std::make_unique<Impl>(context, std::move(options))) {
  // Wiring waits until Impl is complete, since the actions capture it, and must come before the
  // first refresh hands them to the trees.
  impl_->wire();
}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
SettingsOverlay::~SettingsOverlay() = default;

void SettingsOverlay::refresh() { impl_->refresh(); }

bool SettingsOverlay::frame(double dt) {
  Impl& m = *impl_;
  auto t = m.screens.tick(dt);
  m.focus->frame(m.c.clock.time, dt);
  if (t.looping) m.c.client.clock().markLooped();
  return t.busy;
}

bool SettingsOverlay::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (!m.panelOpen() || !m.panel->visible()) return false;
  // Chords with Ctrl, Meta or Alt are taken but not acted on, so the screen beneath does not
  // respond to them while a panel is open.
  if (e.ctrl || e.meta || e.alt) return true;
  decl::handleScreenKey({*m.focus, m.screens, m.actions.back}, e);
  return true;
}

std::string SettingsOverlay::state() const {
  Impl& m = *impl_;
  // The store may name a panel before refresh() has shown it; both must agree, or the state says
  // "none".
  const bool open = m.panelOpen() && m.panel->visible();
  return "{\"panel\":" + jsonText(open ? m.c.ui().panel : "none") + ",\"corner\":" + (m.corner->visible() ? "true" : "false") +
         ",\"focus\":" + jsonText(m.focus->focused()) + ",\"targets\":" + targetsJson(m.screens) + "}";
}

}  // namespace jamboree::view
