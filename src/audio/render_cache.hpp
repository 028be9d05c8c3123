// Sounds rendered once at run time and kept: per sound, pitch step and key
// factor, every variant in one buffer. At most 20,000,000 bytes (4 bytes per
// frame per channel); after each new render the least recently used entries
// go first, never the new one.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "audio/offline_render.hpp"

namespace jamboree::audio {

struct RenderKey {
  std::string id;
  int step = 0;
  double keyFactor = 1;
  bool operator<(const RenderKey& o) const { return std::tie(id, step, keyFactor) < std::tie(o.id, o.step, o.keyFactor); }
  bool operator==(const RenderKey& o) const { return id == o.id && step == o.step && keyFactor == o.keyFactor; }
  // The render lane's key for this render.
  std::string laneKey() const;
};

class RenderCache {
 public:
  static constexpr std::size_t kLimit = 20'000'000;
  enum class State : std::uint8_t { queued, running, ready };

  struct Entry {
    State state = State::queued;
    bool urgent = false;
    RenderedTakes takes;
    std::uint64_t lastUse = 0;
  };

  explicit RenderCache(std::size_t limit = kLimit) : limit_(limit) {}

  Entry* find(const RenderKey& key);
  // The ready entry of the same sound and key factor nearest in step, within 12 semitones.
  const std::pair<const RenderKey, Entry>* nearest(const RenderKey& key);
  // A new entry, queued.
  Entry& add(const RenderKey& key, bool urgent);
  // A render finished: keeps it and evicts the least recently used others until under the limit.
  void store(const RenderKey& key, RenderedTakes takes);
  void remove(const RenderKey& key);
  void touch(const RenderKey& key);
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  void evict(const RenderKey& keep);
  std::size_t limit_;
  std::size_t bytes_ = 0;
  std::uint64_t clock_ = 0;
  std::map<RenderKey, Entry> entries_;
};

}  // namespace jamboree::audio
