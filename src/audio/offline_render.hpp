// Rendering a sound into a buffer ahead of playing it: every variant of one
// pitch step side by side in one offline context (for the render cache and
// the baked sheets), and seamless loops with their cross-faded seam.
#pragma once
#include <functional>

#include "audio/layer_synth.hpp"
#include "content/sounds.hpp"
#include "platform/audio.hpp"

namespace jamboree::audio {

// Every variant of a sound, back to back: variant v starts at frame v × each.
struct RenderedTakes {
  platform::AudioBuffer buffer;
  int variants = 1;
  int each = 0;  // frames per variant
  std::size_t bytes() const { return static_cast<std::size_t>(buffer.length()) * 4u * buffer.numberOfChannels(); }
};

// The fixed detune of variant v of n, spreading unkeyed takes from -14 to +14 cents.
double variantCents(const content::SoundRecord& sound, int variant);

// Frames per variant: the sound's dry length at `rate`, rounded up.
int takeFrames(const content::SoundRecord& sound, float rate);

// Renders all variants at pitch 2^(step/12) (times each variant's detune)
// with the key factor baked in. `done` gets an empty result when the
// platform has no offline rendering.
void renderTakes(platform::Audio& audio, const content::SoundRecord& sound, int step, double keyFactor, float rate,
                 const SynthKit& kit, std::function<void(RenderedTakes)> done);

// Renders the loop of a sound: its layers with looping samples for the loop
// length plus 0.12 s, the tail cross-faded into the head. `done` gets the
// loop buffer (empty on failure).
void renderLoop(platform::Audio& audio, const content::SoundRecord& sound, double pitch, double keyFactor, float rate,
                const SynthKit& kit, std::function<void(platform::AudioBuffer)> done);

// The cross-fade itself: the first n frames blend with the n frames beyond
// `loopFrames`; the result is `loopFrames` long.
std::vector<float> crossfadeLoop(const std::vector<float>& rendered, int loopFrames, int fadeFrames);

}  // namespace jamboree::audio
