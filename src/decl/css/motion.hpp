// Transitions and keyframe animations as plain data the engine advances with
// its clock. Per node the engine keeps one Motion; after each restyle it calls
// restyleMotion(), each tick advanceMotion(), then showValues() to get the
// values actually drawn.
#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "decl/css/cascade.hpp"
#include "decl/css/easing.hpp"

namespace jamboree::css {

// One part of `transition`: `property duration [delay] [easing]`.
struct TransitionSpec {
  int prop = -1;  // -1: `all`
  double duration = 0, delay = 0;
  Easing easing;
};

enum class Fill : std::uint8_t { None, Forwards, Backwards, Both };

// One part of `animation`.
struct AnimationSpec {
  std::string name;
  double duration = 0, delay = 0;
  Easing easing;
  double count = 1;  // infinity for `infinite`
  bool alternate = false;
  Fill fill = Fill::None;
};

// Both parsed once per distinct text; throw SheetError "unknown easing: {name}".
std::shared_ptr<const std::vector<TransitionSpec>> parseTransitions(std::string_view text,
                                                                    const Registry& props = registry());
std::shared_ptr<const std::vector<AnimationSpec>> parseAnimations(std::string_view text);

// A running transition of one property.
struct Tween {
  PropId prop = 0;
  Value from, to;
  double time = 0, delay = 0, duration = 0;
  Easing easing;
  std::string name;  // the property's, for the debug log
};

// A running animation: its spec, its own clock, and its keyframes.
struct RunningAnimation {
  AnimationSpec spec;
  std::shared_ptr<const Keyframes> frames;
  double clock = 0;
  bool ended = false;  // a finite animation that has played out
};

struct Motion {
  std::vector<Tween> tweens;
  std::vector<RunningAnimation> anims;
  bool styled = false;  // false until the node's first restyle
};

// Debug lines: the parts after the node's path ("TRANSITION scale", "START",
// "DURATION 0.08s DELAY 0s"); the engine adds the path and writes the line.
using MotionLog = std::function<void(const std::vector<std::string>& parts)>;

// After a node is restyled from `previous` to `next` (both cascaded values),
// with `shownNow` the values drawn until now: starts a tween for every
// transitioned property that changed (from the shown value, so an interrupted
// tween carries on from where it is) and rebuilds the animation list (a name
// that continues keeps its clock). With reduced motion every tween and
// animation goes. Throws SheetError for an unknown easing or keyframes name.
void restyleMotion(Motion& motion, const Sheet& sheet, const Computed& previous, const Computed& next,
                   const Computed& shownNow, bool reducedMotion, const MotionLog& log = {});

// Moves every clock on by dt seconds; finished tweens are removed.
void advanceMotion(Motion& motion, double dt, const MotionLog& log = {});

// The values drawn: `computed` with tweens, then animations in list order,
// laid over it. `shown` may be the same object as `computed`.
void showValues(const Motion& motion, const Registry& props, const Computed& computed, Computed& shown);

// A changed `replay`: every animation starts again at 0, tweens are dropped.
void replayMotion(Motion& motion, const MotionLog& log = {});

// A tween or a finite animation still playing.
bool motionBusy(const Motion& motion);
// Any animation still playing, infinite ones included (frames must come).
bool motionLooping(const Motion& motion);
// Nothing that changes with time: shown values equal the last ones computed.
bool motionStill(const Motion& motion);

// The animation's position 0..1 at its clock, or a negative number when it
// has no effect (before its delay without a backwards fill, after its end
// without a forwards fill).
double animationPosition(const RunningAnimation& animation);

}  // namespace jamboree::css
