// The music runtime joined to the sound engine: the MusicLink the engine
// calls, over the game's Music state. When the engine starts it makes the
// music player on the engine's context (feeding the head of the music path),
// warms the title and map tracks and re-cues; every re-cue also moves the
// ambience, and every mood change the baked sheets kept in memory.
//
//   Music music(content.soundtrack);
//   MusicBridge bridge(sound, music, content.soundtrack);  // attaches itself to `sound`
//   music.setMood("fight");
#pragma once
#include <functional>
#include <memory>

#include "audio/audio_system.hpp"
#include "audio/music/music.hpp"
#include "audio/music/player.hpp"

namespace jamboree::audio {

// Makes the player for a new engine (none: the default, which plays decoded
// tracks on the audio graph, decoding them in the render lane).
using MusicPlayerMaker = std::function<std::unique_ptr<MusicPlayer>(AudioEngine& engine)>;

class MusicBridge final : public MusicLink {
 public:
  MusicBridge(AudioSystem& sound, Music& music, platform::Platform& platform,
              const content::Table<content::MusicTrack>& soundtrack, MusicPlayerMaker makePlayer = {});
  ~MusicBridge() override;
  MusicBridge(const MusicBridge&) = delete;
  MusicBridge& operator=(const MusicBridge&) = delete;

  MusicPlayer* player() { return player_.get(); }

  void engineStarted(AudioEngine& engine) override;
  void engineStopping() override;
  void recue() override;
  void unlock() override;
  void pageHidden(bool hidden) override;
  std::optional<int> keyIndex() const override;
  bool furious() const override { return music_.furious(); }
  std::optional<double> eighthWait() const override { return music_.eighthNoteWait(); }

 private:
  std::unique_ptr<MusicPlayer> defaultPlayer(AudioEngine& engine);

  AudioSystem& sound_;
  Music& music_;
  platform::Platform& platform_;
  const content::Table<content::MusicTrack>& soundtrack_;
  MusicPlayerMaker makePlayer_;
  std::unique_ptr<MusicPlayer> player_;
};

}  // namespace jamboree::audio
