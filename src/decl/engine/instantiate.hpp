// Instantiating a `use`: its prefab's nodes, filled with its bindings and
// slots, become element descriptions (one tree per render).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "decl/engine/document.hpp"
#include "decl/engine/use.hpp"

namespace jamboree::decl {

struct Handlers {
  Handler tap, hover, hold, slide, swipe;
  bool any() const { return tap || hover || hold || slide || swipe; }
  bool operator==(const Handlers&) const = default;
};

struct Element {
  std::string type;
  std::string key;
  std::optional<std::string> replay, style, text, texture;
  std::vector<std::string> classes;
  Handlers handlers;
  Props props;
  std::vector<Element> children;
};

// Every top-level element the `use` yields, in order; throws DeclError for an
// unknown prefab, a missing binding or a missing slot.
std::vector<Element> instantiate(const Documents& docs, const Use& u);

}  // namespace jamboree::decl
