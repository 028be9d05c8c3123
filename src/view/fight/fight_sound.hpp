// The fight's sound: the few calls the machine, the playback and the fight's
// actions make, joined to the game's audio (or to nothing, silent).
//
//   FightSound sound = fightSoundOf(client.sound());
//   sound({"line-step", 1, 0, {}, 2});       // two steps up the line's scale
//   sound.hush(true, 0, 0.3);               // a kill: the music fades out
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "audio/game_audio.hpp"
#include "view/fight/sound_cues.hpp"

namespace jamboree::view {

struct FightSound {
  std::function<void(const SoundCue&)> play;
  // A cheer by id at the run's spin count: the announcer's line or the cheer's sound.
  std::function<void(const std::string& cheerId, long spins)> cheer;
  // The music's `hush` flag (a kill or a bust holds the music down).
  std::function<void(bool raised, double fadeIn, std::optional<double> fadeOut)> hush;
  // A seamless loop; the returned function stops it with a fade in seconds.
  std::function<std::function<void(double)>(const std::string& id, double maxSeconds)> loop;

  void operator()(const SoundCue& c) const {
    if (play) play(c);
  }
  void operator()(const std::string& id, double pitch = 1, double delay = 0) const {
    if (play) play({id, pitch, delay});
  }
};

FightSound fightSoundOf(audio::GameAudio& audio);

}  // namespace jamboree::view
