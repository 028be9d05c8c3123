#include "view/game/game_app.hpp"

#include <algorithm>
#include <map>

#include "content/catalog.hpp"
#include "decl/engine/marks.hpp"
#include "platform/json_text.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/flow/open_game.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/store/game_session.hpp"
#include "rules/store/object_archive.hpp"
#include "view/end/end_view.hpp"
#include "view/bag/bag_view.hpp"
#include "view/church/church_view.hpp"
#include "view/fight/fight_app.hpp"
#include "view/game/game_screen.hpp"
#include "view/game/screen_parts.hpp"
#include "view/gunslinger/gunslinger_view.hpp"
#include "view/map/map_view.hpp"
#include "view/opener/opener_overlay.hpp"
#include "view/place/place_view.hpp"
#include "view/records/runs_view.hpp"
#include "view/records/wall_view.hpp"
#include "view/scenes/scene_changer.hpp"
#include "view/settings/settings_overlay.hpp"
#include "view/title/title_view.hpp"

extern const char* const kScenesSheet;

namespace jamboree::view {

namespace {

// The fight on screen as one of the game's screens (it keeps its own clock).
class FightScreen final : public GameScreen {
 public:
  explicit FightScreen(const ScreenContext& c) : app(c.client, c.session, c.flow, {c.catalog, c.sound}) {}
  void sync() override { app.sync(); }
  void refresh() override { app.refresh(); }
  void key(const platform::KeyEvent& e) override { app.key(e); }
  std::string state() const override { return app.state(); }
  FightApp app;
};

using ScreenMaker = std::unique_ptr<GameScreen> (*)(const ScreenContext&);

template <class S>
std::unique_ptr<GameScreen> make(const ScreenContext& c) {
  return std::make_unique<S>(c);
}

// The screens by the scene they show. A scene without a screen of its own
// leaves the screen on show where it is.
const std::map<std::string, ScreenMaker>& screenMakers() {
  static const std::map<std::string, ScreenMaker> makers{{"title", make<TitleView>},
                                                         {"gunslinger", make<GunslingerView>},
                                                         {"map", make<MapView>},
                                                         {"church", make<ChurchView>},
                                                         // the church stays behind the gift boxes
                                                         {"prizes", make<ChurchView>},
                                                         {"place", make<PlaceView>},
                                                         {"fight", make<FightScreen>},
                                                         {"end", make<EndView>}};
  return makers;
}

// The panels drawn over the screen below by the UI store's `panel`; one that
// `freezes` holds the screen below still (neither redrawn nor animated).
struct PanelMaker {
  ScreenMaker make;
  bool freezes;
};

const std::map<std::string, PanelMaker>& panelMakers() {
  static const std::map<std::string, PanelMaker> makers{
      {"wall", {make<WallView>, true}}, {"runs", {make<RunsView>, true}}, {"bag", {make<BagView>, true}}};
  return makers;
}

}  // namespace

struct GameApp::Impl {
  Client& client;
  GameAppOptions options;
  rules::CatalogPtr catalog;
  std::unique_ptr<rules::ObjectArchive> archive;
  std::unique_ptr<rules::GameSession> session;
  std::unique_ptr<rules::GameFlow> flow;
  ScreenClock clock;
  std::unique_ptr<ScreenContext> context;
  std::string screenName;  // the screen the stores ask for
  std::string shownName;   // the screen on the stage, until a change's cover lets the next one build
  bool building = false;   // screenName waits to be built under a change's cover
  bool revealWaiting = false;  // a reveal started while the fight was still to be built
  std::unique_ptr<GameScreen> screen;
  std::unique_ptr<SceneChanger> changer;  // plays the way from one scene to the next
  std::unique_ptr<OpenerOverlay> opener;  // every prize box opens here, over whatever screen is up
  std::unique_ptr<SettingsOverlay> settings;  // the cog's corner and panels, over every screen
  std::string panelName;  // empty: no panel over the screen
  std::unique_ptr<GameScreen> panel;
  bool swapQueued = false;
  rules::SettingsPtr heardSettings;  // the settings the sound last took
  Mood heardMood{false, ""};         // the mood the music last took
  std::vector<std::function<void()>> removers;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  Impl(Client& c, GameAppOptions o) : client(c), options(std::move(o)) {}

  const rules::Run& run() const { return *session->game().getState()->run; }
  const rules::UiState& ui() const { return *session->ui().getState(); }

  SceneState sceneState() const {
    const rules::UiState& u = ui();
    return {u.screen, u.revealing, u.bonusResult, u.history.has_value(), u.review, run().phase};
  }

  // The screen the stores ask for: every scene has one.
  std::string wanted() const { return sceneOf(sceneState()); }

  void show(const std::string& name) {
    if (name == screenName && screen) return;
    const std::string from = screenName;
    screenName = name;
    building = true;
    // The old scene is caught as a picture before its screen leaves, and the
    // new screen is built once the change's cover is full (the changer's
    // covered hook), so the work never holds up a frame that shows. A held
    // clock (a still picture for the references) changes at once.
    if (screen && changer && !clock.held) {
      const rules::SettingsPtr settings = session->game().getState()->settings;
      changer->change(from, name, settings && settings->calm);
      if (building && (!changer->active() || changer->covering())) build();
      return;
    }
    if (changer) changer->finish();
    build();
  }

  // The screen the stores asked for replaces the one on the stage.
  void build() {
    if (!building) return;
    building = false;
    if (screen && shownName == screenName) {
      // Back to the screen still standing (the change turned round before it
      // covered): it catches up with the stores it was not told of meanwhile.
      screen->sync();
    } else {
      // The old screen leaves the stage before the new one builds; an open
      // panel is built again over the new one.
      const bool panelled = panel != nullptr;
      panel.reset();
      screen.reset();
      shownName = screenName;
      screen = screenMakers().at(screenName)(*context);
      // A held clock holds the fight's own clocks too, from its first frame.
      if (auto* f = dynamic_cast<FightScreen*>(screen.get()); f && clock.held) f->app.holdClock(true);
      if (panelled) panel = panelMakers().at(panelName).make(*context);
      client.logScene({"SCREEN", screenName}, "UI");
    }
    client.screens().request();
    if (revealWaiting) {
      revealWaiting = false;
      revealStarted();
    }
  }

  // The screen on the stage is the one the stores ask for (not one a change is still leaving).
  bool settled() const { return screen && !building; }

  std::string wantedPanel() const { return panelMakers().contains(ui().panel) ? ui().panel : ""; }
  bool frozen() const { return panel && panelMakers().at(panelName).freezes; }

  void showPanel(const std::string& name) {
    if (name == panelName) return;
    panel.reset();
    panelName = name;
    if (!name.empty()) panel = panelMakers().at(name).make(*context);
    client.logScene({"PANEL", name.empty() ? "none" : name}, "UI");
    client.screens().request();
  }

  // A scene change swaps the screen once the current task is done.
  void route() {
    if ((wanted() == screenName && wantedPanel() == panelName) || swapQueued) return;
    swapQueued = true;
    std::weak_ptr<bool> live = alive;
    client.platform().scheduler().microtask([this, live] {
      if (live.expired()) return;
      swapQueued = false;
      show(wanted());
      showPanel(wantedPanel());
    });
  }

  void storesChanged() {
    if (settled()) screen->sync();
    if (opener) opener->sync();
    if (panel) panel->sync();
    route();
    const rules::RunPtr r = session->game().getState()->run;
    Snapshot snap{{"phase", platform::jsonString(r->phase)},
                  {"screen", platform::jsonString(ui().screen)},
                  {"revealing", ui().revealing ? "true" : "false"},
                  {"spinning", ui().spinning ? "true" : "false"},
                  {"panel", platform::jsonString(ui().panel)}};
    const bool calmScene = (r->phase == "spin" || r->phase == "line") && !ui().revealing;
    const bool overlay = ui().panel != "none";
    client.stateChanged(snap, sceneState(), overlay, calmScene, session->game().getState()->settings->saver);
    soundFollows(*r);
  }

  // The sound follows the stores: the settings' switches and levels, the
  // music's mood, and the hush a kill or a bust raised lifts once the fight is left.
  void soundFollows(const rules::Run& r) {
    if (!client.hasSound()) return;
    const rules::SettingsPtr settings = session->game().getState()->settings;
    if (settings && settings != heardSettings) {
      heardSettings = settings;
      client.sound().applySettings({settings->music, settings->sounds, settings->musicLevel, settings->soundLevel});
    }
    MoodState mood;
    mood.screen = ui().screen;
    mood.herd = ui().herd;
    mood.revealing = ui().revealing;
    mood.phase = r.phase;
    mood.practice = r.practice;
    mood.outlawsBeaten = r.beaten;
    mood.routeEmpty = r.route.empty();
    mood.fury = catalog->outlawAt(r.fight.outlaw).hasFury();
    mood.furious = r.fight.fury;
    // Only a new mood goes to the music (every store change comes here).
    const Mood next = moodOf(mood);
    if (next.change && next != heardMood) {
      heardMood = next;
      client.moodChanged(mood);
    }
    const bool fighting = r.phase == "spin" || r.phase == "line" || r.phase == "bonus" || r.phase == "wheel" ||
                          rules::isBonusGamePhase(r.phase);
    if (!ui().revealing && !fighting) client.sound().hush("hush", false, 0.8);
  }

  // A reveal plays on the fight's machine, so the fight comes up at once.
  void revealStarted() {
    if (screenName != "fight") show("fight");
    // The fight built under the cover plays the reveal from its start.
    if (!settled()) revealWaiting = true;
    else if (auto* f = dynamic_cast<FightScreen*>(screen.get())) f->app.reveal();
  }

  // Outside the desktop host the title waits for a first tap, unless the sound runs by itself.
  void pressGate() {
    if (!options.pressGate || (options.soundRunning && options.soundRunning())) return;
    session->ui().setState(rules::UiState::Patch{.pressStart = true});
    std::weak_ptr<bool> live = alive;
    client.platform().scheduler().setTimeout(300, [this, live] {
      if (live.expired() || !ui().pressStart || !options.soundRunning || !options.soundRunning()) return;
      session->ui().setState(rules::UiState::Patch{.pressStart = false});
    });
  }
};

GameApp::GameApp(Client& client, GameAppOptions options) : impl_(std::make_unique<Impl>(client, std::move(options))) {
  Impl& m = *impl_;
  // The content is built once at start; the rules read it through a catalog.
  m.catalog = rules::catalogFromContent(std::shared_ptr<const content::Content>(&content::gameContent(), [](const content::Content*) {}));
  // Finished runs are kept in the platform's object database (in memory when it cannot open).
  platform::Platform& platform = client.platform();
  m.archive = std::make_unique<rules::ObjectArchive>(rules::ArchiveOptions{
      .connect = [&platform] { return platform.objectDatabase(); },
      .gzip = &platform.compression(),
      .catalog = m.catalog,
      .warn = [&platform](std::string_view line) { platform.warn(line); },
      .now = m.options.now});
  rules::SessionOptions so;
  so.archive = m.archive.get();
  so.newRun = [&m](std::int32_t seed) { return rules::newRun(seed, 0, *m.catalog); };
  so.now = m.options.now;
  m.session = std::make_unique<rules::GameSession>(m.catalog, client.platform().storage(), so);
  m.session->load();

  // Without a sound call of its own the game plays through the client's sound.
  if (!m.options.sound && client.hasSound())
    m.options.sound = [&client](const std::string& id, double pitch, double delay) { client.sound().play(id, pitch, delay); };

  rules::FlowOptions fo;
  fo.now = m.options.now;
  fo.play = m.options.sound;
  fo.fight = rules::gameFightRules();
  fo.rules = rules::gameRunRules();
  fo.onReveal = [&m] { m.revealStarted(); };
  fo.archive = m.archive.get();
  if (m.options.seed) fo.seed = [seed = *m.options.seed] { return seed; };
  m.flow = std::make_unique<rules::GameFlow>(*m.session, m.catalog, fo);
  m.clock.held = m.options.still;
  m.context = std::make_unique<ScreenContext>(ScreenContext{client, *m.session, *m.flow, m.catalog, m.options.sound, m.clock, m.options.webExtras});
  m.opener = std::make_unique<OpenerOverlay>(*m.context);
  m.settings = std::make_unique<SettingsOverlay>(
      *m.context, SettingsOverlayOptions{m.options.desktop, m.options.webExtras, [&m] { return m.wanted(); }, m.options.now});

  client.screens().setScreens({[&m] {
    if (m.settled() && !m.frozen()) m.screen->refresh();
    if (m.panel) m.panel->refresh();
    m.opener->refresh();
    m.settings->refresh();
  }});
  m.removers.push_back(m.session->game().subscribe([&m](const auto&, const auto&) { m.storesChanged(); }));
  m.removers.push_back(m.session->ui().subscribe([&m](const auto&, const auto&) { m.storesChanged(); }));
  client.setKeyHandler([&m](const platform::KeyEvent& e) {
    if (m.opener && m.opener->key(e)) return;
    if (m.settings->key(e)) return;
    // Escape that a screen outside the fight did not use steps back (it may
    // open the settings); the fight keeps Escape for its line and focus.
    const auto before = m.session->ui().getState();
    const bool escape = e.key == "Escape" && !e.repeat && !e.ctrl && !e.meta && !e.alt && m.screenName != "fight";
    if (m.panel) m.panel->key(e);
    else if (m.settled()) m.screen->key(e);
    if (escape && !m.panel && m.session->ui().getState() == before) m.flow->goBack();
  });
  // The scene changes run on the frame clock.
  m.changer = std::make_unique<SceneChanger>(
      client, kScenesSheet,
      SceneChangerHooks{[&client](const std::string& mark) { return decl::markRect(mark, client.stage()); },
                        [&m](const std::string& name) { return screenPicture(*m.context, name); },
                        [&client](double fade) {
                          if (client.hasSound()) client.sound().pauseMusic(fade);
                        },
                        [&client](double fade) {
                          if (client.hasSound()) client.sound().resumeMusic(fade);
                        },
                        [&m] { m.build(); },
                        [&client] { return client.platform().scheduler().now(); }});
  m.removers.push_back(client.clock().add([&m](double dt) {
    if (m.clock.held) {
      m.changer->finish();
      return false;
    }
    return m.changer->frame(dt);
  }));
  // The screens' animations (the fight keeps its own clock).
  m.removers.push_back(client.clock().add([&m](double dt) {
    const bool below = m.settled() && m.shownName != "fight" && !m.frozen();
    const double step = m.clock.held ? 0 : dt;
    m.clock.time += step;
    bool busy = below && m.screen->frame(step);
    if (m.panel) busy = m.panel->frame(step) || busy;
    return m.settings->frame(step) || busy;
  }));
  // The opener's show, over any screen (held still with the screens' clock).
  m.removers.push_back(client.clock().add([&m, &client](double dt) {
    const bool moving = m.opener->frame(m.clock.held ? 0 : dt);
    if (moving) client.clock().markLooped();
    return moving;
  }));

  // A stored run in progress picks up where it stood; a shared seed may ride
  // straight to its first outlaw; otherwise the title, behind its first tap.
  const rules::OpenedOn opened = rules::openGame(*m.flow, {m.options.seed, m.options.straightToFight, m.options.trophy});
  if (opened == rules::OpenedOn::title) m.pressGate();
  if (opened == rules::OpenedOn::endCard) m.client.logScene({"SCREEN", "END CARD", "NOT SEEN YET"}, "UI");
  m.show(m.wanted());
  m.showPanel(m.wantedPanel());
  m.storesChanged();
}

bool GameApp::panelOpen() const { return impl_->ui().panel != "none"; }
void GameApp::closePanel() { impl_->flow->closePanel(); }
bool GameApp::inRun() const {
  const rules::RunPtr r = impl_->session->game().getState()->run;
  return impl_->ui().screen != "title" && r && r->phase != "lost" && r->phase != "won";
}
bool GameApp::pressStart() const { return impl_->ui().pressStart; }
std::function<void()> GameApp::onChange(std::function<void()> fn) {
  auto a = impl_->session->game().subscribe([fn](const auto&, const auto&) { fn(); });
  auto b = impl_->session->ui().subscribe([fn](const auto&, const auto&) { fn(); });
  return [a, b] { a(), b(); };
}

GameApp::~GameApp() {
  Impl& m = *impl_;
  m.client.setKeyHandler({});
  m.client.screens().setScreens({});
  for (auto it = m.removers.rbegin(); it != m.removers.rend(); ++it) (*it)();
  m.opener.reset();
  m.settings.reset();
  m.panel.reset();
  m.screen.reset();
  m.changer.reset();
}

const std::string& GameApp::screen() const { return impl_->screenName; }

FightApp* GameApp::fight() {
  // A fight a change is still leaving is not the one on show.
  auto* f = impl_->settled() ? dynamic_cast<FightScreen*>(impl_->screen.get()) : nullptr;
  return f ? &f->app : nullptr;
}

rules::GameSession& GameApp::session() { return *impl_->session; }

std::string GameApp::state() const {
  const Impl& m = *impl_;
  // `changing`: a scene change still covers the screen (taps do not reach it).
  const bool changing = m.changer && m.changer->active();
  std::string out = "{\"screen\":" + platform::jsonString(m.screenName);
  out += ",\"changing\":" + std::string(changing ? "true" : "false");
  out += ",\"phase\":" + platform::jsonString(m.run().phase);
  out += ",\"coins\":" + std::to_string(m.run().coins);
  out += ",\"beaten\":" + std::to_string(m.run().beaten);
  out += ",\"gunslinger\":" + platform::jsonString(m.run().gunslinger);
  out += ",\"view\":" + (m.screen ? m.screen->state() : std::string("{}"));
  out += ",\"opener\":" + m.opener->state();
  out += ",\"loop\":" + platform::jsonString(loopModeName(m.client.loop().mode()));
  out += ",\"panel\":" + platform::jsonString(m.panelName);
  out += ",\"panelView\":" + (m.panel ? m.panel->state() : std::string("{}"));
  out += ",\"settings\":" + m.settings->state();
  return out + "}";
}

std::string GameApp::fightState() const {
  const Impl& m = *impl_;
  if (auto* f = m.settled() ? dynamic_cast<const FightScreen*>(m.screen.get()) : nullptr) return f->app.state();
  // Another screen: the run's figures, and nothing moving.
  const rules::Run& r = m.run();
  return "{\"phase\":" + platform::jsonString(r.phase) + ",\"coins\":" + std::to_string(r.coins) +
         ",\"hp\":" + std::to_string(r.fight.hp) + ",\"spins\":" + std::to_string(r.spins) +
         ",\"revealing\":false,\"spinning\":false,\"playing\":false,\"history\":false,\"line\":[],\"held\":[],"
         "\"grid\":[],\"best\":[],\"cells\":[],\"targets\":[]}";
}

void GameApp::holdClock(bool held) {
  Impl& m = *impl_;
  m.clock.held = held;
  if (auto* f = fight()) f->holdClock(held);
}

void GameApp::advance(double seconds) {
  Impl& m = *impl_;
  if (auto* f = fight()) {
    // A prize box over the fight (the coach's gift) moves on with it.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) m.opener->frame(std::min(1.0 / 60, seconds - t));
    return f->advance(seconds);
  }
  if (!m.screen) return;
  for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
    const double step = std::min(1.0 / 60, seconds - t);
    m.clock.time += step;
    // A scene change moves on with the screens, so a moved clock never leaves one covering the screen.
    if (m.changer) m.changer->advance(step);
    if (m.settled() && !m.frozen()) m.screen->frame(step);
    if (m.panel) m.panel->frame(step);
    m.settings->frame(step);
    m.opener->frame(step);
  }
  m.client.screens().flush();
  m.client.draw();
}

}  // namespace jamboree::view
