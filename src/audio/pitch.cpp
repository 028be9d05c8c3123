/*
 * Stateless conversions between semitones, scale degrees, cents and rate factors.
 */
#include "audio/pitch.hpp"

#include <cmath>

namespace jamboree::audio {

int keySemis(std::optional<int> soundKey, std::optional<int> musicKey, bool furious) {
  if (!soundKey || !musicKey) return 0;
  // Music key 9 with sound key 0 gives 9, which folds to -3, the shorter way.
  int semis = ((*musicKey + (furious ? 1 : 0) - *soundKey + 12) % 12 + 12) % 12;
  return semis > 5 ? semis - 12 : semis;
}

double scaleStep(const content::SoundRecord& sound, double steps) {
  static constexpr int kDegrees[] = {0, 2, 4, 7, 9};
  const int key = sound.key ? content::noteIndex(*sound.key) : 0;
  const int note = sound.note ? content::noteIndex(*sound.note) : key;
  const int i = ((note - key) % 12 + 12) % 12;
  auto a = [](long n) {
    const long octave = n >= 0 ? n / 5 : -((-n + 4) / 5);  // floor
    return kDegrees[n - octave * 5] + 12 * octave;
  };
  int o = 0;
  // Ends on the highest scale degree at or below the note, so a note outside the scale counts from
  // the one beneath it.
  for (int d = 0; d < 5; d++)
    if (kDegrees[d] <= i) o = d;
  const long n = o + std::lround(steps);
  // From the key itself, 5 steps give 12 semitones and a factor of 2; -1 step gives 9 - 12 = -3
  // semitones.
  return std::pow(2.0, (a(n) - a(o)) / 12.0);
}

int pitchStep(double pitch, bool keyed) {
  const double semis = std::log(pitch) / std::log(std::pow(2.0, 1.0 / 12));
  if (keyed) return static_cast<int>(std::lround(semis));
  // 2.6 semitones become 2 * lround(1.3) = 2.
  return 2 * static_cast<int>(std::lround(semis / 2));
}

double quantizeDelay(std::optional<double> eighthWait) {
  return eighthWait && *eighthWait <= 0.08 && *eighthWait >= 0 ? *eighthWait : 0;
}

double centsFactor(double cents) { return std::pow(2.0, cents / 1200); }

}  // namespace jamboree::audio
