/*
 * Runs the clock and the draw function on one of three schedules: display frames, a slower idle
 * timer, or nothing but an optional wake timer. The flags for loss, hiding, sleep and idleness
 * feed recompute, which picks the mode, and apply makes the pending frame and idle timer match it.
 * Each tick ends in decide, which sets the idle and sleep flags from the clock's answer and
 * applies them, so the loop keeps itself going.
 */
#include "view/client/frame_loop.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::view {

const char* loopModeName(LoopMode m) {
  switch (m) {
    case LoopMode::active: return "active";
    case LoopMode::idle: return "idle";
    case LoopMode::stopped: return "stopped";
  }
  return "?";
}

FrameLoop::FrameLoop(platform::Scheduler& scheduler, FrameClock& clock, LoopConstants constants, SleepPolicy policy,
                     std::function<void()> draw)
    : scheduler_(scheduler), clock_(clock), c_(constants), policy_(std::move(policy)), draw_(std::move(draw)) {
  lastInput_ = scheduler_.now();
  apply();
}

// The pending callbacks capture this, so none may outlive the loop.
FrameLoop::~FrameLoop() { cancelAll(); }

void FrameLoop::cancelAll() {
  if (frame_) scheduler_.cancelFrame(frame_);
  if (idleTimer_) scheduler_.clearTimeout(idleTimer_);
  if (wake_) scheduler_.clearTimeout(wake_);
  frame_ = idleTimer_ = wake_ = 0;
}

void FrameLoop::setLost(bool lost) {
  lost_ = lost;
  apply();
}

void FrameLoop::setHidden(bool hidden) {
  hidden_ = hidden;
  apply();
}

void FrameLoop::setSwapping(bool swapping) { swapping_ = swapping; }

void FrameLoop::resetActivity() {
  lastInput_ = scheduler_.now();
  idle_ = false;
  asleep_ = false;
  // apply does not manage the wake timer, so it is dropped here by hand.
  if (wake_) scheduler_.clearTimeout(wake_);
  wake_ = 0;
  apply();
}

void FrameLoop::recompute() {
  if (lost_ || asleep_ || hidden_) mode_ = LoopMode::stopped;
  else if (idle_) mode_ = LoopMode::idle;
  else mode_ = LoopMode::active;
}

void FrameLoop::apply() {
  recompute();
  if (mode_ != LoopMode::active && frame_) {
    scheduler_.cancelFrame(frame_);
    frame_ = 0;
  }
  if (mode_ != LoopMode::idle && idleTimer_) {
    scheduler_.clearTimeout(idleTimer_);
    idleTimer_ = 0;
  }
  if (mode_ == LoopMode::active && !frame_) frame_ = scheduler_.requestFrame([this](double now) { onFrame(now); });
  if (mode_ == LoopMode::idle && !idleTimer_)
    idleTimer_ = scheduler_.setTimeout(1000 / c_.idleFps, [this] { onIdleTimer(); });
  // With -1 the next active frame has dt 0, so time spent stopped is not played back as one step.
  if (mode_ != LoopMode::active) lastTick_ = -1;  // the next active frame starts from here
}

void FrameLoop::onFrame(double now) {
  frame_ = 0;
  if (mode_ != LoopMode::active) return;
  if (c_.capAt60) {
    // Skip a frame that comes more than 1 ms early; keep the schedule from drifting.
    const double interval = 1000.0 / 60;
    if (now < nextFrameAt_ - 1) {
      frame_ = scheduler_.requestFrame([this](double t) { onFrame(t); });
      return;
    }
    // Stepping from the planned time keeps the average rate: with 1016.7 planned, a frame at 1016
    // runs and plans 1033.3, not 1032.7. The max drops the backlog after a stall.
    nextFrameAt_ = std::max(nextFrameAt_ + interval, now);
  }
  double dt = lastTick_ < 0 ? 0 : (now - lastTick_) / 1000;
  lastTick_ = now;
  tick(dt);
  if (mode_ == LoopMode::active && !frame_) frame_ = scheduler_.requestFrame([this](double t) { onFrame(t); });
}

void FrameLoop::onIdleTimer() {
  idleTimer_ = 0;
  if (mode_ != LoopMode::idle) return;
  double now = scheduler_.now();
  tick(1 / c_.idleFps);
  // Set after tick, because apply inside it resets lastTick_ while the mode is idle. If the tick
  // made the loop active, its first frame measures from here.
  lastTick_ = now;
  if (mode_ == LoopMode::idle && !idleTimer_)
    idleTimer_ = scheduler_.setTimeout(1000 / c_.idleFps, [this] { onIdleTimer(); });
}

void FrameLoop::tickNow() { tick(0); }

void FrameLoop::tick(double dt) {
  auto t = clock_.tick(std::min(std::max(0.0, dt), c_.maxStep));
  ticks_++;
  if (!swapping_ && draw_) draw_();
  decide(t);
}

void FrameLoop::decide(const FrameClock::Tick& t) {
  animating_ = t.animating;
  idle_ = !t.animating && scheduler_.now() - lastInput_ >= c_.idleAfterMs;
  // Tells a calm scene from an open panel or the saver: only the calm scene arms a wake timer, the
  // others sleep until something outside wakes the loop.
  bool calmReason = false;
  asleep_ = false;
  if (idle_) {
    if ((policy_.panelOpen && policy_.panelOpen()) || (policy_.saver && policy_.saver())) {
      asleep_ = true;
    } else if (!t.looped && policy_.calmScene && policy_.calmScene()) {
      asleep_ = true;
      calmReason = true;
    }
  }
  if (wake_) {
    scheduler_.clearTimeout(wake_);
    wake_ = 0;
  }
  // An infinite due time means no listener asked for a call, so no timer is set. A due time of
  // 0.01 s waits minWake, 0.05 s by default.
  if (asleep_ && calmReason && std::isfinite(t.due)) armWake(std::max(t.due, c_.minWake));
  apply();
}

void FrameLoop::armWake(double seconds) {
  wake_ = scheduler_.setTimeout(seconds * 1000, [this, seconds] {
    wake_ = 0;
    if (!asleep_) return;
    // Calls the clock directly, past the maxStep cap in tick, so a 3 s sleep moves game time by 3
    // s and not by 0.05.
    auto t = clock_.tick(seconds);
    ticks_++;
    if (!swapping_ && draw_) draw_();
    decide(t);
  });
}

}  // namespace jamboree::view
