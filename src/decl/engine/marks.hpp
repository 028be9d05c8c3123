// Marks: named screen rectangles that documents register (the `mark`
// element) and views aim at (where a symbol flies to, where help points).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "view/render/node.hpp"

namespace jamboree::decl {

// Registers a scene object of a given size under a name (a later one replaces it).
void registerMark(const std::string& name, const std::shared_ptr<render::Node>& node, float w, float h);
// The mark's rectangle in `space`'s coordinates (the design space's node),
// or nothing when its object is gone or hidden (itself or any ancestor).
std::optional<render::Rect> markRect(const std::string& name, const render::Node& space);
void clearMarks();

}  // namespace jamboree::decl
