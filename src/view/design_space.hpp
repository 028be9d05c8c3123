// The design space: UI sizes are design pixels of a 390 x 844 portrait
// screen, fitted to be exactly 390 wide on tall windows and exactly 720 high
// on wide ones, with the safe-area insets as bleed.
#pragma once
#include "platform/platform.hpp"
#include "view/render/math.hpp"

namespace jamboree::view {

constexpr float kDesignWidth = 390, kDesignHeight = 844, kFitHeight = 720, kTouchSize = 44;

struct DesignSpace {
  float width = kDesignWidth, height = kDesignHeight;
  float scale = 1;  // screen pixels (CSS) per design pixel
  float touch = kTouchSize;
  platform::Insets bleed;  // design pixels
  float stageX = 0, stageY = 0;  // where the stage sits on the screen (CSS pixels)

  // The whole visible area, bleed included.
  render::Rect visible() const {
    return {-bleed.left, -bleed.top, width + bleed.left + bleed.right, height + bleed.top + bleed.bottom};
  }
  render::Point toDesign(float screenX, float screenY) const {
    return {(screenX - stageX) / scale, (screenY - stageY) / scale};
  }
  // Wide: the drawing area is wider than the 390/844 design screen.
  bool wide() const { return width / height > kDesignWidth / kDesignHeight; }
};

// Fits the design space into a window of W x H CSS pixels with safe insets.
DesignSpace fitDesignSpace(float windowWidth, float windowHeight, const platform::Insets& safe);

// The window is wide when its width divided by its height is greater than 390/844.
inline bool isWideWindow(float w, float h) { return h > 0 && w / h > kDesignWidth / kDesignHeight; }

}  // namespace jamboree::view
