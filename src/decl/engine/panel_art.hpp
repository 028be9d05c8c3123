// `panel-art: name [top [right [bottom [left]]]] [/ scale]`: a nine-slice
// picture, its slices defaulting like a box shorthand from 5, its scale 2.
#pragma once
#include <string>
#include <string_view>

namespace jamboree::decl {

struct PanelArt {
  std::string name;
  float top = 5, right = 5, bottom = 5, left = 5;
  float scale = 2;
};

// Throws DeclError "panel-art: invalid slice "{value}"; use frame [top right bottom left] [/ positive scale]".
PanelArt parsePanelArt(std::string_view value);

}  // namespace jamboree::decl
