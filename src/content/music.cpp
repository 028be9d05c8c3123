/*
 * Defines the schemas that check recorded tracks and step-sequencer songs, and turns note names
 * into frequencies. Text is split on whitespace at two levels: a track's mood list and the steps
 * of a bar. Each step then becomes a hit, rest, hold or chord. Problems are reported as issues and
 * parsing carries on, so one pass can show several of them.
 */
#include "content/music.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "content/crosscheck.hpp"
#include "content/sounds.hpp"

namespace jamboree::content {
namespace {

// Runs of whitespace count as one separator, and a blank string gives an empty list.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool isMood(const std::string& mood) {
  return std::find(moods().begin(), moods().end(), mood) != moods().end();
}

const Pattern& mp3Pattern() {
  static const Pattern p{[](std::string_view s) {
                           // Five characters is the least that leaves a name before ".mp3". The
                           // character check has no slash, so a path into a subfolder is refused.
                           if (s.size() < 5 || s.substr(s.size() - 4) != ".mp3") return false;
                           for (char c : s) {
                             bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                       c == '_' || c == '.' || c == '-';
                             if (!ok) return false;
                           }
                           return true;
                         },
                         "an .mp3 in public/audio/"};
  return p;
}

}  // namespace

// Counts semitones from A4, which is 440 Hz, and multiplies by 2^(n/12).
std::optional<double> noteFrequency(std::string_view note) {
  if (note.size() < 2) return std::nullopt;
  // Octave numbers change at C, not at A, so C4 lies nine semitones below A4 while B4 lies two
  // above. That is why C to G are negative.
  static const int offsets[] = {0, 2, -9, -7, -5, -4, -2};  // A B C D E F G
  if (note[0] < 'A' || note[0] > 'G') return std::nullopt;
  int n = offsets[note[0] - 'A'];
  size_t i = 1;
  if (note[i] == '#') ++n, ++i;
  else if (note[i] == 'b') --n, ++i;
  // Exactly one digit must remain, which refuses "A#" with no octave as well as "A10".
  if (note.size() - i != 1 || note[i] < '0' || note[i] > '9') return std::nullopt;
  // For A2 this gives (2 - 4) * 12 = -24, two octaves down, so 110 Hz. C4 stays at -9, about 261.6
  // Hz.
  n += (note[i] - '0' - 4) * 12;
  return 440 * std::pow(2.0, n / 12.0);
}

KindSchema musicTrackKind() {
  return recordKind<MusicTrack>("music", [](Fields& f) {
    MusicTrack m;
    m.id = f.id();
    if (!isMood(m.id)) f.issue("id", "unknown mood \"" + m.id + "\" (moods: " + join(moods(), ", ") + ")");
    m.file = f.matching("file", mp3Pattern());
    m.loopStart = f.optionalNumber("loop-start", AtLeast{0});
    m.loopEnd = f.optionalNumber("loop-end", Above{0});
    // A loop needs both ends, and equal times are refused too because the loop would have no
    // length.
    if (m.loopStart.has_value() != m.loopEnd.has_value())
      f.issue("", "give loop-start and loop-end together, or neither");
    else if (m.loopStart && *m.loopEnd <= *m.loopStart)
      f.issue("loop-end", "loop-end must come after loop-start");
    m.key = f.optionalOneOf("key", {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"});
    m.bpm = f.optionalNumber("bpm", Above{0});
    m.beat = f.optionalNumber("beat", AtLeast{0});
    f.noChildren();
    return m;
  });
}

KindSchema songKind() {
  return recordKind<Song>("song", [](Fields& f) {
    Song s;
    s.id = f.id();
    s.bpm = f.number("bpm", Above{0});
    s.swing = f.number("swing", Default(0), Bounds::range(0, 0.5));
    s.volume = f.number("volume", Default(0.5), Bounds::range(0, 1));
    const auto& children = f.children();
    for (size_t i = 0; i < children.size(); ++i) {
      const ChildDescriptor& c = children[i];
      const std::string path = "children." + std::to_string(i);
      if (c.name != "track") {
        f.issue(path, "unknown child \"" + c.name + "\" (a song holds tracks)");
        continue;
      }
      // Each track is checked through its own Fields, whose issues are copied to the song's below
      // with the child's path in front, as in "children.0.when".
      Fields tf("track", s.id, c.props, {}, true);
      SongTrack t;
      t.sound = tf.optionalString("sound");
      t.volume = tf.number("volume", Default(1), Bounds::range(0, 2));
      // The default is two moods, "title" and "fight", not one mood with a space in it.
      for (const std::string& mood : words(tf.string("when", Default("title fight")))) {
        if (isMood(mood)) t.when.push_back(mood);
        else tf.issue("when", "unknown mood \"" + mood + "\" (moods: " + join(moods(), ", ") + ")");
      }
      if (c.args.empty()) tf.issue("", "needs at least one bar");
      for (const kdl::Value& bar : c.args) {
        if (!bar.isString()) {
          tf.issue("", "a bar is a string of 16 steps");
          continue;
        }
        std::vector<std::string> steps = words(bar.string);
        if (steps.size() != 16) {
          tf.issue("", "a bar needs 16 steps, \"" + bar.string + "\" has " + std::to_string(steps.size()));
          continue;
        }
        std::vector<SongStep> parsed;
        for (const std::string& step : steps) {
          SongStep st;
          if (step == "x" || step == "-" || step == ".") {
            st.kind = step[0];
          } else {
            st.kind = 'n';
            std::stringstream notes(step);
            std::string note;
            // getline yields no empty last piece, so "A2+" would pass as A2 without this test. A
            // leading plus gives an empty note, which noteFrequency refuses.
            bool ok = !step.empty() && step.back() != '+';
            while (ok && std::getline(notes, note, '+')) {
              auto hz = noteFrequency(note);
              if (!hz) ok = false;
              else st.notesHz.push_back(*hz);
            }
            if (!ok) {
              tf.issue("", "\"" + step + "\" isn't x, -, . or a note like A2 or A3+C4");
              // The bad step is left out and the bar ends up short, but the issue just raised
              // keeps loadRecords from returning the song.
              continue;
            }
          }
          parsed.push_back(std::move(st));
        }
        t.bars.push_back(std::move(parsed));
      }
      // Has to come before the copy loop, or issues it adds would not reach the song.
      tf.finish();
      for (const Issue& issue : tf.issues()) f.issue(issue.path.empty() ? path : path + "." + issue.path, issue.message);
      s.tracks.push_back(std::move(t));
    }
    if (children.empty()) f.issue("children", "needs a track");
    return s;
  });
}

}  // namespace jamboree::content
