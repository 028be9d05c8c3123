// The baked sheets in memory: fetched from /audio/sfx-baked/ and decoded when
// first needed or when a mood that preloads them starts, dropped when the
// mood leaves their list.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "audio/queues.hpp"
#include "audio/sprite_table.hpp"
#include "platform/audio.hpp"
#include "platform/platform.hpp"

namespace jamboree::audio {

class SheetStore {
 public:
  SheetStore(const SpriteTable& table, std::shared_ptr<platform::BaseAudioContext> ctx, platform::Files& files,
             DecodeQueue& decodes);
  ~SheetStore();

  static std::string url(const SpriteSheet& sheet) { return "/audio/sfx-baked/" + sheet.file; }

  // The decoded sheet, or an empty buffer.
  platform::AudioBuffer decoded(const SpriteSheet& sheet) const;
  // Loads a sheet; `done` gets the buffer (empty when it failed).
  void load(const SpriteSheet& sheet, std::function<void(platform::AudioBuffer)> done);
  // Keeps the sheets of a mood: preloads those marked so, drops those not in it.
  void moodChanged(const std::string& mood);
  bool held(const std::string& name) const;

 private:
  struct Slot {
    bool loading = false;
    platform::AudioBuffer buffer;
    std::vector<std::function<void(platform::AudioBuffer)>> waiting;
    int generation = 0;  // a drop while loading discards the late answer
  };
  const SpriteTable& table_;
  std::shared_ptr<platform::BaseAudioContext> ctx_;
  platform::Files& files_;
  DecodeQueue& decodes_;
  std::map<std::string, Slot> slots_;
  std::string mood_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
