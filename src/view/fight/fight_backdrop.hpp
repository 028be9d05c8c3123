// The street behind the fight until its scenery art is drawn: a dusk sky
// over far mesas and the sand of the street, drawn once as vector shapes
// into a cached texture and redrawn only when the visible rectangle changes.
// A pulse brightens it for a moment (a warm wash over it, faded by its alpha
// alone, so the cached street is never redrawn for it).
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
  void show(bool on) {
    g_->visible = on;
    glow_->visible = on && glowAlpha() > 0;
  }
  // Brightens the street at once by `strength` (1 is a full pulse), fading out briefly.
  void pulse(double strength);
  // Moves the pulse on; true while it is still fading.
  bool frame(double dt);
  // How bright the pulse stands now (0 when none).
  float glowAlpha() const;

 private:
  std::shared_ptr<render::Graphics> g_, glow_;
  double strength_ = 0, age_ = 0;
  render::Rect drawn_{0, 0, -1, -1};
};

}  // namespace jamboree::view
