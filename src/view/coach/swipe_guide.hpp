// The coach's marks on the effects layer, as pure geometry: the hole in the
// dimming round the part a step is about, the gold ring pulsing round it, and
// the swipe guide's path, finger and comet trail along a line's slots.
//
//   GuideTuning tuning = GuideTuning::fromSheet(kCoachSheet);
//   FingerPose f = fingerAt(points, clock);         // where the finger is now
//   auto pieces = cometTrail(points, f.travelled, f.alpha);
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "view/render/math.hpp"

namespace jamboree::view::coach {

// The guide's tuning, from the `.coach-guide` block of coach-guide.css.
struct GuideTuning {
  float pathAlpha = .32f, pathWidth = 5, startRadius = 7, stopRadius = 4, endRadius = 11;
  // Throws "coach-guide.css: {variable} in .coach-guide is not a number" for
  // a bad value, or for a missing block; a missing variable keeps its default.
  static GuideTuning fromSheet(std::string_view text);
};

inline constexpr float kDimAlpha = .55f;
inline constexpr float kHoleMargin = 6, kHoleRadius = 14;
inline constexpr double kSegmentS = .45, kRestS = .7;
inline constexpr float kFingerWidth = .7f * 96;
inline constexpr float kFingerAnchorX = .08f, kFingerAnchorY = .06f;
inline constexpr float kTrailWidth = 16;
inline constexpr double kTrailReach = 1.6;
inline constexpr int kTrailPieces = 12;

// The hole cut in the dimming: the target grown by the margin on every side.
render::Rect holeOf(const render::Rect& target);

// The pulsing ring round a target at time t (seconds).
struct RingPose {
  render::Rect box;
  float radius = 0, alpha = 0;
  static constexpr float width = 4;
};
RingPose ringAt(const render::Rect& target, double t);

// The point `segments` along the polyline (clamped to its ends).
render::Point pointAlong(const std::vector<render::Point>& points, double segments);

// The finger on the path at clock c: how many segments it has travelled
// this pass, where it stands and how opaque it is (fading out in the rest).
struct FingerPose {
  double travelled = 0;
  render::Point at;
  float alpha = 0;
};
FingerPose fingerAt(const std::vector<render::Point>& points, double clock);

// The comet trail behind the finger, tail first.
struct TrailPiece {
  render::Point from, to;
  float width = 0, alpha = 0;
};
std::vector<TrailPiece> cometTrail(const std::vector<render::Point>& points, double travelled, float fingerAlpha);

}  // namespace jamboree::view::coach
