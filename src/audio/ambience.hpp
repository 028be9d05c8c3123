// A mood's background: a bed sound looped underneath, synthesised wind and
// far-off calls now and then. Inside a place the whole ambience is
// low-passed and quieter and the far calls stop.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/engine_graph.hpp"
#include "content/sounds.hpp"
#include "platform/platform.hpp"

namespace jamboree::audio {

class Ambience {
 public:
  struct Hooks {
    // Renders (once) and hands over the bed loop; an empty buffer leaves no bed.
    std::function<void(std::function<void(platform::AudioBuffer)>)> bed;
    double bedLevel = 1;  // the bed sound's own level
    std::function<void(const std::string& id, double pan)> call;  // plays a far call
    std::function<bool()> hidden;
    std::function<double()> random;
  };

  Ambience(AudioEngine& engine, platform::Scheduler& scheduler, const content::Ambience& record, bool inside,
           Hooks hooks);
  ~Ambience();
  const std::string& id() const { return record_.id; }
  bool inside() const { return inside_; }
  void setInside(bool inside);
  // Fades out over about a second and lets everything go.
  void stop();

 private:
  void muffle(double timeConstant);
  void planCall();
  void wind();
  AudioEngine& engine_;
  platform::Scheduler& scheduler_;
  content::Ambience record_;
  bool inside_;
  Hooks hooks_;
  platform::GainNode master_, level_;
  platform::BiquadFilterNode lowpass_;
  std::vector<platform::AudioScheduledSourceNode> sources_;
  platform::TaskId callTimer_ = 0;
  bool stopped_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::audio
