// Vector graphics: paths (rectangles, rounded rectangles, circles, ellipses,
// arcs, polygons, lines and curves) filled with a colour or a linear gradient
// and stroked. Shapes are turned into triangles once and redrawn from there.
//
//   g->roundRect(0, 0, 120, 40, 12).fill(0x382d32).stroke({2, 0xd6ac53});
#pragma once
#include <vector>

#include "view/render/node.hpp"

namespace jamboree::render {

struct GradientStop {
  float offset;
  std::uint32_t color;
  float alpha = 1;
};

struct FillStyle {
  std::uint32_t color = 0xffffff;
  float alpha = 1;
  // A linear gradient from (x0, y0) to (x1, y1) in local units, when stops are given.
  std::vector<GradientStop> stops;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  static FillStyle linear(float x0, float y0, float x1, float y1, std::vector<GradientStop> stops) {
    FillStyle f;
    f.stops = std::move(stops);
    f.x0 = x0;
    f.y0 = y0;
    f.x1 = x1;
    f.y1 = y1;
    return f;
  }
};

struct StrokeStyle {
  float width = 1;
  std::uint32_t color = 0;
  float alpha = 1;
  float alignment = 0.5f;  // 0 inside the shape, 0.5 centred on the edge, 1 outside
};

class Graphics : public Node {
 public:
  // Path building. A shape call after fill() or stroke() starts a new path.
  Graphics& moveTo(float x, float y);
  Graphics& lineTo(float x, float y);
  Graphics& quadraticCurveTo(float cx, float cy, float x, float y);
  Graphics& bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
  Graphics& arc(float cx, float cy, float r, float start, float end, bool counterClockwise = false);
  Graphics& closePath();
  Graphics& rect(float x, float y, float w, float h);
  Graphics& roundRect(float x, float y, float w, float h, float radius);
  Graphics& circle(float cx, float cy, float r);
  Graphics& ellipse(float cx, float cy, float rx, float ry);
  Graphics& poly(const std::vector<float>& xy, bool close = true);

  Graphics& fill(std::uint32_t color, float alpha = 1) {
    FillStyle f;
    f.color = color;
    f.alpha = alpha;
    return fill(f);
  }
  Graphics& fill(const FillStyle& style);
  Graphics& stroke(const StrokeStyle& style);
  Graphics& clear();

  Rect ownBounds() const override { return bounds_; }
  bool containsPoint(float x, float y) const override;
  void draw(RenderContext& ctx, const Matrix& world, float alpha, std::uint32_t tint) override;

  // The triangles made so far (local units), for tests.
  struct Vert {
    float x, y;
    std::uint32_t color;
    float alpha;
  };
  const std::vector<Vert>& vertices() const { return verts_; }
  const std::vector<std::uint32_t>& indices() const { return idx_; }

 private:
  struct SubPath {
    std::vector<Point> points;
    bool closed = false;
  };
  std::vector<SubPath> path_;
  bool consumed_ = false;  // the path was filled or stroked: the next shape starts afresh
  std::vector<Vert> verts_;
  std::vector<std::uint32_t> idx_;
  std::vector<std::uint32_t> fillIdx_;  // triangles that count as "inside" for hit tests
  Rect bounds_;
  void startShape();
  SubPath& current();
  void addVert(float x, float y, std::uint32_t color, float alpha);
};

// Triangulates a simple polygon (either winding) by ear clipping; gives index triples.
std::vector<std::uint32_t> triangulate(const std::vector<Point>& polygon);

}  // namespace jamboree::render
