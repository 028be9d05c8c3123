// Instrument and percussion samples played by the General MIDI band: each is
// a short phrase (a note, a chord, a roll, a glissando) on one instrument,
// rendered, mixed to mono, cut to length with a short fade, and levelled.
//
//   sample "trumpet-C4" program=56 ms=1400 phrase="C4"
//   sample "drum-roll" kit=40 step=0.03 vel=50 vel-to=110 ms=1200 phrase="snare snare snare ..."
#pragma once
#include <string>
#include <vector>

#include "arrange.hpp"
#include "seam.hpp"

namespace scorec {

constexpr int kSampleRate = 22050;

struct SampleSpec {
  std::string name;
  Part part;
  std::vector<Note> notes;
  double seconds = 1;    // the finished length
  double peakDb = -3;    // level of the finished sample
  int rate = kSampleRate;  // lower for sounds with nothing high in them (wind, rumbles, low notes)
};

std::vector<SampleSpec> parseSampleList(const std::string& text, const std::string& where);

// Mono, cut to length with a 30 ms fade, peak-levelled, at the recipe's rate.
Audio finishSample(const Audio& render, const SampleSpec& spec);

}  // namespace scorec
