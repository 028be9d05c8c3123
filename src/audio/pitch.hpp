// Pitch arithmetic of sound calls: following the music's key, steps on the
// major pentatonic scale, whole pitch steps for caching, and how long a
// quantized sound waits for the music's eighth note.
#pragma once
#include <optional>

#include "content/sounds.hpp"

namespace jamboree::audio {

// Semitones that move a sound written in `soundKey` into the music's key
// (plus one when the fight is furious), folded into -6..5; 0 when either has
// no key.
int keySemis(std::optional<int> soundKey, std::optional<int> musicKey, bool furious);

// The pitch factor that moves a sound `steps` notes along the major
// pentatonic scale from its note (key and note default to C and the key).
double scaleStep(const content::SoundRecord& sound, double steps);

// The pitch in whole semitones: keyed sounds round to semitones, others to
// whole tones (even semitones).
int pitchStep(double pitch, bool keyed);

// How long a quantized sound waits: the wait to the next eighth note when it
// is 0.08 s or less, else none.
double quantizeDelay(std::optional<double> eighthWait);

// Cents as a rate factor.
double centsFactor(double cents);

}  // namespace jamboree::audio
