// A sound system on the headless platform: shipped sound records plus small
// fixture sounds, a stand-in music state, and a clock that moves the audio
// and the timers together while keeping what the speakers got.
#pragma once
#include <random>

#include "audio/audio_system.hpp"
#include "sound_fixture.hpp"

namespace jamboree::audio::testing {

// The music runtime's side as the sound engine sees it: a key, fury and the
// wait to the next eighth note.
struct StillMusic final : MusicLink {
  std::optional<int> key;
  bool fury = false;
  std::optional<double> wait;
  int recues = 0;
  void engineStarted(AudioEngine&) override {}
  void engineStopping() override {}
  void recue() override { recues++; }
  void unlock() override {}
  void pageHidden(bool) override {}
  std::optional<int> keyIndex() const override { return key; }
  bool furious() const override { return fury; }
  std::optional<double> eighthWait() const override { return wait; }
};

inline content::SoundRecord fixtureSound(std::string id, std::vector<content::SoundLayer> layers) {
  content::SoundRecord s = recordOf(std::move(layers));
  s.id = std::move(id);
  s.reverb = 0;
  return s;
}

struct AudioSystemTest : ::testing::Test {
  pa::headless::HeadlessPlatform platform;
  content::Content content = shippedContent();
  SpriteTable sprites;
  std::mt19937 gen{2024};
  std::unique_ptr<AudioSystem> sound;
  StillMusic music;
  std::vector<float> heard;  // left channel of everything played since start()

  void add(content::SoundRecord s) {
    const std::string id = s.id;
    content.sounds.add(id, std::make_shared<const content::SoundRecord>(std::move(s)));
  }

  // Makes the system with the settings and unlocks audio as a first tap would.
  void start(AudioSettings settings = {}) {
    sound = std::make_unique<AudioSystem>(platform, content, sprites,
                                          [this] { return std::uniform_real_distribution<double>(0, 1)(gen); });
    sound->attachMusic(&music);
    sound->applyAudioSettings(settings);
    sound->unlockAudio();
    run(20);
  }

  pa::headless::HeadlessAudioGraph& graph() { return pa::headless::HeadlessAudio::graphOf(*sound->engine()->ctx); }
  double now() { return sound->engine()->ctx->currentTime(); }
  pa::AudioState state() { return sound->engine()->ctx->state(); }

  // Moves time on by `ms` in 5 ms steps: timers run, a running context renders.
  void run(double ms) {
    for (double t = 0; t < ms; t += 5) {
      platform.scheduler_.advance(5);
      if (sound && sound->engine() && state() == pa::AudioState::running) {
        auto out = graph().render(240);
        heard.insert(heard.end(), out[0].begin(), out[0].end());
      }
    }
  }
};

}  // namespace jamboree::audio::testing
