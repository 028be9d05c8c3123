// What a node sees while it draws.
#pragma once
#include <memory>

#include "platform/platform.hpp"
#include "view/render/batcher.hpp"
#include "view/render/text_atlas.hpp"
#include "view/render/texture.hpp"

namespace jamboree::render {

class RenderContext {
 public:
  RenderContext(Batcher& b, platform::Gpu& g, platform::TextRaster& t) : batcher(b), gpu(g), text(t) {}
  Batcher& batcher;
  platform::Gpu& gpu;
  platform::TextRaster& text;
  float resolution = 1;  // target pixels per design unit at the stage
  platform::TextureId white = 0;  // a 1x1 white texture for flat colour
  std::shared_ptr<ReleaseBin> bin;
  std::uint64_t generation = 1;  // bumps when the GPU context comes back
  std::shared_ptr<TextAtlas> atlas;  // shared pages for canvas text (none: each text has its own texture)
};

}  // namespace jamboree::render
