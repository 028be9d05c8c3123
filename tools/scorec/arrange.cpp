/*
 * Turns a score into a list of notes timed in seconds, in two steps. planTrack comes first: it
 * settles the tempo, the bar length and where intro and loop body begin, and throws ScoreError
 * when the form's bars do not fit the track. arrange then needs that plan together with the same
 * score: it lays the sections out as a row of bars, walks the row once for each line of the score
 * and turns tokens into notes. The helpers keep no state between calls, and even the loudness
 * variation is computed from positions, so equal input gives equal notes.
 */
#include "arrange.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace scorec {
namespace {

std::string fixed(double v) {
  std::ostringstream o;
  o.precision(6);
  o << std::fixed << v;
  return o.str();
}

// One bar of the timeline: where it starts and which section bar it is.
struct BarSlot {
  double start = 0;
  std::string section;
  int indexInSection = 0;
  const Chord* chord = nullptr;
  const Chord* next = nullptr;  // the following bar's chord (for approach notes)
};

// Lays out the intro once and the body passes times, one slot per chord, each plan.bar seconds
// after the last. The slots point at chords inside the score, so the score must outlive them and
// stay unchanged.
std::vector<BarSlot> timeline(const Score& s, const Plan& plan, int passes) {
  std::vector<std::string> order = s.intro;
  for (int p = 0; p < passes; p++) order.insert(order.end(), s.body.begin(), s.body.end());
  std::vector<BarSlot> bars;
  double t = plan.first;
  for (const auto& name : order) {
    const Section& sec = s.sections.at(name);
    for (std::size_t i = 0; i < sec.chords.size(); i++) {
      bars.push_back({t, name, static_cast<int>(i), &sec.chords[i], nullptr});
      t += plan.bar;
    }
  }
  // Filled in afterwards because a bar's successor may belong to another section. At the end of a
  // pass it is the first bar of the next one, so approach notes lead back into the loop. The final
  // bar has no successor and points at its own chord.
  for (std::size_t i = 0; i + 1 < bars.size(); i++) bars[i].next = bars[i + 1].chord;
  if (!bars.empty()) bars.back().next = bars.back().chord;
  return bars;
}

// Where step k of n falls in a bar, in seconds, with the swing of the score.
double stepTime(const Score& s, const Plan& plan, int k, int steps) {
  double beats = double(k) * s.meter / steps;
  // Splits the position into a whole beat and the part u within it, so that swing moves what lies
  // inside a beat but not the beats themselves.
  double whole = std::floor(beats), u = beats - whole;
  double half = 0.5 + s.swing / 2;  // the swung off-beat
  // Stretches the first half of the beat and squeezes the second to match. With swing 0.3, meter 4
  // and 8 steps, step 1 lies at beat 0.5 and moves to 0.65; in a bar of 2 seconds that is 0.325 s
  // instead of 0.25.
  double swung = u < 0.5 ? u / 0.5 * half : half + (u - 0.5) / 0.5 * (1 - half);
  return (whole + swung) * plan.bar / s.meter;
}

// A small, repeatable variation of loudness so repeated notes do not sound stamped.
int humanize(std::size_t seed) {
  seed = seed * 2654435761u + 12345;
  seed ^= seed >> 13;
  return static_cast<int>(seed % 11) - 5;
}

// The lowest key at or above low with this pitch class: low 40 and class 0 give 48. The class must
// lie in 0 to 11, as the remainder it is compared with does, or the search finds no match. The
// double remainder keeps that true for negative keys.
int nearestAbove(int low, int pitchClass) {
  int n = low;
  while (((n % 12) + 12) % 12 != pitchClass) n++;
  return n;
}

// The chord-relative tokens of a comp line: 1..8 with b/# before and ' or ,
// after; c/C/u strums; ^ and v approach the next bar's root from below/above.
std::vector<int> compNotes(const std::string& token, const Part& part, const Chord& chord, const Chord& next,
                           int octave, bool& strum, bool& up) {
  strum = token == "c" || token == "C" || token == "u";
  up = token == "u";
  int base = nearestAbove(part.low, chord.root) + 12 * octave;
  if (strum) {
    std::vector<int> notes;
    // Each chord tone is placed on its own at the lowest key that fits, so the chord may come out
    // inverted. For C major above key 40, C becomes 48, E 40 and G 43, sorted to 40, 43, 48. An
    // up-strum reverses this, and the order decides which string sounds first.
    for (int iv : chord.intervals) notes.push_back(nearestAbove(part.low + 12 * octave, (chord.root + iv) % 12));
    std::sort(notes.begin(), notes.end());
    if (up) std::reverse(notes.begin(), notes.end());
    return notes;
  }
  if (token == "^" || token == "v") {
    // The target is the next bar's root in the same register as this line's own roots, so the
    // approach note ends a semitone away from where that root will be played.
    int target = nearestAbove(part.low, next.root) + 12 * octave;
    return {target + (token == "^" ? -1 : 1)};
  }
  std::size_t i = 0;
  int shift = 0;
  while (i < token.size() && (token[i] == 'b' || token[i] == '#')) shift += token[i++] == 'b' ? -1 : 1;
  if (i >= token.size() || token[i] < '1' || token[i] > '8') throw ScoreError("comp token \"" + token + "\" is not 1..8, c, u, ^ or v");
  int degree = token[i++] - '0';
  // Degrees 3, 5 and 7 follow the chord, so "3" is a minor third over a minor chord. The other
  // degrees come from the fixed table, whose zeros at 3, 5 and 7 are not read.
  int third = chord.intervals.size() > 1 ? chord.intervals[1] : 4;
  int fifth = chord.intervals.size() > 2 ? chord.intervals[2] : 7;
  int seventh = chord.intervals.size() > 3 ? chord.intervals[3] : 10;  // a triad takes the bluesy flat seventh
  static const int scale[] = {0, 0, 2, 0, 5, 0, 9, 0, 12};
  int iv = degree == 3 ? third : degree == 5 ? fifth : degree == 7 ? seventh : scale[degree];
  for (; i < token.size(); i++) {
    if (token[i] == '\'') shift += 12;
    else if (token[i] == ',') shift -= 12;
    else throw ScoreError("comp token \"" + token + "\" has a stray \"" + token[i] + "\"");
  }
  // For "b7'" over a triad with base 36: 36 + 10 - 1 + 12 = 57.
  return {base + iv + shift};
}

}  // namespace

// Computes the times from the tempo and the loop points, or the tempo from the loop points if the
// track has none. The form's bar counts are checked, not adjusted.
Plan planTrack(const Score& s, const jamboree::content::MusicTrack& track) {
  Plan p;
  int intro = s.introBars(), body = s.bodyBars();
  auto need = [&](const std::string& what, int want, int have) {
    if (want != have)
      throw ScoreError("score \"" + s.id + "\": the " + what + " needs " + std::to_string(want) + " bars, the form has " +
                       std::to_string(have));
  };
  p.wholeLoop = !(track.loopStart && track.loopEnd);
  if (track.bpm) {
    p.bpm = *track.bpm;
    p.bar = s.meter * 60 / p.bpm;
    double beat = track.beat.value_or(0);
    if (p.wholeLoop) {
      need("intro of a track that loops whole", 0, intro);
      // With no intro the body starts on the first beat, and the loop spans the whole body, from 0
      // to its period.
      p.first = p.bodyStart = beat;
      p.period = body * p.bar;
      p.loopStart = 0;
      p.loopEnd = p.period;
    } else {
      p.loopStart = *track.loopStart;
      p.loopEnd = *track.loopEnd;
      // At 120 bpm in meter 4 a bar is 2 s, so a loop from 4.1 to 20.1 asks for 8 bars. Rounding
      // accepts a loop up to half a bar off, which is why its length is compared again below.
      int bars = static_cast<int>(std::lround((p.loopEnd - p.loopStart) / p.bar));
      need("loop (" + fixed(p.loopEnd - p.loopStart) + " s at " + fixed(p.bpm) + " bpm)", bars, body);
      // Counts the bars from the first beat to the loop start, rounded up. With the beat at 0.1
      // and the loop start at 4.1 that is 2. The small subtraction keeps a quotient such as
      // 2.0000000001 from asking for a third bar.
      int before = static_cast<int>(std::ceil((p.loopStart - beat) / p.bar - 1e-6));
      need("intro (to the first downbeat at or after loop-start)", std::max(before, 0), intro);
      p.first = beat;
      p.bodyStart = beat + intro * p.bar;
      p.period = body * p.bar;
      // The loop section must stay within a beat of whole bars.
      if (std::abs((p.loopEnd - p.loopStart) - p.period) > p.bar / s.meter)
        throw ScoreError("score \"" + s.id + "\": the loop is not whole bars at this tempo");
    }
  } else {
    if (p.wholeLoop) throw ScoreError("score \"" + s.id + "\": a track without a tempo needs loop points");
    p.loopStart = *track.loopStart;
    p.loopEnd = *track.loopEnd;
    p.bar = (p.loopEnd - p.loopStart) / body;  // the tempo that makes the loop whole bars
    p.bpm = s.meter * 60 / p.bar;
    p.bodyStart = p.loopStart;
    // Counts back from the loop start so that the body lands exactly on it. A negative result
    // means that the intro would begin before the track does.
    p.first = p.loopStart - intro * p.bar;
    p.period = body * p.bar;
    if (p.first < 0)
      throw ScoreError("score \"" + s.id + "\": an intro of " + std::to_string(intro) + " bars does not fit before " +
                       fixed(p.loopStart) + " s");
  }
  // The factor 3 matches the default passes of arrange, and the 4 seconds leave room for notes to
  // ring out. A change to one count needs the other.
  p.renderLength = p.bodyStart + 3 * p.period + 4;
  return p;
}

// Expects line.bars to be non-empty and each bar to hold at least line.steps tokens, since both
// are indexed without a check.
std::vector<Note> arrange(const Score& s, const Plan& plan, int passes) {
  std::vector<BarSlot> bars = timeline(s, plan, passes);
  std::vector<Note> notes;
  for (std::size_t li = 0; li < s.lines.size(); li++) {
    const Line& line = s.lines[li];
    const Part& part = s.part(line.part);
    // Where each of the line's sections starts in the line's own bars.
    std::map<std::string, int> offset;
    int o = 0;
    for (const auto& name : line.sections) {
      // With sections A of 4 bars and B of 2, A starts at 0 and B at 4. A name listed twice keeps
      // its first place, though the repeat still moves the count on.
      if (!offset.count(name)) offset[name] = o;
      o += static_cast<int>(s.sections.at(name).chords.size());
    }
    std::vector<Note*> sounding;
    // Notes of this line that a later "." may still lengthen. They are kept as indexes because
    // push_back can move the elements of notes.
    std::vector<std::size_t> soundingIdx;
    double lastEnd = -1;
    // Ends the sounding notes at t but never shortens one: a strummed note that started late keeps
    // its full step.
    auto close = [&](double t) {
      for (auto idx : soundingIdx) notes[idx].end = std::max(notes[idx].end, t);
      soundingIdx.clear();
    };
    for (std::size_t b = 0; b < bars.size(); b++) {
      const BarSlot& slot = bars[b];
      auto it = offset.find(slot.section);
      // The line rests in sections it does not list.
      if (it == offset.end()) continue;
      // If such a rest lay between this bar and the line's last one, held notes stop where that
      // last bar ended instead of ringing across the gap.
      if (std::abs(slot.start - lastEnd) > 1e-9) close(lastEnd);
      // A line with fewer bars than its sections starts over: with 2 bars written, the fourth bar
      // of a section uses index 3 % 2 = 1.
      const auto& tokens = line.bars[(it->second + slot.indexInSection) % line.bars.size()];
      for (int k = 0; k < line.steps; k++) {
        const std::string& tok = tokens[k];
        double t = slot.start + stepTime(s, plan, k, line.steps);
        if (tok == ".") {
          // A hold stretches the notes up to this step. The next step, or the end of the bar,
          // carries them further, and a "." at the start of the next bar continues them.
          for (auto idx : soundingIdx) notes[idx].end = t;
          continue;
        }
        close(t);
        if (tok == "-") continue;
        // True for steps that fall on a beat: with 8 steps in meter 4 these are 0, 2, 4 and 6.
        bool downbeat = (k * s.meter) % line.steps == 0;
        int vel = line.velocity + humanize(li * 7919 + b * 131 + k) + (downbeat ? 6 : 0);
        std::vector<int> keys;
        double spread = 0;
        if (line.kind == Line::Kind::drum) {
          if (tok == "X") vel += 22;
          else if (tok == "g") vel -= 35;
          else if (tok != "x") throw ScoreError("drum token \"" + tok + "\" is not x, X, g, . or -");
          keys = {line.drumKey};
        } else if (line.kind == Line::Kind::comp) {
          bool strum = false, up = false;
          keys = compNotes(tok, part, *slot.chord, *slot.next, line.octave, strum, up);
          if (strum) spread = up ? 0.008 : 0.012;
          if (tok == "C") vel += 15;
          if (up) vel -= 12;
        } else {
          std::string rest = tok;
          if (!rest.empty() && rest[0] == '>') vel += 18, rest = rest.substr(1);
          std::size_t from = 0;
          while (from <= rest.size()) {
            std::size_t plus = rest.find('+', from);
            std::string name = rest.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
            auto key = midiNote(name);
            if (!key) throw ScoreError("melody \"" + line.part + "\": \"" + tok + "\" is not a note like A4 or C4+E4");
            keys.push_back(*key);
            if (plus == std::string::npos) break;
            from = plus + 1;
          }
        }
        // Accents, beat and variation have all been added by now, so a loud line cannot leave the
        // MIDI range. The lower limit is 1 because a note-on with velocity 0 means note-off.
        vel = std::clamp(vel, 1, 127);
        double stepLen = plan.bar / line.steps;
        for (std::size_t n = 0; n < keys.size(); n++) {
          double start = t + n * spread;
          // Drum hits last half a step and are not recorded as sounding, so "." and "-" do not
          // change their length.
          notes.push_back({start, start + stepLen * (line.kind == Line::Kind::drum ? 0.5 : 1.0), part.channel, keys[n], vel});
          if (line.kind != Line::Kind::drum) soundingIdx.push_back(notes.size() - 1);
        }
      }
      lastEnd = slot.start + plan.bar;
      // A held note runs to the end of the bar's last step.
      for (auto idx : soundingIdx) notes[idx].end = std::max(notes[idx].end, lastEnd);
    }
    close(lastEnd);
    (void)sounding;
  }
  // The notes were added line by line, so they are put in order of time here. Notes with equal
  // starts may come out in either order.
  std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
  return notes;
}

}  // namespace scorec
