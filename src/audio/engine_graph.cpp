/*
 * Builds the audio node graph that sound effects and music share, and hands its entry points back
 * in an AudioEngine. Sources are joined to sfx, a reverb send or duck; the signal then passes one
 * of the two gates and the limiter. The reverb impulses and the shared noise are drawn from the
 * caller's random function during the build, so changing the order of the steps changes what a
 * seeded function produces.
 */
#include "audio/engine_graph.hpp"

#include <cmath>

namespace jamboree::audio {

const pa::GainNode& AudioEngine::space(std::string_view name) const {
  if (name == "hall") return hall;
  if (name == "canyon") return canyon;
  return room;
}

std::vector<std::vector<float>> reverbImpulse(double seconds, double preDelay, double brightness, float rate,
                                              const std::function<double()>& random) {
  // At least one sample, so a very short length still gives a buffer with something in it.
  const int n = std::max(1, static_cast<int>(std::lround(seconds * rate)));
  std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<std::size_t>(n), 0.0f));
  for (auto& ch : out) {
    double s = 0;
    for (int i = static_cast<int>(preDelay * rate); i < n; i++) {
      const double k = double(i) / n;
      const double r = random() * 2 - 1;
      // A one-pole low-pass whose step shrinks as k grows, so the tail gets darker: at a
      // brightness of 0.75 it falls from about 0.75 to about 0.05. A brightness under 0.7 would
      // turn it negative near the end.
      s += (r - s) * (brightness - 0.7 * k);
      ch[static_cast<std::size_t>(i)] = static_cast<float>(s * std::pow(1 - k, 2.6));
    }
    for (int e = 0; e < 6; e++) {
      // The six reflections land 6 to 70 ms after the pre-delay, each weaker than the one drawn
      // before, from 0.9 down to 0.3. Any past the end of a short impulse are dropped.
      const int at = static_cast<int>(std::floor((preDelay + 0.006 + random() * 0.064) * rate));
      const double sign = random() < 0.5 ? -1 : 1;
      if (at >= 0 && at < n) ch[static_cast<std::size_t>(at)] += static_cast<float>(sign * (0.9 - 0.12 * e));
    }
  }
  return out;
}

AudioEngine buildEngineGraph(std::shared_ptr<pa::AudioContext> ctx, const std::function<double()>& random) {
  AudioEngine e = buildEngineGraph(*ctx, random);
  e.ctx = std::move(ctx);
  return e;
}

AudioEngine buildEngineGraph(pa::BaseAudioContext& c, const std::function<double()>& random) {
  AudioEngine e;
  const float rate = c.sampleRate();

  auto limiter = c.createDynamicsCompressor();
  limiter.threshold().setValue(-1.5f);
  limiter.knee().setValue(0);
  limiter.ratio().setValue(20);
  limiter.attack().setValue(0.001f);
  limiter.release().setValue(0.12f);
  e.master = c.createGain();
  e.master.gain().setValue(1);
  limiter.connect(e.master).connect(c.destination());

  e.soundGate = c.createGain();
  e.musicGate = c.createGain();
  e.soundGate.gain().setValue(0);
  e.musicGate.gain().setValue(0);
  e.soundGate.connect(limiter);
  e.musicGate.connect(limiter);

  e.sfx = c.createGain();
  auto highPass = c.createBiquadFilter();
  highPass.setType(pa::FilterType::highpass);
  highPass.frequency().setValue(32);
  highPass.Q().setValue(0.7f);
  auto busComp = c.createDynamicsCompressor();
  busComp.threshold().setValue(-14);
  busComp.knee().setValue(6);
  busComp.ratio().setValue(3);
  busComp.attack().setValue(0.003f);
  busComp.release().setValue(0.15f);
  e.sfx.connect(highPass).connect(busComp).connect(e.soundGate);

  auto convolver = [&](double seconds, double preDelay, double brightness) {
    auto conv = c.createConvolver();
    conv.setBuffer(c.createBuffer(reverbImpulse(seconds, preDelay, brightness, rate, random), rate));
    conv.connect(e.soundGate);
    return conv;
  };
  e.room = c.createGain();
  e.room.connect(convolver(1.1, 0.012, 0.75));
  e.hall = c.createGain();
  e.hall.connect(convolver(2.6, 0.028, 0.92));

  // The canyon: straight into the hall, and an echo that darkens as it repeats.
  e.canyon = c.createGain();
  e.canyon.connect(e.hall);
  auto echo = c.createDelay(1.0);
  echo.delayTime().setValue(0.21f);
  auto dark = c.createBiquadFilter();
  dark.setType(pa::FilterType::lowpass);
  dark.frequency().setValue(2400);
  auto feedback = c.createGain();
  feedback.gain().setValue(0.36f);
  // Each trip round the loop adds 0.21 s and multiplies by 0.36. That is below 1, so the echo dies
  // away: leaving the filter aside, echoOut gives 0.8, then 0.288, then about 0.104.
  e.canyon.connect(echo).connect(dark).connect(feedback).connect(echo);
  auto echoOut = c.createGain();
  echoOut.gain().setValue(0.8f);
  dark.connect(echoOut);
  echoOut.connect(e.soundGate);
  echoOut.connect(e.hall);

  e.duck = c.createGain();
  e.muffle = c.createBiquadFilter();
  e.muffle.setType(pa::FilterType::lowpass);
  // Open at rest; AudioSystem::muffleFor lowers it and brings it back to this value.
  e.muffle.frequency().setValue(20000);
  e.muffle.Q().setValue(0.9f);
  e.music = c.createGain();
  e.duck.connect(e.muffle).connect(e.music).connect(e.musicGate);

  std::vector<float> noise(static_cast<std::size_t>(2 * rate));
  for (float& x : noise) x = static_cast<float>(random() * 2 - 1);
  e.noise = c.createBuffer({std::move(noise)}, rate);
  return e;
}

}  // namespace jamboree::audio
