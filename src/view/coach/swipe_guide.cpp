#include "view/coach/swipe_guide.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace jamboree::view::coach {

namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n"), last = s.find_last_not_of(" \t\r\n");
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first, last - first + 1));
}

float number(const std::string& name, const std::string& raw) {
  const std::string value = trimmed(raw);
  char* stop = nullptr;
  const double n = std::strtod(value.c_str(), &stop);
  if (value.empty() || *stop != '\0' || !std::isfinite(n)) throw std::runtime_error("coach.css: " + name + " is not a number");
  return static_cast<float>(n);
}

}  // namespace

GuideTuning GuideTuning::fromSheet(std::string_view css) {
  GuideTuning t;
  const auto at = css.find(".coach-guide");
  if (at == std::string_view::npos) return t;
  const auto open = css.find('{', at), close = css.find('}', at);
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return t;
  std::string_view body = css.substr(open + 1, close - open - 1);
  while (!body.empty()) {
    const auto end = body.find(';');
    const std::string_view decl = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    const auto colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = trimmed(decl.substr(0, colon));
    const std::string raw(decl.substr(colon + 1));
    if (name == "--path-alpha") t.pathAlpha = number(name, raw);
    else if (name == "--path-width-px") t.pathWidth = number(name, raw);
    else if (name == "--start-radius-px") t.startRadius = number(name, raw);
    else if (name == "--stop-radius-px") t.stopRadius = number(name, raw);
    else if (name == "--end-radius-px") t.endRadius = number(name, raw);
  }
  return t;
}

render::Rect holeOf(const render::Rect& target) {
  return {target.x - kHoleMargin, target.y - kHoleMargin, target.width + 2 * kHoleMargin, target.height + 2 * kHoleMargin};
}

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
  const double c = std::fmod(std::max(0.0, clock), pass + kRestS);
  f.travelled = c / kSegmentS;
  f.at = pointAlong(points, f.travelled);
  f.alpha = f.travelled <= segments ? .9f : static_cast<float>(std::max(0.0, 1 - 2 * (f.travelled - segments)));
  return f;
}

std::vector<TrailPiece> cometTrail(const std::vector<render::Point>& points, double travelled, float fingerAlpha) {
  std::vector<TrailPiece> out;
  if (points.size() < 2) return out;
  const double w = std::min(travelled, static_cast<double>(points.size() - 1));
  const double from = std::max(0.0, w - kTrailReach);
  if (w <= from) return out;
  const double step = (w - from) / kTrailPieces;
  for (int k = 1; k <= kTrailPieces; ++k) {
    const float share = static_cast<float>(k) / kTrailPieces;
    out.push_back({pointAlong(points, from + step * (k - 1)), pointAlong(points, from + step * k),
                   kTrailWidth * (0.4f + 0.6f * share), fingerAlpha * 0.9f * share});
  }
  return out;
}

}  // namespace jamboree::view::coach
