// Scene geometry (content/scene-art.kdl): the design-pixel measures the map
// and fight backdrops are painted to, shared by the painters and the sheets.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "content/schema.hpp"

namespace jamboree::content {

struct SceneArt {
  std::string id;
  double width = 0, height = 0, pieceHeight = 0, wing = 0, horizonY = 0, skyHeight = 0, endHeight = 0,
         startHeight = 0, footHeight = 0, lotX = 0, lotRight = 0, lotY = 0, lotSize = 0, plazaX = 0, plazaY = 0,
         startPlazaY = 0, plazaRadius = 0, groundY = 0, shortCrop = 0, forkY = 0, doorY = 0, roadHalf = 0,
         fullHeight = 0, shortHeight = 0, loneHeight = 0, reachPad = 0;
};

// Not strict: properties this version does not know are dropped.
KindSchema sceneArtKind();

}  // namespace jamboree::content
