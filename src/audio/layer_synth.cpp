/*
 * Builds a small audio graph for each layer of a sound record and schedules it on the context's
 * clock. synthesizeLayers turns a layer's milliseconds into a start t0 and a length d in seconds,
 * then hands them to the sample, noise or tone builder. The noise and tone builders share the
 * envelope, tremolo and glide helpers and wire their nodes from the destination back to the
 * source. Only the drive curves outlive a call, in a locked table.
 */
#include "audio/layer_synth.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace jamboree::audio {
namespace {

// Stands in for silence, since an exponential ramp can neither start from nor reach zero.
constexpr float kFloor = 0.0001f;

float f(double x) { return static_cast<float>(x); }

// A value that starts at `from` and, when `to` differs, glides exponentially to it at `end`.
void glide(const pa::AudioParam& p, double from, std::optional<double> to, double start, double end) {
  pa::AudioParam param = p;
  param.setValueAtTime(f(from), start);
  if (to && *to != from) param.exponentialRampToValueAtTime(f(*to), end);
}

// A gain swinging between 1 − depth and 1 at `hz`, ahead of the envelope.
pa::AudioNode tremolo(pa::BaseAudioContext& ctx, const content::SoundLayer& l, const pa::AudioNode& into, double t0,
                      double stopAt) {
  if (l.tremoloHz <= 0 || l.tremoloDepth <= 0) return into;
  auto trem = ctx.createGain();
  // The oscillator adds ±depth/2 to this resting gain: a depth of 0.4 gives 0.8 ± 0.2, a swing
  // from 0.6 to 1.
  trem.gain().setValue(f(1 - l.tremoloDepth / 2));
  auto lfo = ctx.createOscillator();
  lfo.frequency().setValue(f(l.tremoloHz));
  auto depth = ctx.createGain();
  depth.gain().setValue(f(l.tremoloDepth / 2));
  lfo.connect(depth);
  depth.connect(trem.gain());
  lfo.start(t0);
  lfo.stop(stopAt);
  trem.connect(into);
  return trem;
}

// The tone and noise envelope: a linear rise, then an exponential fall to silence at d.
pa::GainNode envelope(pa::BaseAudioContext& ctx, const content::SoundLayer& l, double t0, double d,
                      const pa::AudioNode& destination) {
  auto env = ctx.createGain();
  // The attack is in milliseconds and capped at 90% of d, so the peak comes before the end: a 50
  // ms attack in a 0.02 s layer peaks at 0.018 s.
  env.gain()
      .setValueAtTime(kFloor, t0)
      .linearRampToValueAtTime(f(std::max<double>(l.volume, kFloor)), t0 + std::min(l.attack / 1000, 0.9 * d))
      .exponentialRampToValueAtTime(kFloor, t0 + d);
  env.connect(destination);
  return env;
}

void sampleLayer(pa::BaseAudioContext& ctx, const content::SoundLayer& l, const LayerPlan& plan, double t0,
                 double d, const pa::AudioNode& destination, const SynthKit& kit) {
  if (l.files.empty() || !kit.sample) return;
  const auto count = static_cast<int>(l.files.size());
  // The second modulo keeps a negative sum in range: with three files, variant −1 and strike 0
  // give −1, then 2, the last file.
  const std::string& name = l.files[static_cast<std::size_t>(((plan.variant + l.strike) % count + count) % count)];
  pa::AudioBuffer buffer = kit.sample(name);
  if (!buffer) return;
  auto src = ctx.createBufferSource();
  src.setBuffer(buffer);
  if (plan.loop) src.setLoop(true);
  // Dividing by keyFactor takes the key shift back out: pitch 1.5 with keyFactor 1.2 plays an
  // untuned sample at 1.25 times its rate.
  const double factor = l.tuned ? plan.pitch : plan.pitch / plan.keyFactor;
  glide(src.playbackRate(), l.rate * factor,
        l.rateTo ? std::optional<double>(*l.rateTo * factor) : std::nullopt, t0, t0 + d);
  auto level = ctx.createGain();
  level.gain().setValueAtTime(f(l.volume), t0);
  if (!plan.loop) {
    // Holds the level so the ramp to zero covers only the last 30 ms and not the whole sample; a
    // layer shorter than that fades from its start.
    level.gain().setValueAtTime(f(l.volume), t0 + std::max(0.0, d - 0.03));
    level.gain().linearRampToValueAtTime(0, t0 + d);
  }
  level.connect(destination);
  if (l.cutoff) {
    auto lp = ctx.createBiquadFilter();
    lp.setType(pa::FilterType::lowpass);
    lp.frequency().setValue(f(*l.cutoff));
    src.connect(lp).connect(level);
  } else {
    src.connect(level);
  }
  src.start(t0);
  src.stop(t0 + d + 0.01 + (plan.loop ? 0.12 : 0));
}

void noiseLayer(pa::BaseAudioContext& ctx, const content::SoundLayer& l, const LayerPlan& plan, double t0, double d,
                const pa::AudioNode& destination, const SynthKit& kit) {
  if (!kit.noise) return;
  const double stopAt = t0 + d + 0.05;
  auto env = envelope(ctx, l, t0, d, destination);
  pa::AudioNode into = tremolo(ctx, l, env, t0, stopAt);
  auto filter = ctx.createBiquadFilter();
  filter.setType(l.filter == "lowpass"    ? pa::FilterType::lowpass
                 : l.filter == "highpass" ? pa::FilterType::highpass
                                          : pa::FilterType::bandpass);
  filter.Q().setValue(f(l.q));
  glide(filter.frequency(), l.hz * plan.pitch, l.to ? std::optional<double>(*l.to * plan.pitch) : std::nullopt, t0,
        t0 + d);
  filter.connect(into);
  auto src = ctx.createBufferSource();
  src.setBuffer(kit.noise);
  src.setLoop(true);
  src.connect(filter);
  // A random start keeps repeated hits from sharing the same stretch of noise; looping covers a
  // layer that runs past the buffer's end.
  const double offset = kit.random ? kit.random() * std::min(1.5, kit.noise.duration()) : 0;
  src.start(t0, offset);
  src.stop(stopAt);
}

void toneLayer(pa::BaseAudioContext& ctx, const content::SoundLayer& l, const LayerPlan& plan, double t0, double d,
               const pa::AudioNode& destination) {
  const double stopAt = t0 + d + 0.05;
  auto env = envelope(ctx, l, t0, d, destination);
  pa::AudioNode into = tremolo(ctx, l, env, t0, stopAt);
  // Each stage connects to `into` and then replaces it, so the last one built comes first in the
  // signal: oscillators, drive, lowpass, tremolo, envelope.
  if (l.cutoff) {
    auto lp = ctx.createBiquadFilter();
    lp.setType(pa::FilterType::lowpass);
    lp.Q().setValue(f(l.q));
    glide(lp.frequency(), *l.cutoff, l.cutoffTo, t0, t0 + d);
    lp.connect(into);
    into = lp;
  }
  if (l.drive > 0) {
    auto shaper = ctx.createWaveShaper();
    shaper.setCurve(driveCurve(l.drive));
    shaper.setOversample(pa::Oversample::x2);
    shaper.connect(into);
    into = shaper;
  }
  const auto type = l.wave == "square"     ? pa::OscillatorType::square
                    : l.wave == "sawtooth" ? pa::OscillatorType::sawtooth
                    : l.wave == "triangle" ? pa::OscillatorType::triangle
                                           : pa::OscillatorType::sine;
  // A detune of 10 cents becomes two oscillators at −5 and +5, centred on the written pitch. Each
  // then goes in at half gain, so the pair peaks no higher than one.
  std::vector<double> detunes = l.detune > 0 ? std::vector<double>{-l.detune / 2, l.detune / 2} : std::vector<double>{0};
  pa::GainNode vibrato;
  if (l.vibratoHz > 0 && l.vibratoCents > 0) {
    auto lfo = ctx.createOscillator();
    lfo.frequency().setValue(f(l.vibratoHz));
    vibrato = ctx.createGain();
    vibrato.gain().setValue(f(l.vibratoCents));
    lfo.connect(vibrato);
    lfo.start(t0);
    lfo.stop(stopAt);
  }
  pa::AudioNode sum = into;
  if (detunes.size() > 1) {
    auto half = ctx.createGain();
    half.gain().setValue(0.5f);
    half.connect(into);
    sum = half;
  }
  for (double cents : detunes) {
    auto osc = ctx.createOscillator();
    osc.setType(type);
    glide(osc.frequency(), l.hz * plan.pitch, l.to ? std::optional<double>(*l.to * plan.pitch) : std::nullopt, t0,
          t0 + d);
    if (cents != 0) osc.detune().setValue(f(cents));
    if (vibrato) vibrato.connect(osc.detune());
    osc.connect(sum);
    osc.start(t0);
    osc.stop(stopAt);
  }
}

}  // namespace

// Callers may keep the reference: map entries stay in place when others are added, and none is
// erased.
const std::vector<float>& driveCurve(double drive) {
  static std::mutex lock;
  static std::map<double, std::vector<float>> curves;
  std::lock_guard<std::mutex> hold(lock);
  auto it = curves.find(drive);
  if (it != curves.end()) return it->second;
  const double k = 1 + 9 * drive;
  std::vector<float> curve(1024);
  for (int i = 0; i < 1024; i++) {
    const double t = i / 1023.0 * 2 - 1;
    // Dividing by tanh(k) puts the ends of the curve at −1 and 1 whatever the drive, so more drive
    // bends the middle and full scale stays full scale.
    curve[static_cast<std::size_t>(i)] = f(std::tanh(k * t) / std::tanh(k));
  }
  return curves.emplace(drive, std::move(curve)).first->second;
}

void synthesizeLayers(pa::BaseAudioContext& ctx, const content::SoundRecord& sound, const LayerPlan& plan,
                      const pa::AudioNode& destination, const SynthKit& kit) {
  for (const content::SoundLayer& l : sound.layers) {
    // timeScale stretches the length but not the offset: at 200, ms 100 and timeScale 2 start 0.2
    // s in and last 0.2 s.
    const double t0 = plan.start + l.at / 1000;
    const double d = l.ms * plan.timeScale / 1000;
    if (l.kind == "sample") {
      sampleLayer(ctx, l, plan, t0, d, destination, kit);
    } else if (l.kind == "noise") {
      noiseLayer(ctx, l, plan, t0, d, destination, kit);
    } else {
      toneLayer(ctx, l, plan, t0, d, destination);
    }
  }
}

// Names come in order of first appearance; the set only tells repeats apart.
std::vector<std::string> sampleNames(const content::SoundRecord& sound) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const content::SoundLayer& l : sound.layers)
    for (const std::string& n : l.files)
      if (seen.insert(n).second) names.push_back(n);
  return names;
}

}  // namespace jamboree::audio
