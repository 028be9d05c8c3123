// Draws a scene graph through the platform's GPU: one draw list per frame,
// batched, with clips as scissors, masks in the stencil buffer, filters through pooled render targets,
// nodes cached as textures, and drawing into textures of the caller's.
#pragma once
#include <map>
#include <memory>
#include <optional>

#include "platform/platform.hpp"
#include "view/render/batcher.hpp"
#include "view/render/context.hpp"
#include "view/render/mask.hpp"
#include "view/render/node.hpp"
#include "view/render/texture.hpp"

namespace jamboree::render {

struct RenderStats {
  int drawCalls = 0;
  int vertices = 0;
  int targets = 0;  // render-target switches
};

// A texture that scenes can be drawn into.
struct RenderTexture {
  TextureRef texture;
  int pixelWidth = 0, pixelHeight = 0;
};

class Renderer {
 public:
  Renderer(platform::Gpu& gpu, platform::TextRaster& text, TextAtlasOptions textPages = {});
  ~Renderer();

  // The screen's drawing buffer in pixels.
  void resize(int pixelWidth, int pixelHeight);
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }

  // Draws root to the screen; `view` maps root units to screen pixels.
  void render(Node& root, const Matrix& view, std::optional<std::uint32_t> background = std::nullopt);
  // Draws root into a texture made by createRenderTexture; `view` maps root units to its pixels.
  void renderTo(Node& root, RenderTexture& target, const Matrix& view, bool clear = true);
  RenderTexture createRenderTexture(float width, float height, float resolution);

  // After the GPU context came back: every texture is gone, remake what the renderer owns.
  void contextRestored();
  std::uint64_t generation() const { return ctx_.generation; }
  const RenderStats& stats() const { return stats_; }
  const platform::DrawList& drawList() const { return list_; }
  std::shared_ptr<ReleaseBin> bin() const { return ctx_.bin; }
  platform::Gpu& gpu() { return gpu_; }
  platform::TextRaster& text() { return text_; }
  TextAtlas& textPages() { return *ctx_.atlas; }
  // Starts the text pages afresh with these options (maxPages 0: every text
  // on a texture of its own); texts repaint on their next draw.
  void setTextPages(TextAtlasOptions options);

 private:
  void begin(platform::TextureId target, int w, int h, bool clear, const float* rgba);
  void finish();
  void renderNode(Node& n, const Matrix& parent, float alpha, std::uint32_t tint);
  void renderContent(Node& n, const Matrix& world, float alpha, std::uint32_t tint);
  void renderFiltered(Node& n, const Matrix& world, float alpha, std::uint32_t tint);
  void renderCached(Node& n, const Matrix& world, float alpha, std::uint32_t tint);
  void makeWhite();
  struct Pooled {
    platform::TextureId id;
    int w, h;
    bool busy;
  };
  platform::TextureId borrow(int w, int h, int& tw, int& th);
  void releasePool();
  void emptyBin();

  platform::Gpu& gpu_;
  platform::TextRaster& text_;
  platform::DrawList list_;
  Batcher batcher_{list_};
  RenderContext ctx_{batcher_, gpu_, text_};
  MaskStack masks_{list_, batcher_};
  int width_ = 1, height_ = 1;
  std::vector<Pooled> pool_;
  RenderStats stats_;
};

}  // namespace jamboree::render
