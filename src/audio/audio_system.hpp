// The game's sound: the engine's life (start, unlock, sleep and wake), the
// settings' gates, ducking and muffling, ambience and the announcer, and the
// calls the rest of the game makes — play, loop and preload a sound by id,
// scale steps and sound lengths. A played sound comes from a baked sheet, is
// built live from its samples, or comes from the render cache.
//
//   AudioSystem sound(platform, content, bakedSprites());
//   sound.adoptBootContext();
//   sound.applyAudioSettings({.music = true, .sounds = true});
//   sound.playSound("line-step", {.pitch = sound.scaleStep("line-step", 2)});
//   auto stop = sound.loopSound("rollup-bed", 8);
//   stop(0.15);
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audio/ducking.hpp"
#include "audio/engine_graph.hpp"
#include "audio/music_link.hpp"
#include "audio/queues.hpp"
#include "audio/render_cache.hpp"
#include "audio/sample_bank.hpp"
#include "audio/sheet_store.hpp"
#include "audio/sprite_table.hpp"
#include "content/content.hpp"
#include "platform/platform.hpp"

namespace jamboree::audio {

struct AudioSettings {
  bool music = true, sounds = true;
  double musicLevel = 0.2, soundLevel = 0.5;
};

// A pan that moves while the sound plays: to `to` linearly, or along `curve`, over `s` seconds.
struct PanMove {
  std::optional<double> to;
  std::vector<double> curve;
  double s = 0;
};

struct SoundCall {
  double pitch = 1;             // playback-rate factor
  std::optional<double> pan;    // -1 left .. 1 right; none: no panner
  double delay = 0;             // seconds
  std::optional<PanMove> panMove;
};

// Which way a played sound went (for tests and the sound sheet).
enum class SoundPath : std::uint8_t { none, baked, direct, rendered, live };

using StopLoop = std::function<void(double fade)>;

class Ambience;

class AudioSystem {
 public:
  // `random` gives values in 0..1 (presentation randomness, never the run's seed).
  AudioSystem(platform::Platform& platform, const content::Content& content, const SpriteTable& sprites,
              std::function<double()> random = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // ---- The engine's life ----
  // Where neither the desktop host nor a service worker keeps the files, the
  // engine's start fetches every sample once into the browser's cache.
  void warmSamplesOnStart(bool on) { warmSamples_ = on; }
  void startAudio();
  void adoptBootContext();
  void unlockAudio();
  void applyAudioSettings(const AudioSettings& settings);
  void pageHidden(bool hidden);
  void stopAudio();
  // A manual duck that holds the music at 1 − 0.85 × depth for `seconds`; sounds' own ducks wait.
  void duckMusic(double depth, double seconds);
  // The sound id for a cheer at the run's spin count: its voice, or while the announcer rests its plain sound.
  std::optional<std::string> announce(const content::Cheer& cheer, long spins);

  // ---- Sounds ----
  SoundPath playSound(std::string_view id, const SoundCall& call = {});
  StopLoop loopSound(std::string_view id, double maxSeconds, double pitch = 1);
  void preloadSounds(const std::vector<std::pair<std::string, double>>& sounds);
  double scaleStep(std::string_view id, double steps) const;
  double soundLength(std::string_view id, bool withReverb = true) const;
  double saidLength(std::string_view id) const;

  // ---- For the music ----
  void attachMusic(MusicLink* music);
  AudioEngine* engine() { return engine_.get(); }
  const AudioSettings& settings() const { return settings_; }
  bool musicOff() const { return !settings_.music || settings_.musicLevel <= 0; }
  bool soundsOff() const { return !settings_.sounds || settings_.soundLevel <= 0; }
  DecodeQueue& decodeQueue() { return decodes_; }
  RenderLane& renderLane() { return lane_; }
  // Re-cue: the ambience follows the mood, the quiet flag, being inside and the hush flags.
  void updateAmbience(const AmbienceWish& wish);
  // The mood changed: the sheets kept in memory follow it.
  void moodChanged(const std::string& mood);

  // ---- What tests look at ----
  double busyUntil() const { return busyUntil_; }
  const std::vector<DuckEntry>& ducks() const { return ducks_.entries(); }
  RenderCache& renderCache() { return cache_; }
  SheetStore* sheets() { return sheets_.get(); }
  SampleBank* samples() { return samples_.get(); }
  int runningLoops() const { return loops_; }
  std::optional<std::string> ambienceId() const;
  bool ambienceInside() const;
  // The variant a sound played last (-1 before the first).
  int lastVariant(std::string_view id) const;

 private:
  struct Voice;
  const content::SoundRecord& lookup(std::string_view id, bool listKnown) const;
  void makeEngine(std::shared_ptr<platform::AudioContext> ctx);
  void wake();
  void planSleep();
  void warmSampleFiles();
  bool contextRunning() const;
  int pickVariant(const content::SoundRecord& sound);
  double randomCents() { return (random_() * 2 - 1) * 22; }
  double randomLevel() { return std::pow(10.0, (random_() * 2 - 1) * 1.2 / 20); }
  SynthKit kit();
  // The gain a sound's sources feed: level, pan and the reverb send.
  platform::GainNode output(const content::SoundRecord& sound, double level, const SoundCall& call, double start,
                            double length);
  void afterPlay(const content::SoundRecord& sound, double start, double delay);
  void duckFor(const content::SoundRecord& sound, double start);
  void muffleFor(double seconds, double start);
  // The paths.
  void playBaked(const content::SoundRecord& sound, const SoundCall& call, double start, int step,
                 const std::vector<UsableTake>& takes);
  void playBuffer(const content::SoundRecord& sound, const SoundCall& call, double start,
                  const platform::AudioBuffer& buffer, double offset, double each, double rate, double extraGain);
  void playLive(const content::SoundRecord& sound, const SoundCall& call, double start, double pitch, int variant,
                bool colour, double keyFactor);
  void playRendered(const content::SoundRecord& sound, const SoundCall& call, double start, int step,
                    double keyFactor);
  void queueRender(const content::SoundRecord& sound, int step, double keyFactor, bool urgent);
  // Runs `fn` with the planned start moved on when data arrived late, or not at all past 200 ms.
  std::function<void()> whenInTime(double start, std::function<void(double start)> fn);

  platform::Platform& platform_;
  const content::Content& content_;
  const SpriteTable& sprites_;
  std::map<std::string, std::vector<UsableTake>, std::less<>> usable_;
  std::function<double()> random_;
  std::mt19937 gen_;
  AudioSettings settings_{};
  bool settingsApplied_ = false;
  bool warmSamples_ = false;
  MusicLink* music_ = nullptr;
  std::shared_ptr<platform::AudioContext> adopted_;
  std::unique_ptr<AudioEngine> engine_;
  int generation_ = 0;  // a new engine drops what was asked of the old one
  DecodeQueue decodes_;
  RenderLane lane_;
  std::unique_ptr<SampleBank> samples_;
  std::unique_ptr<SheetStore> sheets_;
  RenderCache cache_;
  std::map<std::string, platform::AudioBuffer> loopBuffers_;
  std::map<std::string, int, std::less<>> lastVariant_;
  content::Announcer announcer_;
  std::string mood_ = "title";
  bool hidden_ = false;
  double busyUntil_ = 0;      // audio clock
  double wakeUntilMs_ = -1;   // scheduler clock
  platform::TaskId sleepTimer_ = 0;
  int loops_ = 0;
  DuckList ducks_;
  double manualDuckEnd_ = -1;
  std::unique_ptr<Ambience> ambience_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
