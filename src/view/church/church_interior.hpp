// The church's nave at dusk behind the preacher: dark timber walls and roof
// beams, a tall arched window of coloured glass lit by the sunset with its
// light falling down the aisle, candles, and the pews running towards the
// viewer. Drawn once as vector shapes into a cached texture and redrawn only
// when the visible rectangle changes; the candle flames flicker on their own.
#pragma once
#include <memory>

#include "view/render/graphics.hpp"

namespace jamboree::view {

class ChurchInterior {
 public:
  explicit ChurchInterior(render::Node& layer);
  ~ChurchInterior();
  // Fits the drawing to the visible rectangle (design pixels); cheap when unchanged.
  void fit(const render::Rect& visible);
  // The candle flames at `time` seconds (held still when `calm`).
  void flicker(double time, bool calm);

 private:
  std::shared_ptr<render::Graphics> nave_, flames_;
  render::Rect drawn_{0, 0, -1, -1};
  struct Candle {
    float x, y;
  };
  std::vector<Candle> candles_;
};

}  // namespace jamboree::view
