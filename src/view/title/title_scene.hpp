// The title's painted scene, behind the title document: the town of
// Gallowmere at dusk through its gate (with the wide screen's wings), the
// arch with the wordmark, the neon "Jamboree" sign on its chains with its
// bulbs, drifting clouds, lightning over the town, the horse at the foot of
// the screen and dust in the air.
//
//   TitleScene scene(client.layer(Layer::backdrop), pictures, raster);
//   scene.frame(clock.time(), design.visible());   // every frame while shown
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "view/render/graphics.hpp"
#include "view/render/node.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

// The neon's light at a moment: its glow and its tube, 0..1.
struct NeonLight {
  double glow = 1, tube = 1;
};
NeonLight neonAt(double seconds);
// Whether bulb `index` of the sign's rim is lit at a moment (some bulbs are dead).
bool bulbLit(int index, double seconds);

// Where the painting stands on a screen of this size: its scale and top-left corner.
struct TitleFit {
  float scale = 1, x = 0, y = 0;
};
TitleFit fitTitle(float screenWidth, float screenHeight);

class TitleScene {
 public:
  using Pictures = std::function<render::TextureRef(const std::string&)>;
  TitleScene(render::Node& layer, Pictures pictures);
  ~TitleScene();
  TitleScene(const TitleScene&) = delete;
  TitleScene& operator=(const TitleScene&) = delete;

  // Places the scene on the visible rectangle and moves it to `seconds`.
  void frame(double seconds, const render::Rect& visible);
  void show(bool on);

 private:
  void paintTown();
  void paintNeon(double seconds);

  std::shared_ptr<render::Node> root_, painting_, sky_, front_;
  std::shared_ptr<render::Graphics> town_, bolt_, neon_, motes_;
  std::shared_ptr<render::Node> horse_;
  std::vector<std::shared_ptr<render::Graphics>> clouds_;
  std::vector<std::shared_ptr<render::Text>> wordmark_;
  std::shared_ptr<render::Text> tube_, tubeGlow_;
  std::shared_ptr<render::Sprite> arch_, wingLeft_, wingRight_;
  render::Rect placed_{-1, -1, -1, -1};
  int litKey_ = -1;
  double last_ = -1;
};

}  // namespace jamboree::view
