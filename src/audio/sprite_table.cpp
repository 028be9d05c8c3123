/*
 * Decides which baked takes still fit the sound records. A record is written out as JSON, hashed
 * together with step and semis, and compared with the hash stored in the sheet table; matching
 * takes are indexed by the key that playing looks up. The text must come out the same each time,
 * so field names, field order and number format are all part of the hash.
 */
#include "audio/sprite_table.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/json_text.hpp"

namespace jamboree::audio {
namespace {

// The shortest decimal that reads back as the same double.
void number(std::string& out, double x) {
  // Precision grows until the text reads back equal: 0.25 prints as 0.2 with one digit, which
  // fails, then as 0.25 with two. Seventeen digits are enough for any finite double, so the loop
  // ends with an exact text.
  char buf[40];
  for (int precision = 1; precision <= 17; precision++) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  out += buf;
}

// Writes `"name":` before each field after the first.
struct Fields {
  std::string& out;
  bool first = true;
  void name(std::string_view n) {
    if (!first) out += ',';
    first = false;
    platform::appendJsonString(out, n);
    out += ':';
  }
  void num(std::string_view n, double x) {
    name(n);
    number(out, x);
  }
  // An absent value leaves out the whole field, name included, so unset and zero hash differently.
  void optNum(std::string_view n, const std::optional<double>& x) {
    if (x) num(n, *x);
  }
  void str(std::string_view n, std::string_view s) {
    name(n);
    platform::appendJsonString(out, s);
  }
  void optStr(std::string_view n, const std::optional<std::string>& s) {
    if (s) str(n, *s);
  }
  void flag(std::string_view n, bool b) {
    name(n);
    out += b ? "true" : "false";
  }
};

// Writes only the fields that belong to the layer's kind. Renaming, adding or reordering a field
// here changes the hash of each record with such a layer, and its baked takes stop matching.
void layerJson(std::string& out, const content::SoundLayer& l) {
  out += '{';
  Fields f{out};
  f.str("kind", l.kind);
  if (l.kind == "tone") {
    f.str("wave", l.wave);
    f.num("hz", l.hz);
    f.optNum("to", l.to);
    f.num("at", l.at);
    f.num("ms", l.ms);
    f.num("attack", l.attack);
    f.num("volume", l.volume);
    f.optNum("cutoff", l.cutoff);
    f.optNum("cutoffTo", l.cutoffTo);
    f.num("q", l.q);
    f.num("vibratoHz", l.vibratoHz);
    f.num("vibratoCents", l.vibratoCents);
    f.num("detune", l.detune);
    f.num("tremoloHz", l.tremoloHz);
    f.num("tremoloDepth", l.tremoloDepth);
    f.num("drive", l.drive);
  } else if (l.kind == "noise") {
    f.num("at", l.at);
    f.num("ms", l.ms);
    f.num("attack", l.attack);
    f.num("volume", l.volume);
    f.str("filter", l.filter);
    f.num("hz", l.hz);
    f.optNum("to", l.to);
    f.num("q", l.q);
    f.num("tremoloHz", l.tremoloHz);
    f.num("tremoloDepth", l.tremoloDepth);
  } else {
    // Any kind other than tone or noise is written as a layer of sample files.
    f.name("file");
    out += '[';
    for (std::size_t i = 0; i < l.files.size(); i++) {
      if (i) out += ',';
      platform::appendJsonString(out, l.files[i]);
    }
    out += ']';
    f.num("at", l.at);
    f.num("volume", l.volume);
    f.num("ms", l.ms);
    f.num("rate", l.rate);
    f.optNum("rateTo", l.rateTo);
    f.optNum("cutoff", l.cutoff);
    f.flag("tuned", l.tuned);
    f.num("strike", l.strike);
  }
  out += '}';
}

}  // namespace

// Runs 32-bit FNV-1a over UTF-16 code units, not over the bytes given. Plain ASCII comes out the
// same either way; other text does not.
std::uint32_t fnv1a(std::string_view utf8) {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t unit) {
    h ^= unit;
    h *= 16777619u;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp;
    int len;
    // The lead byte gives the length and the top bits: C3 A9 has length 2 and becomes (3 << 6) |
    // 29 hex, which is E9. Malformed text is not rejected.
    if (c < 0x80) cp = c, len = 1;
    else if ((c >> 5) == 6) cp = c & 0x1f, len = 2;
    else if ((c >> 4) == 14) cp = c & 0x0f, len = 3;
    else cp = c & 0x07, len = 4;
    // The bound keeps a sequence cut off at the end from reading past the text.
    for (int k = 1; k < len && i + k < utf8.size(); k++) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    i += static_cast<std::size_t>(len);
    if (cp >= 0x10000) {
      // Code points above FFFF are mixed as a surrogate pair: 1F600 less 10000 is F600, giving
      // D83D and DE00.
      cp -= 0x10000;
      mix(0xd800 + (cp >> 10));
      mix(0xdc00 + (cp & 0x3ff));
    } else {
      mix(cp);
    }
  }
  return h;
}

std::string hex8(std::uint32_t value) {
  // Eight digits and the terminator; small values are padded with zeros, so the length is fixed.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", value);
  return buf;
}

std::string recordJson(const content::SoundRecord& s) {
  std::string out = "{";
  Fields f{out};
  f.str("id", s.id);
  f.num("reverb", s.reverb);
  f.str("space", s.space);
  f.num("duck", s.duck);
  f.num("gain", s.gain);
  f.num("variants", static_cast<double>(s.variants));
  f.optStr("key", s.key);
  f.optStr("note", s.note);
  f.flag("quantize", s.quantize);
  f.num("muffle", s.muffle);
  f.flag("unmuffle", s.unmuffle);
  f.optNum("said", s.said);
  f.flag("stereo", s.stereo);
  f.name("layers");
  out += '[';
  for (std::size_t i = 0; i < s.layers.size(); i++) {
    if (i) out += ',';
    layerJson(out, s.layers[i]);
  }
  out += "]}";
  return out;
}

std::string takeHash(const content::SoundRecord* sound, int step, int semis) {
  // This word can never equal an eight-digit hash, so a take hashed from a real record does not
  // match once its sound is gone.
  if (!sound) return "missing";
  return hex8(fnv1a("1|" + std::to_string(step) + "|" + std::to_string(semis) + "|" + recordJson(*sound)));
}

std::string takeKey(std::string_view id, int step, int semis) {
  return std::string(id) + "|" + std::to_string(step) + "|" + std::to_string(semis);
}

// The result points into the table, which must outlive it and keep its sheets and entries in
// place. Takes under one key keep the table's order, so front is from the earliest matching sheet.
// A table of another version gives an empty map, and nothing baked is used.
std::map<std::string, std::vector<UsableTake>, std::less<>> usableTakes(
    const SpriteTable& table, const content::Table<content::SoundRecord>& sounds) {
  std::map<std::string, std::vector<UsableTake>, std::less<>> out;
  if (table.version != 1) return out;
  for (const SpriteSheet& sheet : table.sheets)
    for (const SpriteEntry& e : sheet.entries)
      if (e.hash == takeHash(sounds.find(e.id), e.step, e.semis))
        out[takeKey(e.id, e.step, e.semis)].push_back({&sheet, &e});
  return out;
}

}  // namespace jamboree::audio
