// The music player of the web build: tracks stream through a small pool of
// the page's media elements feeding the music path, instead of being fetched
// and decoded whole. A track without loop points loops natively; with loop
// points a timer fires at the loop's end (set again whenever the element
// plays, pauses, stalls, seeks or changes rate) and jumps back to loop-start
// plus the overshoot. Browsers let elements play only after a gesture: the
// first one primes the pool, and a refused track plays then.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/music/player.hpp"
#include "content/table.hpp"
#include "platform/platform.hpp"

namespace jamboree::audio {

class MediaPlayer final : public MusicPlayer {
 public:
  using MakeTrack = std::function<std::unique_ptr<platform::MediaTrack>()>;

  // `make` gives a new media element feeding the context; its output is
  // connected to `output` (the head of the music path).
  MediaPlayer(std::shared_ptr<platform::AudioContext> context, platform::AudioNode output, platform::Platform& platform,
              const content::Table<content::MusicTrack>& soundtrack, MakeTrack make);
  ~MediaPlayer() override;

  void cue(const std::optional<std::string>& mood, double rate, double fadeIn, double fadeOut) override;
  void stop() override;
  void setHidden(bool hidden) override;
  void warm(const std::vector<std::string>& moods) override;
  std::optional<MusicPosition> position() override;
  void unlock() override;

  std::optional<std::string> currentMood() const;
  bool fadingOut() const { return fading_ != nullptr; }
  std::size_t elements() const { return slots_.size(); }

 private:
  struct Slot;
  struct Track;
  Slot& freeSlot();
  Slot& addSlot();
  void play(const std::shared_ptr<Track>& track);
  void fadeAway(std::shared_ptr<Track> track, double seconds);
  void drop(const std::shared_ptr<Track>& track);
  void event(Slot& slot, platform::MediaEvent e);
  void planLoop(Track& track);
  void jumpBack(Track& track);

  std::shared_ptr<platform::AudioContext> ctx_;
  platform::AudioNode output_;
  platform::Platform& platform_;
  const content::Table<content::MusicTrack>& soundtrack_;
  MakeTrack make_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::shared_ptr<Track> current_, fading_;
  bool hidden_ = false, primed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
