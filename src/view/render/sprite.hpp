// Sprites draw one picture; nine-slice sprites stretch a picture's middle and
// keep its corners.
#pragma once
#include "view/render/node.hpp"
#include "view/render/texture.hpp"

namespace jamboree::render {

class Sprite : public Node {
 public:
  Sprite() = default;
  explicit Sprite(TextureRef texture) : texture(std::move(texture)) {}
  TextureRef texture;
  float anchorX = 0, anchorY = 0;
  platform::Blend blend = platform::Blend::normal;
  // Sets scale so the sprite shows at this design size.
  void setSize(float w, float h);
  float width() const;
  float height() const;
  Rect ownBounds() const override;
  void draw(RenderContext& ctx, const Matrix& world, float alpha, std::uint32_t tint) override;
};

class NineSlice : public Node {
 public:
  NineSlice() = default;
  NineSlice(TextureRef texture, float left, float top, float right, float bottom)
      : texture(std::move(texture)), left(left), top(top), right(right), bottom(bottom) {}
  TextureRef texture;
  float left = 0, top = 0, right = 0, bottom = 0;  // borders in design units of the picture
  float width = 0, height = 0;                      // the drawn size
  Rect ownBounds() const override { return {0, 0, width, height}; }
  void draw(RenderContext& ctx, const Matrix& world, float alpha, std::uint32_t tint) override;
};

}  // namespace jamboree::render
