/*
 * Parses the text of a score into a Score and checks that its names fit together. parseScore walks
 * the children of the single root node once, filling parts, sections, form and lines, with small
 * helpers that read typed properties and throw ScoreError on bad input. Parts must come before the
 * lines that use them, while section names are checked after the walk and may be defined in any
 * order. Note and chord names share one reader for the letter and its accidental.
 */
#include "score.hpp"

#include <algorithm>
#include <sstream>

#include "content/kdl/kdl.hpp"

namespace scorec {
namespace {

// Splits on runs of any whitespace, so bars can be padded to line up in the score. A blank string
// gives an empty list.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

const kdl::Value* prop(const kdl::Node& n, const char* key) { return n.property(key); }

// Only a missing property gets the fallback; one of the wrong type throws, so a mistyped value
// cannot pass unnoticed.
double number(const kdl::Node& n, const char* key, double fallback) {
  const auto* v = prop(n, key);
  if (!v) return fallback;
  if (!v->isNumber()) throw ScoreError(n.name + " " + key + "= must be a number");
  return v->number;
}

std::string text(const kdl::Node& n, const char* key, const std::string& fallback = "") {
  const auto* v = prop(n, key);
  if (!v) return fallback;
  if (!v->isString()) throw ScoreError(n.name + " " + key + "= must be a string");
  return v->string;
}

// The index counts from 0, the error message from 1.
std::string arg(const kdl::Node& n, std::size_t i) {
  if (i >= n.values.size() || !n.values[i].isString())
    throw ScoreError(n.name + " needs a string argument " + std::to_string(i + 1));
  return n.values[i].string;
}

// Reads the letter and an optional # or b, and leaves i on the first character after them, where
// the caller goes on with an octave or a chord quality.
int pitchClass(const std::string& s, std::size_t& i) {
  static const int letters[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (s.empty() || s[0] < 'A' || s[0] > 'G') throw ScoreError("\"" + s + "\" does not start with a note letter");
  int pc = letters[s[0] - 'A'];
  i = 1;
  if (i < s.size() && s[i] == '#') pc++, i++;
  else if (i < s.size() && s[i] == 'b') pc--, i++;
  // Wraps the two cases that leave the octave: Cb goes from -1 to 11 and B# from 12 to 0.
  return (pc + 12) % 12;
}

// Drum names of the General MIDI kit (brush kits keep the same keys).
const std::map<std::string, int>& drumKeys() {
  static const std::map<std::string, int> keys{
      {"kick", 36},  {"rim", 37},     {"snare", 38},   {"clap", 39},      {"tom-low", 45}, {"hat", 42},
      {"pedal", 44}, {"tom-mid", 47}, {"open-hat", 46}, {"tom-high", 50}, {"crash", 49},   {"ride", 51},
      {"tambourine", 54}, {"cowbell", 56}, {"bongo", 60}, {"conga", 63}, {"cabasa", 69}, {"shaker", 70},
      {"guiro", 73}, {"claves", 75}, {"block-high", 76}, {"block-low", 77}, {"triangle", 81}, {"ride-bell", 53},
      {"splash", 55}, {"vibraslap", 58}, {"timbale", 65}, {"kick-2", 35}, {"tom-floor", 41}};
  return keys;
}

}  // namespace

std::optional<int> drumKey(const std::string& name) {
  auto it = drumKeys().find(name);
  return it == drumKeys().end() ? std::nullopt : std::optional<int>(it->second);
}

// pitchClass reports a bad letter by throwing; here that becomes nullopt, so callers can word
// their own error. A4 is pitch class 9 on top of 5 * 12, which makes 69.
std::optional<int> midiNote(const std::string& name) {
  try {
    std::size_t i = 0;
    int pc = pitchClass(name, i);
    // Exactly one character may remain, a digit from 0 to 8. The length test comes first and keeps
    // name[i] inside the string.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
    // C4 is 60; B#/Cb cross the octave the way the letter reads.
    int base = (name[0] == 'C' && name[1] == 'b') ? 12 : (name[0] == 'B' && name[1] == '#') ? -12 : 0;
    return (name[i] - '0' + 1) * 12 + pc + base;
  } catch (const ScoreError&) {
    return std::nullopt;
  }
}

// Whatever follows the root must match a quality in full: "Bbm7" gives root 10 and then looks up
// "m7". A bare letter leaves the empty string, the major triad.
Chord parseChord(const std::string& symbol) {
  Chord c;
  std::size_t i = 0;
  c.root = pitchClass(symbol, i);
  std::string q = symbol.substr(i);
  // Intervals may pass the octave, as the 14 in "9" does, and "dim" has four notes.
  static const std::map<std::string, std::vector<int>> qualities{
      {"", {0, 4, 7}},        {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}},  {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6, 9}}, {"sus4", {0, 5, 7}},   {"6", {0, 4, 7, 9}},
      {"m6", {0, 3, 7, 9}},   {"aug", {0, 4, 8}},     {"9", {0, 4, 7, 10, 14}}, {"5", {0, 7}},
      {"m7b5", {0, 3, 6, 10}}};
  auto it = qualities.find(q);
  if (it == qualities.end()) throw ScoreError("unknown chord \"" + symbol + "\"");
  c.intervals = it->second;
  return c;
}

// Returns a reference into `parts`, valid until that vector changes. With duplicate names the
// first one is found.
const Part& Score::part(const std::string& name) const {
  for (const auto& p : parts)
    if (p.name == name) return p;
  throw ScoreError("score \"" + id + "\": no part \"" + name + "\"");
}

int Score::introBars() const {
  int n = 0;
  // A section counts each time the form names it: "a a b" with 8 bars in a and 4 in b makes 20.
  // at() throws on an unknown name, which parseScore has ruled out for the scores it returns.
  for (const auto& s : intro) n += static_cast<int>(sections.at(s).chords.size());
  return n;
}

int Score::bodyBars() const {
  int n = 0;
  for (const auto& s : body) n += static_cast<int>(sections.at(s).chords.size());
  return n;
}

// Either returns a score whose cross-references have been checked or throws ScoreError with
// `where` at the front of the message.
Score parseScore(const std::string& source, const std::string& where) {
  kdl::Document doc = kdl::parse(source);
  if (!doc.errors.empty()) {
    const auto& e = doc.errors[0];
    throw ScoreError(where + ":" + std::to_string(e.token.startLine.value_or(0)) + ": " + e.message);
  }
  if (doc.output.size() != 1 || doc.output[0].name != "score") throw ScoreError(where + ": one score node expected");
  const kdl::Node& root = doc.output[0];
  Score s;
  // The helpers know nothing of the source, so their errors are caught at the end of this block
  // and thrown again with its name in front.
  try {
    s.id = arg(root, 0);
    s.meter = static_cast<int>(number(root, "meter", 4));
    s.swing = number(root, "swing", 0);
    // The next free channel for a pitched part; drum parts do not use it up.
    int channel = 0;
    for (const kdl::Node& n : root.children) {
      if (n.name == "part") {
        Part p;
        p.name = arg(n, 0);
        p.drums = prop(n, "kit") != nullptr;
        p.program = static_cast<int>(p.drums ? number(n, "kit", 0) : number(n, "program", 0));
        p.level = static_cast<int>(number(n, "level", 100));
        p.pan = number(n, "pan", 0);
        p.reverb = static_cast<int>(number(n, "reverb", 40));
        auto low = midiNote(text(n, "low", "C3"));
        if (!low) throw ScoreError("part \"" + p.name + "\": low= is not a note like C3");
        p.low = *low;
        if (p.drums) {
          p.channel = 9;
        } else {
          // Steps over the drum channel: the ninth pitched part gets 8, the tenth gets 10. That
          // leaves room for 15 pitched parts, and a sixteenth trips the check below.
          if (channel == 9) channel++;
          p.channel = channel++;
        }
        if (p.channel > 15) throw ScoreError("too many parts (16 channels)");
        s.parts.push_back(p);
      } else if (n.name == "section") {
        Section sec;
        sec.name = arg(n, 0);
        for (const auto& c : words(text(n, "chords"))) sec.chords.push_back(parseChord(c));
        if (sec.chords.empty()) throw ScoreError("section \"" + sec.name + "\" needs chords=, one per bar");
        // A second section with the same name replaces the first.
        s.sections[sec.name] = sec;
      } else if (n.name == "form") {
        // A missing property reads as an empty string and so as no sections. That is allowed for
        // the intro, while an empty body is refused after the loop.
        s.intro = words(text(n, "intro"));
        s.body = words(text(n, "body"));
      } else if (n.name == "melody" || n.name == "comp" || n.name == "drum") {
        Line l;
        l.kind = n.name == "melody" ? Line::Kind::melody : n.name == "comp" ? Line::Kind::comp : Line::Kind::drum;
        if (l.kind == Line::Kind::drum) {
          auto it = drumKeys().find(arg(n, 0));
          if (it == drumKeys().end()) throw ScoreError("unknown drum \"" + arg(n, 0) + "\"");
          l.drumKey = it->second;
          l.part = text(n, "part", "drums");
        } else {
          l.part = arg(n, 0);
        }
        // Called only for its exception: it stops on a part that has not been defined further up
        // in the score.
        s.part(l.part);
        l.sections = words(arg(n, 1));
        l.steps = static_cast<int>(number(n, "steps", 16));
        l.velocity = static_cast<int>(number(n, "vel", 90));
        l.octave = static_cast<int>(number(n, "octave", 0));
        // Arguments 0 and 1 are the part or drum and the sections, so bars start at 2 and the
        // message's i - 1 counts them from 1.
        for (std::size_t i = 2; i < n.values.size(); i++) {
          auto tokens = words(arg(n, i));
          // Holds and rests have to be written out as words too, since a word's place in the bar
          // is its time.
          if (static_cast<int>(tokens.size()) != l.steps)
            throw ScoreError(n.name + " \"" + arg(n, 0) + "\" bar " + std::to_string(i - 1) + " has " +
                             std::to_string(tokens.size()) + " steps, not " + std::to_string(l.steps));
          l.bars.push_back(tokens);
        }
        if (l.bars.empty()) throw ScoreError(n.name + " \"" + arg(n, 0) + "\" needs at least one bar");
        s.lines.push_back(l);
      } else {
        throw ScoreError("unknown node \"" + n.name + "\"");
      }
    }
    // These checks wait until the loop is over because a form or a line may stand above the
    // sections it names.
    for (const auto& name : s.intro)
      if (!s.sections.count(name)) throw ScoreError("form: no section \"" + name + "\"");
    for (const auto& name : s.body)
      if (!s.sections.count(name)) throw ScoreError("form: no section \"" + name + "\"");
    if (s.body.empty()) throw ScoreError("form needs body=");
    for (const auto& l : s.lines)
      for (const auto& name : l.sections)
        if (!s.sections.count(name)) throw ScoreError("a line names no section \"" + name + "\"");
  } catch (const ScoreError& e) {
    throw ScoreError(where + ": " + e.what());
  }
  return s;
}

}  // namespace scorec
