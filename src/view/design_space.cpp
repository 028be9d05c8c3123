#include "view/design_space.hpp"

#include <algorithm>

namespace jamboree::view {

DesignSpace fitDesignSpace(float W, float H, const platform::Insets& safe) {
  DesignSpace d;
  float r = std::max(1.f, W - safe.left - safe.right);
  float i = std::max(1.f, H - safe.top - safe.bottom);
  // Tall windows fit the width, wide ones the 720 design pixels of height.
  d.scale = i / r >= kFitHeight / kDesignWidth ? r / kDesignWidth : i / kFitHeight;
  d.width = r / d.scale;
  d.height = i / d.scale;
  d.bleed = {safe.top / d.scale, safe.right / d.scale, safe.bottom / d.scale, safe.left / d.scale};
  d.stageX = safe.left;
  d.stageY = safe.top;
  return d;
}

}  // namespace jamboree::view
