// Sound records (content/sounds.kdl): every sound effect as a stack of
// layers (tones, filtered noise, samples), the mixer's settings and the
// ambience of each mood.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/schema.hpp"
#include "content/table.hpp"

namespace jamboree::content {

// One layer after expansion: a `repeat` of n becomes n layers.
struct SoundLayer {
  std::string kind;  // "tone", "noise" or "sample"
  double at = 0;     // ms into the sound
  double ms = 0;     // length
  double attack = 0;
  double volume = 0;
  // tone
  std::string wave = "sine";
  double hz = 0;
  std::optional<double> to;
  std::optional<double> cutoff, cutoffTo;
  double q = 1;
  double vibratoHz = 0, vibratoCents = 0, detune = 0;
  double tremoloHz = 0, tremoloDepth = 0;
  double drive = 0;
  // noise
  std::string filter = "bandpass";
  // sample
  std::vector<std::string> files;
  double rate = 1;
  std::optional<double> rateTo;
  bool tuned = false;
  int strike = 0;  // which copy of a repeated sample layer
};

struct SoundRecord {
  std::string id;
  double reverb = 0.15;
  std::string space = "room";
  double duck = 0;
  double gain = 0;  // dB
  long variants = 1;
  std::optional<std::string> key, note;
  bool quantize = false;
  double muffle = 0;
  bool unmuffle = false;
  std::optional<double> said;
  bool stereo = false;
  std::vector<SoundLayer> layers;

  // Only samples, at most four layers: played live.
  bool direct() const;
};

struct Mixer {
  std::string id;
  double sleepMs = 500;
};

struct Ambience {
  std::string id;  // a mood, or a mood followed by -quiet
  std::optional<std::string> bed;
  double bedGain = 0;
  std::optional<double> indoorHz;
  double indoorGain = 0;
  double wind = 0;
  double hz = 500;
  std::vector<std::string> far;
  double everyMin = 8, everyMax = 20;  // seconds between far calls
};

// The note names, index 0..11.
const std::vector<std::string_view>& noteNames();
int noteIndex(std::string_view name);  // -1 when not a note name

KindSchema soundKind();
KindSchema mixerKind();
KindSchema ambienceKind();

// The sound or "no sound "{id}" in content/sounds.kdl (known: ...)".
const SoundRecord& soundById(const Table<SoundRecord>& sounds, std::string_view id);

// Length in seconds: the longest layer's end plus 0.055, plus 2.6 with reverb.
double soundLength(const SoundRecord& sound, bool withReverb = true);

}  // namespace jamboree::content
