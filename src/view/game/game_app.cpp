#include "view/game/game_app.hpp"

#include <map>

#include "content/catalog.hpp"
#include "platform/json_text.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/flow/ride_in.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/store/game_session.hpp"
#include "view/fight/fight_app.hpp"
#include "view/game/game_screen.hpp"

namespace jamboree::view {

namespace {

// The fight on screen as one of the game's screens.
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

// The screens by the scene they show. A scene without a screen of its own
// leaves the screen on show where it is.
const std::map<std::string, ScreenMaker>& screenMakers() {
  static const std::map<std::string, ScreenMaker> makers{
      {"fight", [](const ScreenContext& c) -> std::unique_ptr<GameScreen> { return std::make_unique<FightScreen>(c); }},
  };
  return makers;
}

}  // namespace

struct GameApp::Impl {
  Client& client;
  GameAppOptions options;
  rules::CatalogPtr catalog;
  std::unique_ptr<rules::GameSession> session;
  std::unique_ptr<rules::GameFlow> flow;
  ScreenClock clock;
  std::unique_ptr<ScreenContext> context;
  std::string screenName;
  std::unique_ptr<GameScreen> screen;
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

  // The screen the stores ask for: the scene's own, else the one on show.
  std::string wanted() const {
    const std::string scene = sceneOf(sceneState());
    return screenMakers().contains(scene) ? scene : screenName;
  }

  void show(const std::string& name) {
    if (name == screenName && screen) return;
    screen.reset();  // the old screen leaves the stage before the new one builds
    screenName = name;
    screen = screenMakers().at(name)(*context);
    client.logScene({"SCREEN", name}, "UI");
    client.screens().request();
  }

  // A scene change swaps the screen once the current task is done.
  void route() {
    if (wanted() == screenName || swapQueued) return;
    swapQueued = true;
    std::weak_ptr<bool> live = alive;
    client.platform().scheduler().microtask([this, live] {
      if (live.expired()) return;
      swapQueued = false;
      show(wanted());
    });
  }

  void storesChanged() {
    if (screen) screen->sync();
    route();
    const rules::RunPtr r = session->game().getState()->run;
    Snapshot snap{{"phase", platform::jsonString(r->phase)},
                  {"screen", platform::jsonString(ui().screen)},
                  {"revealing", ui().revealing ? "true" : "false"},
                  {"spinning", ui().spinning ? "true" : "false"},
                  {"panel", platform::jsonString(ui().panel)}};
    const bool calmScene = (r->phase == "spin" || r->phase == "line") && !ui().revealing;
    client.stateChanged(snap, sceneState(), false, calmScene, session->game().getState()->settings->saver);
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
    if (auto* f = dynamic_cast<FightScreen*>(screen.get())) f->app.reveal();
  }
};

GameApp::GameApp(Client& client, GameAppOptions options) : impl_(std::make_unique<Impl>(client, std::move(options))) {
  Impl& m = *impl_;
  // The content is built once at start; the rules read it through a catalog.
  m.catalog = rules::catalogFromContent(std::shared_ptr<const content::Content>(&content::gameContent(), [](const content::Content*) {}));
  rules::SessionOptions so;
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
  m.flow = std::make_unique<rules::GameFlow>(*m.session, m.catalog, fo);
  m.context = std::make_unique<ScreenContext>(ScreenContext{client, *m.session, *m.flow, m.catalog, m.options.sound, m.clock});

  client.screens().setScreens({[&m] {
    if (m.screen) m.screen->refresh();
  }});
  m.removers.push_back(m.session->game().subscribe([&m](const auto&, const auto&) { m.storesChanged(); }));
  m.removers.push_back(m.session->ui().subscribe([&m](const auto&, const auto&) { m.storesChanged(); }));
  client.setKeyHandler([&m](const platform::KeyEvent& e) {
    if (m.screen) m.screen->key(e);
  });

  // A run in progress continues; otherwise a new one rides to its first outlaw.
  const rules::Run& stored = m.run();
  const bool inFight = stored.phase == "spin" || stored.phase == "line" || stored.phase == "bonus" ||
                       rules::isBonusGamePhase(stored.phase);
  m.show("fight");
  if (m.flow->runInProgress() && inFight && !m.options.seed) m.flow->continueRun();
  else rules::rideToFirstOutlaw(*m.flow, m.options.seed.value_or(rules::seedFromTime(m.options.now ? m.options.now() : 0)),
                                m.options.trophy);
  m.storesChanged();
}

GameApp::~GameApp() {
  Impl& m = *impl_;
  m.client.setKeyHandler({});
  m.client.screens().setScreens({});
  for (auto it = m.removers.rbegin(); it != m.removers.rend(); ++it) (*it)();
  m.screen.reset();
}

const std::string& GameApp::screen() const { return impl_->screenName; }

FightApp* GameApp::fight() {
  auto* f = dynamic_cast<FightScreen*>(impl_->screen.get());
  return f ? &f->app : nullptr;
}

std::string GameApp::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"screen\":" + platform::jsonString(m.screenName);
  out += ",\"phase\":" + platform::jsonString(m.run().phase);
  out += ",\"coins\":" + std::to_string(m.run().coins);
  out += ",\"view\":" + (m.screen ? m.screen->state() : std::string("{}"));
  return out + "}";
}

}  // namespace jamboree::view
