// Rendering sounds natively, with the game's own synthesis, from the sound
// records and a folder of recorded samples: for `jamboree sound`, the baking
// tool and tests.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/offline_render.hpp"
#include "content/content.hpp"
#include "platform/headless/audio/headless_audio.hpp"
#include "platform/headless/headless.hpp"

namespace jamboree::sound {

using Channels = std::vector<std::vector<float>>;

class SoundDesk {
 public:
  SoundDesk(const content::Content& content, std::string samplesDir, float rate = 48000);

  float rate() const { return rate_; }
  // Every variant of a sound at a pitch step and key, back to back (dry, no level).
  audio::RenderedTakes takes(const content::SoundRecord& sound, int step, int semis);
  Channels channels(const audio::RenderedTakes& takes);
  // One variant as players hear it with sound at full level: its gain, the
  // effects bus and its reverb space, with the reverb tail.
  Channels heard(const content::SoundRecord& sound, int variant);
  // One variant, dry, at the sound's level (what the level checks measure).
  Channels dry(const content::SoundRecord& sound, int variant);
  // Sample names asked for that had no file.
  const std::set<std::string>& missing() const { return missing_; }

 private:
  platform::AudioBuffer sample(const std::string& name);
  audio::SynthKit kit();
  // One variant at the sound's level into `into` (and its reverb send into
  // `space`, when given), rendered on an offline context.
  Channels render(platform::OfflineAudioContext& ctx, const content::SoundRecord& sound, int variant,
                  const platform::AudioNode& into, const platform::AudioNode* space);
  const content::Content& content_;
  std::string dir_;
  float rate_;
  platform::headless::ManualScheduler scheduler_;
  platform::headless::HeadlessAudio audio_{scheduler_};
  std::shared_ptr<platform::OfflineAudioContext> maker_;
  platform::AudioBuffer noise_;
  std::map<std::string, platform::AudioBuffer> samples_;
  std::set<std::string> missing_;
};

double peakOf(const Channels& channels);

}  // namespace jamboree::sound
