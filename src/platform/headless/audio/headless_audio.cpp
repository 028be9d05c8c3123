/*
 * Runs audio contexts without a sound device: a graph object renders quanta on request, and a
 * service object creates contexts, tracks them and decides whether they may run. Rendering happens
 * inside the call that asks for it, while answers to callers and ended callbacks go through the
 * scheduler as zero-delay tasks. Those tasks hold a shared pointer to the graph where they touch
 * it, so a graph must be owned by a shared_ptr before its state is changed. A playing context
 * yields frames only after its resume task has run.
 */
#include "platform/headless/audio/headless_audio.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/headless/audio/wav.hpp"

namespace jamboree::platform::headless {

// channels_ is held to 1 or 2 because spill_ has just two queues.
HeadlessAudioGraph::HeadlessAudioGraph(HeadlessAudio& owner, float rate, int channels, int offlineLength)
    : owner_(owner), graph_(rate, channels), channels_(std::clamp(channels, 1, 2)), offlineLength_(offlineLength) {}

HeadlessAudioGraph::~HeadlessAudioGraph() = default;

void HeadlessAudioGraph::setState(AudioState s) {
  if (s == state_) return;
  state_ = s;
  // Iterates over a copy, so a listener may register another one without invalidating the loop;
  // the newcomer first hears the next change.
  for (auto& l : std::vector(listeners_)) l(s);
}

void HeadlessAudioGraph::onStateChange(std::function<void(AudioState)> listener) {
  listeners_.push_back(std::move(listener));
}

void HeadlessAudioGraph::resume(std::function<void(bool)> done) {
  if (state_ == AudioState::closed || offline()) {
    if (done) owner_.post([done] { done(false); });
    return;
  }
  if (!owner_.allowed()) {
    // As in a browser without a gesture: the answer waits for one.
    waiting_.push_back(std::move(done));
    return;
  }
  owner_.post([self = shared_from_this(), done = std::move(done)] {
    // The state is tested again here because a close may have run between the request and this
    // task; done then gets false.
    if (self->state_ != AudioState::closed) self->setState(AudioState::running);
    if (done) done(self->state_ == AudioState::running);
  });
}

void HeadlessAudioGraph::unlocked() {
  // The list is emptied before the answers are posted, so a second unlock can't answer the same
  // resume twice.
  auto waiting = std::exchange(waiting_, {});
  for (auto& done : waiting)
    owner_.post([self = shared_from_this(), done] {
      if (self->state_ != AudioState::closed) self->setState(AudioState::running);
      if (done) done(self->state_ == AudioState::running);
    });
}

void HeadlessAudioGraph::suspend(std::function<void()> done) {
  owner_.post([self = shared_from_this(), done = std::move(done)] {
    if (self->state_ == AudioState::running) self->setState(AudioState::suspended);
    if (done) done();
  });
}

void HeadlessAudioGraph::close(std::function<void()> done) {
  // Closing is immediate on the rendering side; the state change arrives as a task.
  graph_.clear();
  owner_.post([self = shared_from_this(), done = std::move(done)] {
    self->setState(AudioState::closed);
    // Resumes still held for a gesture are refused here, before done runs, so no caller is left
    // without an answer.
    auto waiting = std::exchange(self->waiting_, {});
    for (auto& w : waiting)
      if (w) w(false);
    if (done) done();
  });
}

std::vector<std::vector<float>> HeadlessAudioGraph::render(int frames) {
  // When not running, or offline, the result still has one array per channel, but each is empty.
  std::vector<std::vector<float>> out(channels_);
  if (state_ != AudioState::running || offline()) return out;
  // The graph renders whole quanta only, so the surplus stays in spill_ for the next call: asking
  // for one and a half quanta renders two and keeps half. Checking the first queue is enough,
  // since all used channels grow together. The context's clock can therefore be ahead of the
  // frames handed out.
  while (static_cast<int>(spill_[0].size()) < frames) {
    const Bus& b = graph_.renderQuantum();
    for (int c = 0; c < channels_; c++)
      for (int i = 0; i < kQuantum; i++) spill_[c].push_back(b.data[std::min(c, b.channels - 1)][i]);
  }
  for (int c = 0; c < channels_; c++) {
    out[c].assign(spill_[c].begin(), spill_[c].begin() + frames);
    spill_[c].erase(spill_[c].begin(), spill_[c].begin() + frames);
  }
  deliverEnded();
  return out;
}

void HeadlessAudioGraph::deliverEnded() {
  // Posting keeps user callbacks out of the rendering call, so they run once the frames have been
  // produced.
  for (auto& fn : graph_.takeEnded()) owner_.post(std::move(fn));
}

void HeadlessAudioGraph::startRendering(std::function<void(AudioBuffer)> done) {
  if (!offline()) throw std::logic_error("startRendering: only an offline context renders");
  // Unlike resume, this tells the listeners at once, before any frame is rendered.
  setState(AudioState::running);
  std::vector<std::vector<float>> out(channels_, std::vector<float>(offlineLength_));
  for (int at = 0; at < offlineLength_; at += kQuantum) {
    const Bus& b = graph_.renderQuantum();
    // The last quantum is rendered in full but copied only up to offlineLength_.
    int n = std::min(kQuantum, offlineLength_ - at);
    for (int c = 0; c < channels_; c++) {
      // A stereo bus going to one channel is averaged: 1.0 and 0.5 give 0.75. In the other branch
      // a mono bus is repeated on both outputs.
      if (channels_ == 1 && b.channels == 2) {
        for (int i = 0; i < n; i++) out[0][at + i] = 0.5f * (b.data[0][i] + b.data[1][i]);
      } else {
        std::copy_n(b.data[std::min(c, b.channels - 1)].begin(), n, out[c].begin() + at);
      }
    }
  }
  deliverEnded();
  auto buffer = std::make_shared<MemoryBuffer>(std::move(out), graph_.sampleRate());
  owner_.post([self = shared_from_this(), buffer, done = std::move(done)] {
    // The state turns to closed before done runs, so the callback already sees a finished context.
    self->setState(AudioState::closed);
    if (done) done(AudioBuffer(buffer));
  });
}

void HeadlessAudioGraph::setBuffer(AudioHandle node, const AudioBuffer* buffer) {
  std::shared_ptr<const MemoryBuffer> data;
  // A null pointer or an empty buffer leaves data null, and that is what the graph receives.
  if (buffer && *buffer) {
    data = std::dynamic_pointer_cast<const MemoryBuffer>(buffer->data());
    if (!data) throw std::invalid_argument("setBuffer: the buffer belongs to another audio backend");
  }
  graph_.setBuffer(node, std::move(data));
}

std::shared_ptr<const AudioBufferData> HeadlessAudioGraph::makeBuffer(std::vector<std::vector<float>> channels,
                                                                      float rate) {
  return std::make_shared<MemoryBuffer>(std::move(channels), rate);
}

void HeadlessAudioGraph::decode(std::vector<std::uint8_t> bytes,
                                std::function<void(std::shared_ptr<const AudioBufferData>, std::string)> done) {
  // Decoding and resampling finish before this call returns; only the answer is deferred. On
  // failure done gets a null buffer along with the error text.
  DecodedAudio d = decodeWav(bytes);
  std::shared_ptr<const AudioBufferData> buffer;
  if (d.error.empty()) {
    // Decoded sound comes at the context's rate, as in a browser.
    float rate = graph_.sampleRate();
    for (auto& ch : d.channels) ch = resample(ch, d.sampleRate, rate);
    buffer = std::make_shared<MemoryBuffer>(std::move(d.channels), rate);
  }
  owner_.post([buffer, error = d.error, done = std::move(done)] {
    if (done) done(buffer, error);
  });
}

// ---- The service ----

void HeadlessAudio::post(std::function<void()> fn) { scheduler_.setTimeout(0, std::move(fn)); }

std::shared_ptr<AudioContext> HeadlessAudio::createContext(LatencyHint) {
  if (!available) return nullptr;
  auto graph = std::make_shared<HeadlessAudioGraph>(*this, sampleRate, 2, 0);
  auto ctx = std::make_shared<AudioContext>(graph);
  // made_ holds weak pointers, so listing a context here doesn't keep it alive.
  made_.push_back(ctx);
  // A browser that allows sound starts a new context running by itself.
  if (allowed()) graph->resume({});
  return ctx;
}

std::shared_ptr<AudioContext> HeadlessAudio::makeBootContext() {
  boot_ = createContext(LatencyHint::interactive);
  // When sound isn't allowed yet, createContext asks for no resume, so this call is what puts one
  // in the waiting list for unlock.
  if (boot_) boot_->resume();
  return boot_;
}

// Hands the boot context over once; a later call gets null unless another was made.
std::shared_ptr<AudioContext> HeadlessAudio::takeBootContext() { return std::exchange(boot_, nullptr); }

std::shared_ptr<OfflineAudioContext> HeadlessAudio::createOfflineContext(int channels, int length, float rate) {
  if (!available) return nullptr;
  if (channels < 1 || channels > 2) throw std::invalid_argument("OfflineAudioContext: 1 or 2 channels");
  if (length < 1) throw std::invalid_argument("OfflineAudioContext: the length must be at least one frame");
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
  if (!(rate >= 3000 && rate <= 768000)) throw std::invalid_argument("OfflineAudioContext: the sample rate must be 3000 to 768000");
  return std::make_shared<OfflineAudioContext>(std::make_shared<HeadlessAudioGraph>(*this, rate, channels, length));
}

void HeadlessAudio::unlock() {
  unlocked_ = true;
  // contexts() returns owning pointers, which keep each context alive through the loop.
  for (auto& ctx : contexts()) graphOf(*ctx).unlocked();
}

HeadlessAudioGraph& HeadlessAudio::graphOf(const BaseAudioContext& context) {
  auto* g = dynamic_cast<HeadlessAudioGraph*>(&context.graph());
  if (!g) throw std::invalid_argument("not a headless audio context");
  return *g;
}

void HeadlessAudio::play(double ms) {
  for (auto& ctx : contexts()) {
    auto& g = graphOf(*ctx);
    // 10 ms at 48000 Hz is 480 frames. The count is rounded on each call, the samples are
    // discarded, and a suspended context doesn't advance.
    g.render(static_cast<int>(std::lround(ms / 1000 * g.sampleRate())));
  }
}

std::vector<std::shared_ptr<AudioContext>> HeadlessAudio::contexts() {
  std::vector<std::shared_ptr<AudioContext>> out;
  std::erase_if(made_, [](const auto& w) { return w.expired(); });
  for (auto& w : made_)
    if (auto c = w.lock()) out.push_back(c);
  return out;
}

}  // namespace jamboree::platform::headless
