// The game module's entry point on the web: the boot module loads this
// module and calls start() with its boot handle (client_start.js).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "content/catalog.hpp"
#include "platform/json_text.hpp"
#include "platform/web/page.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/game_session.hpp"
#include "screens/gallery.hpp"
#include "screens/shared/elements.hpp"
#include "view/art_sheet_entry.hpp"
#include "view/fight/fight_app.hpp"
#include "view/game/game_app.hpp"
#include "view/map/map_art.hpp"
#include "view/web_entry.hpp"
#include "web/web_distribution.hpp"

namespace {
jamboree::view::WebClient g_game;
std::unique_ptr<jamboree::screens::Gallery> g_gallery;
std::unique_ptr<jamboree::view::GameApp> g_app;
std::string g_galleryState, g_fightState, g_gameState;
std::function<void()> g_webWatch;

// The offline copy, updates, the install offer, the back button, the wake
// lock and fullscreen (nothing in the desktop host).
void startWebDistribution(jamboree::view::GameApp& app, jamboree::view::Client& client) {
  jamboree::web::WebDistributionOptions w;
  w.back = [&app] { app.closePanel(); };
  w.holdBack = [&app] { return app.panelOpen(); };
  w.inRun = [&app] { return app.inRun(); };
  w.pressStart = [&app] { return app.pressStart(); };
  w.artPages = client.art().artPages();
  w.titleShown = [](std::function<void()> fn) { jamboree::platform::web::boot::onShown(std::move(fn)); };
  g_webWatch = app.onChange([] { jamboree::web::changed(); });
  // What the distribution learns reaches the settings' extras through the UI store.
  jamboree::rules::GameSession& session = app.session();
  jamboree::web::setWebPublisher([&session](const jamboree::web::WebStatus& s) {
    jamboree::rules::UiState::Patch p;
    p.offline = jamboree::rules::OfflineStatus{s.offline.state, s.offline.done, s.offline.total};
    if (s.update) p.update = jamboree::rules::UpdateStatus{s.update->state, s.update->version, s.update->build,
                                                           s.update->done, s.update->total};
    else p.update = std::optional<jamboree::rules::UpdateStatus>{};
    p.installable = s.installable;
    p.updateCheck = s.updateCheck.empty() ? std::nullopt : std::optional<std::string>(s.updateCheck);
    session.ui().setState(p);
  });
  jamboree::web::startWebDistribution(std::move(w));
}

// The settings' web extras are the distribution's own actions (none in the desktop host).
jamboree::view::WebExtrasActions webExtras() {
  return {.startOfflineDownload = [] { jamboree::web::startOfflineDownload(); },
          .checkForUpdate = [](bool force) { jamboree::web::checkForUpdate(force); },
          .applyUpdate = [] { jamboree::web::applyUpdate(); },
          .dismissUpdate = [] { jamboree::web::dismissUpdate(); },
          .promptInstall = [] { jamboree::web::promptInstall(); }};
}

// ?seed=N starts a new run from that seed (tests and shared runs).
std::optional<std::int32_t> seedParameter() {
  const std::string s = jamboree::platform::web::queryParameter("seed");
  if (s.empty()) return std::nullopt;
  try {
    return static_cast<std::int32_t>(std::stoll(s));
  } catch (const std::exception&) {
    jamboree::platform::web::logError("seed: \"" + s + "\" is not a whole number; the run takes its seed from the clock");
    return std::nullopt;
  }
}

// The stored settings' sound switches and levels (the defaults when none are stored or they do not read).
jamboree::audio::AudioSettings storedAudioSettings(jamboree::platform::KeyValueStore& storage) {
  jamboree::rules::Settings s;
  try {
    if (auto text = storage.get(jamboree::rules::kSettingsKey))
      s = jamboree::rules::settingsFromJson(jamboree::rules::Json::parse(*text));
  } catch (const std::exception&) {
  }
  return {s.music, s.sounds, s.musicLevel, s.soundLevel};
}
}

extern "C" EMSCRIPTEN_KEEPALIVE int jamboree_start() {
  if (g_game.client) return 0;  // the client starts once per page load
  try {
    // Every content record is built and checked before anything else; a
    // problem stops the start with all of the failing document's messages.
    jamboree::content::gameContent();
    if (jamboree::view::artSheetWanted()) {
      // The art contact sheet instead of the game (a page for judging the art).
      g_game = jamboree::view::makeWebClient(jamboree::view::artSheetSet());
      jamboree::view::startArtSheet(g_game);
      return 0;
    }
    g_game = jamboree::view::makeWebClient();
    auto* client = g_game.client.get();
    client->sound().applySettings(storedAudioSettings(g_game.platform->storage()));
    // ?gallery shows every shared prefab and element instead of the game.
    const bool gallery = !jamboree::platform::web::queryParameter("gallery").empty();
    jamboree::screens::registerSharedElements({[client, gallery](const std::string& name) {
                                                 // The gallery leaves a picture not yet drawn blank.
                                                 try {
                                                   return client->art().picture(name);
                                                 } catch (const std::exception&) {
                                                   if (!gallery) throw;
                                                   return std::make_shared<jamboree::render::Texture>(0.0f, 0.0f);
                                                 }
                                               },
                                               [](const std::string& mode) {
                                                 return jamboree::screens::radarMetrics(
                                                     jamboree::content::gameContent(), mode);
                                               }});
    jamboree::view::registerMapElements();
    g_game.client->start(jamboree::view::webBootHooks(), [client, gallery] {
      if (gallery) {
        g_gallery = std::make_unique<jamboree::screens::Gallery>(*client);
        return;
      }
      jamboree::view::GameAppOptions o;
      o.seed = seedParameter();
      // ?seed=N alone rides straight to the first outlaw (the fight's tests);
      // with &start=title the title shows first and new runs take that seed.
      o.straightToFight = jamboree::platform::web::queryParameter("start") != "title";
      o.trophy = jamboree::platform::web::queryParameter("trophy");
      o.now = [] { return static_cast<std::int64_t>(emscripten_date_now()); };
      o.pressGate = !jamboree::view::webBootHooks().desktop;
      o.desktop = jamboree::view::webBootHooks().desktop;
      if (!o.desktop) o.webExtras = webExtras();
      o.soundRunning = [client] {
        if (!client->hasSound()) return false;
        auto* engine = client->sound().system().engine();
        return engine && std::string(jamboree::platform::audioStateName(engine->ctx->state())) == "running";
      };
      // ?still=1 holds the screens' clock from the start (reference screenshots).
      o.still = !jamboree::platform::web::queryParameter("still").empty();
      g_app = std::make_unique<jamboree::view::GameApp>(*client, o);
      startWebDistribution(*g_app, *client);
    });
    return 0;
  } catch (const std::exception& e) {
    // The boot cover stays up; the message names the problem and its fix.
    jamboree::platform::web::logError(e.what());
    return 1;
  }
}

// The gallery's state for the browser tests (JSON; empty without a gallery).
extern "C" EMSCRIPTEN_KEEPALIVE const char* jamboree_gallery_state() {
  g_galleryState = g_gallery ? g_gallery->state() : "";
  return g_galleryState.c_str();
}

// The fight screen's state for the browser tests (JSON; empty without a fight on show).
extern "C" EMSCRIPTEN_KEEPALIVE const char* jamboree_fight_state() {
  g_fightState = g_app ? g_app->fightState() : "";
  return g_fightState.c_str();
}

// The game's state for the browser tests (JSON: the screen on show, the run's
// phase and the screen's own state; empty without a game).
extern "C" EMSCRIPTEN_KEEPALIVE const char* jamboree_game_state() {
  g_gameState = g_app ? g_app->state() : "";
  return g_gameState.c_str();
}

// Holds (1) or frees (0) the screens' clock, or moves it on by `seconds` (2), for reference screenshots.
extern "C" EMSCRIPTEN_KEEPALIVE void jamboree_game_clock(int mode, double seconds) {
  if (!g_app) return;
  if (mode == 2) g_app->advance(seconds);
  else g_app->holdClock(mode == 1);
}

// Stops (1) or frees (0) the fight's clocks, or moves them on by `seconds` (2), for reference screenshots.
extern "C" EMSCRIPTEN_KEEPALIVE void jamboree_fight_clock(int mode, double seconds) {
  auto* fight = g_app ? g_app->fight() : nullptr;
  if (!fight) return;
  if (mode == 2) fight->advance(seconds);
  else fight->holdClock(mode == 1);
}

// The sound's state for the browser tests (JSON): the audio context, the
// mood, whether a hush flag holds the music, where the music plays, and the
// last sounds the game asked for with the way each went ("none" while sounds
// are off or the engine sleeps).
extern "C" EMSCRIPTEN_KEEPALIVE const char* jamboree_sound_state() {
  static std::string out;
  if (!g_game.client || !g_game.client->hasSound()) return "{}";
  auto& sound = g_game.client->sound();
  auto* engine = sound.system().engine();
  out = std::string("{\"context\":\"") + (engine ? jamboree::platform::audioStateName(engine->ctx->state()) : "none") +
        "\",\"mood\":\"" + sound.music().mood() + "\",\"hushed\":" + (sound.music().hushed() ? "true" : "false");
  if (auto at = sound.music().position())
    out += ",\"playing\":\"" + at->mood + "\",\"s\":" + std::to_string(at->s);
  static const char* const paths[] = {"none", "baked", "direct", "rendered", "live"};
  out += ",\"playedCount\":" + std::to_string(sound.playedCount()) + ",\"played\":[";
  bool first = true;
  for (const auto& p : sound.played()) {
    out += std::string(first ? "" : ",") + "{\"id\":" + jamboree::platform::jsonString(p.id) +
           ",\"pitch\":" + std::to_string(p.pitch) + ",\"path\":\"" + paths[static_cast<int>(p.path)] + "\"}";
    first = false;
  }
  out += "]}";
  return out.c_str();
}

// Times the UI engine on the card list (for tests/bench/ui_bench.mjs).
extern "C" EMSCRIPTEN_KEEPALIVE const char* jamboree_ui_bench(int runs) {
  static std::string out;
  out = g_game.client ? jamboree::screens::measureCardList(*g_game.client, runs) : "";
  return out.c_str();
}
