// Sound: an audio context with a sample clock and a graph of nodes in the
// manner of the Web Audio API (gains with scheduled ramps, buffer sources,
// oscillators, biquad filters, stereo panners, delays, wave shapers,
// convolvers and compressors), plus offline contexts that render a graph into
// a buffer faster than real time.
//
// The classes here are small value handles shared by both backends; each
// backend implements AudioGraph (one per context). The web backend forwards to
// the browser's own audio graph; the headless backend renders in C++.
//
//   auto ctx = platform.audio().createContext();
//   auto osc = ctx->createOscillator();
//   auto env = ctx->createGain();
//   env.gain().setValueAtTime(0.0001f, t).exponentialRampToValueAtTime(0.5f, t + 0.02);
//   osc.connect(env);
//   env.connect(ctx->destination());
//   osc.start(t);
//   osc.stop(t + 0.3);
//
// Calls a browser would refuse (an exponential ramp to 0, a negative time, a
// second start) throw std::invalid_argument or std::logic_error with the
// reason, on both backends alike.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jamboree::platform {

enum class AudioState : std::uint8_t { suspended, running, closed };
// "suspended", "running", "closed".
const char* audioStateName(AudioState state);

enum class OscillatorType : std::uint8_t { sine, square, sawtooth, triangle };
enum class FilterType : std::uint8_t { lowpass, highpass, bandpass, lowshelf, highshelf, peaking, notch, allpass };
enum class Oversample : std::uint8_t { none, x2, x4 };
enum class LatencyHint : std::uint8_t { interactive, balanced, playback };

// ---- The backend seam -------------------------------------------------------

using AudioHandle = std::uint32_t;

enum class AudioNodeKind : std::uint8_t {
  destination, gain, bufferSource, oscillator, filter, panner, delay, shaper, convolver, compressor
};

// Which parameter of a node.
enum class ParamKind : std::uint8_t {
  gain, playbackRate, detune, frequency, q, pan, delayTime, threshold, knee, ratio, attack, release
};

// Plain settings of a node (not automatable).
enum class NodeSetting : std::uint8_t {
  loop, loopStart, loopEnd, oscillatorType, filterType, oversample, normalize
};

struct ParamEvent {
  enum class Type : std::uint8_t { setValue, linearRamp, exponentialRamp, setTarget, valueCurve, cancel };
  Type type = Type::setValue;
  double time = 0;          // seconds on the audio clock (a ramp's end time)
  float value = 0;
  double timeConstant = 0;  // setTarget
  double duration = 0;      // valueCurve
  double calledAt = 0;      // the context's time when the event was made (a ramp with nothing before it starts here)
  std::vector<float> curve;
};

// The data behind an AudioBuffer; each backend keeps its own kind.
class AudioBufferData {
 public:
  virtual ~AudioBufferData() = default;
  virtual int channels() const = 0;
  virtual int length() const = 0;  // frames
  virtual float sampleRate() const = 0;
  virtual std::vector<float> channel(int index) const = 0;  // a copy
};

class AudioBuffer;

// One context's graph, implemented by a backend.
class AudioGraph {
 public:
  virtual ~AudioGraph() = default;
  virtual bool offline() const = 0;
  virtual AudioState state() = 0;
  virtual double currentTime() = 0;
  virtual float sampleRate() = 0;
  virtual void resume(std::function<void(bool running)> done) = 0;
  virtual void suspend(std::function<void()> done) = 0;
  virtual void close(std::function<void()> done) = 0;
  virtual void onStateChange(std::function<void(AudioState)> listener) = 0;
  // Offline contexts only: renders the whole length once.
  virtual void startRendering(std::function<void(AudioBuffer rendered)> done) = 0;
  virtual int offlineLength() = 0;

  virtual AudioHandle destination() = 0;
  virtual AudioHandle createNode(AudioNodeKind kind, double option) = 0;
  // The caller no longer holds the node; it lives on while the graph still needs it.
  virtual void releaseNode(AudioHandle node) = 0;
  virtual void connect(AudioHandle from, AudioHandle to, int input) = 0;
  virtual void connectParam(AudioHandle from, AudioHandle to, ParamKind param) = 0;
  // to == 0: every connection from `from`.
  virtual void disconnect(AudioHandle from, AudioHandle to) = 0;
  virtual void disconnectParam(AudioHandle from, AudioHandle to, ParamKind param) = 0;
  virtual void schedule(AudioHandle node, ParamKind param, const ParamEvent& event) = 0;
  virtual float paramValue(AudioHandle node, ParamKind param) = 0;
  virtual void setting(AudioHandle node, NodeSetting setting, double value) = 0;
  virtual void setBuffer(AudioHandle node, const AudioBuffer* buffer) = 0;
  virtual void setCurve(AudioHandle node, const std::vector<float>* curve) = 0;
  virtual void start(AudioHandle node, double when, double offset, double duration) = 0;
  virtual void stop(AudioHandle node, double when) = 0;
  virtual void onEnded(AudioHandle node, std::function<void()> fn) = 0;
  virtual float reduction(AudioHandle node) = 0;
  virtual std::shared_ptr<const AudioBufferData> makeBuffer(std::vector<std::vector<float>> channels, float rate) = 0;
  virtual void decode(std::vector<std::uint8_t> bytes,
                      std::function<void(std::shared_ptr<const AudioBufferData>, std::string error)> done) = 0;
};

// ---- Buffers ----------------------------------------------------------------

// Sample frames, one float array per channel. Immutable once made.
class AudioBuffer {
 public:
  AudioBuffer() = default;
  explicit AudioBuffer(std::shared_ptr<const AudioBufferData> data) : data_(std::move(data)) {}
  explicit operator bool() const { return data_ != nullptr; }
  int numberOfChannels() const { return data_ ? data_->channels() : 0; }
  int length() const { return data_ ? data_->length() : 0; }
  float sampleRate() const { return data_ ? data_->sampleRate() : 0; }
  double duration() const { return data_ ? data_->length() / double(data_->sampleRate()) : 0; }
  std::vector<float> getChannelData(int channel) const;
  const std::shared_ptr<const AudioBufferData>& data() const { return data_; }

 private:
  std::shared_ptr<const AudioBufferData> data_;
};

// ---- Nodes ------------------------------------------------------------------

class AudioNode;

namespace detail {
// A node held by the caller; letting go of the last copy releases it.
struct NodeRef {
  std::shared_ptr<AudioGraph> graph;
  AudioHandle id = 0;
  AudioNodeKind kind = AudioNodeKind::gain;
  int inputs = 1;
  bool started = false, stopped = false;
  ~NodeRef();
};
}  // namespace detail

class AudioParam {
 public:
  AudioParam(std::shared_ptr<detail::NodeRef> node, ParamKind kind) : node_(std::move(node)), kind_(kind) {}
  // Sets the value from now on (a setValueAtTime at the current time).
  void setValue(float value);
  float value() const;
  AudioParam& setValueAtTime(float value, double time);
  AudioParam& linearRampToValueAtTime(float value, double endTime);
  AudioParam& exponentialRampToValueAtTime(float value, double endTime);
  AudioParam& setTargetAtTime(float target, double startTime, double timeConstant);
  AudioParam& setValueCurveAtTime(std::vector<float> values, double startTime, double duration);
  AudioParam& cancelScheduledValues(double cancelTime);
  ParamKind kind() const { return kind_; }
  const std::shared_ptr<detail::NodeRef>& node() const { return node_; }

 private:
  void send(ParamEvent event, const char* what);
  std::shared_ptr<detail::NodeRef> node_;
  ParamKind kind_;
};

class AudioNode {
 public:
  AudioNode() = default;
  explicit AudioNode(std::shared_ptr<detail::NodeRef> ref) : ref_(std::move(ref)) {}
  explicit operator bool() const { return ref_ != nullptr; }
  // Connects this node's output to another's input; returns the destination so chains read left to right.
  const AudioNode& connect(const AudioNode& destination, int input = 0) const;
  void connect(const AudioParam& param) const;
  void disconnect() const;
  void disconnect(const AudioNode& destination) const;
  void disconnect(const AudioParam& param) const;
  AudioNodeKind kind() const { return ref_->kind; }
  AudioHandle handle() const { return ref_ ? ref_->id : 0; }
  bool sameAs(const AudioNode& other) const { return ref_ == other.ref_; }

 protected:
  AudioParam param(ParamKind kind) const { return AudioParam(ref_, kind); }
  AudioGraph& graph() const { return *ref_->graph; }
  std::shared_ptr<detail::NodeRef> ref_;
};

class GainNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  AudioParam gain() const { return param(ParamKind::gain); }
};

// Sources that play between a start and a stop time.
class AudioScheduledSourceNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  void start(double when = 0) const;
  void stop(double when = 0) const;
  // Runs once the source has finished (its stop time or the end of its buffer).
  void onEnded(std::function<void()> fn) const;
};

class AudioBufferSourceNode : public AudioScheduledSourceNode {
 public:
  using AudioScheduledSourceNode::AudioScheduledSourceNode;
  void setBuffer(const AudioBuffer& buffer) const;
  void setLoop(bool loop) const;
  void setLoopStart(double seconds) const;
  void setLoopEnd(double seconds) const;
  AudioParam playbackRate() const { return param(ParamKind::playbackRate); }
  AudioParam detune() const { return param(ParamKind::detune); }
  using AudioScheduledSourceNode::start;
  // offset and duration are in seconds of the buffer; a negative duration plays to the end.
  void start(double when, double offset, double duration = -1) const;
};

class OscillatorNode : public AudioScheduledSourceNode {
 public:
  using AudioScheduledSourceNode::AudioScheduledSourceNode;
  void setType(OscillatorType type) const;
  AudioParam frequency() const { return param(ParamKind::frequency); }
  AudioParam detune() const { return param(ParamKind::detune); }
};

class BiquadFilterNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  void setType(FilterType type) const;
  AudioParam frequency() const { return param(ParamKind::frequency); }
  AudioParam detune() const { return param(ParamKind::detune); }
  AudioParam Q() const { return param(ParamKind::q); }
  AudioParam gain() const { return param(ParamKind::gain); }
};

class StereoPannerNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  AudioParam pan() const { return param(ParamKind::pan); }
};

class DelayNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  AudioParam delayTime() const { return param(ParamKind::delayTime); }
};

class WaveShaperNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  // An empty curve passes the input through.
  void setCurve(std::vector<float> curve) const;
  void setOversample(Oversample oversample) const;
};

class ConvolverNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  // Set before the buffer: whether the impulse is scaled to a standard loudness (on by default).
  void setNormalize(bool normalize) const;
  void setBuffer(const AudioBuffer& impulse) const;
};

class DynamicsCompressorNode : public AudioNode {
 public:
  using AudioNode::AudioNode;
  AudioParam threshold() const { return param(ParamKind::threshold); }
  AudioParam knee() const { return param(ParamKind::knee); }
  AudioParam ratio() const { return param(ParamKind::ratio); }
  AudioParam attack() const { return param(ParamKind::attack); }
  AudioParam release() const { return param(ParamKind::release); }
  // The gain reduction now applied, in decibels (0 or below).
  float reduction() const;
};

// ---- Contexts ---------------------------------------------------------------

class BaseAudioContext {
 public:
  explicit BaseAudioContext(std::shared_ptr<AudioGraph> graph);
  virtual ~BaseAudioContext() = default;
  AudioState state() const { return graph_->state(); }
  double currentTime() const { return graph_->currentTime(); }  // seconds on the audio clock
  float sampleRate() const { return graph_->sampleRate(); }
  // Listeners run on the client's thread after each change of state.
  void onStateChange(std::function<void(AudioState)> listener) { graph_->onStateChange(std::move(listener)); }
  const AudioNode& destination() const { return destination_; }

  GainNode createGain();
  AudioBufferSourceNode createBufferSource();
  OscillatorNode createOscillator();
  BiquadFilterNode createBiquadFilter();
  StereoPannerNode createStereoPanner();
  DelayNode createDelay(double maxDelayTime = 1.0);
  WaveShaperNode createWaveShaper();
  ConvolverNode createConvolver();
  DynamicsCompressorNode createDynamicsCompressor();

  // A buffer from float samples, one array per channel (all the same length).
  AudioBuffer createBuffer(std::vector<std::vector<float>> channels, float sampleRate);
  // Decodes a sound file (WAV; in the browser whatever it can decode) at this context's rate.
  void decodeAudioData(std::vector<std::uint8_t> bytes, std::function<void(AudioBuffer, std::string error)> done);

  AudioGraph& graph() const { return *graph_; }

 protected:
  std::shared_ptr<detail::NodeRef> make(AudioNodeKind kind, double option = 0);
  std::shared_ptr<AudioGraph> graph_;
  AudioNode destination_;
};

// A context that plays to the speakers.
class AudioContext : public BaseAudioContext {
 public:
  using BaseAudioContext::BaseAudioContext;
  // Asks the context to run; `done` says whether it now runs (a browser may refuse without a user gesture).
  void resume(std::function<void(bool running)> done = {});
  void suspend(std::function<void()> done = {});
  // Closes the context for good and lets its nodes go.
  void close(std::function<void()> done = {});
};

// A context that renders its graph into a buffer as fast as it can.
class OfflineAudioContext : public BaseAudioContext {
 public:
  using BaseAudioContext::BaseAudioContext;
  int length() const { return graph_->offlineLength(); }
  // Renders once; a second call throws.
  void startRendering(std::function<void(AudioBuffer rendered)> done);

 private:
  bool rendering_ = false;
};

// A track streamed by one of the page's media elements and heard through a
// context's graph (the web's music): the element plays the file while its
// sound comes out of `output()`, a gain node of the context. Pitch follows the
// rate. Where the platform has no media elements there are none.
enum class MediaEvent : std::uint8_t { playing, pause, waiting, seeked, rateChange, ended };

class MediaTrack {
 public:
  virtual ~MediaTrack() = default;
  virtual const GainNode& output() const = 0;
  // Loads a file (an address of the page); playback is paused at its start.
  virtual void setSource(const std::string& url) = 0;
  // Starts or resumes playback; `done` gets "" once it plays, else the name of
  // the refusal ("NotAllowedError" before a gesture, "AbortError" when
  // superseded, or another failure).
  virtual void play(std::function<void(std::string error)> done) = 0;
  virtual void pause() = 0;
  virtual double currentTime() = 0;  // seconds into the file
  virtual void seek(double seconds) = 0;
  virtual void setRate(double rate) = 0;
  virtual void setLoop(bool loop) = 0;  // the element's own looping of the whole file
  virtual bool paused() = 0;
  virtual bool stalled() = 0;  // waiting for data
  virtual void onEvent(std::function<void(MediaEvent)> listener) = 0;
};

// The platform's sound service.
class Audio {
 public:
  virtual ~Audio() = default;
  // A media element feeding `context`; none where the platform has none.
  virtual std::unique_ptr<MediaTrack> createMediaTrack(AudioContext& context) { return nullptr; }
  // A new context playing to the speakers; none when the platform has no sound.
  virtual std::shared_ptr<AudioContext> createContext(LatencyHint hint = LatencyHint::interactive) = 0;
  // The context the boot step made (desktop host, installed app), handed over once; none otherwise.
  virtual std::shared_ptr<AudioContext> takeBootContext() = 0;
  // A context rendering `length` frames of `channels` channels at `sampleRate`; none when unavailable.
  virtual std::shared_ptr<OfflineAudioContext> createOfflineContext(int channels, int length, float sampleRate) = 0;
};

}  // namespace jamboree::platform

namespace jamboree::platform {

// Hands the boot step's context to the sound engine: when the engine has no
// context yet (`current` is none) the boot context is adopted and returned;
// when it already made its own, the boot context is closed and `current`
// stays. Either way the boot context is taken only once.
std::shared_ptr<AudioContext> adoptBootContext(Audio& audio, std::shared_ptr<AudioContext> current);

}  // namespace jamboree::platform
