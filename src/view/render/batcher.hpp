// Turns drawn geometry into as few draw calls as possible: consecutive
// geometry shares one call while it uses at most sixteen textures, one blend
// mode, one scissor, one stencil state and one target. Flat colour samples no
// texture at all, so shapes never take a texture slot from the pictures and
// texts around them.
#pragma once
#include <optional>

#include "platform/gpu.hpp"
#include "view/render/math.hpp"

namespace jamboree::render {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// The masks of the current target: how many are nested, and whether its
// stencil buffer was cleared since the target was bound for this frame.
struct StencilLevel {
  int depth = 0;
  bool cleared = false;
};

class Batcher {
 public:
  explicit Batcher(platform::DrawList& list) : list_(list) {}

  void begin();
  void setTarget(platform::TextureId target, int width, int height, bool clear, const float rgba[4] = nullptr);
  void setScissor(std::optional<PixelRect> scissor);
  void setBlend(platform::Blend blend);
  // How the draws that follow use the stencil buffer (see platform::StencilOp).
  void setStencil(platform::StencilOp op, int ref, float cut = 0);
  void clearStencil();
  StencilLevel stencilLevel() const { return level_; }
  void setStencilDepth(int depth) { level_.depth = depth; }
  // Back on a target after drawing into another: its masks apply again.
  void restoreStencil(StencilLevel level);
  void filter(const platform::FilterPass& pass);
  void flush();

  // Geometry: call slot() (or flat() for untextured colour) first, then push
  // vertices and indices (relative to base()). Each piece of geometry names
  // its blend mode, so runs of one mode stay in one call.
  float slot(platform::TextureId texture, platform::Blend blend = platform::Blend::normal);
  float flat(platform::Blend blend = platform::Blend::normal);
  std::uint32_t base() const { return static_cast<std::uint32_t>(list_.vertices.size()); }
  void vertex(float x, float y, float u, float v, std::uint32_t color, float slot) {
    list_.vertices.push_back({x, y, u, v, color, slot});
  }
  void index(std::uint32_t i) { list_.indices.push_back(i); }
  // A textured quad from four corners (top left, top right, bottom right, bottom left).
  void quad(platform::TextureId texture, const Point p[4], float u0, float v0, float u1, float v1, std::uint32_t color,
            platform::Blend blend = platform::Blend::normal);

  platform::TextureId target() const { return target_; }
  int targetWidth() const { return width_; }
  int targetHeight() const { return height_; }
  std::optional<PixelRect> scissor() const { return scissor_; }

 private:
  platform::DrawList& list_;
  platform::TextureId textures_[platform::kBatchTextures] = {};
  int textureCount_ = 0;
  std::uint32_t first_ = 0;
  platform::Blend blend_ = platform::Blend::normal;
  std::optional<PixelRect> scissor_;
  platform::StencilOp stencilOp_ = platform::StencilOp::test;
  int stencilRef_ = 0;
  float stencilCut_ = 0;
  StencilLevel level_;
  platform::TextureId target_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace jamboree::render
