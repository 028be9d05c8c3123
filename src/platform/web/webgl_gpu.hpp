// The GPU on WebGL2: one batch shader with sixteen texture slots, its mask
// variant that writes the stencil, three filter shaders, and streaming vertex
// and index buffers.
#pragma once
#include <string>
#include <unordered_map>

#include "platform/gpu.hpp"

namespace jamboree::platform::web {

class WebGlGpu final : public Gpu {
 public:
  // Makes the context on the canvas with this CSS selector.
  WebGlGpu(const char* selector, bool antialias);
  bool ok() const { return context_ > 0; }

  TextureId createTexture(int width, int height, Sampling sampling) override;
  void uploadPixels(TextureId texture, int width, int height, const std::uint8_t* rgba) override;
  void uploadImage(TextureId texture, ImageId image) override;
  bool uploadCompressed(TextureId texture, int width, int height, const std::uint8_t* data, std::size_t size,
                        int blockW = 4, int blockH = 4) override;
  TextureId createTarget(int width, int height) override;
  void destroyTexture(TextureId texture) override;
  void resize(int pixelWidth, int pixelHeight) override;
  void submit(const DrawList& list) override;
  bool lost() const override { return lost_; }
  GpuInfo info() const override;

  // The GL name of a texture (for the bindings that upload into it).
  unsigned glName(TextureId texture) const;
  void markLost() { lost_ = true; }
  // The context is back: every GL object is gone; make the shaders and buffers again.
  void restored();

 private:
  struct Tex {
    unsigned name = 0;
    unsigned framebuffer = 0;
    unsigned stencil = 0;  // depth-stencil renderbuffer, made when a mask first needs it
    int width = 0, height = 0;
  };
  void setup();
  unsigned program(const char* vertex, const char* fragment);
  void bindTarget(TextureId target, int width, int height);
  void runFilter(const FilterPass& pass);
  void ensureStencil(TextureId target);

  int context_ = 0;
  bool lost_ = false;
  bool astc_ = false;
  int width_ = 1, height_ = 1;
  std::unordered_map<TextureId, Tex> textures_;
  TextureId next_ = 1;
  unsigned batchProgram_ = 0, maskProgram_ = 0, blurProgram_ = 0, matrixProgram_ = 0, outlineProgram_ = 0,
           inkOutlineProgram_ = 0;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, quadVao_ = 0, quadVbo_ = 0;
  int uSize_ = -1, uFlip_ = -1, uMaskSize_ = -1, uMaskFlip_ = -1, uMaskCut_ = -1;
  bool toScreen_ = true;
  int targetH_ = 0;
  std::size_t vboBytes_ = 0, iboBytes_ = 0;
};

}  // namespace jamboree::platform::web
