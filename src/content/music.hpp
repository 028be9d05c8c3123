// The soundtrack (content/soundtrack.kdl), one recorded track per mood, and
// the step-sequencer songs (content/music.kdl), checked but not played.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/schema.hpp"

namespace jamboree::content {

struct MusicTrack {
  std::string id;    // the mood
  std::string file;  // an .mp3 under /audio/
  std::optional<double> loopStart, loopEnd;
  std::optional<std::string> key;
  std::optional<double> bpm, beat;
};

// One sixteenth of a bar: a hit ("x"), a rest ("-"), a hold (".") or notes.
struct SongStep {
  char kind = '-';             // 'x', '-', '.' or 'n' for notes
  std::vector<double> notesHz;  // for 'n'
};

struct SongTrack {
  std::optional<std::string> sound;
  double volume = 1;
  std::vector<std::string> when;              // moods
  std::vector<std::vector<SongStep>> bars;    // 16 steps each
};

struct Song {
  std::string id;
  double bpm = 0;
  double swing = 0;
  double volume = 0.5;
  std::vector<SongTrack> tracks;
};

KindSchema musicTrackKind();
KindSchema songKind();

// "A2" -> 110; nothing when not a note like A2, C#4 or Bb3.
std::optional<double> noteFrequency(std::string_view note);

}  // namespace jamboree::content
