// soundbake: renders the baked sheets at build time with the game's own
// synthesis and writes the sprite table the client is compiled with.
//
//   soundbake --samples DIR --sheets OUT_DIR --table OUT.cpp [--format mp3|wav] [--kbps 40]
//
// Each sheet is one mono (or stereo) file of takes separated by short
// silences; each entry records where its variants start, how long each is,
// the level correction its normalisation needs, and the freshness hash of
// the sound record it was rendered from.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "audio/pitch.hpp"
#include "audio/sprite_table.hpp"
#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "platform/headless/audio/wav.hpp"
#include "sheet_plan.hpp"
#include "sound_desk.hpp"
#include "wav_writer.hpp"

namespace fs = std::filesystem;
using namespace jamboree;

namespace {

constexpr int kRate = 48000;
constexpr int kGap = 1200;        // silent frames before each take: room for a decoder's start delay
constexpr double kHeadroom = 0.89;  // takes are normalised to peak here

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string tableSource(const audio::SpriteTable& t) {
  std::ostringstream o;
  o << "// Written by soundbake from content/sounds.kdl when the sheets were baked.\n"
       "#include \"audio/baked_sprites.hpp\"\n\nnamespace jamboree::audio {\n\n"
       "const SpriteTable& bakedSprites() {\n  static const SpriteTable table{"
    << t.version << ", " << t.rate << ", {\n";
  for (const auto& s : t.sheets) {
    o << "    {" << quoted(s.name) << ", " << quoted(s.file) << ", " << quoted(s.key) << ", {";
    for (std::size_t i = 0; i < s.moods.size(); i++) o << (i ? ", " : "") << quoted(s.moods[i]);
    o << "}, " << (s.preload ? "true" : "false") << ", {\n";
    for (const auto& e : s.entries) {
      char gain[32];
      std::snprintf(gain, sizeof gain, "%.9g", e.gain);
      o << "      {" << quoted(e.id) << ", " << e.step << ", " << e.semis << ", " << e.variants << ", " << e.offset
        << ", " << e.each << ", " << gain << ", " << quoted(e.hash) << "},\n";
    }
    o << "    }},\n";
  }
  o << "  }};\n  return table;\n}\n\n}  // namespace jamboree::audio\n";
  return o.str();
}

bool writeText(const fs::path& path, const std::string& text) {
  // Unchanged files keep their time, so the client is not rebuilt for nothing.
  std::ifstream in(path);
  std::stringstream old;
  old << in.rdbuf();
  if (in && old.str() == text) return true;
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string samples, sheets, table, format = "mp3", kbps = "40";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--samples") samples = argv[i + 1];
    else if (a == "--sheets") sheets = argv[i + 1];
    else if (a == "--table") table = argv[i + 1];
    else if (a == "--format") format = argv[i + 1];
    else if (a == "--kbps") kbps = argv[i + 1];
    else {
      std::cerr << "soundbake: unknown option " << a << "\n";
      return 2;
    }
  }
  if (samples.empty() || sheets.empty() || table.empty() || (format != "mp3" && format != "wav")) {
    std::cerr << "usage: soundbake --samples DIR --sheets OUT_DIR --table OUT.cpp [--format mp3|wav] [--kbps N]\n";
    return 2;
  }
  const auto began = std::chrono::steady_clock::now();
  content::registerEmbeddedDocuments();
  const content::Content& c = content::gameContent();
  sound::SoundDesk desk(c, samples, kRate);
  fs::create_directories(sheets);

  audio::SpriteTable out;
  double seconds = 0;
  std::uintmax_t bytes = 0;
  for (const sound::PlannedSheet& plan : sound::sheetPlan()) {
    audio::SpriteSheet sheet;
    sheet.name = plan.name;
    sheet.file = plan.name + "." + format;
    sheet.key = plan.keyMood;
    sheet.moods = plan.moods;
    sheet.preload = plan.preload;
    const content::MusicTrack* track = c.soundtrack.find(plan.keyMood);
    std::optional<int> musicKey;
    if (track && track->key) musicKey = content::noteIndex(*track->key);
    bool stereo = false;
    for (const auto& p : plan.sounds)
      if (const auto* s = c.sounds.find(p.id)) stereo = stereo || s->stereo;
    sound::Channels frames(stereo ? 2 : 1);
    for (const sound::PlannedSound& p : plan.sounds) {
      const content::SoundRecord* s = c.sounds.find(p.id);
      if (!s) {
        std::cerr << "soundbake: sheet " << plan.name << ": no sound \"" << p.id << "\" in content/sounds.kdl\n";
        return 1;
      }
      const int semis = s->key ? audio::keySemis(content::noteIndex(*s->key), musicKey, false) : 0;
      for (int step : p.steps) {
        if (!s->key && step % 2) {
          std::cerr << "soundbake: sheet " << plan.name << ": \"" << p.id << "\" has no key, so step " << step
                    << " is never asked for (unkeyed sounds step by whole tones)\n";
          return 1;
        }
        audio::RenderedTakes takes = desk.takes(*s, step, semis);
        sound::Channels ch = desk.channels(takes);
        const double peak = sound::peakOf(ch);
        const double scale = peak > 0 ? kHeadroom / peak : 1;
        audio::SpriteEntry e;
        e.id = s->id;
        e.step = step;
        e.semis = semis;
        e.variants = takes.variants;
        e.each = takes.each;
        e.gain = 1 / scale;
        e.hash = audio::takeHash(s, step, semis);
        for (auto& f : frames) f.insert(f.end(), kGap, 0.0f);
        e.offset = static_cast<int>(frames[0].size());
        for (std::size_t k = 0; k < frames.size(); k++) {
          const auto& src = ch[std::min(k, ch.size() - 1)];
          for (float x : src) frames[k].push_back(static_cast<float>(x * scale));
        }
        seconds += takes.each * double(takes.variants) / kRate;
        sheet.entries.push_back(std::move(e));
      }
    }
    for (auto& f : frames) f.insert(f.end(), kGap, 0.0f);
    const fs::path wav = fs::path(sheets) / (plan.name + ".wav");
    const fs::path file = fs::path(sheets) / sheet.file;
    if (!sound::writeFile(wav.string(), platform::headless::encodeWav(frames, kRate, platform::headless::WavEncoding::pcm16))) {
      std::cerr << "soundbake: cannot write " << wav << "\n";
      return 1;
    }
    if (format == "mp3") {
      // At 32 kHz (MPEG-1 frames) and 40 kbps or more the first frame holds
      // the LAME tag, from which browsers trim the encoder's delay exactly,
      // so the takes stay where the table says (at 32 kbps it does not fit,
      // and every take played 35 ms late); the samples hold nothing above
      // 11 kHz anyway.
      const std::string cmd = "lame --quiet --noreplaygain --cbr -b " + kbps + " --resample 32 -m " +
                              (stereo ? "j" : "m") + " \"" + wav.string() + "\" \"" + file.string() + "\"";
      if (std::system(cmd.c_str()) != 0) {
        std::cerr << "soundbake: lame failed: " << cmd << "\n";
        return 1;
      }
      fs::remove(wav);
    }
    bytes += fs::file_size(file);
    out.sheets.push_back(std::move(sheet));
  }
  if (!writeText(table, tableSource(out))) {
    std::cerr << "soundbake: cannot write " << table << "\n";
    return 1;
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("soundbake: %zu sheets, %.1f s of sound, %ju bytes, %zu samples missing, %.1f s (%.0fx real time)\n",
              out.sheets.size(), seconds, bytes, desk.missing().size(), took, seconds / took);
  return 0;
}
