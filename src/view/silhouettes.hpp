// Pictures drawn in one flat colour (the shape kept, the colour replaced),
// rendered once into a texture of their own per picture and colour and
// reused, so a wall of silhouettes costs no filter pass per frame. A bake is
// drawn again once its picture's page changes (it loaded, or came back after
// a lost context).
//
//   Silhouettes s(renderer);
//   sprite->texture = s.get("outlaw-greed", art.picture("outlaw-greed"), 0x4a3550);
#pragma once
#include <map>
#include <memory>
#include <string>

#include "view/render/renderer.hpp"

namespace jamboree::view {

class Silhouettes {
 public:
  explicit Silhouettes(render::Renderer& renderer) : renderer_(renderer) {}
  // A handle that stays the same for this picture and colour; it draws
  // nothing (at the picture's size) until the picture has loaded.
  render::TextureRef get(const std::string& name, const render::TextureRef& picture, std::uint32_t colour);
  // Bakes again whatever picture changed its page since it was baked.
  void refresh();
  std::size_t size() const { return baked_.size(); }
  int bakes() const { return bakes_; }

 private:
  struct Baked {
    render::TextureRef picture, handle;
    std::uint32_t colour = 0;
    std::weak_ptr<render::TextureSource> from;
    std::uint64_t generation = 0;
    render::RenderTexture target;
  };
  void bake(Baked& b);

  render::Renderer& renderer_;
  std::map<std::string, Baked> baked_;
  int bakes_ = 0;
};

}  // namespace jamboree::view
