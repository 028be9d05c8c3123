/*
 * Joins the audio system, the music state and the bridge between them behind one interface for the
 * game. start holds the music down with hush flags, listens for page input and gets the engine
 * going by adoption, in an idle moment or at a press, whichever comes first. Later presses go
 * through unlock again. Sounds pass through play, which also keeps a short log of them.
 */
#include "audio/game_audio.hpp"

#include <algorithm>
#include <stdexcept>

namespace jamboree::audio {

namespace {
constexpr double kIdleStartMs = 3000;  // the latest the engine waits for an idle page
constexpr double kPressFadeIn = 0.4;
}  // namespace

GameAudio::GameAudio(platform::Platform& platform, const content::Content& content, const SpriteTable& sprites,
                     GameAudioOptions options)
    : platform_(platform),
      content_(content),
      options_(std::move(options)),
      system_(platform, content, sprites, options_.random),
      music_(content.soundtrack),
      bridge_(std::make_unique<MusicBridge>(system_, music_, platform, content.soundtrack, options_.musicPlayer)) {
  system_.warmSamplesOnStart(options_.warmSamples);
}

GameAudio::~GameAudio() {
  *alive_ = false;
  if (idle_) platform_.scheduler().cancelIdle(idle_);
  // The system stops first, because stopAudio may still call the attached music link; the bridge
  // has to outlive that call.
  system_.stopAudio();
  bridge_.reset();
}

void GameAudio::start(bool desktop) {
  if (started_) return;
  started_ = true;
  // Each flag has its own release: bootCoverGone lifts "boot" and unlock lifts "press". The
  // desktop doesn't raise the second, so its music needn't wait for input.
  music_.hush("boot", true);
  if (!desktop) music_.hush("press", true);
  std::weak_ptr<bool> alive = alive_;
  platform::PageListener page;
  page.pointer = [this, alive](const platform::PointerEvent& e) {
    if (!alive.expired() && (e.kind == platform::PointerKind::down || e.kind == platform::PointerKind::up)) unlock();
  };
  page.key = [this, alive](const platform::KeyEvent&) {
    if (!alive.expired()) unlock();
  };
  page.visibility = [this, alive](bool visible) {
    if (!alive.expired()) pageHidden(!visible);
  };
  platform_.listen(std::move(page));
  // The listener is for later changes, so a page that is hidden already is reported here by hand.
  if (!platform_.visible()) pageHidden(true);
  system_.adoptBootContext();
  if (!system_.engine())
    idle_ = platform_.scheduler().requestIdle(kIdleStartMs, [this, alive] {
      if (alive.expired()) return;
      // Cleared so the destructor doesn't cancel a task that has run. If a press started the
      // engine meanwhile, startAudio returns at once.
      idle_ = 0;
      system_.startAudio();
    });
}

void GameAudio::bootCoverGone() { music_.hush("boot", false, 0); }

void GameAudio::unlock() {
  system_.unlockAudio();
  music_.hush("press", false, kPressFadeIn);
}

void GameAudio::play(std::string_view id, double pitch, double delay) {
  SoundCall call;
  call.pitch = pitch;
  call.delay = delay;
  play(id, call);
}

void GameAudio::play(std::string_view id, const SoundCall& call) {
  const SoundPath path = system_.playSound(id, call);
  played_.push_back({std::string(id), call.pitch, path});
  // Past kPlayedKept the oldest entry goes, while playedCount_ keeps the full total.
  if (played_.size() > kPlayedKept) played_.pop_front();
  ++playedCount_;
}

StopLoop GameAudio::loop(std::string_view id, double maxSeconds, double pitch) {
  return system_.loopSound(id, maxSeconds, pitch);
}

void GameAudio::preload(const std::vector<std::pair<std::string, double>>& sounds) { system_.preloadSounds(sounds); }

std::optional<std::string> GameAudio::cheer(std::string_view cheerId, long spins) {
  auto it = std::find_if(content_.cheers.begin(), content_.cheers.end(),
                         [&](const content::Cheer& c) { return c.id == cheerId; });
  if (it == content_.cheers.end()) throw std::invalid_argument("no cheer \"" + std::string(cheerId) + "\" in content/cheers.kdl");
  auto id = system_.announce(*it, spins);
  if (id) play(*id);
  return id;
}

void GameAudio::setMood(const std::string& mood, bool furious, bool quiet, bool inside) {
  // Checked before the music state changes, so a misspelt mood leaves the present one in place.
  if (!content_.soundtrack.contains(mood))
    throw std::invalid_argument("no music for the mood \"" + mood + "\" in content/soundtrack.kdl");
  music_.setMood(mood, furious, quiet, inside);
}

void GameAudio::hush(const std::string& flag, bool raised, double fadeIn, std::optional<double> fadeOut) {
  music_.hush(flag, raised, fadeIn, fadeOut);
}

}  // namespace jamboree::audio
