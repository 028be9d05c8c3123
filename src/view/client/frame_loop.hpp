// The frame loop: one loop drives the client. It runs at the display rate
// while something moves or the player acts (capped at 60 frames a second on
// touch screens), drops to IDLE_FPS updates a second after 1.5 s of quiet,
// and stops on calm screens until input or a due time wakes it.
#pragma once
#include <functional>
#include <string>

#include "platform/platform.hpp"
#include "view/client/frame_clock.hpp"

namespace jamboree::view {

enum class LoopMode { active, idle, stopped };
const char* loopModeName(LoopMode m);

struct LoopConstants {
  double maxStep = 0.05;      // seconds: a stall never makes animations jump
  double idleAfterMs = 1500;  // without input
  double minWake = 0.05;      // seconds
  double idleFps = 20;        // the look number IDLE_FPS
  bool capAt60 = false;       // on a coarse-pointer device
};

// What the loop asks the rest of the client when it may go to sleep.
struct SleepPolicy {
  std::function<bool()> panelOpen;  // the title shows the Wanted Wall or Past Runs
  std::function<bool()> saver;      // the battery saver setting
  std::function<bool()> calmScene;  // gunslinger choice, the map, or a fight outside a bonus in phase spin or line
};

class FrameLoop {
 public:
  FrameLoop(platform::Scheduler& scheduler, FrameClock& clock, LoopConstants constants, SleepPolicy policy,
            std::function<void()> draw);
  ~FrameLoop();

  // Inputs that stop the loop.
  void setLost(bool lost);
  void setHidden(bool hidden);
  void setSwapping(bool swapping);  // art pages are being swapped in: no drawing, no ticking
  // The player acted: the loop wakes up and stays active for the idle time.
  void resetActivity();
  LoopMode mode() const { return mode_; }
  bool idle() const { return idle_; }
  bool asleep() const { return asleep_; }
  // Runs one tick now (as a frame would), then redecides.
  void tickNow();
  int ticks() const { return ticks_; }

 private:
  void apply();
  void recompute();
  void onFrame(double now);
  void onIdleTimer();
  void tick(double dt);
  void decide(const FrameClock::Tick& t);
  void armWake(double seconds);
  void cancelAll();

  platform::Scheduler& scheduler_;
  FrameClock& clock_;
  LoopConstants c_;
  SleepPolicy policy_;
  std::function<void()> draw_;
  LoopMode mode_ = LoopMode::stopped;
  bool lost_ = false, hidden_ = false, swapping_ = false;
  bool idle_ = false, asleep_ = false, animating_ = true;
  double lastInput_ = 0, lastTick_ = -1, nextFrameAt_ = 0;
  platform::TaskId frame_ = 0, idleTimer_ = 0, wake_ = 0;
  int ticks_ = 0;
};

}  // namespace jamboree::view
