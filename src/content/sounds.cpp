/*
 * Turns the fields of sound, mixer and ambience records into structs and answers questions about
 * finished sounds. Each kind function gives recordKind a reader that pulls fields out with their
 * defaults and bounds and records problems as issues. The sound reader passes its tone, noise and
 * sample children to a helper that checks them and expands repeats, so the stored layers form a
 * flat list, each with its own start time. The live-play test and the length sum work on that
 * expanded list.
 */
#include "content/sounds.hpp"

#include <cmath>
#include <sstream>

#include "content/errors.hpp"

namespace jamboree::content {
namespace {

// Accepts one or more names made of ASCII letters, digits, _ and -, with exactly one space between
// them. The empty string is refused first because front() and back() need at least one character.
const Pattern& sampleNamesPattern() {
  static const Pattern p{[](std::string_view s) {
                           if (s.empty() || s.front() == ' ' || s.back() == ' ') return false;
                           char last = 0;
                           for (char c : s) {
                             bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                         c == '_' || c == '-';
                             if (!word && !(c == ' ' && last != ' ')) return false;
                             last = c;
                           }
                           return true;
                         },
                         "sample names in public/audio/sfx/, without .wav, space-separated"};
  return p;
}

// These spellings match noteNames, so a note accepted here has an index in noteIndex. Change both
// lists together.
std::optional<std::string> optionalNote(Fields& f, std::string_view name) {
  return f.optionalOneOf(name, {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"});
}

// Reads one layer child with its own field reader; issues land under the
// child's path.
std::vector<SoundLayer> readLayer(Fields& sound, const ChildDescriptor& child, size_t index) {
  const std::string path = "children." + std::to_string(index);
  Fields f(child.name, sound.id(), child.props, {}, true);
  SoundLayer l;
  l.kind = child.name;
  long repeat = 1;
  double every = 0;
  l.at = f.number("at", Default(0), AtLeast{0});
  if (child.name == "tone") {
    l.wave = f.oneOf("wave", {"sine", "square", "sawtooth", "triangle"}, Default("sine"));
    l.hz = f.number("hz", Above{0});
    l.to = f.optionalNumber("to", Above{0});
    l.ms = f.number("ms", Above{0});
    l.attack = f.number("attack", Default(3), AtLeast{0});
    l.volume = f.number("volume", Bounds::range(0, 1));
    l.cutoff = f.optionalNumber("cutoff", Above{0});
    l.cutoffTo = f.optionalNumber("cutoff-to", Above{0});
    l.q = f.number("q", Default(1), Above{0});
    l.vibratoHz = f.number("vibrato-hz", Default(0), AtLeast{0});
    l.vibratoCents = f.number("vibrato-cents", Default(0), AtLeast{0});
    l.detune = f.number("detune", Default(0), AtLeast{0});
    l.tremoloHz = f.number("tremolo-hz", Default(0), AtLeast{0});
    l.tremoloDepth = f.number("tremolo-depth", Default(0), Bounds::range(0, 1));
    l.drive = f.number("drive", Default(0), Bounds::range(0, 1));
  } else if (child.name == "noise") {
    l.ms = f.number("ms", Above{0});
    l.attack = f.number("attack", Default(1), AtLeast{0});
    l.volume = f.number("volume", Bounds::range(0, 1));
    l.filter = f.oneOf("filter", {"lowpass", "bandpass", "highpass"}, Default("bandpass"));
    l.hz = f.number("hz", Above{0});
    l.to = f.optionalNumber("to", Above{0});
    l.q = f.number("q", Default(1), Above{0});
    l.tremoloHz = f.number("tremolo-hz", Default(0), AtLeast{0});
    l.tremoloDepth = f.number("tremolo-depth", Default(0), Bounds::range(0, 1));
  } else {
    const std::string files = f.matching("file", sampleNamesPattern());
    std::istringstream in(files);
    std::string name;
    while (in >> name) l.files.push_back(name);
    l.volume = f.number("volume", Bounds::range(0, 2));
    l.ms = f.number("ms", Default(400), Above{0});
    l.rate = f.number("rate", Default(1), Above{0});
    l.rateTo = f.optionalNumber("rate-to", Above{0});
    l.cutoff = f.optionalNumber("cutoff", Above{0});
    l.tuned = f.boolean("tuned", Default(false));
  }
  repeat = f.integer("repeat", Default(1), Above{0});
  every = f.number("every", Default(0), AtLeast{0});
  if (!child.args.empty()) f.issue("", "takes no arguments");
  f.finish();
  // An issue at hz in the third child becomes children.2.hz on the sound. One without a path, such
  // as the arguments message, lands on children.2 itself. finish() runs before this loop so that
  // whatever it reports is carried over too.
  for (const Issue& i : f.issues()) sound.issue(i.path.empty() ? path : path + "." + i.path, i.message);
  // A layer with issues yields no copies, so the expansion below runs only on values that passed
  // their bounds.
  if (!f.issues().empty()) return {};

  std::vector<SoundLayer> copies;
  for (long n = 0; n < repeat; ++n) {
    SoundLayer c = l;
    // Copies start a fixed step apart: at 100, every 50 and repeat 3 give 100, 150 and 200 ms.
    // With every left at 0 they all start together.
    c.at = l.at + static_cast<double>(n) * every;
    if (l.kind == "sample") {
      c.strike = static_cast<int>(n);
      // Spreads the rate over the copies in equal ratios, ending on rateTo: 1 to 4 over three
      // copies gives 1, 2 and 4. Needing two copies keeps repeat - 1 from being zero. Each copy
      // then holds one settled rate, so its rateTo is cleared; an unrepeated layer keeps its
      // rateTo.
      if (l.rateTo && repeat >= 2) {
        c.rate = l.rate * std::pow(*l.rateTo / l.rate, static_cast<double>(n) / static_cast<double>(repeat - 1));
        c.rateTo.reset();
      }
    }
    copies.push_back(std::move(c));
  }
  return copies;
}

}  // namespace

// A name's position here is the index noteIndex returns, so the order matters as much as the
// spelling.
const std::vector<std::string_view>& noteNames() {
  static const std::vector<std::string_view> names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return names;
}

// Compares exactly, including case: F# gives 6, while f# gives -1.
int noteIndex(std::string_view name) {
  const auto& names = noteNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Counts expanded layers, so a single sample child with repeat 5 already makes a sound too long
// for this. A sound without layers is not direct either.
bool SoundRecord::direct() const {
  if (layers.empty() || layers.size() > 4) return false;
  for (const SoundLayer& l : layers)
    if (l.kind != "sample") return false;
  return true;
}

KindSchema soundKind() {
  return recordKind<SoundRecord>("sound", [](Fields& f) {
    SoundRecord s;
    s.id = f.id();
    s.reverb = f.number("reverb", Default(0.15), Bounds::range(0, 1));
    s.space = f.oneOf("space", {"room", "canyon", "hall"}, Default("room"));
    s.duck = f.number("duck", Default(0), Bounds::range(0, 1));
    s.gain = f.number("gain", Default(0));
    s.variants = f.integer("variants", Default(1), Bounds::range(1, 6));
    s.key = optionalNote(f, "key");
    s.note = optionalNote(f, "note");
    s.quantize = f.boolean("quantize", Default(false));
    s.muffle = f.number("muffle", Default(0), AtLeast{0});
    s.unmuffle = f.boolean("unmuffle", Default(false));
    s.said = f.optionalNumber("said", AtLeast{0});
    s.stereo = f.boolean("stereo", Default(false));
    const auto& children = f.children();
    bool anyLayer = false;
    for (size_t i = 0; i < children.size(); ++i) {
      const ChildDescriptor& c = children[i];
      if (c.name != "tone" && c.name != "noise" && c.name != "sample") {
        f.issue("children." + std::to_string(i), "unknown layer \"" + c.name + "\" (known: tone, noise, sample)");
        continue;
      }
      // Set before the layer is read, so a layer that fails its own checks doesn't also raise the
      // missing-layer issue below. Unknown children skip this line, and a sound holding nothing
      // else gets both messages.
      anyLayer = true;
      for (SoundLayer& l : readLayer(f, c, i)) s.layers.push_back(std::move(l));
    }
    if (!anyLayer) f.issue("children", "needs a tone, noise or sample layer");
    return s;
  });
}

KindSchema mixerKind() {
  return recordKind<Mixer>("mixer", [](Fields& f) {
    Mixer m;
    m.id = f.id();
    // A wrong id is recorded and reading goes on, so other problems in the record can be reported
    // in the same pass.
    if (m.id != "speakers") f.issue("id", "the mixer is \"speakers\"");
    m.sleepMs = f.number("sleep-ms", AtLeast{0});
    f.noChildren();
    return m;
  });
}

KindSchema ambienceKind() {
  return recordKind<Ambience>("ambience", [](Fields& f) {
    Ambience a;
    a.id = f.id();
    a.bed = f.optionalString("bed");
    a.bedGain = f.number("bed-gain", Default(0));
    a.indoorHz = f.optionalNumber("indoor-hz", Above{0});
    a.indoorGain = f.number("indoor-gain", Default(0));
    a.wind = f.number("wind", Default(0), Bounds::range(0, 1));
    a.hz = f.number("hz", Default(500), Above{0});
    if (auto far = f.optionalString("far")) {
      std::istringstream in(*far);
      std::string id;
      while (in >> id) a.far.push_back(id);
    }
    const std::string every = f.string("every", Default("8..20"));
    const size_t dots = every.find("..");
    bool ok = dots != std::string::npos;
    if (ok) {
      // Splits at the first "..", so 8..20 gives 8 and 20. stod stops at the first character it
      // can't use; comparing used with the full length refuses an end like 8s. An empty or
      // non-numeric end makes stod throw, which the catch turns into the same issue. Equal ends
      // pass; negative or reversed ones don't.
      try {
        size_t used = 0;
        const std::string lo = every.substr(0, dots), hi = every.substr(dots + 2);
        a.everyMin = std::stod(lo, &used);
        ok = used == lo.size();
        a.everyMax = std::stod(hi, &used);
        ok = ok && used == hi.size() && a.everyMin >= 0 && a.everyMin <= a.everyMax;
      } catch (const std::exception&) {
        ok = false;
      }
    }
    if (!ok) f.issue("every", "a range of seconds like \"8..20\"");
    f.noChildren();
    return a;
  });
}

// The reference points at the table's own record, so it must not outlive the table.
const SoundRecord& soundById(const Table<SoundRecord>& sounds, std::string_view id) {
  if (const SoundRecord* s = sounds.find(id)) return *s;
  throw ContentError("no sound \"" + std::string(id) + "\" in content/sounds.kdl (known: " + join(sounds.ids(), ", ") +
                     ")");
}

// Layer times are in ms and the result in seconds. A layer at 100 lasting 400 ends at 0.5, giving
// 0.555 dry and 3.155 with reverb. A sound whose reverb is 0 gets no tail even when withReverb is
// true.
double soundLength(const SoundRecord& sound, bool withReverb) {
  double end = 0;
  for (const SoundLayer& l : sound.layers) end = std::max(end, (l.at + l.ms) / 1000);
  return end + 0.055 + (withReverb && sound.reverb > 0 ? 2.6 : 0);
}

}  // namespace jamboree::content
