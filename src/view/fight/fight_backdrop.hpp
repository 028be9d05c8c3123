// The street behind the fight until its scenery art is drawn: a dusk sky
// over far mesas and the sand of the street, drawn once as vector shapes
// into a cached texture and redrawn only when the visible rectangle changes.
#pragma once
#include <memory>

#include "view/render/graphics.hpp"

namespace jamboree::view {

class FightBackdrop {
 public:
  explicit FightBackdrop(render::Node& layer);
  ~FightBackdrop();
  // Fits the drawing to the visible rectangle (design pixels); cheap when unchanged.
  void fit(const render::Rect& visible);
  void show(bool on) { g_->visible = on; }

 private:
  std::shared_ptr<render::Graphics> g_;
  render::Rect drawn_{0, 0, -1, -1};
};

}  // namespace jamboree::view
