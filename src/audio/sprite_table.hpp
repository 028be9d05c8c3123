// The baked sprite table: sheets of sounds rendered at build time, each
// entry a run of variants at one pitch step and key, kept only while its
// hash still matches the sound's record (an edited sound retires its takes
// until the sheets are baked again).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/sounds.hpp"
#include "content/table.hpp"

namespace jamboree::audio {

struct SpriteEntry {
  std::string id;
  int step = 0;   // pitch step in semitones
  int semis = 0;  // key transposition baked in
  int variants = 1;
  int offset = 0;  // first frame
  int each = 0;    // frames per variant
  double gain = 1;  // level correction, linear
  std::string hash;  // eight hexadecimal digits
};

struct SpriteSheet {
  std::string name;
  std::string file;  // under /audio/sfx-baked/
  std::string key;   // the mood whose music key it was baked in
  std::vector<std::string> moods;  // kept in memory in these moods
  bool preload = false;            // decoded as soon as one of its moods starts
  std::vector<SpriteEntry> entries;
};

struct SpriteTable {
  int version = 1;
  int rate = 48000;
  std::vector<SpriteSheet> sheets;
};

// 32-bit FNV-1a over the UTF-16 code units of a text.
std::uint32_t fnv1a(std::string_view utf8);
std::string hex8(std::uint32_t value);

// The sound record as compact JSON, fields in their fixed order.
std::string recordJson(const content::SoundRecord& sound);

// The freshness hash of a take: of "1|{step}|{semis}|{record}", or "missing".
std::string takeHash(const content::SoundRecord* sound, int step, int semis);

// "{id}|{step}|{semis}".
std::string takeKey(std::string_view id, int step, int semis);

struct UsableTake {
  const SpriteSheet* sheet;
  const SpriteEntry* entry;
};

// The fresh entries of a table by take key; a key may list several sheets.
std::map<std::string, std::vector<UsableTake>, std::less<>> usableTakes(const SpriteTable& table,
                                                                        const content::Table<content::SoundRecord>& sounds);

}  // namespace jamboree::audio
