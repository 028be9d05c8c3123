/*
 * Renders a graph of audio nodes block by block. renderQuantum pulls the destination; pull first
 * brings a node's sources up to date, mixes their output Buses, works out its parameter values for
 * the block and then calls the node's process, which fills out. The graph owns the nodes in
 * nodes_, keyed by handle, while the links between them are raw pointers held at both ends, so
 * connecting, disconnecting and dropping have to keep inputs and outputs in step. quantum_ is the
 * shared clock: it times events, marks rendered nodes and tells collect how long a node has been
 * quiet.
 */
#include "platform/headless/audio/render_graph.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/headless/audio/convolver.hpp"
#include "platform/headless/audio/dsp.hpp"

namespace jamboree::platform::headless {

namespace {
// Size of the params array, which is indexed by the numeric value of ParamKind, so the highest
// kind in use has to stay below it.
constexpr int kParamKinds = 12;
constexpr float kAudible = 1e-6f;  // about -120 dB
}  // namespace

// A timeline plus the nodes that modulate it. pull refills values before process runs; when
// constant is set, values[0] alone has been clamped to lo..hi, so nodes read through at() or take
// values[0], not the later entries.
struct Param {
  ParamTimeline timeline;
  float lo, hi;
  bool aRate;
  std::vector<Node*> inputs;
  std::array<float, kQuantum> values{};
  bool constant = true;
  Param(float value, float lo, float hi, bool aRate) : timeline(value), lo(lo), hi(hi), aRate(aRate) {}
  float at(int i) const { return constant || !aRate ? values[0] : values[i]; }
};

struct Node {
  AudioHandle id = 0;
  AudioNodeKind kind = AudioNodeKind::gain;
  // Cleared by release; while set, collect keeps the node however quiet it is.
  bool held = true;
  std::vector<Node*> inputs;
  // One entry per connection: a node feeding both the input and a parameter of another lists it
  // twice, and unlink relies on that.
  std::vector<Node*> outputs;  // nodes whose input or parameter this feeds
  std::array<std::unique_ptr<Param>, kParamKinds> params;
  Bus out;
  long long quantum = -1;
  bool busy = false;
  // Far enough back that a new node does not pass for one that has just sounded.
  long long lastAudibleOut = -1000000, lastAudibleIn = -1000000;

  virtual ~Node() = default;
  virtual int inputChannels(int mixed) const { return mixed; }
  virtual void process(RenderGraph& g, const Bus& in) = 0;
  virtual bool activeSource() const { return false; }
  virtual long long tailQuanta() const { return 0; }
  // Delays only: the output of a quantum made before its input is known (inside a cycle).
  virtual void earlyOutput(RenderGraph&) {}
  virtual void beginQuantum() {}

  // Null when this kind of node lacks the parameter.
  Param* param(ParamKind k) const { return params[static_cast<int>(k)].get(); }
  Param& addParam(ParamKind k, float value, float lo, float hi, bool aRate) {
    params[static_cast<int>(k)] = std::make_unique<Param>(value, lo, hi, aRate);
    return *params[static_cast<int>(k)];
  }
};

namespace {

// ---- Nodes ----

struct Destination final : Node {
  int channels;
  explicit Destination(int channels) : channels(channels) {}
  // Fixed width: for a mono destination a stereo mix is averaged down, the one case where mixInto
  // meets more source than target channels.
  int inputChannels(int) const override { return channels; }
  void process(RenderGraph&, const Bus& in) override { out = in; }
};

struct Gain final : Node {
  Gain() { addParam(ParamKind::gain, 1, -FLT_MAX, FLT_MAX, true); }
  void process(RenderGraph&, const Bus& in) override {
    const Param& g = *param(ParamKind::gain);
    out.channels = in.channels;
    for (int c = 0; c < in.channels; c++)
      for (int i = 0; i < kQuantum; i++) out.data[c][i] = in.data[c][i] * g.at(i);
  }
};

// Shared start/stop bookkeeping of sources, in frames.
struct Source : Node {
  bool started = false, ended = false;
  double startFrame = 0, stopFrame = INFINITY;
  std::function<void()> onEnded;
  bool activeSource() const override { return started && !ended; }
  // Ends the source once. The callback is queued for takeEnded, not run here in the middle of a
  // render.
  void finish(RenderGraph& g) {
    if (ended) return;
    ended = true;
    g.finished(*this);
  }
};

// Plays a buffer by stepping a fractional read position, so playback rate, detune and a differing
// buffer sample rate all come down to one step size.
struct BufferSource final : Source {
  std::shared_ptr<const MemoryBuffer> buffer;
  bool loop = false;
  double loopStart = 0, loopEnd = 0;
  double offset = 0, duration = -1;
  bool playing = false;
  double position = 0;  // in buffer frames
  double played = 0;    // seconds of buffer content output so far

  BufferSource() {
    addParam(ParamKind::playbackRate, 1, -FLT_MAX, FLT_MAX, false);
    addParam(ParamKind::detune, 0, -FLT_MAX, FLT_MAX, false);
  }

  // Linear interpolation between neighbours: position 2.25 gives three quarters of sample 2 and
  // one quarter of sample 3. Indexes outside the buffer read as zero.
  float sampleAt(int c, double pos, double lo, double hi) const {
    const auto& d = buffer->data[c];
    auto i0 = static_cast<long long>(std::floor(pos));
    double f = pos - i0;
    auto get = [&](long long i) -> float {
      // The neighbour just past the loop end comes from the loop start, so the seam interpolates
      // smoothly: with a loop from 10 to 20, index 20 reads sample 10.
      if (loop) {
        long long span = static_cast<long long>(hi - lo);
        if (span > 0 && i >= static_cast<long long>(hi)) i -= span;
      }
      return i >= 0 && i < static_cast<long long>(d.size()) ? d[i] : 0.0f;
    };
    float a = get(i0);
    return f == 0 ? a : static_cast<float>(a + (get(i0 + 1) - a) * f);
  }

  void process(RenderGraph& g, const Bus&) override {
    const int channels = buffer ? static_cast<int>(buffer->data.size()) : 1;
    out.clear(std::min(channels, 2));
    if (!started || ended) return;
    const double rate = g.sampleRate();
    const long long f0 = g.frame();
    // 1200 cents make an octave, so a detune of 1200 doubles the speed and -1200 halves it.
    double speed = param(ParamKind::playbackRate)->values[0] *
                   std::pow(2.0, param(ParamKind::detune)->values[0] / 1200.0);
    const double bufRate = buffer ? buffer->rate : rate;
    // At speed 1, a 22050 Hz buffer in a 44100 Hz graph advances half a buffer frame per output
    // frame.
    const double step = speed * bufRate / rate;  // buffer frames per output frame
    const double length = buffer ? buffer->data[0].size() : 0;
    double lo = 0, hi = length;
    // Loop points count only when they form a proper range; otherwise, or when clipping to the
    // buffer leaves nothing between them, the whole buffer loops.
    if (loop && loopStart >= 0 && loopEnd > 0 && loopStart < loopEnd) {
      lo = std::min(loopStart * bufRate, length);
      hi = std::min(loopEnd * bufRate, length);
      if (hi <= lo) { lo = 0; hi = length; }
    }
    for (int i = 0; i < kQuantum; i++) {
      double f = double(f0 + i);
      // The small tolerance absorbs rounding in when * rate_, so a start meant for frame 4410 does
      // not slip to 4411.
      if (f + 1e-6 < startFrame) continue;
      if (f + 1e-6 >= stopFrame) { finish(g); break; }
      if (!playing) {
        playing = true;
        // A start between two frames begins partway into the sound.
        double late = f - startFrame;
        // With a start at frame 10.5, frame 11 is the first to sound and reads half a step past
        // the offset.
        position = offset * bufRate + (late > 0 && late < 1 ? late * step : 0);
        // An offset beyond the loop end folds back into the loop: with 10 to 20, position 37
        // becomes 17.
        if (loop && position >= hi && hi > lo) position = lo + std::fmod(position - lo, hi - lo);
      }
      // Without a buffer the source stays silent but running until its stop frame.
      if (!buffer) continue;
      // duration counts buffer content, not output time: at double speed, 1 second is used up
      // after half a second of output. A negative duration means no limit.
      if (duration >= 0 && played >= duration - 1e-9) { finish(g); break; }
      // Playing forward may begin ahead of lo and run into the loop; positions below lo are
      // wrapped upward only when playing backwards.
      if (loop && hi > lo) {
        while (position >= hi) position -= hi - lo;
        while (position < lo && step < 0) position += hi - lo;
      } else if (position >= length || position < 0) {
        finish(g);
        break;
      }
      for (int c = 0; c < out.channels; c++) out.data[c][i] = sampleAt(c, position, lo, hi);
      position += step;
      played += std::abs(step) / bufRate;
    }
  }
};

// Reads a wave table at a running phase. The table is picked by frequency against the Nyquist
// limit, anew for each frame when frequency or detune varies within the block.
struct Oscillator final : Source {
  OscillatorType type = OscillatorType::sine;
  double phase = 0;  // in cycles
  bool playing = false;
  Oscillator() {
    addParam(ParamKind::frequency, 440, -FLT_MAX, FLT_MAX, true);
    addParam(ParamKind::detune, 0, -153600, 153600, true);
  }
  void process(RenderGraph& g, const Bus&) override {
    out.clear(1);
    if (!started || ended) return;
    const double rate = g.sampleRate(), nyquist = rate / 2;
    const long long f0 = g.frame();
    const Param& fr = *param(ParamKind::frequency);
    const Param& dt = *param(ParamKind::detune);
    const WaveTables& tables = WaveTables::of(type);
    const bool fixed = fr.constant && dt.constant;
    double fixedHz = fr.values[0] * std::pow(2.0, dt.values[0] / 1200.0);
    const float* table = tables.pick(fixedHz, nyquist);
    for (int i = 0; i < kQuantum; i++) {
      double f = double(f0 + i);
      if (f + 1e-6 < startFrame) continue;
      if (f + 1e-6 >= stopFrame) { finish(g); break; }
      double hz = fixed ? fixedHz : fr.at(i) * std::pow(2.0, dt.at(i) / 1200.0);
      // Detune can lift the frequency past the range its own parameter is clamped to, so the
      // product is limited again.
      hz = std::clamp(hz, -nyquist, nyquist);
      if (!fixed) table = tables.pick(hz, nyquist);
      if (!playing) {
        playing = true;
        double late = f - startFrame;
        phase = late > 0 && late < 1 ? late * hz / rate : 0;
      }
      double p = phase * WaveTables::kSize;
      auto k = static_cast<int>(p);
      float fr2 = static_cast<float>(p - k);
      // k + 1 can reach kSize, so a table needs one entry beyond the cycle.
      out.data[0][i] = table[k] + (table[k + 1] - table[k]) * fr2;
      phase += hz / rate;
      // Wraps both ways: 1.25 becomes 0.25, and with a negative frequency -0.25 becomes 0.75.
      phase -= std::floor(phase);
      if (phase >= 1) phase = 0;  // a tiny negative phase rounds up to a whole cycle
    }
  }
};

struct Filter final : Node {
  FilterType type = FilterType::lowpass;
  BiquadState state[2];
  BiquadCoefficients coef;
  // NaN equals nothing, so the first update is sure to compute the coefficients.
  float lastF = NAN, lastD = NAN, lastQ = NAN, lastG = NAN;
  FilterType lastType = FilterType::lowpass;
  Filter(float nyquist) {
    addParam(ParamKind::frequency, 350, 0, nyquist, true);
    addParam(ParamKind::detune, 0, -153600, 153600, true);
    addParam(ParamKind::q, 1, -FLT_MAX, FLT_MAX, true);
    addParam(ParamKind::gain, 0, -FLT_MAX, 1541, true);
  }
  void update(double rate, float f, float d, float q, float gdb) {
    if (f == lastF && d == lastD && q == lastQ && gdb == lastG && type == lastType) return;
    lastF = f; lastD = d; lastQ = q; lastG = gdb; lastType = type;
    double hz = d == 0 ? f : f * std::pow(2.0, d / 1200.0);
    coef = biquadCoefficients(type, hz, q, gdb, rate);
  }
  void process(RenderGraph& g, const Bus& in) override {
    const Param &f = *param(ParamKind::frequency), &d = *param(ParamKind::detune), &q = *param(ParamKind::q),
                &gn = *param(ParamKind::gain);
    const bool fixed = f.constant && d.constant && q.constant && gn.constant;
    out.channels = in.channels;
    // Steady parameters need one check per block; otherwise the coefficients follow frame by
    // frame.
    if (fixed) update(g.sampleRate(), f.values[0], d.values[0], q.values[0], gn.values[0]);
    for (int i = 0; i < kQuantum; i++) {
      if (!fixed) update(g.sampleRate(), f.at(i), d.at(i), q.at(i), gn.at(i));
      for (int c = 0; c < in.channels; c++) out.data[c][i] = state[c].step(coef, in.data[c][i]);
    }
    // A mono input after a stereo one leaves the second channel's memory to fade.
    if (in.channels == 1) state[1] = {};
  }
  // Grace after the last audible input; a filter that rings longer is kept by its audible output.
  long long tailQuanta() const override { return 4; }
};

// Equal-power panning. At pan 0 a mono input goes out at about 0.707 on both sides, while a stereo
// input passes unchanged.
struct Panner final : Node {
  Panner() { addParam(ParamKind::pan, 0, -1, 1, true); }
  int inputChannels(int mixed) const override { return std::min(mixed, 2); }
  void process(RenderGraph&, const Bus& in) override {
    const Param& p = *param(ParamKind::pan);
    out.channels = 2;
    constexpr double halfPi = 1.5707963267948966;
    for (int i = 0; i < kQuantum; i++) {
      double pan = std::clamp<double>(p.at(i), -1, 1);
      if (in.channels == 1) {
        double x = (pan + 1) / 2;
        out.data[0][i] = static_cast<float>(in.data[0][i] * std::cos(x * halfPi));
        out.data[1][i] = static_cast<float>(in.data[0][i] * std::sin(x * halfPi));
      } else if (pan <= 0) {
        // Panning left keeps the left signal whole and moves the right one over: at -1, x is 0, so
        // the left output is the sum of both sides and the right output is zero.
        double x = pan + 1;
        out.data[0][i] = static_cast<float>(in.data[0][i] + in.data[1][i] * std::cos(x * halfPi));
        out.data[1][i] = static_cast<float>(in.data[1][i] * std::sin(x * halfPi));
      } else {
        double x = pan;
        out.data[0][i] = static_cast<float>(in.data[0][i] * std::cos(x * halfPi));
        out.data[1][i] = static_cast<float>(in.data[1][i] + in.data[0][i] * std::sin(x * halfPi));
      }
    }
  }
};

// A ring per channel, indexed by absolute frame number modulo size. process normally writes the
// input block and then reads, so delays shorter than a block work. When pull meets the node again
// inside a cycle, earlyOutput reads before that write, and outputDone keeps process from replacing
// what others have already used.
struct Delay final : Node {
  double maxDelay;
  std::vector<float> ring[2];
  long long size;
  int channels = 1;
  bool outputDone = false;
  float rate;
  Delay(double maxDelay, float rate) : maxDelay(maxDelay), rate(rate) {
    addParam(ParamKind::delayTime, 0, 0, static_cast<float>(maxDelay), true);
    // Holds the longest delay plus the block being written, with slack: 1 second at 44100 Hz gets
    // 44100 + 384 frames. A ring that is too small would overwrite samples still to be read.
    size = static_cast<long long>(std::ceil(maxDelay * rate)) + 3 * kQuantum;
    ring[0].assign(size, 0);
    ring[1].assign(size, 0);
  }
  void beginQuantum() override { outputDone = false; }
  float read(int c, double pos) const {
    auto i0 = static_cast<long long>(std::floor(pos));
    double f = pos - i0;
    auto get = [&](long long i) { return i < 0 ? 0.0f : ring[c][i % size]; };
    float a = get(i0);
    return f == 0 ? a : static_cast<float>(a + (get(i0 + 1) - a) * f);
  }
  void produce(RenderGraph& g, bool inCycle, const Param* live) {
    const long long f0 = g.frame();
    const Param& p = *param(ParamKind::delayTime);
    out.channels = channels;
    for (int i = 0; i < kQuantum; i++) {
      // In a cycle the parameter's values for this block are not worked out yet, so the scheduled
      // value at the block's start serves for all frames.
      double d = std::clamp<double>(live ? live->at(i) : p.timeline.valueAt(g.time()), 0, maxDelay) * rate;
      // The current input is not in the ring yet, hence at least one block: with a delay of 128,
      // frame f0 + 127 reads f0 - 1, the newest sample there.
      if (inCycle) d = std::max<double>(d, kQuantum);
      for (int c = 0; c < channels; c++) out.data[c][i] = read(c, double(f0 + i) - d);
    }
    outputDone = true;
  }
  void earlyOutput(RenderGraph& g) override { produce(g, true, nullptr); }
  void process(RenderGraph& g, const Bus& in) override {
    const long long f0 = g.frame();
    // The width only grows, so a stereo tail still in the ring is heard after the input turns
    // mono.
    if (in.channels > channels) channels = in.channels;
    for (int c = 0; c < 2; c++) {
      // A mono input goes into both rings, so the second holds matching data when the output is,
      // or later becomes, stereo.
      const auto& src = in.data[std::min(c, in.channels - 1)];
      for (int i = 0; i < kQuantum; i++) ring[c][(f0 + i) % size] = src[i];
    }
    if (!outputDone) produce(g, false, param(ParamKind::delayTime));
  }
  long long tailQuanta() const override { return static_cast<long long>(maxDelay * rate) / kQuantum + 2; }
};

// Maps samples through a curve, optionally at two or four times the rate so that the harmonics it
// creates fold back less.
struct Shaper final : Node {
  std::vector<float> curve;
  Oversample oversample = Oversample::none;
  // Indexed by channel, then stage: 0 runs between single and double rate, 1 between double and
  // fourfold. Members, because filter history has to span blocks.
  HalfBand up[2][2], down[2][2];
  void process(RenderGraph&, const Bus& in) override {
    out.channels = in.channels;
    if (curve.empty()) {
      out = in;
      return;
    }
    for (int c = 0; c < in.channels; c++) {
      if (oversample == Oversample::none) {
        for (int i = 0; i < kQuantum; i++) out.data[c][i] = shapeSample(curve, in.data[c][i]);
        continue;
      }
      float x2[kQuantum * 2], x4[kQuantum * 4];
      // The count given to up is input frames, the one given to down is output frames: 128 for the
      // first stage, 256 for the second.
      up[c][0].up(in.data[c].data(), kQuantum, x2);
      if (oversample == Oversample::x2) {
        for (float& v : x2) v = shapeSample(curve, v);
      } else {
        up[c][1].up(x2, kQuantum * 2, x4);
        for (float& v : x4) v = shapeSample(curve, v);
        down[c][1].down(x4, kQuantum * 2, x2);
      }
      down[c][0].down(x2, kQuantum, out.data[c].data());
    }
  }
  long long tailQuanta() const override { return 1; }
};

// Scale that brings an impulse to a standard loudness (the browsers' rule).
float normalizationScale(const MemoryBuffer& b) {
  double power = 0;
  for (const auto& ch : b.data)
    for (float s : ch) power += double(s) * s;
  power = std::sqrt(power / (b.data.size() * double(b.data[0].size())));
  // The floor keeps a silent impulse, or one with non-finite samples, from giving an infinite or
  // NaN scale. At 44100 Hz it limits the gain to 10.
  if (!std::isfinite(power) || power < 0.000125) power = 0.000125;
  double scale = 1 / power * 0.00125 * (44100.0 / b.rate);
  if (b.data.size() == 4) scale *= 0.5;
  return static_cast<float>(scale);
}

struct Convolver final : Node {
  bool normalize = true;
  int irChannels = 0;
  long long irQuanta = 0;
  std::vector<std::unique_ptr<PartitionedConvolver>> engines;  // per (input, impulse) pair in use
  int inputChannels(int mixed) const override { return std::min(mixed, 2); }
  void set(const std::shared_ptr<const MemoryBuffer>& b) {
    engines.clear();
    irChannels = 0;
    if (!b) return;
    // normalize is read here, so changing it later does not touch an impulse already set.
    float scale = normalize ? normalizationScale(*b) : 1.0f;
    irChannels = static_cast<int>(b->data.size());
    irQuanta = static_cast<long long>(b->data[0].size()) / kQuantum + 1;
    for (const auto& ch : b->data) {
      std::vector<float> h(ch);
      for (float& v : h) v *= scale;
      engines.push_back(std::make_unique<PartitionedConvolver>(h));
      // A mono impulse still needs two engines, because left and right have separate input
      // histories.
      if (irChannels == 1) engines.push_back(std::make_unique<PartitionedConvolver>(h));
    }
  }
  void process(RenderGraph&, const Bus& in) override {
    out.clear(2);
    if (engines.empty()) return;
    const float* left = in.data[0].data();
    const float* right = in.data[in.channels > 1 ? 1 : 0].data();
    float tmp[kQuantum];
    if (irChannels <= 2) {
      // Mono impulse: each side through it; stereo impulse: left through the first, right through the second.
      engines[0]->process(left, out.data[0].data());
      engines[1]->process(right, out.data[1].data());
    } else {
      // Four channels: full stereo (left to left, left to right, right to left, right to right).
      engines[0]->process(left, out.data[0].data());
      engines[1]->process(left, out.data[1].data());
      engines[2]->process(right, tmp);
      for (int i = 0; i < kQuantum; i++) out.data[0][i] += tmp[i];
      engines[3]->process(right, tmp);
      for (int i = 0; i < kQuantum; i++) out.data[1][i] += tmp[i];
    }
  }
  // The constant part comes to 192 quanta, so an impulse of 44100 frames is given 345 + 192.
  long long tailQuanta() const override { return irQuanta + 8192 * 3 / kQuantum; }
};

struct CompressorNode final : Node {
  Compressor comp;
  explicit CompressorNode(float rate) : comp(rate) {
    addParam(ParamKind::threshold, -24, -100, 0, false);
    addParam(ParamKind::knee, 30, 0, 40, false);
    addParam(ParamKind::ratio, 12, 1, 20, false);
    addParam(ParamKind::attack, 0.003f, 0, 1, false);
    addParam(ParamKind::release, 0.25f, 0, 1, false);
  }
  int inputChannels(int mixed) const override { return std::min(mixed, 2); }
  void process(RenderGraph&, const Bus& in) override {
    out = in;
    // The parameters are created with aRate false, so values[0] holds for the whole block.
    Compressor::Settings s{param(ParamKind::threshold)->values[0], param(ParamKind::knee)->values[0],
                           param(ParamKind::ratio)->values[0], param(ParamKind::attack)->values[0],
                           param(ParamKind::release)->values[0]};
    float* d[2] = {out.data[0].data(), out.data[1].data()};
    comp.process(s, d, out.channels, kQuantum);
  }
  long long tailQuanta() const override { return 4; }
};

// Adds to what dst already holds, so the caller clears it first; sources sum without limiting.
void mixInto(Bus& dst, const Bus& src) {
  if (src.channels == dst.channels) {
    for (int c = 0; c < dst.channels; c++)
      for (int i = 0; i < kQuantum; i++) dst.data[c][i] += src.data[c][i];
  } else if (src.channels == 1) {  // up-mix: the same signal on both sides
    for (int c = 0; c < dst.channels; c++)
      for (int i = 0; i < kQuantum; i++) dst.data[c][i] += src.data[0][i];
  } else {  // down-mix: the average of the sides
    for (int i = 0; i < kQuantum; i++) dst.data[0][i] += 0.5f * (src.data[0][i] + src.data[1][i]);
  }
}

bool audible(const Bus& b) {
  for (int c = 0; c < b.channels; c++)
    for (float v : b.data[c])
      if (std::abs(v) > kAudible) return true;
  return false;
}

}  // namespace

// ---- The graph ----

RenderGraph::RenderGraph(float sampleRate, int destinationChannels) : rate_(sampleRate) {
  auto d = std::make_unique<Destination>(std::clamp(destinationChannels, 1, 2));
  // destination() and the initial next_ depend on this handle being 1. Zero is left for "no node",
  // which disconnect reads as every target.
  d->id = 1;
  d->kind = AudioNodeKind::destination;
  destination_ = d.get();
  nodes_[1] = std::move(d);
}

// Defined here because the header only declares Node, and destroying nodes_ needs the whole type.
RenderGraph::~RenderGraph() = default;

Node* RenderGraph::find(AudioHandle id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.get();
}

// option is the longest delay in seconds and matters to the delay kind alone; zero or less gives
// one second.
AudioHandle RenderGraph::create(AudioNodeKind kind, double option) {
  std::unique_ptr<Node> n;
  switch (kind) {
    case AudioNodeKind::destination: throw std::logic_error("a context has one destination");
    case AudioNodeKind::gain: n = std::make_unique<Gain>(); break;
    case AudioNodeKind::bufferSource: n = std::make_unique<BufferSource>(); break;
    case AudioNodeKind::oscillator: n = std::make_unique<Oscillator>(); break;
    case AudioNodeKind::filter: n = std::make_unique<Filter>(rate_ / 2); break;
    case AudioNodeKind::panner: n = std::make_unique<Panner>(); break;
    case AudioNodeKind::delay: n = std::make_unique<Delay>(option > 0 ? option : 1.0, rate_); break;
    case AudioNodeKind::shaper: n = std::make_unique<Shaper>(); break;
    case AudioNodeKind::convolver: n = std::make_unique<Convolver>(); break;
    case AudioNodeKind::compressor: n = std::make_unique<CompressorNode>(rate_); break;
  }
  // Set afterwards because Oscillator is built without the sample rate.
  if (kind == AudioNodeKind::oscillator) {
    auto& f = *n->param(ParamKind::frequency);
    f.lo = -rate_ / 2;
    f.hi = rate_ / 2;
  }
  // Handles count up and are not reused, so a stale one finds nothing instead of some other node.
  n->id = next_++;
  n->kind = kind;
  AudioHandle id = n->id;
  nodes_[id] = std::move(n);
  return id;
}

// Gives up the caller's claim without deleting: the node plays on until collect finds it idle.
void RenderGraph::release(AudioHandle id) {
  if (Node* n = find(id); n && n != destination_) n->held = false;
}

void RenderGraph::connect(AudioHandle from, AudioHandle to) {
  Node *a = find(from), *b = find(to);
  if (!a || !b) return;
  if (std::find(b->inputs.begin(), b->inputs.end(), a) != b->inputs.end()) return;  // already joined
  b->inputs.push_back(a);
  a->outputs.push_back(b);
}

void RenderGraph::connectParam(AudioHandle from, AudioHandle to, ParamKind kind) {
  Node *a = find(from), *b = find(to);
  if (!a || !b) return;
  Param* p = b->param(kind);
  if (!p) throw std::invalid_argument("connect: that node has no such parameter");
  if (std::find(p->inputs.begin(), p->inputs.end(), a) != p->inputs.end()) return;
  p->inputs.push_back(a);
  a->outputs.push_back(b);
}

namespace {
void unlink(Node* a, Node* b) {
  // Drops one output entry a -> b.
  auto it = std::find(a->outputs.begin(), a->outputs.end(), b);
  if (it != a->outputs.end()) a->outputs.erase(it);
}
}  // namespace

// With to as 0, the node is cut from everything it feeds, parameters included. With a given target
// only the plain input goes, and parameter links are left to disconnectParam.
void RenderGraph::disconnect(AudioHandle from, AudioHandle to) {
  Node* a = find(from);
  if (!a) return;
  Node* only = to ? find(to) : nullptr;
  // An unknown target must not fall through to the cut-everything case, where only is null as
  // well.
  if (to && !only) return;
  // Iterates over a copy because unlink erases from outputs. When a target is listed twice, the
  // second visit finds its links already gone.
  for (Node* b : std::vector<Node*>(a->outputs)) {
    if (only && b != only) continue;
    auto in = std::find(b->inputs.begin(), b->inputs.end(), a);
    if (in != b->inputs.end()) {
      b->inputs.erase(in);
      unlink(a, b);
    }
    if (!to) {  // every parameter connection too
      for (auto& p : b->params) {
        if (!p) continue;
        auto pi = std::find(p->inputs.begin(), p->inputs.end(), a);
        if (pi != p->inputs.end()) {
          p->inputs.erase(pi);
          unlink(a, b);
        }
      }
    }
  }
}

void RenderGraph::disconnectParam(AudioHandle from, AudioHandle to, ParamKind kind) {
  Node *a = find(from), *b = find(to);
  if (!a || !b || !b->param(kind)) return;
  auto& in = b->param(kind)->inputs;
  auto it = std::find(in.begin(), in.end(), a);
  if (it == in.end()) return;
  in.erase(it);
  unlink(a, b);
}

void RenderGraph::schedule(AudioHandle node, ParamKind kind, const ParamEvent& event) {
  Node* n = find(node);
  if (!n) return;
  Param* p = n->param(kind);
  if (!p) throw std::invalid_argument("that node has no such parameter");
  p->timeline.add(event);
}

// Gives the scheduled value at the start of the next quantum to render; signals connected to the
// parameter are not counted. An unknown node or parameter gives 0.
float RenderGraph::paramValue(AudioHandle node, ParamKind kind) const {
  Node* n = find(node);
  Param* p = n ? n->param(kind) : nullptr;
  if (!p) return 0;
  return std::clamp(p->timeline.valueAt(time()), p->lo, p->hi);
}

// A setting that does not fit the node's kind is ignored, as the cast yields null. Enum settings
// arrive as their number in v.
void RenderGraph::setting(AudioHandle node, NodeSetting s, double v) {
  Node* n = find(node);
  if (!n) return;
  switch (s) {
    case NodeSetting::loop: if (auto* b = dynamic_cast<BufferSource*>(n)) b->loop = v != 0; break;
    case NodeSetting::loopStart: if (auto* b = dynamic_cast<BufferSource*>(n)) b->loopStart = v; break;
    case NodeSetting::loopEnd: if (auto* b = dynamic_cast<BufferSource*>(n)) b->loopEnd = v; break;
    case NodeSetting::oscillatorType:
      if (auto* o = dynamic_cast<Oscillator*>(n)) o->type = static_cast<OscillatorType>(v);
      break;
    case NodeSetting::filterType:
      if (auto* f = dynamic_cast<Filter*>(n)) f->type = static_cast<FilterType>(v);
      break;
    case NodeSetting::oversample:
      if (auto* w = dynamic_cast<Shaper*>(n)) w->oversample = static_cast<Oversample>(v);
      break;
    case NodeSetting::normalize: if (auto* c = dynamic_cast<Convolver*>(n)) c->normalize = v != 0; break;
  }
}

void RenderGraph::setBuffer(AudioHandle node, std::shared_ptr<const MemoryBuffer> buffer) {
  Node* n = find(node);
  if (auto* b = dynamic_cast<BufferSource*>(n)) {
    // Clearing with null is allowed, and another buffer may follow it.
    if (b->buffer && buffer) throw std::logic_error("AudioBufferSourceNode.buffer: the buffer can be set only once");
    b->buffer = std::move(buffer);
  } else if (auto* c = dynamic_cast<Convolver*>(n)) {
    c->set(buffer);
  }
}

void RenderGraph::setCurve(AudioHandle node, const std::vector<float>* curve) {
  if (auto* w = dynamic_cast<Shaper*>(find(node))) w->curve = curve ? *curve : std::vector<float>{};
}

void RenderGraph::start(AudioHandle node, double when, double offset, double duration) {
  auto* s = dynamic_cast<Source*>(find(node));
  if (!s) return;
  s->started = true;
  // A time already past moves to the first frame of the next quantum. The result may be
  // fractional; 0.1 seconds at 44100 Hz is frame 4410, which is frame 58 of quantum 34.
  s->startFrame = std::max(when * rate_, double(frame()));
  if (auto* b = dynamic_cast<BufferSource*>(s)) {
    b->offset = offset;
    b->duration = duration;
  }
}

void RenderGraph::stop(AudioHandle node, double when) {
  auto* s = dynamic_cast<Source*>(find(node));
  if (!s) return;
  // For a started source, a stop at or before its start ends it on the first due frame, without
  // sound.
  s->stopFrame = std::max(when * rate_, double(frame()));
}

void RenderGraph::onEnded(AudioHandle node, std::function<void()> fn) {
  if (auto* s = dynamic_cast<Source*>(find(node))) s->onEnded = std::move(fn);
}

float RenderGraph::reduction(AudioHandle node) const {
  auto* c = dynamic_cast<CompressorNode*>(find(node));
  return c ? c->comp.reduction() : 0;
}

void RenderGraph::finished(Node& node) {
  auto& s = static_cast<Source&>(node);
  if (s.onEnded) ended_.push_back(std::move(s.onEnded));
  // A moved-from function has an unspecified state, hence the explicit reset.
  s.onEnded = nullptr;
}

std::vector<std::function<void()>> RenderGraph::takeEnded() { return std::exchange(ended_, {}); }

// Brings n.out up to date for this quantum. A node feeding several others renders on the first
// pull; later pulls return at once with its output ready.
void RenderGraph::pull(Node& n) {
  if (n.quantum == quantum_) {
    // Met again while its inputs are being pulled: a cycle. A delay answers from its past; others are silent.
    if (n.busy) n.earlyOutput(*this);
    return;
  }
  // Marked before the recursion, or a cycle would pull itself without end.
  n.quantum = quantum_;
  n.busy = true;
  n.beginQuantum();
  // Done before the sources run, so a cycle that reads this node early gets zeros, or what
  // earlyOutput writes, and not the previous block.
  n.out.clear(1);
  for (Node* s : n.inputs) pull(*s);
  for (auto& p : n.params)
    if (p)
      for (Node* s : p->inputs) pull(*s);

  Bus in;
  int mixed = 1;
  // The widest source decides: one stereo source makes the mix stereo unless the node sets its own
  // width.
  for (Node* s : n.inputs) mixed = std::max(mixed, s->out.channels);
  in.clear(n.inputChannels(mixed));
  for (Node* s : n.inputs) mixInto(in, s->out);
  if (!n.inputs.empty() && audible(in)) n.lastAudibleIn = quantum_;

  for (auto& pp : n.params) {
    if (!pp) continue;
    Param& p = *pp;
    p.constant = p.timeline.fill(time(), rate_, kQuantum, p.values.data());
    for (Node* s : p.inputs) {
      p.constant = false;
      const Bus& b = s->out;
      for (int i = 0; i < kQuantum; i++)
        p.values[i] += b.channels == 1 ? b.data[0][i] : 0.5f * (b.data[0][i] + b.data[1][i]);
    }
    // Without aRate the first frame's value serves the whole block, even with a signal connected.
    // This has to follow the loop above, which clears constant.
    if (!p.aRate) p.constant = true;
    int count = p.constant ? 1 : kQuantum;
    // Clamped after the sum: a pan of 0.8 plus a signal of 0.5 gives 1, not 1.3.
    for (int i = 0; i < count; i++) p.values[i] = std::clamp(p.values[i], p.lo, p.hi);
  }
  n.process(*this, in);
  if (audible(n.out)) n.lastAudibleOut = quantum_;
  n.busy = false;
}

// The returned Bus belongs to the destination and is overwritten by the next call.
const Bus& RenderGraph::renderQuantum() {
  pull(*destination_);
  quantum_++;
  if (quantum_ % 4 == 0) collect();
  return destination_->out;
}

void RenderGraph::collect() {
  // Alive: what the caller holds, sources still to play, nodes still sounding
  // or ringing out, and everything downstream of those.
  std::vector<Node*> stack;
  std::map<Node*, bool> alive;
  for (auto& [id, n] : nodes_) {
    // quantum_ has already advanced: after rendering quantum 7 it is 8, and a node audible in 6 or
    // 7 is still a root. A started source counts even while its start lies ahead.
    bool root = n->held || n.get() == destination_ || n->activeSource() || n->lastAudibleOut >= quantum_ - 2 ||
                (n->tailQuanta() > 0 && n->lastAudibleIn + n->tailQuanta() >= quantum_);
    if (root) {
      alive[n.get()] = true;
      stack.push_back(n.get());
    }
  }
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    // Spreads downstream only: what a live node feeds may sound later, while a released, idle node
    // that merely feeds a live one can go.
    for (Node* o : n->outputs)
      if (!alive[o]) {
        alive[o] = true;
        stack.push_back(o);
      }
  }
  std::vector<AudioHandle> dead;
  for (auto& [id, n] : nodes_)
    if (!alive[n.get()]) dead.push_back(id);
  // Links are cut for the whole list before anything is erased, since dead nodes may point at one
  // another and disconnect looks up both ends by handle.
  for (AudioHandle id : dead) {
    Node* n = find(id);
    disconnect(id, 0);
    for (Node* s : std::vector<Node*>(n->inputs)) disconnect(s->id, id);
    for (auto& p : n->params)
      if (p)
        for (Node* s : std::vector<Node*>(p->inputs)) disconnectParam(s->id, id, static_cast<ParamKind>(&p - &n->params[0]));
  }
  for (AudioHandle id : dead) nodes_.erase(id);
}

// Pending ended callbacks are discarded too. quantum_ and next_ carry on, so time does not restart
// and old handles stay unused.
void RenderGraph::clear() {
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it->second.get() == destination_) {
      // These would otherwise point at erased nodes.
      destination_->inputs.clear();
      ++it;
    } else {
      it = nodes_.erase(it);
    }
  }
  ended_.clear();
}

}  // namespace jamboree::platform::headless
