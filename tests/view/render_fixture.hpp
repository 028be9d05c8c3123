// A renderer on the headless platform, with helpers to make atlas-like textures.
#pragma once
#include <memory>

#include "platform/headless/headless.hpp"
#include "view/render/renderer.hpp"

namespace jamboree::render::test {

struct RenderFixture {
  platform::headless::HeadlessPlatform platform;
  Renderer renderer;
  std::shared_ptr<Node> stage = std::make_shared<Node>();

  explicit RenderFixture(TextAtlasOptions textPages = {}) : renderer(platform.gpu(), platform.text(), textPages) {
    renderer.resize(390, 844);
  }
  platform::headless::RecordingGpu& gpu() { return platform.gpu_; }

  // A page of w x h pixels at a resolution, loaded on the GPU.
  std::shared_ptr<TextureSource> page(int w, int h, float res = 1) {
    auto s = std::make_shared<TextureSource>();
    s->id = platform.gpu().createTexture(w, h);
    s->pixelWidth = w;
    s->pixelHeight = h;
    s->resolution = res;
    s->bin = renderer.bin();
    return s;
  }
  TextureRef frame(const std::shared_ptr<TextureSource>& page, float x, float y, float w, float h) {
    return std::make_shared<Texture>(page, Rect{x, y, w, h});
  }
  const platform::DrawList& draw(float scale = 1) {
    renderer.render(*stage, Matrix::scale(scale, scale));
    return gpu().last;
  }
  std::vector<const platform::DrawCommand*> commands(platform::DrawCommand::Op op) {
    std::vector<const platform::DrawCommand*> out;
    for (auto& c : gpu().last.commands)
      if (c.op == op) out.push_back(&c);
    return out;
  }
};

}  // namespace jamboree::render::test
