// The art contact sheet: every picture of the atlas, family by family, at its
// design size with its name, for judging the art as a whole (the web build
// shows it at ?sheet=art; the browser tests compare it with reference images).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "view/atlas.hpp"
#include "view/render/node.hpp"

namespace jamboree::view {

class ArtStore;

// The families in the order the sheet shows them; a name's family is its
// prefix ("symbol", "ui"...), and "streak" holds the spinning reels' copies.
extern const std::vector<std::string> kSheetFamilies;
std::string familyOf(const std::string& frame);

struct ContactSheet {
  std::shared_ptr<render::Node> node;
  float width = 0, height = 0;  // design pixels
  int pictures = 0;             // frames shown
};

// Lays the sheet out `width` design pixels wide. Throws naming a frame whose
// family the sheet does not know, so no picture is left off.
ContactSheet buildContactSheet(ArtStore& art, const ArtSet& set, platform::TextRaster& raster, float width);

}  // namespace jamboree::view
