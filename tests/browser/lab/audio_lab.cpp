// The audio lab: the web platform's sound on the browser's Web Audio. The
// page gives it a boot handle with (or without) a boot context; the lab adopts
// or closes that context, resumes, and renders a small graph offline so the
// browser test can check the results against the same formulas the headless
// renderer is tested with.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/web/web_audio.hpp"

using namespace jamboree::platform;

namespace {

web::WebAudio g_audio;
std::shared_ptr<AudioContext> g_ctx;
std::vector<std::string> g_states;
int g_resumed = -1;  // -1 no answer yet, 0 refused, 1 running
bool g_adopted = false;
std::string g_offline;  // JSON of the offline measurements, once rendered
std::string g_out;

int risingCrossings(const std::vector<float>& x, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; i++)
    if (x[i - 1] < 0 && x[i] >= 0) n++;
  return n;
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
  double s = 0;
  for (std::size_t i = from; i < to; i++) s += double(x[i]) * x[i];
  return std::sqrt(s / (to - from));
}

}  // namespace

extern "C" {

// mode 0: the engine has no context and adopts the boot one; mode 1: it made its own first.
EMSCRIPTEN_KEEPALIVE int audio_lab_start(int mode) {
  std::shared_ptr<AudioContext> own;
  if (mode == 1) own = g_audio.createContext(LatencyHint::interactive);
  g_ctx = adoptBootContext(g_audio, own);
  g_adopted = mode == 0 && g_ctx != nullptr;
  if (!g_ctx) g_ctx = g_audio.createContext(LatencyHint::interactive);
  if (!g_ctx) return 0;
  g_ctx->onStateChange([](AudioState s) { g_states.push_back(audioStateName(s)); });
  g_ctx->resume([](bool running) { g_resumed = running ? 1 : 0; });
  // A quiet tone, so the clock has something to play.
  auto osc = g_ctx->createOscillator();
  auto g = g_ctx->createGain();
  g.gain().setValue(0.001f);
  osc.connect(g).connect(g_ctx->destination());
  osc.start(0);
  osc.stop(g_ctx->currentTime() + 2);
  return 1;
}

// Left channel: a 440 Hz sine for 1 s, then a constant through a gain ramp;
// right channel: a constant panned to 0.3.
EMSCRIPTEN_KEEPALIVE void audio_lab_offline() {
  const float rate = 48000;
  auto ctx = g_audio.createOfflineContext(2, 96000, rate);
  if (!ctx) {
    g_offline = "{\"error\":\"no offline context\"}";
    return;
  }
  auto merge = ctx->createGain();
  merge.connect(ctx->destination());
  auto osc = ctx->createOscillator();
  osc.frequency().setValue(440);
  auto left = ctx->createStereoPanner();
  left.pan().setValue(-1);
  osc.connect(left).connect(merge);
  osc.start(0);
  osc.stop(1);
  auto ones = ctx->createBufferSource();
  ones.setBuffer(ctx->createBuffer({std::vector<float>(128, 1.0f)}, rate));
  ones.setLoop(true);
  auto ramp = ctx->createGain();
  ramp.gain().setValueAtTime(0, 0).setValueAtTime(0, 1).linearRampToValueAtTime(1, 1.5).setTargetAtTime(0, 1.5, 0.1);
  ones.connect(ramp).connect(left);
  ones.start(0);
  auto hiss = ctx->createOscillator();
  hiss.frequency().setValue(8000);
  auto lp = ctx->createBiquadFilter();
  lp.frequency().setValue(1000);
  auto right = ctx->createStereoPanner();
  right.pan().setValue(1);
  hiss.connect(lp).connect(right).connect(merge);
  hiss.start(0);
  ctx->startRendering([ctx](AudioBuffer b) {
    if (!b) {
      g_offline = "{\"error\":\"render failed\"}";
      return;
    }
    auto l = b.getChannelData(0), r = b.getChannelData(1);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"length\":%d,\"crossings\":%d,\"sineRms\":%.5f,\"rampQuarter\":%.5f,\"rampEnd\":%.5f,"
                  "\"target\":%.5f,\"lowpassDb\":%.3f}",
                  b.length(), risingCrossings(l, 0, 48000), rms(l, 0, 48000), l[48000 + 12000], l[72000],
                  l[72000 + 4800], 20 * std::log10(rms(r, 24000, 48000) * std::sqrt(2.0)));
    g_offline = buf;
  });
}

EMSCRIPTEN_KEEPALIVE const char* audio_lab_state() {
  char buf[256];
  std::string states;
  for (auto& s : g_states) states += (states.empty() ? "\"" : ",\"") + s + "\"";
  std::snprintf(buf, sizeof buf, "{\"state\":\"%s\",\"time\":%.4f,\"rate\":%.0f,\"resumed\":%d,\"adopted\":%s,",
                g_ctx ? audioStateName(g_ctx->state()) : "none", g_ctx ? g_ctx->currentTime() : 0.0,
                g_ctx ? g_ctx->sampleRate() : 0.0f, g_resumed, g_adopted ? "true" : "false");
  g_out = buf;
  g_out += "\"states\":[" + states + "],\"offline\":" + (g_offline.empty() ? "null" : g_offline) + "}";
  return g_out.c_str();
}

}  // extern "C"
