/*
 * Keeps one process-wide table of custom element drawings beside the fixed list of built-in types,
 * so defineElement must have run before a lookup by name can find a custom element.
 */
#include "decl/engine/elements.hpp"

#include <algorithm>
#include <map>

namespace jamboree::decl {
namespace {

struct Registered {
  std::vector<std::string> order;
  std::map<std::string, DrawElement, std::less<>> draws;
};
// Built on first use, so defineElement can be called while other files' statics are still being
// initialised.
Registered& registered() {
  static Registered r;
  return r;
}
const std::vector<std::string> kBuiltIn{"panel", "button", "text", "sprite"};

}  // namespace

void defineElement(std::string name, DrawElement draw) {
  auto& r = registered();
  // Checked before the assignment below, which adds the name to the map. Registering a name again
  // replaces its drawing but keeps its place in the order.
  if (!r.draws.count(name)) r.order.push_back(name);
  r.draws[std::move(name)] = std::move(draw);
}

const DrawElement* customElement(std::string_view name) {
  auto& r = registered();
  auto it = r.draws.find(name);
  return it == r.draws.end() ? nullptr : &it->second;
}

bool isBuiltIn(std::string_view type) { return std::find(kBuiltIn.begin(), kBuiltIn.end(), type) != kBuiltIn.end(); }
bool isContainer(std::string_view type) { return type == "panel" || type == "button"; }
bool isKnownElement(std::string_view type) { return isBuiltIn(type) || customElement(type); }

std::vector<std::string> elementNames() {
  std::vector<std::string> out = kBuiltIn;
  for (const auto& n : registered().order) out.push_back(n);
  return out;
}

const std::vector<std::string>& reservedAttributes() {
  static const std::vector<std::string> names{"class", "bind",  "bind-class", "tap",     "hover", "hold",
                                              "slide", "swipe", "key",        "replay",  "slot",  "if",
                                              "texture", "style"};
  return names;
}

bool isReserved(std::string_view attribute) {
  const auto& r = reservedAttributes();
  return std::find(r.begin(), r.end(), attribute) != r.end();
}

}  // namespace jamboree::decl
