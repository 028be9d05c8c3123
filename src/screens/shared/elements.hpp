// The custom elements of the shared screen code: meter, mark, radar, flame,
// shrine and map-marker, and the drawing properties the shared sheet uses.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "view/render/texture.hpp"

namespace jamboree::screens {

struct ElementServices {
  std::function<render::TextureRef(const std::string& name)> texture;
  // A gunslinger's five bonus metrics (volatility, attack, block, coins,
  // scalability) already divided by each metric's largest; nothing for an unknown id.
  std::function<std::optional<std::array<double, 5>>(const std::string& id)> radarMetrics;
};

// Registers the elements (before any UI is created) and the shared properties.
void registerSharedElements(ElementServices services);

}  // namespace jamboree::screens
