// The music state of the game: the mood the game is in, the furious fight,
// the quiet map, hush flags that hold the music down, dark scene changes that
// pause it and the freeze while a scene change decides. Every change re-cues
// the player with the fades asked for.
//
//   Music music(content.soundtrack);
//   music.attach(&player);            // when the audio engine starts
//   music.setMood("fight", true);     // furious: a semitone faster
//   music.hush("hush", true, 0, 0.3); // a kill: fade out over 0.3 s
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "audio/music/player.hpp"
#include "content/table.hpp"

namespace jamboree::audio {

inline constexpr double kMusicFadeS = 0.8;  // default fade-in and fade-out of a cue

class Music {
 public:
  explicit Music(const content::Table<content::MusicTrack>& soundtrack) : soundtrack_(soundtrack) {}

  // The player of the running engine (none when the engine goes); re-cues.
  void attach(MusicPlayer* player);

  void setMood(const std::string& mood, bool furious = false, bool quiet = false, bool inside = false);
  // Raises or lowers a named flag; while any is raised no music plays. A
  // flag already in that state changes nothing.
  void hush(const std::string& name, bool raised, double fadeIn = kMusicFadeS, std::optional<double> fadeOut = {});
  void pauseMusic(double fadeOut);
  void resumeMusic(double fadeIn);
  void freezeMusic(bool on);
  // The music switch and level of the settings.
  void applySettings(bool on, double level);
  void pageHidden(bool hidden);

  // Runs on every re-cue before the music (the ambience follows the same state).
  std::function<void()> onRecue;
  // Runs when the mood changes (the sound engine keeps the mood's sheets).
  std::function<void(const std::string& mood)> onMoodChange;

  const std::string& mood() const { return mood_; }
  bool furious() const { return furious_; }
  bool quiet() const { return quiet_; }
  bool inside() const { return inside_; }
  bool hushed() const { return !flags_.empty(); }
  bool raised(const std::string& flag) const { return flags_.count(flag) != 0; }
  bool paused() const { return paused_; }
  bool musicOff() const { return !on_ || level_ <= 0; }

  // For keyed sounds: the key the current mood's music is heard in (a
  // semitone up when furious), none when its track has no key.
  std::optional<int> key() const;
  // For quantized sounds: where the music plays, and the wait to its next
  // eighth note (none without a grid or a position).
  std::optional<MusicPosition> position() const;
  std::optional<double> eighthNoteWait() const;

  void recue();

 private:
  const content::Table<content::MusicTrack>& soundtrack_;
  MusicPlayer* player_ = nullptr;
  std::string mood_ = "title";
  bool furious_ = false, quiet_ = false, inside_ = false;
  std::set<std::string> flags_;
  bool paused_ = false, frozen_ = false, hidden_ = false;
  bool on_ = true;
  double level_ = 0.2;
  double fadeIn_ = kMusicFadeS, fadeOut_ = kMusicFadeS;  // for the next cue
};

}  // namespace jamboree::audio
