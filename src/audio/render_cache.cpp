/*
 * Ordered-map bookkeeping for renders: add reserves a queued entry, store makes it ready and
 * charges its bytes, and remove or eviction takes that charge back. Only ready entries count
 * towards bytes_, so the state is tested before bytes are subtracted. A counter stamped by add,
 * store and touch gives the age that eviction compares.
 */
#include "audio/render_cache.hpp"

#include <cmath>
#include <cstdio>

namespace jamboree::audio {

std::string RenderKey::laneKey() const {
  char k[32];
  std::snprintf(k, sizeof k, "%.9g", keyFactor);
  return id + "|" + std::to_string(step) + "|" + k;
}

RenderCache::Entry* RenderCache::find(const RenderKey& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

const std::pair<const RenderKey, RenderCache::Entry>* RenderCache::nearest(const RenderKey& key) {
  const std::pair<const RenderKey, Entry>* best = nullptr;
  // Keys sort by id, then step, then factor, so the walk starts below the sound's steps as long as
  // those stay above -1000, and ends at the next id.
  for (auto it = entries_.lower_bound(RenderKey{key.id, -1000, -1}); it != entries_.end() && it->first.id == key.id;
       ++it) {
    if (it->first.keyFactor != key.keyFactor || it->second.state != State::ready) continue;
    const int d = std::abs(it->first.step - key.step);
    if (d > 12) continue;
    // The strict comparison keeps the lower step on a tie: for step 3 with 1 and 5 ready, 1 comes
    // first and stays.
    if (!best || d < std::abs(best->first.step - key.step)) best = &*it;
  }
  return best;
}

RenderCache::Entry& RenderCache::add(const RenderKey& key, bool urgent) {
  Entry& e = entries_[key];
  e.state = State::queued;
  e.urgent = urgent;
  e.lastUse = ++clock_;
  return e;
}

void RenderCache::store(const RenderKey& key, RenderedTakes takes) {
  Entry& e = entries_[key];
  // Storing over a ready entry gives its old bytes back first, or they would count twice.
  if (e.state == State::ready) bytes_ -= e.takes.bytes();
  e.takes = std::move(takes);
  e.state = State::ready;
  e.lastUse = ++clock_;
  bytes_ += e.takes.bytes();
  evict(key);
}

void RenderCache::remove(const RenderKey& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  if (it->second.state == State::ready) bytes_ -= it->second.takes.bytes();
  entries_.erase(it);
}

void RenderCache::touch(const RenderKey& key) {
  if (Entry* e = find(key)) e->lastUse = ++clock_;
}

void RenderCache::evict(const RenderKey& keep) {
  while (bytes_ > limit_) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == keep || it->second.state != State::ready) continue;
      if (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    // With only the kept entry and unfinished ones left, nothing can go, so bytes_ may stay above
    // the limit.
    if (oldest == entries_.end()) return;
    bytes_ -= oldest->second.takes.bytes();
    entries_.erase(oldest);
  }
}

}  // namespace jamboree::audio
