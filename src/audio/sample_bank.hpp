// Recorded samples, fetched once from /audio/sfx/{name}.wav and decoded
// through the decode queue. A file that fails counts as loaded and leaves
// its layers silent.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/queues.hpp"
#include "platform/audio.hpp"
#include "platform/platform.hpp"

namespace jamboree::audio {

class SampleBank {
 public:
  SampleBank(std::shared_ptr<platform::BaseAudioContext> ctx, platform::Files& files, DecodeQueue& decodes);
  ~SampleBank();

  // The address of a sample.
  static std::string url(const std::string& name) { return "/audio/sfx/" + name + ".wav"; }

  // Loads every name not yet loaded; `done` runs once all are (at once when they already are).
  void ensure(const std::vector<std::string>& names, std::function<void()> done);
  bool loaded(const std::vector<std::string>& names) const;
  // The decoded sample, or an empty buffer when not loaded or failed.
  platform::AudioBuffer get(const std::string& name) const;

 private:
  struct Entry {
    bool done = false;
    platform::AudioBuffer buffer;
    std::vector<std::function<void()>> waiting;
  };
  void load(const std::string& name);
  void finish(const std::string& name, platform::AudioBuffer buffer);
  std::shared_ptr<platform::BaseAudioContext> ctx_;
  platform::Files& files_;
  DecodeQueue& decodes_;
  std::map<std::string, Entry> entries_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
