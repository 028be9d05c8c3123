/*
 * Bakes a picture into a flat-coloured texture and keeps it by name and colour. get() creates an
 * entry on first use and returns its handle; bake() later fills that same handle in place, so
 * sprites already holding it need no new one. Both get() and refresh() go through bake(), which
 * returns early while nothing has changed.
 */
#include "view/silhouettes.hpp"

#include <cmath>

#include "view/render/filter.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {

render::TextureRef Silhouettes::get(const std::string& name, const render::TextureRef& picture, std::uint32_t colour) {
  // The top byte is masked off, so colours that differ only there share one entry.
  const std::string key = name + "#" + std::to_string(colour & 0xffffff);
  auto [it, fresh] = baked_.try_emplace(key);
  Baked& b = it->second;
  if (fresh) {
    b.picture = picture;
    b.colour = colour;
    b.handle = std::make_shared<render::Texture>(picture ? picture->width : 0.0f, picture ? picture->height : 0.0f);
  }
  bake(b);
  return b.handle;
}

void Silhouettes::refresh() {
  for (auto& [key, b] : baked_) bake(b);
}

void Silhouettes::bake(Baked& b) {
  if (!b.picture || !b.picture->ready()) return;  // not loaded yet: nothing to draw
  const auto src = b.picture->source;
  // Three things make a bake stale: another source, a new renderer generation, or a handle never
  // filled.
  if (b.from.lock() == src && b.generation == renderer_.generation() && b.handle->source) return;
  const float w = b.picture->width, h = b.picture->height;
  const float res = src->resolution > 0 ? src->resolution : 1;
  if (!b.target.texture || b.generation != renderer_.generation() || b.target.pixelWidth != static_cast<int>(std::ceil(w * res)) ||
      b.target.pixelHeight != static_cast<int>(std::ceil(h * res)))
    b.target = renderer_.createRenderTexture(w, h, res);
  auto flat = std::make_shared<render::Sprite>(b.picture);
  auto f = std::make_shared<render::ColorMatrixFilter>();
  const float r = ((b.colour >> 16) & 255) / 255.0f, g = ((b.colour >> 8) & 255) / 255.0f, bl = (b.colour & 255) / 255.0f;
  // The colour rows ignore the input and use only their constant; the last row passes alpha
  // through, which keeps the shape.
  f->matrix = {0, 0, 0, 0, r, 0, 0, 0, 0, g, 0, 0, 0, 0, bl, 0, 0, 0, 1, 0};
  flat->filters.push_back(f);
  renderer_.renderTo(*flat, b.target, render::Matrix::scale(res, res));
  b.handle->source = b.target.texture->source;
  b.handle->frame = render::Rect{0, 0, w, h};
  b.handle->width = w;
  b.handle->height = h;
  b.from = src;
  b.generation = renderer_.generation();
  ++bakes_;
}

}  // namespace jamboree::view
