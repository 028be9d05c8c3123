// The web backend's sound: the browser's Web Audio graph behind the
// platform's AudioGraph, through the bindings in audio_bindings.js.
#pragma once
#include "platform/audio.hpp"

namespace jamboree::platform::web {

class WebAudio final : public Audio {
 public:
  std::shared_ptr<AudioContext> createContext(LatencyHint hint = LatencyHint::interactive) override;
  std::shared_ptr<AudioContext> takeBootContext() override;
  std::shared_ptr<OfflineAudioContext> createOfflineContext(int channels, int length, float sampleRate) override;
  std::unique_ptr<MediaTrack> createMediaTrack(AudioContext& context) override;
};

}  // namespace jamboree::platform::web
