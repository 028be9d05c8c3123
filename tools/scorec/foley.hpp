// Foley: the game's own sound engine (the audio graph, rendered offline by
// the headless backend) makes the everyday sounds the records name: shots,
// thuds, clicks, creaks, whooshes, coins, footsteps. A recipe is a stack of
// layers, like a sound record: filtered noise, tones, and `clicks` (a scatter
// of tiny filtered bursts for gravel, rattles, crackle and coins).
//
//   foley "gunshot" variants=3 ms=700 {
//     noise filter="lowpass" hz=7000 to=900 ms=260 volume=1 attack=0
//     tone wave="sine" hz=110 to=45 ms=180 volume=0.8 drive=0.6
//   }
// makes gunshot-1, gunshot-2 and gunshot-3, each a little different.
#pragma once
#include <string>
#include <vector>

#include "samples.hpp"
#include "seam.hpp"

namespace scorec {

struct FoleyLayer {
  enum class Kind { noise, tone, clicks } kind = Kind::noise;
  double at = 0, ms = 100, attack = 2, volume = 0.5;
  double hz = 1000, to = 0, q = 1;  // to = 0: no glide
  std::string filter = "bandpass", wave = "sine";
  double drive = 0, cutoff = 0;
  int repeat = 1, count = 12;
  double every = 0, jitter = 0;
  double tremoloHz = 0, tremoloDepth = 0;
  double release = 0;  // ms; above 0 the level holds and falls only over the last `release` ms
};

struct FoleySpec {
  std::string name;  // with variants, the files are name-1, name-2, ...
  int variants = 1;
  double seconds = 0.5;
  double vary = 1.5;   // semitones between the outer variants
  double peakDb = -3;
  int rate = kSampleRate;  // of the finished file
  bool loop = false;       // a bed that loops: its end is blended into its start
  std::vector<FoleyLayer> layers;
};

std::vector<FoleySpec> parseFoleyList(const std::string& text, const std::string& where);

// One take (variant from 0) at 44.1 kHz, mono, levelled; trimmed and resampled by finishFoley.
Audio renderFoley(const FoleySpec& spec, int variant);
Audio finishFoley(const Audio& take, const FoleySpec& spec);
std::string foleyFileName(const FoleySpec& spec, int variant);

}  // namespace scorec
