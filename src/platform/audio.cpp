// The handles of the sound interface: argument checks shared by both
// backends, then one call into the context's graph.
#include "platform/audio.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace jamboree::platform {

namespace {

// Rejects NaN and the infinities as well as negatives. The test is against 0, not the current
// time, so a time already past is accepted.
void checkTime(double t, const char* what) {
  if (!std::isfinite(t) || t < 0) throw std::invalid_argument(std::string(what) + ": the time must be 0 or later");
}

void checkFinite(double v, const char* what) {
  if (!std::isfinite(v)) throw std::invalid_argument(std::string(what) + ": the value must be a finite number");
}

}  // namespace

const char* audioStateName(AudioState state) {
  switch (state) {
    case AudioState::suspended: return "suspended";
    case AudioState::running: return "running";
    case AudioState::closed: return "closed";
  }
  // Reached only by a value outside the enum.
  return "closed";
}

// An empty buffer has no data and so no valid channel: even channel 0 throws. The samples come
// back by value, so changing them leaves the buffer as it was.
std::vector<float> AudioBuffer::getChannelData(int channel) const {
  if (!data_ || channel < 0 || channel >= data_->channels())
    throw std::out_of_range("AudioBuffer: no channel " + std::to_string(channel));
  return data_->channel(channel);
}

// Handles share one NodeRef, so the graph's node is released when the last of them goes. A ref
// that never got its graph or its id releases nothing.
detail::NodeRef::~NodeRef() {
  if (graph && id) graph->releaseNode(id);
}

// ---- Params ----

namespace {

// Fields not set here, such as the curve, duration and time constant, keep their defaults.
ParamEvent paramEvent(ParamEvent::Type type, float value, double time) {
  ParamEvent e;
  e.type = type;
  e.value = value;
  e.time = time;
  return e;
}

}  // namespace

// The one way into the graph for all the setters here. The time is checked before anything is
// scheduled, so a rejected event leaves the parameter's schedule untouched. calledAt records when
// the call was made, apart from the time the event is meant for.
void AudioParam::send(ParamEvent event, const char* what) {
  checkTime(event.time, what);
  event.calledAt = node_->graph->currentTime();
  node_->graph->schedule(node_->id, kind_, event);
}

// Setting a value directly is an ordinary setValue event at the current time, so it joins the same
// schedule as the timed setters.
void AudioParam::setValue(float value) {
  checkFinite(value, "AudioParam.value");
  send(paramEvent(ParamEvent::Type::setValue, value, node_->graph->currentTime()), "AudioParam.value");
}

// Asks the graph rather than remembering the last value set, as ramps and curves are the graph's
// to work out.
float AudioParam::value() const { return node_->graph->paramValue(node_->id, kind_); }

AudioParam& AudioParam::setValueAtTime(float value, double time) {
  checkFinite(value, "setValueAtTime");
  send(paramEvent(ParamEvent::Type::setValue, value, time), "setValueAtTime");
  return *this;
}

AudioParam& AudioParam::linearRampToValueAtTime(float value, double endTime) {
  checkFinite(value, "linearRampToValueAtTime");
  send(paramEvent(ParamEvent::Type::linearRamp, value, endTime), "linearRampToValueAtTime");
  return *this;
}

AudioParam& AudioParam::exponentialRampToValueAtTime(float value, double endTime) {
  checkFinite(value, "exponentialRampToValueAtTime");
  // An exponential ramp multiplies its way to the target, and no finite ratio ends at 0. To fade
  // out, ramp to a small value such as 0.001 instead.
  if (value == 0) throw std::invalid_argument("exponentialRampToValueAtTime: the value must not be 0");
  send(paramEvent(ParamEvent::Type::exponentialRamp, value, endTime), "exponentialRampToValueAtTime");
  return *this;
}

// The target travels in the event's value field. A time constant of 0 is accepted; startTime is
// checked in send.
AudioParam& AudioParam::setTargetAtTime(float target, double startTime, double timeConstant) {
  checkFinite(target, "setTargetAtTime");
  if (!std::isfinite(timeConstant) || timeConstant < 0)
    throw std::invalid_argument("setTargetAtTime: the time constant must be 0 or more");
  ParamEvent e = paramEvent(ParamEvent::Type::setTarget, target, startTime);
  e.timeConstant = timeConstant;
  send(std::move(e), "setTargetAtTime");
  return *this;
}

// Every point must be finite, and there must be two or more to have something to move between. The
// curve is moved into the event, whose value field stays unused; startTime is checked last, in
// send, still before scheduling.
AudioParam& AudioParam::setValueCurveAtTime(std::vector<float> values, double startTime, double duration) {
  if (values.size() < 2) throw std::invalid_argument("setValueCurveAtTime: the curve needs at least 2 values");
  for (float v : values) checkFinite(v, "setValueCurveAtTime");
  if (!std::isfinite(duration) || duration <= 0)
    throw std::invalid_argument("setValueCurveAtTime: the duration must be above 0");
  ParamEvent e;
  e.type = ParamEvent::Type::valueCurve;
  e.time = startTime;
  e.duration = duration;
  e.curve = std::move(values);
  send(std::move(e), "setValueCurveAtTime");
  return *this;
}

// The 0 only fills the value field; a cancel event is about its time.
AudioParam& AudioParam::cancelScheduledValues(double cancelTime) {
  send(paramEvent(ParamEvent::Type::cancel, 0, cancelTime), "cancelScheduledValues");
  return *this;
}

// ---- Nodes ----

const AudioNode& AudioNode::connect(const AudioNode& destination, int input) const {
  if (!ref_ || !destination.ref_) throw std::logic_error("connect: the node is empty");
  // Ids mean something only within their own graph, so a connection across contexts could land on
  // an unrelated node.
  if (ref_->graph != destination.ref_->graph)
    throw std::invalid_argument("connect: the nodes belong to different audio contexts");
  if (ref_->kind == AudioNodeKind::destination) throw std::invalid_argument("connect: the destination has no output");
  // A gain has one input, so 0 passes and 1 throws. Buffer sources and oscillators have none, so
  // even 0 throws.
  if (input < 0 || input >= destination.ref_->inputs)
    throw std::invalid_argument("connect: the node has no input " + std::to_string(input));
  graph().connect(ref_->id, destination.ref_->id, input);
  // Returning the destination lets calls chain: a.connect(b).connect(c) wires a to b, then b to c.
  return destination;
}

void AudioNode::connect(const AudioParam& param) const {
  if (!ref_ || !param.node()) throw std::logic_error("connect: the node is empty");
  if (ref_->graph != param.node()->graph)
    throw std::invalid_argument("connect: the node and the parameter belong to different audio contexts");
  graph().connectParam(ref_->id, param.node()->id, param.kind());
}

// Passes 0 where the overload below passes a destination's id. Unlike connect, the disconnect
// calls don't test their own ref, so the handle must not be empty.
void AudioNode::disconnect() const { graph().disconnect(ref_->id, 0); }

void AudioNode::disconnect(const AudioNode& destination) const {
  // An empty destination or one from another graph is ignored rather than refused: no connection
  // to it can exist, and its id might match some other node here.
  if (destination.ref_ && destination.ref_->graph == ref_->graph) graph().disconnect(ref_->id, destination.ref_->id);
}

void AudioNode::disconnect(const AudioParam& param) const {
  if (param.node() && param.node()->graph == ref_->graph)
    graph().disconnectParam(ref_->id, param.node()->id, param.kind());
}

// Starts at offset 0 with a duration of -1, the value a buffer source also sends when given no
// limit. The started flag lives in the shared ref, so a copy of the handle can't start the source
// again.
void AudioScheduledSourceNode::start(double when) const {
  checkTime(when, "start");
  if (ref_->started) throw std::logic_error("start: a source can start only once");
  ref_->started = true;
  graph().start(ref_->id, when, 0, -1);
}

// Needs an earlier start, but may be called again: `stopped` is set here and not tested.
void AudioScheduledSourceNode::stop(double when) const {
  checkTime(when, "stop");
  if (!ref_->started) throw std::logic_error("stop: the source has not started");
  ref_->stopped = true;
  graph().stop(ref_->id, when);
}

void AudioScheduledSourceNode::onEnded(std::function<void()> fn) const { graph().onEnded(ref_->id, std::move(fn)); }

void AudioBufferSourceNode::setBuffer(const AudioBuffer& buffer) const { graph().setBuffer(ref_->id, &buffer); }
void AudioBufferSourceNode::setLoop(bool loop) const { graph().setting(ref_->id, NodeSetting::loop, loop ? 1 : 0); }
// Only finiteness is checked; a negative loop point goes on to the graph as it is.
void AudioBufferSourceNode::setLoopStart(double s) const {
  checkFinite(s, "loopStart");
  graph().setting(ref_->id, NodeSetting::loopStart, s);
}
void AudioBufferSourceNode::setLoopEnd(double s) const {
  checkFinite(s, "loopEnd");
  graph().setting(ref_->id, NodeSetting::loopEnd, s);
}

// All arguments are checked before `started` is set, so a rejected call leaves the source free to
// start later. Negative durations all become -1: -0.5 is sent as -1, while 0 stays 0.
void AudioBufferSourceNode::start(double when, double offset, double duration) const {
  checkTime(when, "start");
  if (!std::isfinite(offset) || offset < 0) throw std::invalid_argument("start: the offset must be 0 or more");
  if (!std::isfinite(duration)) throw std::invalid_argument("start: the duration must be a finite number");
  if (ref_->started) throw std::logic_error("start: a source can start only once");
  ref_->started = true;
  graph().start(ref_->id, when, offset, duration < 0 ? -1 : duration);
}

// Settings travel as doubles, so the enum is sent as its numeric value.
void OscillatorNode::setType(OscillatorType type) const {
  graph().setting(ref_->id, NodeSetting::oscillatorType, static_cast<double>(type));
}

void BiquadFilterNode::setType(FilterType type) const {
  graph().setting(ref_->id, NodeSetting::filterType, static_cast<double>(type));
}

void WaveShaperNode::setCurve(std::vector<float> curve) const {
  if (curve.size() == 1) throw std::invalid_argument("WaveShaperNode.curve: a curve needs at least 2 values");
  // An empty curve is sent as null. Otherwise the pointer is to this call's own parameter, which
  // is gone once the call returns.
  graph().setCurve(ref_->id, curve.empty() ? nullptr : &curve);
}

void WaveShaperNode::setOversample(Oversample o) const {
  graph().setting(ref_->id, NodeSetting::oversample, static_cast<double>(o));
}

void ConvolverNode::setNormalize(bool normalize) const {
  graph().setting(ref_->id, NodeSetting::normalize, normalize ? 1 : 0);
}

void ConvolverNode::setBuffer(const AudioBuffer& impulse) const {
  // An empty impulse skips both checks and is sent as null. Otherwise 1, 2 and 4 channels pass and
  // 3 throws.
  if (impulse && impulse.numberOfChannels() != 1 && impulse.numberOfChannels() != 2 &&
      impulse.numberOfChannels() != 4)
    throw std::invalid_argument("ConvolverNode.buffer: the impulse must have 1, 2 or 4 channels");
  // Compared exactly: a 44100 impulse in a 48000 context throws rather than being resampled here.
  if (impulse && impulse.sampleRate() != graph().sampleRate())
    throw std::invalid_argument("ConvolverNode.buffer: the impulse's sample rate must be the context's");
  graph().setBuffer(ref_->id, impulse ? &impulse : nullptr);
}

float DynamicsCompressorNode::reduction() const { return graph().reduction(ref_->id); }

// ---- Contexts ----

BaseAudioContext::BaseAudioContext(std::shared_ptr<AudioGraph> graph) : graph_(std::move(graph)) {
  // Wraps the destination the graph already has instead of creating a node. The constructor's
  // `graph` argument has been moved from by now, so only graph_ may be used.
  auto ref = std::make_shared<detail::NodeRef>();
  ref->graph = graph_;
  ref->id = graph_->destination();
  ref->kind = AudioNodeKind::destination;
  destination_ = AudioNode(ref);
}

// Shared by the create methods; `option` matters for delays, which pass their longest time in it.
std::shared_ptr<detail::NodeRef> BaseAudioContext::make(AudioNodeKind kind, double option) {
  auto ref = std::make_shared<detail::NodeRef>();
  ref->kind = kind;
  // Sources take no input and other kinds take one; connect checks its input index against this
  // count.
  ref->inputs = kind == AudioNodeKind::bufferSource || kind == AudioNodeKind::oscillator ? 0 : 1;
  ref->id = graph_->createNode(kind, option);
  // Set only after createNode has returned: if that throws, the ref has no graph and its
  // destructor releases nothing.
  ref->graph = graph_;
  return ref;
}

GainNode BaseAudioContext::createGain() { return GainNode(make(AudioNodeKind::gain)); }
AudioBufferSourceNode BaseAudioContext::createBufferSource() {
  return AudioBufferSourceNode(make(AudioNodeKind::bufferSource));
}
OscillatorNode BaseAudioContext::createOscillator() { return OscillatorNode(make(AudioNodeKind::oscillator)); }
BiquadFilterNode BaseAudioContext::createBiquadFilter() { return BiquadFilterNode(make(AudioNodeKind::filter)); }
StereoPannerNode BaseAudioContext::createStereoPanner() { return StereoPannerNode(make(AudioNodeKind::panner)); }
DelayNode BaseAudioContext::createDelay(double maxDelayTime) {
  // Both ends are excluded: 0 and 180 throw, 179.9 passes.
  if (!std::isfinite(maxDelayTime) || maxDelayTime <= 0 || maxDelayTime >= 180)
    throw std::invalid_argument("createDelay: the longest delay must be above 0 and below 180 seconds");
  return DelayNode(make(AudioNodeKind::delay, maxDelayTime));
}
WaveShaperNode BaseAudioContext::createWaveShaper() { return WaveShaperNode(make(AudioNodeKind::shaper)); }
ConvolverNode BaseAudioContext::createConvolver() { return ConvolverNode(make(AudioNodeKind::convolver)); }
DynamicsCompressorNode BaseAudioContext::createDynamicsCompressor() {
  return DynamicsCompressorNode(make(AudioNodeKind::compressor));
}

// The order of checks matters: channels[0] may be read only once the list is known not to be
// empty. The rest are then measured against its length.
AudioBuffer BaseAudioContext::createBuffer(std::vector<std::vector<float>> channels, float rate) {
  if (channels.empty() || channels.size() > 32)
    throw std::invalid_argument("createBuffer: a buffer has 1 to 32 channels");
  if (channels[0].empty()) throw std::invalid_argument("createBuffer: a buffer needs at least one frame");
  for (const auto& c : channels)
    if (c.size() != channels[0].size()) throw std::invalid_argument("createBuffer: the channels differ in length");
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(rate >= 3000 && rate <= 768000))
    throw std::invalid_argument("createBuffer: the sample rate must be 3000 to 768000");
  return AudioBuffer(graph_->makeBuffer(std::move(channels), rate));
}

void BaseAudioContext::decodeAudioData(std::vector<std::uint8_t> bytes,
                                       std::function<void(AudioBuffer, std::string)> done) {
  graph_->decode(std::move(bytes), [done = std::move(done)](std::shared_ptr<const AudioBufferData> data,
                                                             std::string error) {
    // A null callback is allowed and simply drops the result. The data is wrapped in an
    // AudioBuffer and the error text is passed beside it.
    if (done) done(AudioBuffer(std::move(data)), std::move(error));
  });
}

void AudioContext::resume(std::function<void(bool)> done) { graph_->resume(std::move(done)); }
void AudioContext::suspend(std::function<void()> done) { graph_->suspend(std::move(done)); }
void AudioContext::close(std::function<void()> done) { graph_->close(std::move(done)); }

void OfflineAudioContext::startRendering(std::function<void(AudioBuffer)> done) {
  if (rendering_) throw std::logic_error("startRendering: an offline context renders only once");
  // Set before rendering begins and not reset here, so a second call throws even if it comes from
  // inside `done`.
  rendering_ = true;
  graph_->startRendering(std::move(done));
}

}  // namespace jamboree::platform

namespace jamboree::platform {

// Settles on one context. The boot context is taken from `audio` either way: with no current one
// it is returned, and may be null; otherwise the current one is kept.
std::shared_ptr<AudioContext> adoptBootContext(Audio& audio, std::shared_ptr<AudioContext> current) {
  auto boot = audio.takeBootContext();
  if (!current) return boot;
  // The boot context is closed only if it is a different object and still open. When both pointers
  // are the same context, closing it would shut the one being returned.
  if (boot && boot.get() != current.get() && boot->state() != AudioState::closed) boot->close();
  return current;
}

}  // namespace jamboree::platform
