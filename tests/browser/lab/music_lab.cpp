// The music lab: the music player on the browser's Web Audio with the real
// soundtrack files from dist/audio. The browser test cues tracks (fast, to
// reach a loop's end quickly), reads the reported position, and decodes whole
// tracks to check their length and the join from loop-end to loop-start.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/music/media_player.hpp"
#include "audio/music/track_player.hpp"
#include "content/catalog.hpp"
#include "platform/web/web_platform.hpp"

using namespace jamboree;
using namespace jamboree::platform;

namespace {

std::unique_ptr<web::WebPlatform> g_platform;
std::shared_ptr<AudioContext> g_ctx;
GainNode g_level;
std::unique_ptr<audio::MusicPlayer> g_player;
std::vector<std::string> g_warnings;
std::string g_decoded = "{}";  // JSON: mood -> measurements
std::string g_out;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int music_lab_start() {
  g_platform = std::make_unique<web::WebPlatform>(false);
  g_ctx = g_platform->audio().createContext(LatencyHint::interactive);
  if (!g_ctx) return 0;
  g_ctx->resume();
  g_level = g_ctx->createGain();
  g_level.gain().setValue(0.05f);
  g_level.connect(g_ctx->destination());
  g_player = std::make_unique<audio::TrackPlayer>(
      g_ctx, g_level, g_platform->files(), content::gameContent().soundtrack,
      audio::TrackPlayer::Hooks{{}, [](const std::string& w) { g_warnings.push_back(w); }});
  return 1;
}

// Streams the tracks through media elements from now on (the web's player).
EMSCRIPTEN_KEEPALIVE void music_lab_use_media() {
  g_player = std::make_unique<audio::MediaPlayer>(g_ctx, g_level, *g_platform, content::gameContent().soundtrack,
                                                  [] { return g_platform->audio().createMediaTrack(*g_ctx); });
  g_player->unlock();
}

EMSCRIPTEN_KEEPALIVE void music_lab_cue(const char* mood, double rate, double fadeIn, double fadeOut) {
  std::string m = mood;
  g_player->cue(m.empty() ? std::nullopt : std::optional<std::string>(m), rate, fadeIn, fadeOut);
}

// Fetches and decodes a mood's whole track and measures it: length, level,
// and the sample step across the loop's join against the steps just after
// loop-start (what the music itself does).
EMSCRIPTEN_KEEPALIVE void music_lab_decode(const char* moodText) {
  std::string mood = moodText;
  const auto* track = content::gameContent().soundtrack.find(mood);
  g_platform->files().fetch("/audio/" + track->file, false, [mood, track](FetchResult r) {
    if (!r.ok()) {
      g_warnings.push_back(mood + ": fetch " + std::to_string(r.status));
      return;
    }
    g_ctx->decodeAudioData(std::move(r.bytes), [mood, track](AudioBuffer b, std::string error) {
      if (!b) {
        g_warnings.push_back(mood + ": " + error);
        return;
      }
      double rate = b.sampleRate();
      auto loop = audio::loopSection(*track, b.duration());
      long ls = std::lround(loop.start * rate), le = std::min<long>(std::lround(loop.end * rate), b.length());
      double seam = 0, nearby = 0, peak = 0, sum = 0;
      for (int c = 0; c < b.numberOfChannels(); c++) {
        auto x = b.getChannelData(c);
        seam = std::max(seam, std::abs(double(x[ls]) - x[le - 1]));
        for (long i = ls + 1; i < ls + rate / 100; i++) nearby = std::max(nearby, std::abs(double(x[i]) - x[i - 1]));
        for (float v : x) peak = std::max(peak, std::abs(double(v))), sum += double(v) * v;
      }
      char buf[400];
      std::snprintf(buf, sizeof buf,
                    "\"%s\":{\"duration\":%.6f,\"rate\":%.0f,\"seam\":%.6f,\"nearby\":%.6f,\"peakDb\":%.2f,\"rmsDb\":%.2f}",
                    mood.c_str(), b.duration(), rate, seam, nearby, 20 * std::log10(peak),
                    10 * std::log10(sum / (double(b.length()) * b.numberOfChannels())));
      g_decoded = g_decoded == "{}" ? "{" + std::string(buf) + "}" : g_decoded.substr(0, g_decoded.size() - 1) + "," + buf + "}";
    });
  });
}

EMSCRIPTEN_KEEPALIVE const char* music_lab_state() {
  std::string warnings = "[";
  for (std::size_t i = 0; i < g_warnings.size(); i++) warnings += (i ? "," : "") + quoted(g_warnings[i]);
  warnings += "]";
  std::string position = "null";
  if (auto p = g_player ? g_player->position() : std::nullopt) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "{\"mood\":\"%s\",\"s\":%.6f,\"rate\":%.6f}", p->mood.c_str(), p->s, p->rate);
    position = buf;
  }
  char head[200];
  std::snprintf(head, sizeof head, "{\"state\":\"%s\",\"time\":%.6f,\"loading\":%s,",
                g_ctx ? audioStateName(g_ctx->state()) : "none", g_ctx ? g_ctx->currentTime() : 0.0,
                [] {
                  auto* decoded = dynamic_cast<audio::TrackPlayer*>(g_player.get());
                  return decoded && decoded->loading();
                }() ? "true" : "false");
  g_out = std::string(head) + "\"position\":" + position + ",\"warnings\":" + warnings + ",\"decoded\":" + g_decoded + "}";
  return g_out.c_str();
}

}  // extern "C"
