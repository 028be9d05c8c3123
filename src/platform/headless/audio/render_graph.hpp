// The headless audio graph: nodes that render a quantum (128 frames) at a
// time, pulled from the destination. Cycles are allowed through a delay (at
// least one quantum long, as in browsers). Nodes the caller let go of are
// dropped once nothing audible can come out of them any more.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio.hpp"
#include "platform/headless/audio/param_timeline.hpp"

namespace jamboree::platform::headless {

constexpr int kQuantum = 128;

struct Bus {
  int channels = 1;
  std::array<std::array<float, kQuantum>, 2> data{};
  void clear(int count) {
    channels = count;
    for (int c = 0; c < count; c++) data[c].fill(0);
  }
};

// Sample data kept in memory.
class MemoryBuffer final : public AudioBufferData {
 public:
  MemoryBuffer(std::vector<std::vector<float>> channels, float rate) : data(std::move(channels)), rate(rate) {}
  int channels() const override { return static_cast<int>(data.size()); }
  int length() const override { return data.empty() ? 0 : static_cast<int>(data[0].size()); }
  float sampleRate() const override { return rate; }
  std::vector<float> channel(int index) const override { return data[index]; }
  std::vector<std::vector<float>> data;
  float rate;
};

struct Node;

class RenderGraph {
 public:
  RenderGraph(float sampleRate, int destinationChannels);
  ~RenderGraph();
  float sampleRate() const { return rate_; }
  long long frame() const { return quantum_ * kQuantum; }
  double time() const { return frame() / double(rate_); }

  AudioHandle destination() const { return 1; }
  AudioHandle create(AudioNodeKind kind, double option);
  void release(AudioHandle id);
  void connect(AudioHandle from, AudioHandle to);
  void connectParam(AudioHandle from, AudioHandle to, ParamKind param);
  void disconnect(AudioHandle from, AudioHandle to);
  void disconnectParam(AudioHandle from, AudioHandle to, ParamKind param);
  void schedule(AudioHandle node, ParamKind param, const ParamEvent& event);
  float paramValue(AudioHandle node, ParamKind param) const;
  void setting(AudioHandle node, NodeSetting setting, double value);
  void setBuffer(AudioHandle node, std::shared_ptr<const MemoryBuffer> buffer);
  void setCurve(AudioHandle node, const std::vector<float>* curve);
  void start(AudioHandle node, double when, double offset, double duration);
  void stop(AudioHandle node, double when);
  void onEnded(AudioHandle node, std::function<void()> fn);
  float reduction(AudioHandle node) const;

  // Renders the next quantum and returns the destination's output.
  const Bus& renderQuantum();
  // The ended callbacks of sources that finished since the last call.
  std::vector<std::function<void()>> takeEnded();
  // Drops every node but the destination.
  void clear();
  std::size_t nodeCount() const { return nodes_.size(); }

  // Used by the nodes while rendering.
  void pull(Node& node);
  void finished(Node& source);

 private:
  Node* find(AudioHandle id) const;
  void collect();
  float rate_;
  long long quantum_ = 0;
  AudioHandle next_ = 2;
  std::map<AudioHandle, std::unique_ptr<Node>> nodes_;
  Node* destination_ = nullptr;
  std::vector<std::function<void()>> ended_;
};

}  // namespace jamboree::platform::headless
