// jamboree sound: renders sounds natively with the game's own synthesis, to
// listen to (a WAV file) or to check (a table of every sound's length and
// peak level).
#include <cmath>
#include <cstdio>
#include <iostream>

#include "commands.hpp"
#include "content/catalog.hpp"
#include "platform/headless/audio/wav.hpp"
#include "sound_desk.hpp"
#include "wav_writer.hpp"

namespace jamboree::cli {
namespace {

constexpr double kSilentDb = -60;  // a sound whose peak stays under this is silent

// Removes a flag and its value from args and stores the value. An absent flag also returns true
// and leaves value at its default; false means that the flag stood last with nothing after it.
// From "door --out a.wav" it leaves "door" and sets value to "a.wav".
bool take(Args& args, const std::string& flag, std::string& value) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != flag) continue;
    if (i + 1 >= args.size()) return false;
    value = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return true;
}

// Removes the first match, so what remains in args can be counted as positional arguments.
bool flag(Args& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  return false;
}

// A ratio of 1 is 0 dB and 0.5 about -6 dB. Zero has no logarithm, so it gets a floor far below
// kSilentDb.
double db(double ratio) { return ratio > 0 ? 20 * std::log10(ratio) : -999; }

// Renders each variant of each sound and judges the loudest peak among them, so one audible
// variant is enough to keep a sound from being called silent. A fault makes the exit code 1.
int sheet(const content::Content& c, sound::SoundDesk& desk) {
  std::printf("%-22s %8s %8s %9s  %s\n", "sound", "variants", "length", "peak dB", "verdict");
  int faults = 0;
  for (const auto& [id, record] : c.sounds) {
    double peak = 0;
    for (int v = 0; v < record->variants; v++) peak = std::max(peak, sound::peakOf(desk.dry(*record, v)));
    const double level = db(peak);
    // Full scale is 1.0. A peak of 0.0005 is about -66 dB and counts as silent, while exactly 1.0
    // is still ok.
    const char* verdict = level < kSilentDb ? "SILENT" : peak > 1.0 ? "CLIPS" : "ok";
    if (std::string(verdict) != "ok") faults++;
    std::printf("%-22s %8ld %8.3f %9.1f  %s\n", id.c_str(), record->variants, content::soundLength(*record, false),
                level, verdict);
  }
  // Read after the loop, once all the sounds have been through desk.dry. Missing samples are
  // listed but do not count as faults by themselves.
  if (!desk.missing().empty()) {
    std::printf("missing samples (%zu):", desk.missing().size());
    for (const auto& n : desk.missing()) std::printf(" %s", n.c_str());
    std::printf("\n");
  }
  std::printf("%d of %zu sounds silent or clipping\n", faults, c.sounds.size());
  return faults ? 1 : 0;
}

}  // namespace

int soundCommand(const Args& given) {
  Args args = given;
  if (!loadContentFor(args)) return 1;
  std::string samples = JAMBOREE_SAMPLES_DIR, out, variantText = "0";
  // The flags with values are taken out first, in whatever order they were given, so that the test
  // for a single remaining argument below sees just the sound's id.
  if (!take(args, "--samples", samples) || !take(args, "--out", out) || !take(args, "--variant", variantText)) {
    std::cerr << "jamboree sound: --samples, --out and --variant each need a value\n";
    return 2;
  }
  const content::Content& c = content::gameContent();
  sound::SoundDesk desk(c, samples);
  // The sheet covers all the sounds and returns before the id and --out are required.
  if (flag(args, "--sheet")) return sheet(c, desk);
  if (args.size() != 1 || out.empty()) {
    std::cerr << "usage: jamboree sound ID [--variant K] --out FILE.wav | jamboree sound --sheet\n";
    return 2;
  }
  const content::SoundRecord* record = c.sounds.find(args[0]);
  if (!record) {
    try {
      // Called for the message of the exception it throws on an unknown id. The command returns 1
      // whether or not it throws.
      content::soundById(c.sounds, args[0]);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
    }
    return 1;
  }
  int variant = 0;
  try {
    variant = std::stoi(variantText);
  } catch (const std::exception&) {
    // Text that is no number becomes -1, which the range test below rejects with the same message
    // as a variant that is too high.
    variant = -1;
  }
  if (variant < 0 || variant >= record->variants) {
    std::cerr << "jamboree sound: \"" << record->id << "\" has variants 0 to " << record->variants - 1 << "\n";
    return 2;
  }
  const auto channels = desk.heard(*record, variant);
  // The file gets desk.heard, whereas the sheet measures desk.dry, so the peak printed here can
  // differ from the one in the table.
  if (!sound::writeFile(out, platform::headless::encodeWav(channels, static_cast<int>(desk.rate()), platform::headless::WavEncoding::pcm16))) {
    std::cerr << out << ": cannot write\n";
    return 1;
  }
  // The file is already written at this point: a missing sample gives a warning and the exit code
  // stays 0.
  for (const auto& n : desk.missing()) std::cerr << "warning: no sample \"" << n << "\" in " << samples << "\n";
  std::printf("%s: %s variant %d, %.3f s, peak %.1f dB\n", out.c_str(), record->id.c_str(), variant,
              channels.empty() ? 0.0 : channels[0].size() / double(desk.rate()), db(sound::peakOf(channels)));
  return 0;
}

}  // namespace jamboree::cli
