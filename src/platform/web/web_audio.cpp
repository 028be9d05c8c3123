/*
 * Drives the browser's Web Audio graph, naming contexts, nodes, buffers and media elements by
 * unsigned ids. Work that finishes later parks a callback in a map under a fresh number, and the
 * exported functions at the end look it up when the browser answers. One-shot callbacks leave
 * their map before they run, while state and media listeners stay until their owner is destroyed.
 * The C++ objects own their browser ids and release them in their destructors. An id of 0 from the
 * browser means failure, which becomes a null pointer, an empty buffer or an exception, depending
 * on the call.
 */
#include "platform/web/web_audio.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

extern "C" {
unsigned ja_context_new(int hint);
unsigned ja_context_boot();
unsigned ja_context_offline(int channels, int length, float rate);
int ja_context_state(unsigned ctx);
double ja_context_time(unsigned ctx);
float ja_context_rate(unsigned ctx);
int ja_context_length(unsigned ctx);
void ja_context_op(unsigned ctx, int op, unsigned task);
void ja_context_listen(unsigned ctx, unsigned listener);
void ja_context_render(unsigned ctx, unsigned task);
unsigned ja_destination(unsigned ctx);
unsigned ja_node_new(unsigned ctx, int kind, double option);
void ja_release(unsigned id);
void ja_connect(unsigned a, unsigned b, int input);
void ja_connect_param(unsigned a, unsigned b, int kind);
void ja_disconnect(unsigned a, unsigned b);
void ja_disconnect_param(unsigned a, unsigned b, int kind);
void ja_schedule(unsigned node, int kind, int type, double time, float value, double timeConstant, double duration,
                 const float* curve, int count);
float ja_param_value(unsigned node, int kind);
void ja_setting(unsigned node, int setting, double value);
void ja_set_buffer(unsigned node, unsigned buffer);
void ja_set_curve(unsigned node, const float* curve, int count);
void ja_start(unsigned node, double when, double offset, double duration);
void ja_stop(unsigned node, double when);
void ja_on_ended(unsigned node, unsigned task);
float ja_reduction(unsigned node);
unsigned ja_buffer_new(int channels, int length, float rate);
void ja_buffer_write(unsigned buffer, int channel, const float* data, int count);
void ja_buffer_read(unsigned buffer, int channel, float* data, int count);
void ja_buffer_info(unsigned buffer, double* out);
void ja_decode(unsigned ctx, unsigned task, const std::uint8_t* data, std::size_t size);
unsigned ja_media_new(unsigned gain);
void ja_media_src(unsigned media, const char* url);
void ja_media_play(unsigned media, unsigned task);
void ja_media_pause(unsigned media);
double ja_media_time(unsigned media);
void ja_media_seek(unsigned media, double seconds);
void ja_media_rate(unsigned media, double rate);
void ja_media_loop(unsigned media, int loop);
int ja_media_flags(unsigned media);
void ja_media_listen(unsigned media, unsigned listener);
void ja_media_release(unsigned media);
}

namespace jamboree::platform::web {

namespace {

// Callbacks waiting for the browser, by number.
std::map<unsigned, std::function<void(unsigned)>>& answers() {
  static std::map<unsigned, std::function<void(unsigned)>> a;
  return a;
}
std::map<unsigned, std::function<void(std::shared_ptr<const AudioBufferData>, std::string)>>& decodes() {
  static std::map<unsigned, std::function<void(std::shared_ptr<const AudioBufferData>, std::string)>> d;
  return d;
}
std::map<unsigned, std::function<void(AudioState)>>& stateListeners() {
  static std::map<unsigned, std::function<void(AudioState)>> l;
  return l;
}
std::map<unsigned, std::function<void(std::string)>>& plays() {
  static std::map<unsigned, std::function<void(std::string)>> p;
  return p;
}
std::map<unsigned, std::function<void(MediaEvent)>>& mediaListeners() {
  static std::map<unsigned, std::function<void(MediaEvent)>> l;
  return l;
}
// Shared by all the maps above, so a number names one callback across them. It starts at 1, which
// leaves 0 free to mean that a track has no listener.
unsigned g_next = 1;

// Parks a callback that ja_answer will run at most once. The returned number goes to the browser
// as the task.
unsigned keep(std::function<void(unsigned)> fn) {
  unsigned id = g_next++;
  answers()[id] = std::move(fn);
  return id;
}

// Values other than 1 and 2 read as suspended, so an unknown state is not taken for a running
// context.
AudioState toState(int s) { return s == 1 ? AudioState::running : s == 2 ? AudioState::closed : AudioState::suspended; }

// A buffer living in the browser.
class WebBuffer final : public AudioBufferData {
 public:
  // Takes over the id, which the destructor releases. The browser fills info with channels, length
  // and rate in that order: {2, 44100, 44100} is one second of stereo. They are kept here so that
  // the getters need no call to the browser.
  explicit WebBuffer(unsigned id) : id(id) {
    double info[3];
    ja_buffer_info(id, info);
    channels_ = static_cast<int>(info[0]);
    length_ = static_cast<int>(info[1]);
    rate_ = static_cast<float>(info[2]);
  }
  ~WebBuffer() override { ja_release(id); }
  int channels() const override { return channels_; }
  int length() const override { return length_; }
  float sampleRate() const override { return rate_; }
  // Copies the samples out of the browser on every call, so callers that read a channel repeatedly
  // should keep the result. The index is passed on unchecked.
  std::vector<float> channel(int index) const override {
    std::vector<float> out(length_);
    ja_buffer_read(id, index, out.data(), length_);
    return out;
  }
  // Public so that setBuffer can hand the browser's own id to a node.
  unsigned id;

 private:
  int channels_ = 0, length_ = 0;
  float rate_ = 0;
};

class WebAudioGraph final : public AudioGraph {
 public:
  // Takes over the context id and asks for the destination once. Both stay valid until the
  // destructor releases them.
  WebAudioGraph(unsigned ctx, bool offline) : ctx_(ctx), offline_(offline), destination_(ja_destination(ctx)) {}
  ~WebAudioGraph() override {
    // Listeners are forgotten before the ids are released, so a late state report finds no entry
    // and is ignored.
    for (unsigned l : listeners_) stateListeners().erase(l);
    ja_release(destination_);
    ja_release(ctx_);
  }
  bool offline() const override { return offline_; }
  AudioState state() override { return toState(ja_context_state(ctx_)); }
  double currentTime() override { return ja_context_time(ctx_); }
  float sampleRate() override { return ja_context_rate(ctx_); }
  void resume(std::function<void(bool)> done) override {
    // The second argument selects the operation: 0 resumes, 1 suspends and 2 closes. An empty done
    // is allowed, because it is tested when the answer arrives.
    ja_context_op(ctx_, 0, keep([done = std::move(done)](unsigned v) { if (done) done(v != 0); }));
  }
  void suspend(std::function<void()> done) override {
    ja_context_op(ctx_, 1, keep([done = std::move(done)](unsigned) { if (done) done(); }));
  }
  void close(std::function<void()> done) override {
    ja_context_op(ctx_, 2, keep([done = std::move(done)](unsigned) { if (done) done(); }));
  }
  // Listeners add up rather than replace each other. Each is stored before the browser is told, so
  // a report can find it from the start, and its number is remembered for the destructor.
  void onStateChange(std::function<void(AudioState)> listener) override {
    unsigned id = g_next++;
    stateListeners()[id] = std::move(listener);
    listeners_.push_back(id);
    ja_context_listen(ctx_, id);
  }
  void startRendering(std::function<void(AudioBuffer)> done) override {
    ja_context_render(ctx_, keep([done = std::move(done)](unsigned buffer) {
      // A nonzero id is wrapped in a WebBuffer, which then owns it. Zero means rendering gave no
      // buffer, and the callback receives an empty AudioBuffer.
      if (done) done(buffer ? AudioBuffer(std::make_shared<WebBuffer>(buffer)) : AudioBuffer());
    }));
  }
  int offlineLength() override { return ja_context_length(ctx_); }

  AudioHandle destination() override { return destination_; }
  // Throws instead of returning 0, so a handle that comes back from here names a real node.
  AudioHandle createNode(AudioNodeKind kind, double option) override {
    unsigned id = ja_node_new(ctx_, static_cast<int>(kind), option);
    if (!id) throw std::runtime_error("audio: the browser could not make the node");
    return id;
  }
  void releaseNode(AudioHandle node) override {
    // The graph itself owns the destination and releases it in its destructor. Skipping it here
    // keeps the id valid for other nodes and avoids a second release.
    if (node != destination_) ja_release(node);
  }
  void connect(AudioHandle from, AudioHandle to, int input) override { ja_connect(from, to, input); }
  void connectParam(AudioHandle from, AudioHandle to, ParamKind p) override {
    ja_connect_param(from, to, static_cast<int>(p));
  }
  void disconnect(AudioHandle from, AudioHandle to) override { ja_disconnect(from, to); }
  void disconnectParam(AudioHandle from, AudioHandle to, ParamKind p) override {
    ja_disconnect_param(from, to, static_cast<int>(p));
  }
  // The curve is passed as a pointer into the event, so the browser side has to read it during the
  // call. Events without a curve send a count of 0.
  void schedule(AudioHandle node, ParamKind p, const ParamEvent& e) override {
    ja_schedule(node, static_cast<int>(p), static_cast<int>(e.type), e.time, e.value, e.timeConstant, e.duration,
                e.curve.data(), static_cast<int>(e.curve.size()));
  }
  float paramValue(AudioHandle node, ParamKind p) override { return ja_param_value(node, static_cast<int>(p)); }
  void setting(AudioHandle node, NodeSetting s, double v) override { ja_setting(node, static_cast<int>(s), v); }
  // A null pointer or an empty AudioBuffer sends id 0. Other buffers must be WebBuffers, since
  // those of another backend have no id the browser would know.
  void setBuffer(AudioHandle node, const AudioBuffer* buffer) override {
    unsigned id = 0;
    if (buffer && *buffer) {
      auto* web = dynamic_cast<const WebBuffer*>(buffer->data().get());
      if (!web) throw std::invalid_argument("setBuffer: the buffer belongs to another audio backend");
      id = web->id;
    }
    ja_set_buffer(node, id);
  }
  void setCurve(AudioHandle node, const std::vector<float>* curve) override {
    ja_set_curve(node, curve ? curve->data() : nullptr, curve ? static_cast<int>(curve->size()) : 0);
  }
  void start(AudioHandle node, double when, double offset, double duration) override {
    ja_start(node, when, offset, duration);
  }
  void stop(AudioHandle node, double when) override { ja_stop(node, when); }
  // Uses the same one-shot answers as resume and suspend, so fn runs at most once per
  // registration.
  void onEnded(AudioHandle node, std::function<void()> fn) override {
    ja_on_ended(node, keep([fn = std::move(fn)](unsigned) { if (fn) fn(); }));
  }
  float reduction(AudioHandle node) override { return ja_reduction(node); }
  // The first channel sets the length for all. There must be at least one channel, and none may be
  // shorter than the first, because that many samples are read from each.
  std::shared_ptr<const AudioBufferData> makeBuffer(std::vector<std::vector<float>> channels, float rate) override {
    int length = static_cast<int>(channels[0].size());
    unsigned id = ja_buffer_new(static_cast<int>(channels.size()), length, rate);
    if (!id) throw std::runtime_error("audio: the browser could not make the buffer");
    for (std::size_t c = 0; c < channels.size(); c++) ja_buffer_write(id, static_cast<int>(c), channels[c].data(), length);
    // The wrapper takes over the id and reads the channels, length and rate back from the browser.
    return std::make_shared<WebBuffer>(id);
  }
  // The callback gets either a buffer and an empty message, or null and a message. The encoded
  // bytes are freed on return, so ja_decode must read them during the call.
  void decode(std::vector<std::uint8_t> bytes,
              std::function<void(std::shared_ptr<const AudioBufferData>, std::string)> done) override {
    unsigned id = g_next++;
    decodes()[id] = std::move(done);
    ja_decode(ctx_, id, bytes.data(), bytes.size());
  }

 private:
  unsigned ctx_;
  bool offline_;
  unsigned destination_;
  std::vector<unsigned> listeners_;
};

// A media element of the page whose sound goes through a gain of the context.
class WebMediaTrack final : public MediaTrack {
 public:
  WebMediaTrack(GainNode gain, unsigned media) : gain_(std::move(gain)), media_(media) {}
  ~WebMediaTrack() override {
    if (listener_) mediaListeners().erase(listener_);
    ja_media_release(media_);
  }
  const GainNode& output() const override { return gain_; }
  void setSource(const std::string& url) override { ja_media_src(media_, url.c_str()); }
  // The callback gets the error text, which is empty when the browser reports no error.
  void play(std::function<void(std::string)> done) override {
    unsigned id = g_next++;
    plays()[id] = std::move(done);
    ja_media_play(media_, id);
  }
  void pause() override { ja_media_pause(media_); }
  double currentTime() override { return ja_media_time(media_); }
  void seek(double seconds) override { ja_media_seek(media_, seconds); }
  void setRate(double rate) override { ja_media_rate(media_, rate); }
  void setLoop(bool loop) override { ja_media_loop(media_, loop ? 1 : 0); }
  // Bit 1 of the flags means paused and bit 2 stalled, so a value of 3 means both.
  bool paused() override { return (ja_media_flags(media_) & 1) != 0; }
  bool stalled() override { return (ja_media_flags(media_) & 2) != 0; }
  // A track has one listener. The browser is told once, and later calls swap the function under
  // the same number, so events are not delivered twice.
  void onEvent(std::function<void(MediaEvent)> listener) override {
    if (!listener_) {
      listener_ = g_next++;
      ja_media_listen(media_, listener_);
    }
    mediaListeners()[listener_] = std::move(listener);
  }

 private:
  GainNode gain_;
  unsigned media_;
  unsigned listener_ = 0;
};

}  // namespace

std::unique_ptr<MediaTrack> WebAudio::createMediaTrack(AudioContext& context) {
  // The gain comes first because the media element is attached to its handle. If the element
  // cannot be made, the local gain goes away on return.
  GainNode gain = context.createGain();
  unsigned media = ja_media_new(gain.handle());
  if (!media) return nullptr;
  return std::make_unique<WebMediaTrack>(std::move(gain), media);
}

std::shared_ptr<AudioContext> WebAudio::createContext(LatencyHint hint) {
  unsigned id = ja_context_new(static_cast<int>(hint));
  if (!id) return nullptr;
  return std::make_shared<AudioContext>(std::make_shared<WebAudioGraph>(id, false));
}

// Works like createContext but wraps the context that ja_context_boot hands over. The result is
// null when there is none, so callers need another way to get one.
std::shared_ptr<AudioContext> WebAudio::takeBootContext() {
  unsigned id = ja_context_boot();
  if (!id) return nullptr;
  return std::make_shared<AudioContext>(std::make_shared<WebAudioGraph>(id, false));
}

std::shared_ptr<OfflineAudioContext> WebAudio::createOfflineContext(int channels, int length, float rate) {
  if (channels < 1 || channels > 32) throw std::invalid_argument("OfflineAudioContext: 1 to 32 channels");
  if (length < 1) throw std::invalid_argument("OfflineAudioContext: the length must be at least one frame");
  // Written as a negated range so that NaN is refused too: comparisons with NaN are false, and the
  // negation then throws.
  if (!(rate >= 3000 && rate <= 768000))
    throw std::invalid_argument("OfflineAudioContext: the sample rate must be 3000 to 768000");
  unsigned id = ja_context_offline(channels, length, rate);
  if (!id) return nullptr;
  return std::make_shared<OfflineAudioContext>(std::make_shared<WebAudioGraph>(id, true));
}

}  // namespace jamboree::platform::web

using namespace jamboree::platform;

extern "C" {

EMSCRIPTEN_KEEPALIVE void ja_answer(unsigned task, unsigned value) {
  auto& a = web::answers();
  auto it = a.find(task);
  if (it == a.end()) return;
  // The callback is moved out and erased before it runs, so it may call keep() itself. An unknown
  // or already answered task is ignored.
  auto fn = std::move(it->second);
  a.erase(it);
  fn(value);
}

EMSCRIPTEN_KEEPALIVE void ja_decoded(unsigned task, unsigned buffer, char* error) {
  std::string message = error ? error : "";
  std::free(error);
  auto& d = web::decodes();
  auto it = d.find(task);
  if (it == d.end()) {
    // With no callback left, no WebBuffer would take over this id, so it is released here.
    if (buffer) ja_release(buffer);
    return;
  }
  auto fn = std::move(it->second);
  d.erase(it);
  // A buffer decides success, and error text that comes with it is dropped. Without one the
  // callback always gets a message, with a default when the browser gave none.
  if (buffer) fn(std::make_shared<web::WebBuffer>(buffer), "");
  else fn(nullptr, message.empty() ? "decodeAudioData: cannot decode" : message);
}

EMSCRIPTEN_KEEPALIVE void ja_played(unsigned task, char* error) {
  std::string message = error ? error : "";
  std::free(error);
  auto& p = web::plays();
  auto it = p.find(task);
  if (it == p.end()) return;
  auto fn = std::move(it->second);
  p.erase(it);
  if (fn) fn(message);
}

EMSCRIPTEN_KEEPALIVE void ja_media_event(unsigned listener, int event) {
  auto& l = web::mediaListeners();
  auto it = l.find(listener);
  // The entry stays in the map, since a track can report many events. The function may be empty,
  // so it is tested first.
  if (it != l.end() && it->second) it->second(static_cast<MediaEvent>(event));
}

EMSCRIPTEN_KEEPALIVE void ja_state(unsigned listener, int state) {
  auto& l = web::stateListeners();
  auto it = l.find(listener);
  if (it != l.end()) it->second(web::toState(state));
}

}  // extern "C"
