/*
 * Flattens paths into points, turns those into coloured triangles and hands the triangles to the
 * batcher. Path calls append points to path_; fill() and stroke() read them and append to verts_
 * and idx_, which draw() transforms and submits without triangulating again. A fill or stroke
 * leaves the path in place and marks it consumed, so both can follow each other on one path, and
 * the next shape call drops it. Paint stacks up in call order until clear() empties it.
 */
#include "view/render/graphics.hpp"

#include <cmath>

#include "view/render/context.hpp"

namespace jamboree::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Shoelace sum. With y down, a positive result means clockwise on screen: (0,0), (1,0), (1,1),
// (0,1) gives +1.
float signedArea(const std::vector<Point>& p) {
  float a = 0;
  for (std::size_t i = 0, n = p.size(); i < n; i++) {
    const Point& q = p[i];
    const Point& r = p[(i + 1) % n];
    a += q.x * r.y - r.x * q.y;
  }
  return a / 2;
}

// The point is inside when the three edge cross products don't mix signs, so either winding works
// and a point on an edge counts as inside.
bool pointInTriangle(Point p, Point a, Point b, Point c) {
  auto cross = [](Point o, Point u, Point v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
  float d1 = cross(p, a, b), d2 = cross(p, b, c), d3 = cross(p, c, a);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// The count grows with the root of the radius, which keeps the gap between chord and curve near
// 0.05 units until a clamp applies. A full circle of radius 25 gives ceil(6.283 * 5 * 1.6) = 51.
int segmentsFor(float radius, float sweep) {
  int n = static_cast<int>(std::ceil(std::abs(sweep) * std::sqrt(std::max(radius, 1.f)) * 1.6f));
  return std::clamp(n, 3, 160);
}

FillStyle solid(std::uint32_t color, float alpha) {
  FillStyle f;
  f.color = color;
  f.alpha = alpha;
  return f;
}

// Projects the point onto the gradient line, where t is 0 at (x0, y0) and 1 at (x1, y1), and
// blends the two stops around it. Beyond the end stops their colours hold. The search takes the
// first stop at or past t, so stops must be in ascending offset order.
std::uint32_t gradientAt(const FillStyle& f, float x, float y, float& alpha) {
  if (f.stops.empty()) {
    alpha = f.alpha;
    return f.color;
  }
  float dx = f.x1 - f.x0, dy = f.y1 - f.y0;
  float len2 = dx * dx + dy * dy;
  // A gradient of no length would divide by zero; it takes t = 0 throughout.
  float t = len2 > 0 ? ((x - f.x0) * dx + (y - f.y0) * dy) / len2 : 0;
  const auto& s = f.stops;
  if (t <= s.front().offset) {
    alpha = s.front().alpha * f.alpha;
    return s.front().color;
  }
  for (std::size_t i = 1; i < s.size(); i++) {
    if (t <= s[i].offset) {
      float span = s[i].offset - s[i - 1].offset;
      float k = span > 0 ? (t - s[i - 1].offset) / span : 1;
      alpha = (s[i - 1].alpha + (s[i].alpha - s[i - 1].alpha) * k) * f.alpha;
      return lerpColor(s[i - 1].color, s[i].color, k);
    }
  }
  alpha = s.back().alpha * f.alpha;
  return s.back().color;
}

}  // namespace

// Cuts off one convex corner at a time, so a simple polygon of n points gives n - 2 triangles.
// Fewer than three points give none.
std::vector<std::uint32_t> triangulate(const std::vector<Point>& poly) {
  std::vector<std::uint32_t> out;
  const std::size_t n = poly.size();
  if (n < 3) return out;
  std::vector<std::uint32_t> v(n);
  bool ccw = signedArea(poly) > 0;
  // Walks the polygon so that its area is positive, which the cross test below relies on to tell
  // convex corners from reflex ones. The entries still index the caller's poly.
  for (std::size_t i = 0; i < n; i++) v[i] = static_cast<std::uint32_t>(ccw ? i : n - 1 - i);
  std::size_t guard = 0;
  while (v.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (std::size_t i = 0; i < v.size(); i++) {
      std::uint32_t a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
      Point pa = poly[a], pb = poly[b], pc = poly[c];
      float cross = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
      if (cross <= 0) continue;  // reflex or flat corner
      bool inside = false;
      // A corner can't be cut while another remaining point lies in its triangle or on its edge,
      // as the triangle would then cover ground outside the polygon.
      for (std::uint32_t k : v) {
        if (k == a || k == b || k == c) continue;
        if (pointInTriangle(poly[k], pa, pb, pc)) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      out.insert(out.end(), {a, b, c});
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate input: give up on the rest rather than loop
  }
  if (v.size() == 3) out.insert(out.end(), {v[0], v[1], v[2]});
  return out;
}

// Clearing waits until the next shape call, so that fill().stroke() sees the same path twice.
void Graphics::startShape() {
  if (consumed_) {
    path_.clear();
    consumed_ = false;
  }
}

// Gives the subpath to extend, opening a new one after a closed one. The reference holds only
// until path_ grows.
Graphics::SubPath& Graphics::current() {
  startShape();
  if (path_.empty() || path_.back().closed) path_.push_back({});
  return path_.back();
}

Graphics& Graphics::moveTo(float x, float y) {
  startShape();
  path_.push_back({{{x, y}}, false});
  return *this;
}

Graphics& Graphics::lineTo(float x, float y) {
  current().points.push_back({x, y});
  return *this;
}

// Samples the curve about every 6 units of its control polygon: a length of 120 gives 20 steps.
// The start point itself is not added, and without one the control point stands in for it.
Graphics& Graphics::quadraticCurveTo(float cx, float cy, float x, float y) {
  auto& sp = current();
  // Copied by value, since the push_back calls below may move the points.
  Point p0 = sp.points.empty() ? Point{cx, cy} : sp.points.back();
  float len = std::hypot(cx - p0.x, cy - p0.y) + std::hypot(x - cx, y - cy);
  int n = std::clamp(static_cast<int>(len / 6), 4, 64);
  for (int i = 1; i <= n; i++) {
    float t = float(i) / n, u = 1 - t;
    sp.points.push_back({u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y});
  }
  return *this;
}

Graphics& Graphics::bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  auto& sp = current();
  Point p0 = sp.points.empty() ? Point{c1x, c1y} : sp.points.back();
  float len = std::hypot(c1x - p0.x, c1y - p0.y) + std::hypot(c2x - c1x, c2y - c1y) + std::hypot(x - c2x, y - c2y);
  int n = std::clamp(static_cast<int>(len / 6), 4, 96);
  for (int i = 1; i <= n; i++) {
    float t = float(i) / n, u = 1 - t;
    float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    sp.points.push_back({a * p0.x + b * c1x + c * c2x + d * x, a * p0.y + b * c1y + c * c2y + d * y});
  }
  return *this;
}

Graphics& Graphics::arc(float cx, float cy, float r, float start, float end, bool ccw) {
  auto& sp = current();
  float sweep = end - start;
  // Adds whole turns until the sweep runs the requested way. From pi to 0 the sweep is -pi:
  // clockwise it becomes +pi, counter-clockwise it stays.
  if (!ccw && sweep < 0) sweep += 2 * kPi * std::ceil(-sweep / (2 * kPi));
  if (ccw && sweep > 0) sweep -= 2 * kPi * std::ceil(sweep / (2 * kPi));
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
  int n = segmentsFor(r, sweep);
  // Both ends are included, so an arc added to an open subpath is joined to its last point by a
  // straight line.
  for (int i = 0; i <= n; i++) {
    float a = start + sweep * i / n;
    sp.points.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
  }
  return *this;
}

// Sets a flag without repeating the first point; stroke() adds the closing edge by wrapping its
// indices.
Graphics& Graphics::closePath() {
  if (!path_.empty()) path_.back().closed = true;
  return *this;
}

Graphics& Graphics::rect(float x, float y, float w, float h) {
  startShape();
  path_.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true});
  return *this;
}

Graphics& Graphics::roundRect(float x, float y, float w, float h, float r) {
  // The radius can't pass half the shorter side: 30 on a 120 x 40 box becomes 20, and the end arcs
  // meet.
  r = std::max(0.f, std::min(r, std::min(w, h) / 2));
  if (r <= 0) return rect(x, y, w, h);
  startShape();
  SubPath sp;
  auto corner = [&](float cx, float cy, float from) {
    int n = segmentsFor(r, kPi / 2);
    for (int i = 0; i <= n; i++) {
      float a = from + (kPi / 2) * i / n;
      sp.points.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
  };
  // Corners run clockwise on screen from the top right. The straight sides come from joining one
  // arc's last point to the next arc's first.
  corner(x + w - r, y + r, -kPi / 2);
  corner(x + w - r, y + h - r, 0);
  corner(x + r, y + h - r, kPi / 2);
  corner(x + r, y + r, kPi);
  sp.closed = true;
  path_.push_back(std::move(sp));
  return *this;
}

Graphics& Graphics::circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }

Graphics& Graphics::ellipse(float cx, float cy, float rx, float ry) {
  startShape();
  SubPath sp;
  int n = segmentsFor(std::max(rx, ry), 2 * kPi);
  // Stops short of a full turn, because the closed flag joins the last point to the first.
  for (int i = 0; i < n; i++) {
    float a = 2 * kPi * i / n;
    sp.points.push_back({cx + std::cos(a) * rx, cy + std::sin(a) * ry});
  }
  sp.closed = true;
  path_.push_back(std::move(sp));
  return *this;
}

Graphics& Graphics::poly(const std::vector<float>& xy, bool close) {
  startShape();
  SubPath sp;
  // An odd value left at the end is dropped.
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) sp.points.push_back({xy[i], xy[i + 1]});
  sp.closed = close;
  path_.push_back(std::move(sp));
  return *this;
}

// Both fill() and stroke() add their vertices here, so bounds_ takes in a stroke's width as well
// as the path.
void Graphics::addVert(float x, float y, std::uint32_t color, float alpha) {
  verts_.push_back({x, y, color, alpha});
  bounds_ = bounds_.unite({x, y, 0.0001f, 0.0001f});
}

// Each subpath is filled on its own, so one inside another does not cut a hole. Open subpaths are
// filled as if closed.
Graphics& Graphics::fill(const FillStyle& style) {
  for (auto& sp : path_) {
    // Repeated points (the meeting corners of a pill or a circle badge) make
    // flat corners that the triangulation cannot clip: one vertex each.
    std::vector<Point> pts;
    for (auto& q : sp.points)
      if (pts.empty() || std::hypot(q.x - pts.back().x, q.y - pts.back().y) > 1e-2f) pts.push_back(q);
    while (pts.size() > 2 && std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) <= 1e-2f) pts.pop_back();
    if (pts.size() < 3) continue;
    // Taken before the vertices are added: triangulate() counts from 0 within pts, and base shifts
    // its indices to this subpath's place in verts_.
    auto base = static_cast<std::uint32_t>(verts_.size());
    for (auto& p : pts) {
      float a;
      std::uint32_t c = gradientAt(style, p.x, p.y, a);
      addVert(p.x, p.y, c, a);
    }
    for (auto i : triangulate(pts)) {
      idx_.push_back(base + i);
      fillIdx_.push_back(base + i);
    }
  }
  consumed_ = true;
  return *this;
}

Graphics& Graphics::stroke(const StrokeStyle& style) {
  for (auto& sp : path_) {
    auto pts = sp.points;
    // Drop repeated points: they have no direction.
    std::vector<Point> p;
    for (auto& q : pts)
      if (p.empty() || std::hypot(q.x - p.back().x, q.y - p.back().y) > 1e-2f) p.push_back(q);
    if (sp.closed && p.size() > 2 && std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) < 1e-2f)
      p.pop_back();
    const std::size_t n = p.size();
    if (n < 2) continue;
    // Offsets to either side: "outer" is to the left of travel for a clockwise (screen) path.
    float orient = (sp.closed && signedArea(p) < 0) ? -1.f : 1.f;
    // Splits the width across the edge: width 4 with alignment 1 gives 4 outside and 0 inside. An
    // open path has no inside, so the next line centres it whatever the alignment.
    float outer = style.width * style.alignment, inner = style.width - outer;
    if (!sp.closed) outer = inner = style.width / 2;
    auto base = static_cast<std::uint32_t>(verts_.size());
    const std::size_t count = sp.closed ? n : n;
    for (std::size_t i = 0; i < count; i++) {
      Point prev = sp.closed ? p[(i + n - 1) % n] : p[i == 0 ? 0 : i - 1];
      Point next = sp.closed ? p[(i + 1) % n] : p[i + 1 < n ? i + 1 : n - 1];
      Point cur = p[i];
      auto normal = [](Point a, Point b) {
        float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        return l > 0 ? Point{-dy / l, dx / l} : Point{0, 0};
      };
      // The ends of an open path have one neighbouring segment, so they use its normal alone and
      // finish square.
      Point n1 = (i == 0 && !sp.closed) ? normal(cur, next) : normal(prev, cur);
      Point n2 = (i + 1 == n && !sp.closed) ? n1 : normal(cur, next);
      Point m{n1.x + n2.x, n1.y + n2.y};
      float ml = std::hypot(m.x, m.y);
      // Where the path doubles straight back the two normals cancel out, and the incoming one is
      // used instead of dividing by almost zero.
      if (ml < 1e-4f) m = n1; else m = {m.x / ml, m.y / ml};
      float cosHalf = m.x * n1.x + m.y * n1.y;
      // Lengthens the offset so that the stroke keeps its width through a corner: a right angle
      // has cosHalf 0.707 and miter 1.41.
      float miter = cosHalf > 0.25f ? 1 / cosHalf : 4;  // limit very sharp joins
      float ox = m.x * miter * orient, oy = m.y * miter * orient;
      // "Outside" of a clockwise (in screen space, y down) path is to the left of travel: -normal.
      float a;
      std::uint32_t c = gradientAt(solid(style.color, style.alpha), cur.x, cur.y, a);
      // Vertices go in pairs, outer then inner, so point i owns base + 2i and base + 2i + 1. The
      // index loop below depends on this order.
      addVert(cur.x - ox * outer, cur.y - oy * outer, c, a);
      addVert(cur.x + ox * inner, cur.y + oy * inner, c, a);
    }
    std::size_t segs = sp.closed ? n : n - 1;
    for (std::size_t i = 0; i < segs; i++) {
      std::uint32_t a = base + 2 * static_cast<std::uint32_t>(i), b = a + 1;
      // The modulo joins a closed path's last pair back to its first; an open path has one segment
      // fewer and never wraps.
      std::uint32_t c = base + 2 * static_cast<std::uint32_t>((i + 1) % n), d = c + 1;
      for (auto k : {a, b, c, b, d, c}) idx_.push_back(k);
    }
  }
  consumed_ = true;
  return *this;
}

Graphics& Graphics::clear() {
  path_.clear();
  consumed_ = false;
  verts_.clear();
  idx_.clear();
  fillIdx_.clear();
  bounds_ = {};
  return *this;
}

bool Graphics::containsPoint(float x, float y) const {
  // A cheap rejection before the walk over the triangles.
  if (!bounds_.contains(x, y)) return false;
  auto inside = [&](const std::vector<std::uint32_t>& list) {
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      const Vert &a = verts_[list[i]], &b = verts_[list[i + 1]], &c = verts_[list[i + 2]];
      if (pointInTriangle({x, y}, {a.x, a.y}, {b.x, b.y}, {c.x, c.y})) return true;
    }
    return false;
  };
  return inside(idx_);
}

// Vertices stay in local units and are transformed here, so a change of position, alpha or tint
// needs no new triangles. Indices go out in the order they were made, which puts a later stroke
// over an earlier fill.
void Graphics::draw(RenderContext& ctx, const Matrix& m, float alpha, std::uint32_t tint) {
  if (idx_.empty() || alpha <= 0) return;
  auto& bt = ctx.batcher;
  float s = bt.flat();
  std::uint32_t base = bt.base();
  for (auto& v : verts_) {
    Point p = m.apply(v.x, v.y);
    bt.vertex(p.x, p.y, 0.5f, 0.5f, packColor(multiplyTint(v.color, tint), v.alpha * alpha), s);
  }
  for (auto i : idx_) bt.index(base + i);
}

}  // namespace jamboree::render
