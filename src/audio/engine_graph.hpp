// The audio engine's fixed graph: the effects bus with its compressor, the
// three reverb spaces, the music path (duck, muffle, music level), the two
// level gates and the master limiter. Every sound and the music player
// connect into it; nothing else is built on the output.
//
//   sounds ─ sfx ─ high-pass ─ bus compressor ─┐
//   sends ─ room / hall / canyon (echo) ───────┤ soundGate ─┐
//   music ─ duck ─ muffle ─ music ─────────────── musicGate ─┴ limiter ─ master ─ out
#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "platform/audio.hpp"

namespace jamboree::audio {

namespace pa = jamboree::platform;

struct AudioEngine {
  std::shared_ptr<pa::AudioContext> ctx;
  pa::GainNode sfx;     // where every sound effect goes
  pa::GainNode room;    // reverb sends: a short room,
  pa::GainNode canyon;  // an echo that also feeds the hall,
  pa::GainNode hall;    // and a long hall
  pa::GainNode duck;    // the head of the music path: the music player connects its tracks here
  pa::BiquadFilterNode muffle;
  pa::GainNode music;
  pa::GainNode musicGate, soundGate;  // the settings' levels
  pa::GainNode master;
  pa::AudioBuffer noise;  // two seconds of white noise, mono

  // The send for a sound's `space` ("room", "canyon" or "hall"; room otherwise).
  const pa::GainNode& space(std::string_view name) const;
};

// A reverb impulse: decaying filtered noise with a few early reflections, two
// channels of `seconds` at `rate`. `random` gives values in 0..1.
std::vector<std::vector<float>> reverbImpulse(double seconds, double preDelay, double brightness, float rate,
                                              const std::function<double()>& random);

// Builds the whole graph on a context. The gates start closed (0) until the
// settings are applied.
AudioEngine buildEngineGraph(std::shared_ptr<pa::AudioContext> ctx, const std::function<double()>& random);
// The same graph on any context (an offline one renders what players hear); `ctx` stays empty.
AudioEngine buildEngineGraph(pa::BaseAudioContext& ctx, const std::function<double()>& random);

}  // namespace jamboree::audio
