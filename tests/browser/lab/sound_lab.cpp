// The sound lab: the game's sound system on the browser's Web Audio. It
// plays every sound through the engine, renders every sound offline in the
// browser to time the synthesis, and reports what happened, for the browser
// tests in tests/browser.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <string>

#include "audio/audio_system.hpp"
#include "audio/baked_sprites.hpp"
#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "platform/json_text.hpp"
#include "platform/web/web_platform.hpp"

using namespace jamboree;

namespace {

std::unique_ptr<platform::web::WebPlatform> g_platform;
std::unique_ptr<audio::AudioSystem> g_sound;
std::string g_errors;
int g_played = 0, g_paths[5] = {0, 0, 0, 0, 0};
int g_rendered = 0;
double g_renderedSeconds = 0, g_renderMs = 0;
std::string g_out;
std::string g_silent, g_clipped, g_missing;  // JSON lists of ids and sample names

void listed(std::string& list, const std::string& what) {
  if (!list.empty()) list += ",";
  platform::appendJsonString(list, what);
}

void error(const std::string& what) {
  if (!g_errors.empty()) g_errors += ",";
  platform::appendJsonString(g_errors, what);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int sound_lab_start() {
  try {
    content::registerEmbeddedDocuments();
    g_platform = std::make_unique<platform::web::WebPlatform>(false);
    // Seeded, so the noise every take is rendered with, and with it each
    // sound's peak, is the same from one run of the checks to the next.
    g_sound = std::make_unique<audio::AudioSystem>(
        *g_platform, content::gameContent(), audio::bakedSprites(),
        [gen = std::mt19937(20261214)]() mutable { return std::uniform_real_distribution<double>(0, 1)(gen); });
    return 1;
  } catch (const std::exception& e) {
    error(e.what());
    return 0;
  }
}

EMSCRIPTEN_KEEPALIVE void sound_lab_unlock() {
  try {
    g_sound->applyAudioSettings({});
    g_sound->unlockAudio();
  } catch (const std::exception& e) {
    error(e.what());
  }
}

// Plays every sound once, `gapMs` apart, at pitch steps that walk up and down.
EMSCRIPTEN_KEEPALIVE void sound_lab_play_all(int gapMs) {
  int i = 0;
  for (const auto& [id, record] : content::gameContent().sounds) {
    const double delay = i * gapMs / 1000.0;
    const double pitch = g_sound->scaleStep(id, (i % 5) - 2);
    i++;
    try {
      audio::SoundCall call;
      call.pitch = pitch;
      call.delay = delay;
      if (i % 3 == 0) call.pan = (i % 7) / 3.5 - 1;
      const audio::SoundPath path = g_sound->playSound(id, call);
      g_paths[static_cast<int>(path)]++;
      g_played++;
    } catch (const std::exception& e) {
      error(id + ": " + e.what());
    }
  }
}

// Renders every variant of every sound offline in the browser with its
// samples, one after the other: times the synthesis and notes sounds that
// come out silent or clipped, and samples that did not load.
EMSCRIPTEN_KEEPALIVE void sound_lab_render_all() {
  auto ids = std::make_shared<std::vector<std::string>>(content::gameContent().sounds.ids());
  auto next = std::make_shared<std::function<void(std::size_t)>>();
  *next = [ids, next](std::size_t i) {
    if (i >= ids->size()) return;
    const auto& s = *content::gameContent().sounds.find((*ids)[i]);
    const auto names = audio::sampleNames(s);
    g_sound->samples()->ensure(names, [next, i, &s, names] {
      for (const auto& name : names)
        if (!g_sound->samples()->get(name)) listed(g_missing, name);
      audio::SynthKit kit;
      kit.noise = g_sound->engine()->noise;
      kit.random = [] { return 0.5; };
      kit.sample = [](const std::string& name) { return g_sound->samples()->get(name); };
      const auto began = std::chrono::steady_clock::now();
      audio::renderTakes(g_platform->audio(), s, 0, 1, 48000, kit, [began, next, i, &s](audio::RenderedTakes t) {
        g_renderMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        if (!t.buffer) {
          error(s.id + ": render failed");
        } else {
          g_rendered++;
          g_renderedSeconds += t.buffer.duration();
          // Takes render before the sound's own level; players hear them at it.
          float peak = 0;
          for (int c = 0; c < t.buffer.numberOfChannels(); c++)
            for (float x : t.buffer.getChannelData(c)) peak = std::max(peak, std::abs(x));
          peak *= static_cast<float>(std::pow(10.0, s.gain / 20));
          if (peak < 0.001f) listed(g_silent, s.id);
          if (peak > 1.0f) listed(g_clipped, s.id);
        }
        (*next)(i + 1);
      });
    });
  };
  (*next)(0);
}

EMSCRIPTEN_KEEPALIVE const char* sound_lab_state() {
  char buf[512];
  auto* engine = g_sound ? g_sound->engine() : nullptr;
  std::snprintf(buf, sizeof buf,
                "{\"state\":\"%s\",\"time\":%.4f,\"played\":%d,\"baked\":%d,\"direct\":%d,\"rendered\":%d,\"live\":%d,"
                "\"none\":%d,\"cache\":%zu,\"renders\":%d,\"renderedSeconds\":%.3f,\"renderMs\":%.1f,",
                engine ? platform::audioStateName(engine->ctx->state()) : "none",
                engine ? engine->ctx->currentTime() : 0.0, g_played, g_paths[1], g_paths[2], g_paths[3], g_paths[4],
                g_paths[0], g_sound ? g_sound->renderCache().size() : 0, g_rendered, g_renderedSeconds, g_renderMs);
  g_out = buf;
  g_out += "\"silent\":[" + g_silent + "],\"clipped\":[" + g_clipped + "],\"missingSamples\":[" + g_missing + "],";
  g_out += "\"errors\":[" + g_errors + "]}";
  return g_out.c_str();
}

}  // extern "C"
