/*
 * A request counts the samples it still lacks, load passes each through fetch and decode as an
 * urgent queue job, and finish marks the entry done and wakes the requests waiting on it. Requests
 * for a sample already under way share its load. Callbacks test alive_ before touching the bank,
 * since they may run after it is destroyed.
 */
#include "audio/sample_bank.hpp"

namespace jamboree::audio {

SampleBank::SampleBank(std::shared_ptr<platform::BaseAudioContext> ctx, platform::Files& files,
                       DecodeQueue& decodes)
    : ctx_(std::move(ctx)), files_(files), decodes_(decodes) {}

SampleBank::~SampleBank() { *alive_ = false; }

bool SampleBank::loaded(const std::vector<std::string>& names) const {
  for (const std::string& n : names) {
    auto it = entries_.find(n);
    if (it == entries_.end() || !it->second.done) return false;
  }
  return true;
}

platform::AudioBuffer SampleBank::get(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? platform::AudioBuffer() : it->second.buffer;
}

void SampleBank::ensure(const std::vector<std::string>& names, std::function<void()> done) {
  // The count starts at one for the call itself, so an answer that arrives inside the loop cannot
  // bring it to zero early. With two missing names it climbs to 3, drops to 2 at the closing
  // finishOne, and reaches 0 at the second answer.
  auto left = std::make_shared<int>(1);
  auto finishOne = [left, done] {
    if (--*left == 0 && done) done();
  };
  for (const std::string& n : names) {
    Entry& e = entries_[n];
    if (e.done) continue;
    ++*left;
    const bool first = e.waiting.empty();
    e.waiting.push_back(finishOne);
    if (first) load(n);
  }
  finishOne();
}

void SampleBank::load(const std::string& name) {
  std::weak_ptr<bool> alive = alive_;
  decodes_.push(
      [this, alive, name](std::function<void()> jobDone) {
        // The early exits call jobDone too, or the job would hold its place in the queue.
        if (alive.expired()) return jobDone();
        files_.fetch(url(name), false, [this, alive, name, jobDone](platform::FetchResult r) {
          if (alive.expired()) return jobDone();
          if (!r.ok()) {
            finish(name, {});
            return jobDone();
          }
          ctx_->decodeAudioData(std::move(r.bytes), [this, alive, name, jobDone](platform::AudioBuffer b, std::string) {
            if (!alive.expired()) finish(name, std::move(b));
            jobDone();
          });
        });
      },
      true);
}

void SampleBank::finish(const std::string& name, platform::AudioBuffer buffer) {
  Entry& e = entries_[name];
  // Set before the callbacks run, so one that calls ensure for this name again finds it loaded,
  // even after a failure.
  e.done = true;
  e.buffer = std::move(buffer);
  auto waiting = std::move(e.waiting);
  e.waiting.clear();
  for (auto& fn : waiting) fn();
}

}  // namespace jamboree::audio
