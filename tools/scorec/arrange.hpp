// From a score and its soundtrack entry to notes in seconds: the tempo and
// the first downbeat that put the loop section on whole bars, the intro once
// and the loop body played three times over (the render that the loop is cut
// from).
#pragma once
#include <vector>

#include "content/music.hpp"
#include "score.hpp"

namespace scorec {

struct Plan {
  double bpm = 0;          // quarters per minute
  double bar = 0;          // seconds per bar
  double first = 0;        // the first downbeat (the intro's)
  double bodyStart = 0;    // the loop body's first downbeat
  double loopStart = 0, loopEnd = 0;  // of the finished track; a track that loops whole: 0 and its length
  double period = 0;       // the body's length in whole bars
  bool wholeLoop = false;  // no loop points: the track loops whole
  double renderLength = 0; // seconds to render (three bodies and a tail)
};

// The plan that makes the score hold the entry's loop points and tempo; a
// score whose bars cannot fill them is an error that says how many it needs.
Plan planTrack(const Score& score, const jamboree::content::MusicTrack& track);

struct Note {
  double start = 0, end = 0;  // seconds
  int channel = 0, key = 60, velocity = 90;
};

std::vector<Note> arrange(const Score& score, const Plan& plan, int passes = 3);

}  // namespace scorec
