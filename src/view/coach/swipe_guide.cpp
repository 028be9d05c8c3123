/*
 * Works out the coach's marks as stateless geometry: each pose follows from a target or a list of
 * points and a time, so the caller owns the clock. fingerAt turns that clock into segments
 * travelled, and its count and alpha then feed cometTrail. Both place their points through
 * pointAlong, which keeps finger and trail on the same line.
 */
#include "view/coach/swipe_guide.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"

namespace jamboree::view::coach {

GuideTuning GuideTuning::fromSheet(std::string_view text) {
  const auto block = css::TuningBlock::read("coach-guide.css", text, ".coach-guide");
  const auto read = [&block](const char* name, float fallback) {
    return block.variables().contains(name) ? static_cast<float>(block.number(name)) : fallback;
  };
  GuideTuning t;
  t.pathAlpha = read("--path-alpha", t.pathAlpha);
  t.pathWidth = read("--path-width-px", t.pathWidth);
  t.startRadius = read("--start-radius-px", t.startRadius);
  t.stopRadius = read("--stop-radius-px", t.stopRadius);
  t.endRadius = read("--end-radius-px", t.endRadius);
  return t;
}

render::Rect holeOf(const render::Rect& target) {
  return {target.x - kHoleMargin, target.y - kHoleMargin, target.width + 2 * kHoleMargin, target.height + 2 * kHoleMargin};
}

// p swings between 0 and 1 about every 1.05 s (2π/6). Box, radius and alpha move in step: 8 to 11
// outside the target, radius 16 to 19, alpha 0.6 to 1.
RingPose ringAt(const render::Rect& target, double t) {
  const double p = 0.5 + 0.5 * std::sin(6 * t);
  const float g = static_cast<float>(2 + 3 * p);
  const float grow = kHoleMargin + g;
  return {{target.x - grow, target.y - grow, target.width + 2 * grow, target.height + 2 * grow}, kHoleRadius + g,
          static_cast<float>(0.6 + 0.4 * p)};
}

render::Point pointAlong(const std::vector<render::Point>& points, double segments) {
  if (points.empty()) return {};
  const int last = static_cast<int>(points.size()) - 1;
  const double y = std::clamp(segments, 0.0, static_cast<double>(last));
  // Held one short of the last point so that points[i + 1] exists at the very end: with four
  // points, 3 segments give i = 2 and f = 1.
  const int i = std::min(static_cast<int>(std::floor(y)), std::max(0, last - 1));
  if (last == 0) return points[0];
  const float f = static_cast<float>(y - i);
  const render::Point& a = points[static_cast<std::size_t>(i)];
  const render::Point& b = points[static_cast<std::size_t>(i + 1)];
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

FingerPose fingerAt(const std::vector<render::Point>& points, double clock) {
  FingerPose f;
  if (points.size() < 2) return f;
  const double segments = static_cast<double>(points.size() - 1);
  const double pass = kSegmentS * segments;
  // Four points make a pass of 1.35 s and a cycle of 2.05 s, so clock 2.5 wraps to 0.45, one
  // segment along.
  const double c = std::fmod(std::max(0.0, clock), pass + kRestS);
  f.travelled = c / kSegmentS;
  f.at = pointAlong(points, f.travelled);
  // travelled runs on past the last point during the rest, which drives the fade: alpha reaches 0
  // half a segment later, 0.225 s into the 0.7 s.
  f.alpha = f.travelled <= segments ? .9f : static_cast<float>(std::max(0.0, 1 - 2 * (f.travelled - segments)));
  return f;
}

std::vector<TrailPiece> cometTrail(const std::vector<render::Point>& points, double travelled, float fingerAlpha) {
  std::vector<TrailPiece> out;
  if (points.size() < 2) return out;
  // Capped at the last point, so in the rest the trail stands still and only fades with the
  // finger.
  const double w = std::min(travelled, static_cast<double>(points.size() - 1));
  const double from = std::max(0.0, w - kTrailReach);
  if (w <= from) return out;
  const double step = (w - from) / kTrailPieces;
  for (int k = 1; k <= kTrailPieces; ++k) {
    const float share = static_cast<float>(k) / kTrailPieces;
    // Share rises from 1/12 to 1, so the width grows from 7.2 at the tail to 16 at the finger.
    out.push_back({pointAlong(points, from + step * (k - 1)), pointAlong(points, from + step * k),
                   kTrailWidth * (0.4f + 0.6f * share), fingerAlpha * 0.9f * share});
  }
  return out;
}

}  // namespace jamboree::view::coach
