/*
 * Draws a picture as one quad, or as a nine-slice grid whose borders keep their size while the
 * middle stretches; both go through the frame's batcher and draw nothing until the texture is
 * ready.
 */
#include "view/render/sprite.hpp"

#include "view/render/context.hpp"

namespace jamboree::render {

void Sprite::setSize(float w, float h) {
  // Without a texture the scale stays as it was, so set the texture first: width 200 for a picture
  // 50 wide gives scaleX 4.
  if (!texture || texture->width <= 0 || texture->height <= 0) return;
  scaleX = w / texture->width;
  scaleY = h / texture->height;
}

float Sprite::width() const { return texture ? texture->width * scaleX : 0; }
float Sprite::height() const { return texture ? texture->height * scaleY : 0; }

Rect Sprite::ownBounds() const {
  if (!texture) return {};
  return {-anchorX * texture->width, -anchorY * texture->height, texture->width, texture->height};
}

void Sprite::draw(RenderContext& ctx, const Matrix& m, float alpha, std::uint32_t tint) {
  if (!texture || !texture->ready() || alpha <= 0) return;
  Rect r = ownBounds();
  Point p[4] = {m.apply(r.x, r.y), m.apply(r.right(), r.y), m.apply(r.right(), r.bottom()), m.apply(r.x, r.bottom())};
  float u0, v0, u1, v1;
  texture->uv(u0, v0, u1, v1);
  ctx.batcher.quad(texture->source->id, p, u0, v0, u1, v1, packColor(tint, alpha), blend);
}

void NineSlice::draw(RenderContext& ctx, const Matrix& m, float alpha, std::uint32_t tint) {
  if (!texture || !texture->ready() || alpha <= 0 || width <= 0 || height <= 0) return;
  float u0, v0, u1, v1;
  texture->uv(u0, v0, u1, v1);
  const float tw = texture->width, th = texture->height;
  // Borders shrink together when the node is smaller than both of them.
  float l = left, r = right, t = top, b = bottom;
  // Borders of 30 and 30 in a width of 40 get k = 40 / 60 and become 20 each, so the inner grid
  // lines do not cross.
  if (l + r > width) {
    float k = width / (l + r);
    l *= k;
    r *= k;
  }
  if (t + b > height) {
    float k = height / (t + b);
    t *= k;
    b *= k;
  }
  const float xs[4] = {0, l, width - r, width};
  const float ys[4] = {0, t, height - b, height};
  // These use the unshrunk borders, so a shrunken corner shows its whole picture squeezed rather
  // than cropped.
  const float us[4] = {u0, u0 + (u1 - u0) * (left / tw), u1 - (u1 - u0) * (right / tw), u1};
  const float vs[4] = {v0, v0 + (v1 - v0) * (top / th), v1 - (v1 - v0) * (bottom / th), v1};
  auto& bt = ctx.batcher;
  float s = bt.slot(texture->source->id);
  std::uint32_t base = bt.base();
  std::uint32_t color = packColor(tint, alpha);
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      Point p = m.apply(xs[i], ys[j]);
      bt.vertex(p.x, p.y, us[i], vs[j], color, s);
    }
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      // Vertices lie in rows of four: the cell at j = 1, i = 2 uses 6, 7, 11 and 10 past base.
      std::uint32_t a = base + j * 4 + i, b2 = a + 1, c = a + 5, d = a + 4;
      for (std::uint32_t k : {a, b2, c, a, c, d}) bt.index(k);
    }
}

}  // namespace jamboree::render
