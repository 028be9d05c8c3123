/*
 * Joins the music state and the sound engine in both directions, through callbacks one way and
 * attached pointers the other. A player is made in engineStarted and released in engineStopping,
 * while the bridge itself stays attached from its constructor to its destructor. Settings and page
 * visibility pass through music_, which is handed a plain pointer to the player, so that pointer
 * is taken back before the player goes.
 */
#include "audio/music_bridge.hpp"

#include "audio/music/timing.hpp"
#include "audio/music/track_player.hpp"

namespace jamboree::audio {

MusicBridge::MusicBridge(AudioSystem& sound, Music& music, platform::Platform& platform,
                         const content::Table<content::MusicTrack>& soundtrack, MusicPlayerMaker makePlayer)
    : sound_(sound), music_(music), platform_(platform), soundtrack_(soundtrack), makePlayer_(std::move(makePlayer)) {
  music_.onRecue = [this] {
    sound_.updateAmbience({music_.mood(), music_.quiet(), music_.inside(), music_.hushed()});
  };
  music_.onMoodChange = [this](const std::string& mood) { sound_.moodChanged(mood); };
  // A mood set before the bridge existed reached no callback of the bridge, so it is passed on
  // here.
  sound_.moodChanged(music_.mood());
  sound_.attachMusic(this);
}

MusicBridge::~MusicBridge() {
  sound_.attachMusic(nullptr);
  music_.attach(nullptr);
  music_.onRecue = nullptr;
  music_.onMoodChange = nullptr;
}

std::unique_ptr<MusicPlayer> MusicBridge::defaultPlayer(AudioEngine& engine) {
  TrackPlayer::Hooks hooks;
  // Tracks decode in the render lane, never beside a synthesis render.
  hooks.decode = [this, ctx = engine.ctx](std::vector<std::uint8_t> bytes,
                                          std::function<void(platform::AudioBuffer, std::string)> done) {
    // Shared, so copying the job does not copy the bytes.
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    // Weight 0 lets the lane go on without a rest, and urgent puts the track before background
    // renders.
    sound_.renderLane().push("music", 0, [ctx, data, done](std::function<void()> finished) {
      ctx->decodeAudioData(std::move(*data), [done, finished](platform::AudioBuffer b, std::string error) {
        // done runs first, so the track is handed over before the lane starts its next job.
        done(std::move(b), std::move(error));
        finished();
      });
    }, true);
  };
  hooks.warn = [this](const std::string& line) { platform_.warn(line); };
  return std::make_unique<TrackPlayer>(engine.ctx, engine.duck, platform_.files(), soundtrack_, std::move(hooks));
}

void MusicBridge::engineStarted(AudioEngine& engine) {
  music_.attach(nullptr);
  if (makePlayer_) player_ = makePlayer_(engine);
  if (!player_) player_ = defaultPlayer(engine);
  player_->warm({"title", "map"});
  music_.attach(player_.get());
}

void MusicBridge::engineStopping() {
  music_.attach(nullptr);
  player_.reset();
}

void MusicBridge::recue() {
  const AudioSettings& s = sound_.settings();
  music_.applySettings(s.music, s.musicLevel);  // re-cues
}

void MusicBridge::unlock() {
  if (player_) player_->unlock();
}

void MusicBridge::pageHidden(bool hidden) { music_.pageHidden(hidden); }

std::optional<int> MusicBridge::keyIndex() const {
  const content::MusicTrack* track = soundtrack_.find(music_.mood());
  // Not raised here, since furious() reports that state separately.
  return track ? heardKey(*track, false) : std::nullopt;
}

}  // namespace jamboree::audio
