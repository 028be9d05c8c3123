// Element types: the four built-ins and the custom elements the screen code
// registers with defineElement before any UI is created.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decl/engine/value.hpp"
#include "view/render/node.hpp"

namespace jamboree::decl {


struct Size {
  float w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

// Draws a custom element for its props and laid-out size: a new scene subtree,
// rebuilt only when the props or the size change. `wake(seconds)` asks for the
// element to be drawn again after that long (a flicker); 0 or less: never.
struct DrawContext {
  bool reducedMotion = false;
  double clock = 0;  // the UI clock, seconds
  std::function<void(double seconds)> wake;
};
using DrawElement = std::function<render::NodeRef(const Props& props, Size size, const DrawContext& ctx)>;

void defineElement(std::string name, DrawElement draw);
// The registered drawing of a custom element, or null.
const DrawElement* customElement(std::string_view name);

bool isBuiltIn(std::string_view type);
bool isContainer(std::string_view type);  // panel and button
bool isKnownElement(std::string_view type);
// Built-ins first, then the custom elements in the order they were registered.
std::vector<std::string> elementNames();

// The attributes a built-in element accepts.
const std::vector<std::string>& reservedAttributes();
bool isReserved(std::string_view attribute);

}  // namespace jamboree::decl
