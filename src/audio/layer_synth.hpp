// Building one sound from its layers on a context: tones, filtered noise and
// samples with their envelopes, glides, drive, vibrato and tremolo. The same
// code plays a sound live, renders it offline for the cache and the baked
// sheets, and renders loops and ambience beds.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content/sounds.hpp"
#include "platform/audio.hpp"

namespace jamboree::audio {

namespace pa = jamboree::platform;

// What layers draw on besides the record: the noise buffer, the loaded
// samples (an empty buffer leaves a layer silent), and a random source for
// where noise starts.
struct SynthKit {
  pa::AudioBuffer noise;
  std::function<pa::AudioBuffer(const std::string& name)> sample;
  std::function<double()> random;
};

struct LayerPlan {
  double start = 0;       // T, on the context's clock
  double pitch = 1;       // P, a rate factor
  double timeScale = 1;   // S, stretches every layer's length
  int variant = 0;
  double keyFactor = 1;   // K: untuned samples do not follow the key
  bool loop = false;      // sample layers loop without their fade
};

// The soft-clip curve for a drive amount (kept per drive value).
const std::vector<float>& driveCurve(double drive);

// Builds every layer of `sound` into `destination`.
void synthesizeLayers(pa::BaseAudioContext& ctx, const content::SoundRecord& sound, const LayerPlan& plan,
                      const pa::AudioNode& destination, const SynthKit& kit);

// The sample file names a sound needs, each once.
std::vector<std::string> sampleNames(const content::SoundRecord& sound);

}  // namespace jamboree::audio
