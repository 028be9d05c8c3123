/*
 * Lays the pictures of an art set out in wrapped rows under a heading for each family. Names are
 * first sorted into families, then a cursor moves right and down while plates, sprites and labels
 * are added. The ground comes last, when the height is known.
 */
#include "view/contact_sheet.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "view/art.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

using namespace render;

const std::vector<std::string> kSheetFamilies{"symbol", "streak", "charm", "trophy", "medal", "tile", "card",
                                              "outlaw", "townsfolk", "place", "building", "scenery", "folk", "box", "ui"};

std::string familyOf(const std::string& frame) {
  // Without this case a name such as "streak:symbol-a" would be cut at the hyphen to
  // "streak:symbol". A name with no hyphen is its own family.
  if (frame.rfind("streak:", 0) == 0) return "streak";
  return frame.substr(0, frame.find('-'));
}

namespace {

constexpr float kMargin = 24, kGap = 14, kLabel = 16, kMinCell = 64;

TextStyle headingStyle() {
  TextStyle s;
  s.fontFamily = "Bungee, Impact, sans-serif";
  s.fontSize = 22;
  s.fontWeight = 400;
  s.fill = 0xffcf3a;  // --gold
  s.strokeWidth = 4;
  s.stroke = 0x1e0f0a;  // --ink
  return s;
}

TextStyle labelStyle() {
  TextStyle s;
  s.fontSize = 11;
  s.fontWeight = 500;
  s.fill = 0xe2c8a0;  // --dim
  s.align = TextAlign::center;
  return s;
}

}  // namespace

ContactSheet buildContactSheet(ArtStore& art, const ArtSet& set, platform::TextRaster& raster, float width) {
  // The map only groups the names: the family order comes from kSheetFamilies, and within a family
  // the pictures keep the order of set.frames.
  std::map<std::string, std::vector<std::string>> byFamily;
  for (auto& [name, frame] : set.frames) {
    auto family = familyOf(name);
    if (std::find(kSheetFamilies.begin(), kSheetFamilies.end(), family) == kSheetFamilies.end())
      throw std::runtime_error("art sheet: \"" + name + "\" is of no family the sheet knows; add \"" + family +
                               "\" to kSheetFamilies");
    byFamily[family].push_back(name);
  }
  ContactSheet sheet;
  sheet.width = width;
  sheet.node = std::make_shared<Node>();
  // Made before cells so that the plates are drawn under the sprites and labels.
  auto backdrop = sheet.node->make<Graphics>();
  auto cells = sheet.node->make<Node>();
  const TextStyle label = labelStyle();
  // Must match the label style, or the measured widths would not fit the drawn names.
  platform::Font labelFont{label.fontFamily, label.fontSize, label.fontWeight, false};

  float y = kMargin;
  for (auto& family : kSheetFamilies) {
    auto it = byFamily.find(family);
    if (it == byFamily.end()) continue;
    auto heading = cells->make<Text>(family + " · " + std::to_string(it->second.size()), headingStyle());
    heading->x = kMargin;
    heading->y = y;
    y += 38;
    float x = kMargin, rowHeight = 0;
    for (auto& name : it->second) {
      Point size = art.pictureSize(name);
      // The widest of picture, minimum and label decides: a picture 40 wide with a name measuring
      // 70 gets a cell of 74.
      float cell = std::max({size.x, kMinCell, raster.measure(labelFont, name) + 4});
      // At width 390 the right limit is 366, so a cell of 74 at x 300 wraps. The second test keeps
      // a cell wider than the sheet on its row, where wrapping would only leave an empty one.
      if (x + cell > width - kMargin && x > kMargin) {
        x = kMargin;
        y += rowHeight + kGap;
        rowHeight = 0;
      }
      // A dark plate shows where the picture is clear and where its frame ends.
      backdrop->rect(x + (cell - size.x) / 2, y, size.x, size.y).fill(0x3a2418).stroke({1, 0x5e5560});
      auto sprite = cells->make<Sprite>(art.picture(name));
      sprite->x = x + (cell - size.x) / 2;
      sprite->y = y;
      auto text = cells->make<Text>(name, label);
      text->anchorX = 0.5f;
      text->x = x + cell / 2;
      text->y = y + size.y + 2;
      rowHeight = std::max(rowHeight, size.y + kLabel);
      x += cell + kGap;
      sheet.pictures++;
    }
    // Closes the last row, whose height the wrap above has not added yet.
    y += rowHeight + kGap * 2;
  }
  sheet.height = y + kMargin;
  // The sheet's ground, under the plates.
  auto ground = std::make_shared<Graphics>();
  ground->rect(0, 0, width, sheet.height).fill(0x24170f);  // --scrim-lost
  // Index 0 puts the ground beneath the plates although it is added last.
  sheet.node->addChildAt(ground, 0);
  return sheet;
}

}  // namespace jamboree::view
