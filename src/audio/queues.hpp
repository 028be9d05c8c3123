// The loading queues that keep decoding and rendering off the frame: a
// decode queue of at most three jobs at once, and a render lane that runs one
// job at a time and rests after each in proportion to the audio it rendered.
// Both have an urgent lane served first.
#pragma once
#include <deque>
#include <functional>
#include <string>

#include "platform/platform.hpp"

namespace jamboree::audio {

// A job calls `done` once when it has finished (on the client's thread).
using QueueJob = std::function<void(std::function<void()> done)>;

class DecodeQueue {
 public:
  static constexpr int kAtOnce = 3;
  void push(QueueJob job, bool urgent);
  int running() const { return running_; }
  std::size_t waiting() const { return urgent_.size() + background_.size(); }

 private:
  void pump();
  std::deque<QueueJob> urgent_, background_;
  int running_ = 0;
};

class RenderLane {
 public:
  explicit RenderLane(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
  ~RenderLane();
  // `weight`: seconds of audio the job renders (0 for decodes, which add no rest).
  void push(std::string key, double weight, QueueJob job, bool urgent);
  // Moves a waiting background job to the end of the urgent lane; false when none waits under that key.
  bool promote(const std::string& key);
  bool busy() const { return busy_ || resting_ != 0; }
  std::size_t waiting() const { return urgent_.size() + background_.size(); }

 private:
  struct Job {
    std::string key;
    double weight = 0;
    QueueJob run;
  };
  void pump();
  platform::Scheduler& scheduler_;
  std::deque<Job> urgent_, background_;
  bool busy_ = false;
  platform::TaskId resting_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
