// scorec: our music and instrument samples from our own scores.
//
//   scorec track audio/scores/title.kdl --soundtrack content/soundtrack.kdl
//          --soundfont FluidR3_GM.sf2 --work DIR --out title.wav
//     plans the score onto the soundtrack's loop points and tempo, writes a
//     MIDI file, renders it with fluidsynth, cuts the seamless loop, levels it
//     and checks it (peak, loudness, the seam); prints one line of figures.
//   scorec plan audio/scores/title.kdl --soundtrack content/soundtrack.kdl
//     prints the tempo, bars and loop points the score is laid on.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "arrange.hpp"
#include "content/kdl/kdl.hpp"
#include "foley.hpp"
#include "midi.hpp"
#include "samples.hpp"
#include "seam.hpp"
#include "voices.hpp"

namespace fs = std::filesystem;
using namespace scorec;

namespace {

// Reads in binary mode, so the bytes arrive unchanged whether the caller wants text or not. A
// failed open throws ScoreError, which main turns into exit code 1.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScoreError("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed open needs no test of its own: the stream is then already in a failed state, write does
// nothing, and the one check after it throws.
void spill(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ScoreError("cannot write " + path);
}

// Finds the first `music` node whose first argument equals the mood, and throws when there is
// none. The commands pass the score's id as the mood, so the two names must match exactly.
jamboree::content::MusicTrack soundtrackEntry(const std::string& path, const std::string& mood) {
  auto doc = kdl::parse(slurp(path));
  if (!doc.errors.empty()) throw ScoreError(path + ": " + doc.errors[0].message);
  for (const auto& n : doc.output) {
    // The emptiness test has to stay ahead of values[0], which would otherwise read past the end
    // of a node with no arguments.
    if (n.name != "music" || n.values.empty() || n.values[0].string != mood) continue;
    jamboree::content::MusicTrack t;
    t.id = mood;
    // A property that is absent or not a number becomes nullopt instead of 0, so a loop start of 0
    // can still be told from one that was not given.
    auto num = [&](const char* k) -> std::optional<double> {
      const auto* v = n.property(k);
      return v && v->isNumber() ? std::optional<double>(v->number) : std::nullopt;
    };
    if (const auto* f = n.property("file")) t.file = f->string;
    if (const auto* k = n.property("key")) t.key = k->string;
    t.loopStart = num("loop-start");
    t.loopEnd = num("loop-end");
    t.bpm = num("bpm");
    t.beat = num("beat");
    return t;
  }
  throw ScoreError(path + ": no music for the " + mood + " mood");
}

std::map<std::string, std::string> options(int argc, char** argv, int from) {
  std::map<std::string, std::string> o;
  for (int i = from; i < argc; i++) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && i + 1 < argc) o[a.substr(2)] = argv[++i];
    else o["input"] = a;
  }
  return o;
}

// Tests with count first because operator[] would insert an empty string for a missing key and the
// caller would carry on with it.
std::string need(std::map<std::string, std::string>& o, const std::string& key) {
  if (!o.count(key)) throw ScoreError("missing --" + key);
  return o[key];
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

// Renders offline into a file: -ni turns off MIDI input and the interactive shell, so the call
// ends when the song does. Reverb is on and chorus off. Float output keeps peaks above full scale
// intact until the levelling step, where 16-bit output would clip them.
void runFluidsynth(const std::string& soundfont, const std::string& midi, const std::string& wav, double gain) {
  std::ostringstream cmd;
  cmd << "fluidsynth -q -ni -r 44100 -g " << gain << " -R 1 -C 0 -O float -T wav -F " << quote(wav) << " "
      << quote(soundfont) << " " << quote(midi) << " >/dev/null 2>&1";
  // The renderer's own messages are discarded, so the exception carries the whole command line for
  // running it again by hand.
  if (std::system(cmd.str().c_str()) != 0) throw ScoreError("fluidsynth failed: " + cmd.str());
}

// The score's id serves twice, as the key into the soundtrack and as the stem of the work files.
// Options are looked up as they are needed, so a missing --out shows only after the render.
int track(std::map<std::string, std::string> o) {
  std::string scorePath = need(o, "input");
  Score score = parseScore(slurp(scorePath), scorePath);
  auto entry = soundtrackEntry(need(o, "soundtrack"), score.id);
  Plan plan = planTrack(score, entry);
  fs::path work = need(o, "work");
  fs::create_directories(work);
  std::string midi = (work / (score.id + ".mid")).string(), raw = (work / (score.id + "-render.wav")).string();
  spill(midi, writeMidi(score, plan, arrange(score, plan)));
  runFluidsynth(need(o, "soundfont"), midi, raw, 0.5);
  Audio rendered = readWav(raw);
  // The render has been read into memory by now and can go; the MIDI file stays in the work
  // directory.
  fs::remove(raw);
  Audio out = cutLoop(rendered, plan);
  normalize(out, -17, -1);
  Levels l = measure(out, plan.loopStart, plan.loopEnd);
  // Printed ahead of the checks, so a track that fails still shows the figures it failed on.
  std::printf("%s: %.3f bpm, %d+%d bars, loop %.6f..%.6f, %.2f s, peak %.1f dBFS, rms %.1f dBFS, seam step %.4f (nearby %.4f)\n",
              score.id.c_str(), plan.bpm, score.introBars(), score.bodyBars(), plan.loopStart, plan.loopEnd,
              double(out.frames()) / out.rate, l.peakDb, l.rmsDb, l.seamStep, l.nearbyStep);
  if (l.rmsDb < -40) throw ScoreError(score.id + ": the track is nearly silent");
  if (l.peakDb > -0.5) throw ScoreError(score.id + ": the track clips");
  // The step across the seam is judged against steps nearby, so loud music may move more than
  // quiet music. With a nearby step of 0.02 the limit is 0.05; the constant 0.01 leaves some room
  // where the nearby step is close to 0.
  if (l.seamStep > 2 * l.nearbyStep + 0.01) throw ScoreError(score.id + ": the loop seam jumps");
  // Written last: a track that fails a check above leaves the output path untouched.
  spill(need(o, "out"), wav16(out));
  return 0;
}

// Runs the same parsing and planTrack call as `track`, so the figures are the ones a render would
// use. It writes no files and needs no soundfont.
int plan(std::map<std::string, std::string> o) {
  std::string scorePath = need(o, "input");
  Score score = parseScore(slurp(scorePath), scorePath);
  Plan p = planTrack(score, soundtrackEntry(need(o, "soundtrack"), score.id));
  std::printf("%s: %.4f bpm, bar %.6f s, first downbeat %.6f, body %.6f, loop %.6f..%.6f, period %.6f\n",
              score.id.c_str(), p.bpm, p.bar, p.first, p.bodyStart, p.loopStart, p.loopEnd, p.period);
  return 0;
}

int samples(std::map<std::string, std::string> o) {
  std::string listPath = need(o, "input");
  auto list = parseSampleList(slurp(listPath), listPath);
  fs::path work = need(o, "work"), outDir = need(o, "out-dir");
  fs::create_directories(work);
  fs::create_directories(outDir);
  // An empty string means no filter, so the whole list is made.
  std::string only = o.count("only") ? o["only"] : "";
  for (const auto& s : list) {
    if (!only.empty() && s.name != only) continue;
    std::string midi = (work / (s.name + ".mid")).string(), raw = (work / (s.name + "-render.wav")).string();
    // Note times are in seconds and writeMidi converts them with the tempo it stores, so 120 sets
    // the tick grid (1920 ticks a second) and not the speed of the phrase.
    spill(midi, writeMidi({s.part}, 120, s.notes));
    runFluidsynth(need(o, "soundfont"), midi, raw, 0.5);
    Audio a = finishSample(readWav(raw), s);
    fs::remove(raw);
    Levels l = measure(a, 0, double(a.frames()) / a.rate);
    std::printf("%s: %.2f s, peak %.1f dBFS, rms %.1f dBFS\n", s.name.c_str(), double(a.frames()) / a.rate, l.peakDb, l.rmsDb);
    // finishSample has already brought the peak to the recipe's level, except for pure silence,
    // which it leaves alone. A render with no sound is therefore caught here, as is a recipe level
    // under -30 dB.
    if (l.peakDb < -30) throw ScoreError(s.name + ": the sample is nearly silent");
    spill((outDir / (s.name + ".wav")).string(), wavMuLaw(a));
  }
  return 0;
}

// The command goes through the shell as one string, arguments included, with its output hidden. A
// nonzero status throws and so stops the list at that point.
void run(const std::string& cmd) {
  if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) throw ScoreError("failed: " + cmd);
}

// The announcer's lines: spoken, shaped, fitted to length, levelled, mu-law.
int voices(std::map<std::string, std::string> o) {
  std::string listPath = need(o, "input");
  auto list = parseVoiceList(slurp(listPath), listPath);
  fs::path work = need(o, "work"), outDir = need(o, "out-dir");
  fs::create_directories(work);
  fs::create_directories(outDir);
  for (const auto& line : list) {
    std::string shaped = (work / (line.name + "-shaped.wav")).string(), fitted = (work / (line.name + "-fit.wav")).string();
    // The commands run in the order given, and the first failure stops the rest. By the end they
    // must have left a readable file at `shaped`, which is loaded next.
    for (const auto& cmd : voiceCommands(line, work.string(), shaped)) run(cmd);
    Audio a = readWav(shaped);
    // Keeps 0.06 s of the slot free: a 2 s slot leaves 1.94 s for speech. The figure printed below
    // as room is the full slot.
    double seconds = double(a.frames()) / a.rate, room = line.seconds - 0.06;
    // Only a line that is too long is fitted, with a ratio above 1: 2.134 s into 1.94 s gives 1.1.
    // Shorter lines keep their own length.
    if (seconds > room) {
      run(fitCommand(shaped, fitted, seconds / room));
      a = readWav(fitted);
    }
    normalize(a, 0, -1);
    Levels l = measure(a, 0, double(a.frames()) / a.rate);
    std::printf("%s: \"%s\" %.2f s (room %.2f s), peak %.1f dBFS, rms %.1f dBFS\n", line.name.c_str(), line.text.c_str(),
                double(a.frames()) / a.rate, line.seconds, l.peakDb, l.rmsDb);
    if (l.rmsDb < -35) throw ScoreError(line.name + ": the line is nearly silent");
    spill((outDir / (line.name + ".wav")).string(), wavMuLaw(a));
  }
  return 0;
}

// Foley from our engine: every variant of every recipe, levelled, mu-law.
int foley(std::map<std::string, std::string> o) {
  std::string listPath = need(o, "input");
  auto list = parseFoleyList(slurp(listPath), listPath);
  fs::path outDir = need(o, "out-dir");
  fs::create_directories(outDir);
  std::string only = o.count("only") ? o["only"] : "";
  for (const auto& spec : list) {
    if (!only.empty() && spec.name != only) continue;
    // A recipe with a single variant passes once with v = 0, and foleyFileName decides how the
    // file is called.
    for (int v = 0; v < spec.variants; v++) {
      // finishFoley trims and resamples, so length and level are measured on its result, not on
      // the raw take.
      Audio a = finishFoley(renderFoley(spec, v), spec);
      Levels l = measure(a, 0, double(a.frames()) / a.rate);
      std::string name = foleyFileName(spec, v);
      std::printf("%s: %.2f s, peak %.1f dBFS, rms %.1f dBFS\n", name.c_str(), double(a.frames()) / a.rate, l.peakDb, l.rmsDb);
      if (l.rmsDb < -50) throw ScoreError(name + ": the sound is nearly silent");
      spill((outDir / (name + ".wav")).string(), wavMuLaw(a));
    }
  }
  return 0;
}

}  // namespace

// Exit codes: 0 when the command finished, 1 when it threw, 2 for a missing or unknown command.
// Catching std::exception also covers filesystem errors, such as a directory that cannot be
// created.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: scorec track|plan SCORE --soundtrack FILE [--soundfont SF2 --work DIR --out WAV]\n"
                 "       scorec samples LIST --soundfont SF2 --work DIR --out-dir DIR [--only NAME]\n";
    return 2;
  }
  try {
    std::string cmd = argv[1];
    // Starts at 2 to skip the program name and the command word. Each command gets its own copy of
    // the map.
    auto o = options(argc, argv, 2);
    if (cmd == "track") return track(o);
    if (cmd == "plan") return plan(o);
    if (cmd == "samples") return samples(o);
    if (cmd == "voices") return voices(o);
    if (cmd == "foley") return foley(o);
    std::cerr << "scorec: unknown command " << cmd << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "scorec: " << e.what() << "\n";
    return 1;
  }
}
