// The seam between the sound engine and the music player.
//
// The sound engine (AudioSystem) owns the audio context, the graph and the
// mixer; the music runtime owns the moods, hush flags and the tracks. They
// meet here:
//   - the music runtime implements MusicLink and hands it to
//     AudioSystem::attachMusic; the sound engine calls it when the engine
//     starts and stops, when settings change, on the first gesture and when
//     the page hides, and asks it for the key and the eighth-note grid;
//   - the music runtime calls AudioSystem for the rest: engine() (its tracks
//     connect into engine()->duck, which ducking and muffling act on),
//     musicOff(), the render lane for desktop decodes (weight 0),
//     updateAmbience() at every re-cue and moodChanged() when the mood
//     changes (the baked sheets kept in memory follow it).
#pragma once
#include <optional>
#include <string>

namespace jamboree::audio {

struct AudioEngine;

// What the ambience needs of the music state at a re-cue.
struct AmbienceWish {
  std::string mood;     // the current mood
  bool quiet = false;   // the quiet map: ambience only
  bool inside = false;  // inside a place: muffled ambience, no far calls
  bool hushed = false;  // a hush flag is raised
};

class MusicLink {
 public:
  virtual ~MusicLink() = default;
  // The engine exists: make the player on engine.ctx feeding engine.duck, and
  // warm the first tracks.
  virtual void engineStarted(AudioEngine& engine) = 0;
  // Tear-down: stop both tracks; the engine goes right after.
  virtual void engineStopping() = 0;
  // Settings changed or audio was unlocked: cue again (the music checks
  // AudioSystem::musicOff() itself).
  virtual void recue() = 0;
  // The first gesture: the web player primes its media elements.
  virtual void unlock() = 0;
  virtual void pageHidden(bool hidden) = 0;
  // The current mood's key as a note index 0..11, without the furious
  // semitone; none when the mood's music has no key.
  virtual std::optional<int> keyIndex() const = 0;
  virtual bool furious() const = 0;
  // Seconds from now to the music's next eighth note; none when the mood has
  // no tempo or the player reports no position.
  virtual std::optional<double> eighthWait() const = 0;
};

}  // namespace jamboree::audio
