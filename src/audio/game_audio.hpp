// The game's sound as screens and views use it: one object the client owns,
// with plain calls by content id. It joins the sound engine (AudioSystem),
// the music state (Music) and the music player, and follows the page: the
// first gesture unlocks audio, a hidden page goes quiet and comes back when
// shown, the boot cover holds the music until it is gone.
//
//   GameAudio& audio = client.sound();
//   audio.play("spin");                                     // a sound by its id in content/sounds.kdl
//   audio.play("line-step", audio.scaleStep("line-step", n)); // the n-th step up the scale
//   audio.play("coin-plop", 1, 0.12);                       // 0.12 s from now
//   audio.play("ricochet", {.pan = -0.4});                  // panned left
//   auto stop = audio.loop("rollup-bed", 8); ... stop(0.15);
//   audio.cheer("big-hit", run.spins);                      // the announcer's voice, or the plain sound while it rests
//   audio.setMood("fight", /*furious=*/false);              // the music follows the game
//   audio.hush("hush", true, 0, 0.3);                       // a kill: the music fades out over 0.3 s
//   audio.hush("hush", false, 0.3);                         // back, fading in over 0.3 s
//   double t = audio.saidLength("voice-kill");              // time the next beat after a voice line
//
// Unknown ids throw (a build fault naming the id and the known ones). With
// sounds switched off every call returns at once; timing calls (soundLength,
// saidLength, scaleStep) always answer.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/audio_system.hpp"
#include "audio/music/music.hpp"
#include "audio/music_bridge.hpp"

namespace jamboree::audio {

struct GameAudioOptions {
  // The music player for a new engine; none: decoded tracks on the audio graph.
  MusicPlayerMaker musicPlayer;
  // Presentation randomness in 0..1 (variants, colour, ambience); none: an ordinary generator.
  std::function<double()> random;
  // Fetch every sample into the browser's cache when the engine starts (a
  // browser with neither the desktop host nor a service worker keeping files).
  bool warmSamples = false;
};

// A sound the game asked for, and which way it went (none: sounds off or no engine yet).
struct PlayedSound {
  std::string id;
  double pitch = 1;
  SoundPath path = SoundPath::none;
};

class GameAudio {
 public:
  GameAudio(platform::Platform& platform, const content::Content& content, const SpriteTable& sprites,
            GameAudioOptions options = {});
  ~GameAudio();
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  // ---- Start (the client calls these) ----
  // Listens to the page (gestures, visibility), holds the music until the
  // boot cover is gone (and, outside the desktop host, until the first
  // gesture: browsers start sound only then), adopts the boot step's audio
  // context or starts the engine once the page is idle.
  void start(bool desktop);
  // The boot cover has faded: the music may play.
  void bootCoverGone();

  // ---- Sounds ----
  void play(std::string_view id, double pitch = 1, double delay = 0);
  void play(std::string_view id, const SoundCall& call);
  // A seamless loop; the returned function stops it with a fade in seconds.
  StopLoop loop(std::string_view id, double maxSeconds, double pitch = 1);
  // Gets sounds ready ahead of use: ids with their pitch factors; unknown ids are skipped.
  void preload(const std::vector<std::pair<std::string, double>>& sounds);
  // The pitch factor `steps` notes up (down) the major pentatonic scale from the sound's note.
  double scaleStep(std::string_view id, double steps) const { return system_.scaleStep(id, steps); }
  double soundLength(std::string_view id, bool withReverb = true) const { return system_.soundLength(id, withReverb); }
  double saidLength(std::string_view id) const { return system_.saidLength(id); }
  // A cheer by its id in content/cheers.kdl at the run's spin count: the
  // announcer's voice line, or its plain sound while the announcer rests.
  // Returns the id played (none when nothing was).
  std::optional<std::string> cheer(std::string_view cheerId, long spins);

  // ---- Music ----
  // The mood of the game ("title", "practice", "church", "map", "fight",
  // "herd", "devil"): furious runs the music a semitone faster; quiet plays
  // only the mood's ambience; inside muffles it (a place on the map).
  void setMood(const std::string& mood, bool furious = false, bool quiet = false, bool inside = false);
  // Named flags that hold the music down while raised ("hush" for a kill or
  // a bust, "bonus-intro", "end-show"); raising fades out over fadeOut
  // (default 0.8 s), lowering fades in over fadeIn.
  void hush(const std::string& flag, bool raised, double fadeIn = kMusicFadeS, std::optional<double> fadeOut = {});
  // A scene change that goes dark pauses the music; while one decides, freeze.
  void pauseMusic(double fadeOut) { music_.pauseMusic(fadeOut); }
  void resumeMusic(double fadeIn) { music_.resumeMusic(fadeIn); }
  void freezeMusic(bool on) { music_.freezeMusic(on); }
  // Holds the music at 1 − 0.85 × depth for `seconds` (sounds' own ducks wait).
  void duckMusic(double depth, double seconds) { system_.duckMusic(depth, seconds); }

  // ---- Settings and the page ----
  // The settings' music and sound switches and levels (at start and on every change).
  void applySettings(const AudioSettings& settings) { system_.applyAudioSettings(settings); }
  // A gesture (pointer down or up, a key): makes sound possible. start() listens for these itself.
  void unlock();
  void pageHidden(bool hidden) { system_.pageHidden(hidden); }
  // Tear-down: the engine and its context go.
  void stop() { system_.stopAudio(); }

  // The last sounds asked for, oldest first (at most kPlayedKept), and how many in all.
  static constexpr std::size_t kPlayedKept = 96;
  const std::deque<PlayedSound>& played() const { return played_; }
  long playedCount() const { return playedCount_; }

  AudioSystem& system() { return system_; }
  Music& music() { return music_; }
  MusicBridge& bridge() { return *bridge_; }

 private:
  platform::Platform& platform_;
  const content::Content& content_;
  GameAudioOptions options_;
  AudioSystem system_;
  Music music_;
  std::unique_ptr<MusicBridge> bridge_;
  std::deque<PlayedSound> played_;
  long playedCount_ = 0;
  bool started_ = false;
  platform::TaskId idle_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
