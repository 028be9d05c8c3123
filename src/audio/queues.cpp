/*
 * Two job queues that serve urgent jobs before background ones and pump again when a job reports
 * its end. The decode queue runs up to kAtOnce jobs together; the render lane runs one at a time
 * and rests after a job that has weight.
 */
#include "audio/queues.hpp"

#include <memory>

namespace jamboree::audio {

void DecodeQueue::push(QueueJob job, bool urgent) {
  (urgent ? urgent_ : background_).push_back(std::move(job));
  pump();
}

void DecodeQueue::pump() {
  while (running_ < kAtOnce && (!urgent_.empty() || !background_.empty())) {
    auto& lane = urgent_.empty() ? background_ : urgent_;
    QueueJob job = std::move(lane.front());
    lane.pop_front();
    running_++;
    // A job that reports its end twice must not lower running_ twice.
    auto once = std::make_shared<bool>(false);
    job([this, once] {
      if (*once) return;
      *once = true;
      running_--;
      pump();
    });
  }
}

RenderLane::~RenderLane() {
  *alive_ = false;
  if (resting_) scheduler_.clearTimeout(resting_);
}

void RenderLane::push(std::string key, double weight, QueueJob job, bool urgent) {
  (urgent ? urgent_ : background_).push_back({std::move(key), weight, std::move(job)});
  pump();
}

bool RenderLane::promote(const std::string& key) {
  for (auto it = background_.begin(); it != background_.end(); ++it) {
    if (it->key != key) continue;
    // Goes behind the urgent jobs already waiting.
    urgent_.push_back(std::move(*it));
    background_.erase(it);
    return true;
  }
  return false;
}

void RenderLane::pump() {
  if (busy_ || resting_ || (urgent_.empty() && background_.empty())) return;
  auto& lane = urgent_.empty() ? background_ : urgent_;
  Job job = std::move(lane.front());
  lane.pop_front();
  // Set before the job runs, so a push from inside it only queues.
  busy_ = true;
  auto once = std::make_shared<bool>(false);
  std::weak_ptr<bool> alive = alive_;
  const double weight = job.weight;
  job.run([this, once, alive, weight] {
    if (*once || alive.expired()) return;
    *once = true;
    busy_ = false;
    if (weight > 0) {
      // Weight 2 waits 100 + 300 = 400; until then resting_ keeps pump from starting a job.
      resting_ = scheduler_.setTimeout(100 + 150 * weight, [this, alive] {
        if (alive.expired()) return;
        resting_ = 0;
        pump();
      });
    } else {
      pump();
    }
  });
}

}  // namespace jamboree::audio
