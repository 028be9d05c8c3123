#include "view/opener/prizes_backdrop.hpp"

#include <cmath>

#include "decl/css/tokens.hpp"
#include "view/game/screen_parts.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {

PrizesBackdrop::PrizesBackdrop(const ScreenContext& c) {
  root_ = std::make_shared<render::Node>();
  root_->label = "prizes-backdrop";
  const DesignSpace& d = c.client.design();
  const render::Rect v = d.visible();
  // Night over the church: a deep sky down to the dark of the yard.
  auto sky = root_->make<render::Graphics>();
  sky->rect(v.x, v.y, v.width, v.height)
      .fill(render::FillStyle::linear(0, v.y, 0, v.bottom(),
                                      {{0, 0x17102a}, {0.55f, 0x2a1a2c}, {0.56f, 0x1c120e}, {1, 0x0d0806}}));
  // A few fixed stars (the same every time).
  auto stars = root_->make<render::Graphics>();
  for (int i = 0; i < 40; ++i) {
    const float x = v.x + std::fmod(i * 137.5f, v.width);
    const float y = v.y + std::fmod(i * 53.7f, v.height * 0.5f);
    stars->circle(x, y, i % 5 == 0 ? 1.6f : 0.9f).fill(0xfff4d6, i % 3 == 0 ? 0.9f : 0.5f);
  }
  // The church, dark against the sky, its window lit.
  auto church = root_->make<render::Sprite>(screenPicture(c, "place-church"));
  church->anchorX = 0.5f;
  church->anchorY = 1;
  const float size = std::min(d.width * 0.9f, 420.f);
  church->setSize(size, size);
  church->x = d.width / 2;
  church->y = d.height * 0.56f + 8;
  church->tint = 0x5a4a6a;
  church->alpha = 0.85f;
  auto glow = root_->make<render::Graphics>();
  glow->ellipse(d.width / 2, d.height * 0.56f + 6, size * 0.7f, 18).fill(0xffb347, 0.08f);
  c.client.layer(Layer::backdrop).addChild(root_);
}

PrizesBackdrop::~PrizesBackdrop() { root_->removeFromParent(); }

}  // namespace jamboree::view
