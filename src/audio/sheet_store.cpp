/*
 * Each sheet has a slot that moves from empty to loading to decoded, with callers queued on it
 * meanwhile. A mood change starts preloads and empties the slots of sheets outside the mood.
 * Because a fetch is not cancelled, each slot carries a generation number that tells a current
 * answer from one overtaken by a drop.
 */
#include "audio/sheet_store.hpp"

#include <algorithm>

namespace jamboree::audio {

SheetStore::SheetStore(const SpriteTable& table, std::shared_ptr<platform::BaseAudioContext> ctx,
                       platform::Files& files, DecodeQueue& decodes)
    : table_(table), ctx_(std::move(ctx)), files_(files), decodes_(decodes) {}

SheetStore::~SheetStore() { *alive_ = false; }

platform::AudioBuffer SheetStore::decoded(const SpriteSheet& sheet) const {
  auto it = slots_.find(sheet.name);
  return it == slots_.end() ? platform::AudioBuffer() : it->second.buffer;
}

// A sheet still loading counts as held, though decoded gives an empty buffer for it.
bool SheetStore::held(const std::string& name) const {
  auto it = slots_.find(name);
  return it != slots_.end() && (it->second.buffer || it->second.loading);
}

void SheetStore::load(const SpriteSheet& sheet, std::function<void(platform::AudioBuffer)> done) {
  Slot& slot = slots_[sheet.name];
  if (slot.buffer) {
    // A decoded sheet answers inside the call, so the caller must be ready for done before load
    // returns.
    if (done) done(slot.buffer);
    return;
  }
  if (done) slot.waiting.push_back(std::move(done));
  if (slot.loading) return;
  slot.loading = true;
  // Captured now and compared on arrival. If a sheet is dropped at generation 0 and asked for
  // again, the second load carries 1, and the first answer is ignored without ending the second.
  const int generation = slot.generation;
  const std::string name = sheet.name, address = url(sheet);
  std::weak_ptr<bool> alive = alive_;
  auto finish = [this, alive, name, generation](platform::AudioBuffer b) {
    if (alive.expired()) return;
    Slot& s = slots_[name];
    if (s.generation != generation) return;
    s.loading = false;
    // A failure leaves the buffer empty with loading off, so the next load fetches the sheet
    // again.
    s.buffer = b;
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    for (auto& fn : waiting) fn(b);
  };
  decodes_.push(
      [this, alive, address, finish](std::function<void()> jobDone) {
        if (alive.expired()) return jobDone();
        files_.fetch(address, false, [this, alive, finish, jobDone](platform::FetchResult r) {
          if (alive.expired()) return jobDone();
          if (!r.ok()) {
            finish({});
            return jobDone();
          }
          ctx_->decodeAudioData(std::move(r.bytes), [finish, jobDone](platform::AudioBuffer b, std::string) {
            finish(std::move(b));
            jobDone();
          });
        });
      },
      true);
}

void SheetStore::moodChanged(const std::string& mood) {
  mood_ = mood;
  for (const SpriteSheet& sheet : table_.sheets) {
    const bool in = std::find(sheet.moods.begin(), sheet.moods.end(), mood) != sheet.moods.end();
    // A sheet of this mood without the preload mark is left as it is: kept if decoded, otherwise
    // fetched when first asked for.
    if (in && sheet.preload) {
      load(sheet, {});
    } else if (!in) {
      auto it = slots_.find(sheet.name);
      if (it == slots_.end()) continue;
      // Callers still waiting get their answer; the buffer is not kept.
      if (it->second.loading) {
        it->second.generation++;
        it->second.loading = false;
        auto waiting = std::move(it->second.waiting);
        it->second.waiting.clear();
        for (auto& fn : waiting) fn({});
      }
      it->second.buffer = {};
    }
  }
}

}  // namespace jamboree::audio
