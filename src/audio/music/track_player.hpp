// The music player on the audio graph: each track is fetched from
// /audio/{file}, decoded whole and played as a looping buffer between its loop
// points, through its own fade gain into the music path. At most two tracks
// live at once: the current one and the one fading out.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "audio/music/player.hpp"
#include "content/table.hpp"
#include "platform/platform.hpp"

namespace jamboree::audio {

class TrackPlayer final : public MusicPlayer {
 public:
  using Decode = std::function<void(std::vector<std::uint8_t>, std::function<void(platform::AudioBuffer, std::string)>)>;
  struct Hooks {
    // Decodes a fetched track; the mixer routes this through its render lane.
    // Unset: the context decodes it directly.
    Decode decode;
    std::function<void(const std::string&)> warn;
  };

  TrackPlayer(std::shared_ptr<platform::AudioContext> context, platform::AudioNode output, platform::Files& files,
              const content::Table<content::MusicTrack>& soundtrack, Hooks hooks = {});
  ~TrackPlayer() override;

  void cue(const std::optional<std::string>& mood, double rate, double fadeIn, double fadeOut) override;
  void stop() override;
  void setHidden(bool hidden) override;
  void warm(const std::vector<std::string>& moods) override;
  std::optional<MusicPosition> position() override;

  // The mood being played or loaded, if any.
  std::optional<std::string> currentMood() const;
  bool loading() const;
  bool fadingOut() const { return fading_ != nullptr; }

 private:
  struct Track;
  void load(const std::shared_ptr<Track>& track);
  void begin(const std::shared_ptr<Track>& track, platform::AudioBuffer buffer);
  void fadeAway(std::shared_ptr<Track> track, double seconds);
  void drop(const std::shared_ptr<Track>& track);
  void setRate(Track& track, double rate);
  double played(const Track& track) const;
  void fail(const Track& track, const std::string& error);

  std::shared_ptr<platform::AudioContext> ctx_;
  platform::AudioNode output_;
  platform::Files& files_;
  const content::Table<content::MusicTrack>& soundtrack_;
  Hooks hooks_;
  std::shared_ptr<Track> current_, fading_;
  std::map<std::string, platform::AudioBuffer> decoded_;  // the last tracks played, by mood
  bool hidden_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
