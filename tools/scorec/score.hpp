// A score: the parts of a band, the sections of a tune with their chords, and
// lines that play over sections. Melodies are written note by note; the
// accompaniment is written as chord-relative patterns, and drums as hits.
//
//   score "title" meter=4 {
//     part "bass" program=32 level=100 low="E2"
//     section "a" chords="C C F C G7 G7 C C"
//     form intro="i" body="a b"
//     melody "whistle" "a" steps=8 "E5 . G5 . A5 . . ." ...   // one argument per bar
//     comp "bass" "a b" steps=8 "1 . 5 . 1 . 5 ."             // cycled bar by bar
//     drum "kick" "a b" steps=16 "x . . . x . . . x . . . x . . ."
//   }
#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scorec {

struct ScoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Part {
  std::string name;
  int channel = 0;
  int program = 0;   // General MIDI, 0-based
  bool drums = false;
  int level = 100;   // channel volume, 0..127
  double pan = 0;    // -1..1
  int reverb = 40;   // 0..127
  int low = 48;      // lowest note of chord voicings (MIDI number)
};

struct Chord {
  int root = 0;                  // 0..11, C = 0
  std::vector<int> intervals;    // semitones above the root: 0, third, fifth[, seventh]
};

struct Section {
  std::string name;
  std::vector<Chord> chords;  // one per bar
};

// One line over sections: the tokens of each bar, cycled over the sections' bars.
struct Line {
  enum class Kind { melody, comp, drum } kind = Kind::melody;
  std::string part;         // melody, comp
  int drumKey = 0;          // drum
  std::vector<std::string> sections;
  int steps = 16;           // tokens per bar
  int velocity = 90;
  int octave = 0;           // comp: octave shift of the pattern
  std::vector<std::vector<std::string>> bars;
};

struct Score {
  std::string id;
  int meter = 4;            // beats (quarters) per bar
  double swing = 0;         // 0..0.5: how late the off-beat eighths fall, as a share of an eighth
  std::vector<Part> parts;
  std::map<std::string, Section> sections;
  std::vector<std::string> intro, body;
  std::vector<Line> lines;

  const Part& part(const std::string& name) const;
  int introBars() const;
  int bodyBars() const;
};

Score parseScore(const std::string& text, const std::string& where);

// "C#4" -> 61; none when not a note.
std::optional<int> midiNote(const std::string& name);
// "snare" -> 38, the General MIDI kit's key; none for an unknown drum.
std::optional<int> drumKey(const std::string& name);
// "G7" -> root G with 0, 4, 7, 10.
Chord parseChord(const std::string& symbol);

}  // namespace scorec
