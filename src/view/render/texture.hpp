// Textures as the scene graph holds them. A TextureSource is one GPU texture
// (an atlas page, a text's canvas, a render target); a Texture is a frame cut
// out of a source in design units. Picture handles are Textures whose source
// and frame are re-pointed when their page loads, so nodes never need telling.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gpu.hpp"
#include "view/render/math.hpp"

namespace jamboree::render {

// GPU textures whose owners went away; the renderer destroys them at the next frame.
struct ReleaseBin {
  std::vector<platform::TextureId> ids;
};

struct TextureSource {
  platform::TextureId id = 0;
  int pixelWidth = 0, pixelHeight = 0;
  float resolution = 1;  // pixels per design unit
  bool target = false;   // a render target (its content is drawn, not uploaded)
  bool owned = true;     // destroy the GPU texture with this source
  std::shared_ptr<ReleaseBin> bin;
  TextureSource() = default;
  TextureSource(const TextureSource&) = delete;
  TextureSource& operator=(const TextureSource&) = delete;
  ~TextureSource() {
    if (owned && id && bin) bin->ids.push_back(id);
  }
};

class Texture {
 public:
  Texture() = default;
  Texture(std::shared_ptr<TextureSource> s, Rect f) : source(std::move(s)), frame(f), width(f.width), height(f.height) {}
  Texture(float w, float h) : width(w), height(h) {}

  std::shared_ptr<TextureSource> source;  // none: draws nothing at its size
  Rect frame;                             // where in the source, in design units of the source
  float width = 0, height = 0;            // design size, kept while unloaded
  bool ready() const { return source && source->id != 0; }
  // Texture coordinates of the frame's corners.
  void uv(float& u0, float& v0, float& u1, float& v1) const {
    const float r = source->resolution;
    u0 = frame.x * r / source->pixelWidth;
    v0 = frame.y * r / source->pixelHeight;
    u1 = frame.right() * r / source->pixelWidth;
    v1 = frame.bottom() * r / source->pixelHeight;
  }
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace jamboree::render
