// Small geometry types for the scene graph: 2D affine matrices, points,
// rectangles and colours.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace jamboree::render {

struct Point {
  float x = 0, y = 0;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
  // on the edge shared by two neighbours falls in just one.
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  Rect intersect(const Rect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Without an overlap the size is held at zero rather than going negative, so empty() is true:
    // spans 0..10 and 20..30 give width 0.
    return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
  }
  Rect unite(const Rect& o) const {
    // Empty rectangles are skipped, so a default one can start a running union without pulling in
    // the origin.
    if (empty()) return o;
    if (o.empty()) return *this;
    float l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  bool operator==(const Rect&) const = default;
};

// | a c tx |
// | b d ty |
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  Point applyInverse(float x, float y) const {
    float det = a * d - b * c;
    // A matrix squashed flat has no inverse. The result is then the origin, which callers cannot
    // tell from a real hit there.
    if (det == 0) return {0, 0};
    float id = 1 / det;
    float px = x - tx, py = y - ty;
    return {(d * px - c * py) * id, (a * py - b * px) * id};
  }
  // this * o : apply o first, then this.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  static Matrix translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  bool axisAligned() const { return b == 0 && c == 0; }
  // Takes the box around all four moved corners, since rotation or a negative scale can make any
  // of them the outermost. A 100 by 50 rectangle turned a quarter gives 50 by 100.
  Rect applyRect(const Rect& r) const {
    Point p[4] = {apply(r.x, r.y), apply(r.right(), r.y), apply(r.x, r.bottom()), apply(r.right(), r.bottom())};
    float l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      rr = std::max(rr, q.x);
      bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
};

// Colours are 0xRRGGBB; alpha travels separately as 0..1.
inline std::uint32_t multiplyTint(std::uint32_t a, std::uint32_t b) {
  if (a == 0xffffff) return b;
  if (b == 0xffffff) return a;
  // Multiplies each channel as a fraction of 255, rounding down: 128 by 128 gives 64.
  auto ch = [](std::uint32_t x, std::uint32_t y, int s) { return (((x >> s) & 255) * ((y >> s) & 255) / 255) << s; };
  return ch(a, b, 16) | ch(a, b, 8) | ch(a, b, 0);
}

// Premultiplied RGBA packed for the vertex buffer (R in the lowest byte).
inline std::uint32_t packColor(std::uint32_t rgb, float alpha) {
  // Beyond 1, a channel could pass 255 and spill into the next byte. Pure red at 0.5 gives 128 in
  // both red and alpha.
  alpha = std::clamp(alpha, 0.f, 1.f);
  auto r = static_cast<std::uint32_t>(((rgb >> 16) & 255) * alpha + 0.5f);
  auto g = static_cast<std::uint32_t>(((rgb >> 8) & 255) * alpha + 0.5f);
  auto b = static_cast<std::uint32_t>((rgb & 255) * alpha + 0.5f);
  auto a = static_cast<std::uint32_t>(255 * alpha + 0.5f);
  return r | (g << 8) | (b << 16) | (a << 24);
}

inline std::uint32_t lerpColor(std::uint32_t a, std::uint32_t b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  auto ch = [&](int s) {
    // Floats let the difference go negative when a channel falls.
    float x = (a >> s) & 255, y = (b >> s) & 255;
    return static_cast<std::uint32_t>(x + (y - x) * t + 0.5f) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

}  // namespace jamboree::render
