/*
 * Makes sound effects from text descriptions. parseFoleyList reads the layers, renderFoley builds
 * them as an audio graph in an offline context and returns one mono take, and finishFoley brings
 * that take to its final length, level and rate. The last two must get the same spec, because a
 * looping sound is rendered longer than asked and finishFoley uses up the excess. Variants of a
 * sound differ in pitch and in the random numbers drawn, which are seeded from the name and the
 * variant.
 */
#include "foley.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "content/kdl/kdl.hpp"
#include "platform/headless/audio/headless_audio.hpp"
#include "platform/headless/audio/wav.hpp"
#include "platform/headless/headless.hpp"
#include "samples.hpp"
#include "score.hpp"

namespace scorec {

using namespace jamboree::platform;

// Turns milliseconds for the whole sound into seconds, while layer times stay in milliseconds
// until the render. Syntax errors, unknown layers and sounds without a layer throw; of several
// syntax errors the first is reported.
std::vector<FoleySpec> parseFoleyList(const std::string& source, const std::string& where) {
  auto doc = kdl::parse(source);
  if (!doc.errors.empty())
    throw ScoreError(where + ":" + std::to_string(doc.errors[0].token.startLine.value_or(0)) + ": " + doc.errors[0].message);
  std::vector<FoleySpec> out;
  for (const auto& n : doc.output) {
    if (n.name != "foley" || n.values.empty()) throw ScoreError(where + ": only foley \"name\" nodes");
    auto num = [](const kdl::Node& node, const char* k, double d) {
      const auto* v = node.property(k);
      // A property that is absent or of the wrong type takes the default without a message, so a
      // quoted number counts as not given.
      return v && v->isNumber() ? v->number : d;
    };
    auto str = [](const kdl::Node& node, const char* k, const std::string& d) {
      const auto* v = node.property(k);
      return v && v->isString() ? v->string : d;
    };
    FoleySpec s;
    s.name = n.values[0].string;
    s.variants = static_cast<int>(num(n, "variants", 1));
    s.seconds = num(n, "ms", 500) / 1000;
    s.vary = num(n, "vary", 1.5);
    s.peakDb = num(n, "level", -3);
    s.rate = static_cast<int>(num(n, "rate", kSampleRate));
    const auto* loop = n.property("loop");
    s.loop = loop && loop->isBoolean() && loop->boolean;
    for (const auto& c : n.children) {
      FoleyLayer l;
      if (c.name == "noise") l.kind = FoleyLayer::Kind::noise;
      else if (c.name == "tone") l.kind = FoleyLayer::Kind::tone;
      else if (c.name == "clicks") l.kind = FoleyLayer::Kind::clicks;
      else throw ScoreError(where + ": " + s.name + ": unknown layer \"" + c.name + "\"");
      l.at = num(c, "at", 0);
      l.ms = num(c, "ms", 100);
      // The default attack depends on the layer's kind, so the kind has to be set before this
      // line.
      l.attack = num(c, "attack", l.kind == FoleyLayer::Kind::tone ? 3 : 1);
      l.volume = num(c, "volume", 0.5);
      l.hz = num(c, "hz", 1000);
      l.to = num(c, "to", 0);
      l.q = num(c, "q", 1);
      l.filter = str(c, "filter", "bandpass");
      l.wave = str(c, "wave", "sine");
      l.drive = num(c, "drive", 0);
      l.cutoff = num(c, "cutoff", 0);
      l.repeat = static_cast<int>(num(c, "repeat", 1));
      l.count = static_cast<int>(num(c, "count", 12));
      l.every = num(c, "every", 0);
      l.jitter = num(c, "jitter", 0);
      l.tremoloHz = num(c, "tremolo-hz", 0);
      l.tremoloDepth = num(c, "tremolo-depth", 0);
      l.release = num(c, "release", 0);
      s.layers.push_back(l);
    }
    if (s.layers.empty()) throw ScoreError(where + ": " + s.name + " needs a layer");
    out.push_back(std::move(s));
  }
  return out;
}

// Variants count from 0 in the code and from 1 in file names: variant 0 of three is "name-1". A
// sound with a single variant gets no number.
std::string foleyFileName(const FoleySpec& spec, int variant) {
  return spec.variants > 1 ? spec.name + "-" + std::to_string(variant + 1) : spec.name;
}

namespace {

constexpr float kRate = 44100;
constexpr double kLoopBlendS = 0.5;  // a looping bed renders this much more and blends it into its start

// Names that are not listed fall back to bandpass, and in waveType to sine, without an error.
FilterType filterType(const std::string& name) {
  if (name == "lowpass") return FilterType::lowpass;
  if (name == "highpass") return FilterType::highpass;
  return FilterType::bandpass;
}

OscillatorType waveType(const std::string& name) {
  if (name == "square") return OscillatorType::square;
  if (name == "sawtooth") return OscillatorType::sawtooth;
  if (name == "triangle") return OscillatorType::triangle;
  return OscillatorType::sine;
}

// Level envelope: a linear rise, then an exponential fall to silence at the
// end (over the whole length, or only the last `release` seconds).
void envelope(AudioParam p, double start, double attack, double length, double volume, double release = 0) {
  // Leaves at least a tenth of the length for the fall, even if the attack was given longer than
  // the sound.
  attack = std::min(attack, length * 0.9);
  // Starts and ends at 0.0001 instead of 0 because an exponential ramp cannot reach zero or start
  // from it.
  p.setValueAtTime(0.0001f, start);
  // The rise takes at least half a millisecond, since a jump in level would be heard as a click.
  p.linearRampToValueAtTime(static_cast<float>(volume), start + std::max(attack, 0.0005));
  // A ramp begins at the event before it, so this extra event holds the level until the release.
  // With length 1, attack 0.1 and release 0.3 the sound rises to 0.1, holds to 0.7 and falls to 1.
  // Without it the fall would start at 0.1.
  if (release > 0 && release < length - attack) p.setValueAtTime(static_cast<float>(volume), start + length - release);
  p.exponentialRampToValueAtTime(0.0001f, start + length);
}

void glide(AudioParam p, double from, double to, double start, double length) {
  p.setValueAtTime(static_cast<float>(from), start);
  // A target of 0 means no glide. The exponential ramp changes by equal ratios in equal times,
  // which is heard as an even slide.
  if (to > 0 && to != from) p.exponentialRampToValueAtTime(static_cast<float>(to), start + length);
}

}  // namespace

Audio renderFoley(const FoleySpec& spec, int variant) {
  headless::ManualScheduler scheduler;
  headless::HeadlessAudio audio(scheduler);
  // A looping sound of 2 s renders about 2.55 s: half a second to blend and a little spare. The
  // spare also covers the 0.02 s by which sources outlast their envelopes.
  const int frames = static_cast<int>(std::ceil((spec.seconds + (spec.loop ? kLoopBlendS : 0) + 0.05) * kRate));
  auto ctx = audio.createOfflineContext(1, frames, kRate);
  // The random numbers are drawn in sequence from this one generator, so an added or moved draw
  // changes the ones after it, and with them how existing sounds come out.
  std::mt19937 rng(static_cast<std::uint32_t>(std::hash<std::string>{}(spec.name) + 7919u * variant));
  std::uniform_real_distribution<double> unit(0, 1);
  // Two seconds of noise shared by all bursts. Looping lets a burst run longer than that, and a
  // random offset of up to 1.5 s lets bursts start on different stretches of it.
  std::vector<float> white(static_cast<std::size_t>(kRate * 2));
  for (float& v : white) v = static_cast<float>(unit(rng) * 2 - 1);
  AudioBuffer noise = ctx->createBuffer({white}, kRate);
  // The takes spread over `vary` semitones.
  double spread = spec.variants > 1 ? (double(variant) / (spec.variants - 1) - 0.5) * spec.vary : 0;
  const double pitch = std::pow(2.0, spread / 12);
  auto out = ctx->createGain();
  out.connect(ctx->destination());
  // Holds the node handles until the function returns, so they last through the rendering below.
  std::vector<AudioNode> keep;

  auto noiseBurst = [&](double start, double length, double volume, double attack, const std::string& filter, double hz,
                        double to, double q, const FoleyLayer& l) {
    auto src = ctx->createBufferSource();
    src.setBuffer(noise);
    src.setLoop(true);
    auto f = ctx->createBiquadFilter();
    f.setType(filterType(filter));
    glide(f.frequency(), hz * pitch, to > 0 ? to * pitch : 0, start, length);
    f.Q().setValue(static_cast<float>(q));
    auto env = ctx->createGain();
    envelope(env.gain(), start, attack, length, volume, l.release / 1000);
    src.connect(f).connect(env);
    if (l.tremoloHz > 0 && l.tremoloDepth > 0) {
      auto trem = ctx->createGain();
      // The oscillator swings by half the depth around this base, so the gain peaks at 1 and never
      // boosts. With depth 0.4 the base is 0.8 and the gain moves between 0.6 and 1.
      trem.gain().setValue(static_cast<float>(1 - l.tremoloDepth / 2));
      auto lfo = ctx->createOscillator();
      lfo.frequency().setValue(static_cast<float>(l.tremoloHz));
      auto depth = ctx->createGain();
      depth.gain().setValue(static_cast<float>(l.tremoloDepth / 2));
      lfo.connect(depth);
      depth.connect(trem.gain());
      env.connect(trem).connect(out);
      lfo.start(start);
      lfo.stop(start + length + 0.02);
      keep.insert(keep.end(), {trem, lfo, depth});
    } else {
      env.connect(out);
    }
    src.start(start, unit(rng) * 1.5);
    // Stops just after the envelope has reached its end, so the cut falls where the sound is
    // already near silence.
    src.stop(start + length + 0.02);
    keep.insert(keep.end(), {src, f, env});
  };

  for (const FoleyLayer& l : spec.layers) {
    for (int r = 0; r < l.repeat; r++) {
      // Each repeat starts l.every milliseconds after the one before, and jitter only delays it:
      // at 10, every 50 and jitter 5 put the second between 60 and 65 ms.
      double start = (l.at + r * l.every + unit(rng) * l.jitter) / 1000;
      double length = l.ms / 1000;
      if (l.kind == FoleyLayer::Kind::noise) {
        noiseBurst(start, length, l.volume, l.attack / 1000, l.filter, l.hz, l.to, l.q, l);
      } else if (l.kind == FoleyLayer::Kind::clicks) {
        for (int k = 0; k < l.count; k++) {
          double t = start + unit(rng) * length;
          // Falls from 1 at the start of the scatter to 0.3 at its end, so a click halfway through
          // is scaled by 0.65.
          double fall = 1 - 0.7 * (t - start) / length;  // the scatter thins out
          // Each click is a noise burst of 4 to 14 ms with its own level and filter frequency. It
          // gets a fresh FoleyLayer so that this layer's release and tremolo are not applied to
          // each click.
          noiseBurst(t, 0.004 + unit(rng) * 0.01, l.volume * fall * (0.4 + 0.6 * unit(rng)), 0.0005, l.filter,
                     l.hz * (0.75 + 0.5 * unit(rng)), 0, l.q, FoleyLayer{});
        }
      } else {
        auto osc = ctx->createOscillator();
        osc.setType(waveType(l.wave));
        glide(osc.frequency(), l.hz * pitch, l.to > 0 ? l.to * pitch : 0, start, length);
        // The last node of the chain so far. Drive comes before the low-pass so that the filter
        // can soften the overtones it adds, and the envelope comes last so that the distortion
        // does not change as the sound fades.
        AudioNode chain = osc;
        if (l.drive > 0) {
          auto shaper = ctx->createWaveShaper();
          std::vector<float> curve(1024);
          double k = 1 + 9 * l.drive;
          for (int i = 0; i < 1024; i++) {
            double t = i / 1023.0 * 2 - 1;
            // Dividing by tanh(k) keeps the ends of the curve at -1 and 1 whatever the drive. With
            // drive 1, k is 10 and an input of 0.1 comes out at about 0.76.
            curve[i] = static_cast<float>(std::tanh(k * t) / std::tanh(k));
          }
          shaper.setCurve(curve);
          chain.connect(shaper);
          chain = shaper;
          keep.push_back(shaper);
        }
        if (l.cutoff > 0) {
          auto lp = ctx->createBiquadFilter();
          lp.setType(FilterType::lowpass);
          lp.frequency().setValue(static_cast<float>(l.cutoff));
          chain.connect(lp);
          chain = lp;
          keep.push_back(lp);
        }
        auto env = ctx->createGain();
        envelope(env.gain(), start, l.attack / 1000, length, l.volume, l.release / 1000);
        chain.connect(env);
        env.connect(out);
        osc.start(start);
        osc.stop(start + length + 0.02);
        keep.insert(keep.end(), {osc, env});
      }
    }
  }
  Audio result;
  result.rate = static_cast<int>(kRate);
  // The callback fills result by reference, so result is read only after the scheduler has been
  // advanced. If the callback has not run by then, the channels are still empty and that is an
  // error.
  ctx->startRendering([&](AudioBuffer b) { result.channels = {b.getChannelData(0)}; });
  scheduler.advance(0);
  if (result.channels.empty()) throw ScoreError(spec.name + ": the render did not finish");
  return result;
}

Audio finishFoley(const Audio& take, const FoleySpec& spec) {
  if (spec.loop) {
    // Blend what was rendered past the end into the start, so the file loops
    // without a seam; then level and resample, keeping the full length.
    std::vector<float> x = take.channels[0];
    // Counts at the render rate, not spec.rate, because the blend works on the take before it is
    // resampled.
    const std::size_t n = static_cast<std::size_t>(std::lround(spec.seconds * kRate));
    const std::size_t blend = static_cast<std::size_t>(kLoopBlendS * kRate);
    if (x.size() < n + blend) throw ScoreError(spec.name + ": the render is too short to loop");
    for (std::size_t i = 0; i < blend; i++) {
      double w = double(i) / blend;
      // The first sample becomes x[n], the one that followed x[n - 1] in the render, so the jump
      // from the end back to the start continues the same sound. The weight then moves over to the
      // original start within half a second.
      x[i] = static_cast<float>(w * x[i] + (1 - w) * x[n + i]);
    }
    x.resize(n);
    x = jamboree::platform::headless::resample(x, kRate, spec.rate);
    // Measured after resampling, since interpolation can change the peak. For -3 dB and a peak of
    // 0.5 the gain is 0.708 / 0.5, about 1.42. Silence keeps a gain of 1, which avoids dividing by
    // 0.
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::abs(v));
    float g = peak > 0 ? static_cast<float>(std::pow(10.0, spec.peakDb / 20) / peak) : 1;
    for (float& v : x) v *= g;
    Audio out;
    out.rate = spec.rate;
    out.channels = {std::move(x)};
    return out;
  }
  // Sounds that do not loop share the finishing step of the other samples, so just the fields set
  // here are passed on and the rest keep their defaults.
  SampleSpec s;
  s.name = spec.name;
  s.seconds = spec.seconds;
  s.peakDb = spec.peakDb;
  s.rate = spec.rate;
  return finishSample(take, s);
}

}  // namespace scorec
