/*
 * Builds the fight's sound calls as closures that hold the game's audio by reference, so that
 * object must outlive every copy of the returned struct.
 */
#include "view/fight/fight_sound.hpp"

namespace jamboree::view {

FightSound fightSoundOf(audio::GameAudio& audio) {
  FightSound s;
  s.play = [&audio](const SoundCue& c) {
    audio::SoundCall call;
    // A scale step replaces the cue's own pitch.
    call.pitch = c.scale ? audio.scaleStep(c.id, *c.scale) : c.pitch;
    call.pan = c.pan;
    call.delay = c.delay;
    audio.play(c.id, call);
  };
  s.cheer = [&audio](const std::string& id, long spins) { audio.cheer(id, spins); };
  s.hush = [&audio](bool raised, double fadeIn, std::optional<double> fadeOut) {
    audio.hush("hush", raised, fadeIn, fadeOut);
  };
  s.loop = [&audio](const std::string& id, double maxSeconds) -> std::function<void(double)> {
    return audio.loop(id, maxSeconds);
  };
  return s;
}

}  // namespace jamboree::view
