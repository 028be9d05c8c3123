// The custom elements of the shared screen code: meter, mark, radar, flame,
// shrine and map-marker, and the drawing properties the shared sheet uses.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "content/content.hpp"
#include "view/render/texture.hpp"

namespace jamboree::screens {

struct ElementServices {
  std::function<render::TextureRef(const std::string& name)> texture;
  // A gunslinger's five bonus metrics (volatility, attack, block, coins,
  // scalability) already divided by each metric's largest; nothing for an unknown id.
  std::function<std::optional<std::array<double, 5>>(const std::string& id)> radarMetrics;
};

// The radar chart's values for a `mode`: a bonus game's id or a gunslinger's
// (whose bonus it charts); nothing for anything else, such as the mystery rider.
std::optional<std::array<double, 5>> radarMetrics(const content::Content& content, const std::string& mode);

// Registers the elements (before any UI is created) and the shared properties.
void registerSharedElements(ElementServices services);

}  // namespace jamboree::screens
