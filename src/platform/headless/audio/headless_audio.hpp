// The headless sound backend: contexts whose graph is rendered in C++ into
// float buffers, as fast as the machine allows. A playing context's clock
// moves only as frames are rendered (render()), so tests control time
// exactly; offline contexts render their whole length at once.
#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio.hpp"
#include "platform/headless/audio/render_graph.hpp"
#include "platform/platform.hpp"

namespace jamboree::platform::headless {

class HeadlessAudio;

class HeadlessAudioGraph final : public AudioGraph, public std::enable_shared_from_this<HeadlessAudioGraph> {
 public:
  // A playing context (length 0) or an offline one.
  HeadlessAudioGraph(HeadlessAudio& owner, float sampleRate, int channels, int offlineLength);
  ~HeadlessAudioGraph() override;

  // Renders the next `frames` frames while running (nothing otherwise); one
  // array per output channel. Ended callbacks are then delivered as tasks.
  std::vector<std::vector<float>> render(int frames);
  std::size_t nodeCount() const { return graph_.nodeCount(); }

  bool offline() const override { return offlineLength_ > 0; }
  AudioState state() override { return state_; }
  double currentTime() override { return graph_.time(); }
  float sampleRate() override { return graph_.sampleRate(); }
  void resume(std::function<void(bool)> done) override;
  void suspend(std::function<void()> done) override;
  void close(std::function<void()> done) override;
  void onStateChange(std::function<void(AudioState)> listener) override;
  void startRendering(std::function<void(AudioBuffer)> done) override;
  int offlineLength() override { return offlineLength_; }

  AudioHandle destination() override { return graph_.destination(); }
  AudioHandle createNode(AudioNodeKind kind, double option) override { return graph_.create(kind, option); }
  void releaseNode(AudioHandle node) override { graph_.release(node); }
  void connect(AudioHandle from, AudioHandle to, int) override { graph_.connect(from, to); }
  void connectParam(AudioHandle from, AudioHandle to, ParamKind p) override { graph_.connectParam(from, to, p); }
  void disconnect(AudioHandle from, AudioHandle to) override { graph_.disconnect(from, to); }
  void disconnectParam(AudioHandle from, AudioHandle to, ParamKind p) override {
    graph_.disconnectParam(from, to, p);
  }
  void schedule(AudioHandle node, ParamKind p, const ParamEvent& e) override { graph_.schedule(node, p, e); }
  float paramValue(AudioHandle node, ParamKind p) override { return graph_.paramValue(node, p); }
  void setting(AudioHandle node, NodeSetting s, double v) override { graph_.setting(node, s, v); }
  void setBuffer(AudioHandle node, const AudioBuffer* buffer) override;
  void setCurve(AudioHandle node, const std::vector<float>* curve) override { graph_.setCurve(node, curve); }
  void start(AudioHandle node, double when, double offset, double duration) override {
    graph_.start(node, when, offset, duration);
  }
  void stop(AudioHandle node, double when) override { graph_.stop(node, when); }
  void onEnded(AudioHandle node, std::function<void()> fn) override { graph_.onEnded(node, std::move(fn)); }
  float reduction(AudioHandle node) override { return graph_.reduction(node); }
  std::shared_ptr<const AudioBufferData> makeBuffer(std::vector<std::vector<float>> channels, float rate) override;
  void decode(std::vector<std::uint8_t> bytes,
              std::function<void(std::shared_ptr<const AudioBufferData>, std::string)> done) override;

  // The owner's gesture unlock: a resume waiting for permission goes ahead.
  void unlocked();

 private:
  void setState(AudioState s);
  void deliverEnded();
  HeadlessAudio& owner_;
  RenderGraph graph_;
  int channels_;
  int offlineLength_;
  AudioState state_ = AudioState::suspended;
  std::vector<std::function<void(AudioState)>> listeners_;
  std::vector<std::function<void(bool)>> waiting_;  // resumes held until a gesture
  std::deque<float> spill_[2];  // rendered frames not yet handed out
};

// The platform's sound service, headless.
class HeadlessAudio final : public Audio {
 public:
  // Answers arrive as tasks of the scheduler, as a browser's would.
  explicit HeadlessAudio(Scheduler& scheduler) : scheduler_(scheduler) {}
  std::shared_ptr<AudioContext> createContext(LatencyHint hint = LatencyHint::interactive) override;
  std::shared_ptr<AudioContext> takeBootContext() override;
  std::shared_ptr<OfflineAudioContext> createOfflineContext(int channels, int length, float sampleRate) override;

  // Test controls.
  bool available = true;   // false: the platform has no sound at all
  bool autoplay = true;    // false: contexts may run only after a user gesture (unlock())
  float sampleRate = 48000;
  // Makes the context the boot step hands over (started as the boot step would).
  std::shared_ptr<AudioContext> makeBootContext();
  // A user gesture: resumes waiting for one go ahead, and later ones succeed.
  void unlock();
  bool unlockedByGesture() const { return unlocked_; }
  // The graph of a context made here (to render it).
  static HeadlessAudioGraph& graphOf(const BaseAudioContext& context);
  // Moves every running context's clock on by `ms` milliseconds of rendered sound.
  void play(double ms);
  // Every playing context made so far that is still alive.
  std::vector<std::shared_ptr<AudioContext>> contexts();

  void post(std::function<void()> fn);
  bool allowed() const { return autoplay || unlocked_; }

 private:
  Scheduler& scheduler_;
  std::shared_ptr<AudioContext> boot_;
  bool unlocked_ = false;
  std::vector<std::weak_ptr<AudioContext>> made_;
};

}  // namespace jamboree::platform::headless
