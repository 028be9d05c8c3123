// A `use` record: what a screen wants shown. A prefab's name, the bindings it
// is given and the `use` lists that fill its slots.
//
//   ui.render(use("btn", {{"label", "RIDE"}, {"tap", handler(ride)}, {"state", "primary"}}));
#pragma once
#include <map>
#include <string>
#include <vector>

#include "decl/engine/value.hpp"

namespace jamboree::decl {

struct Use;
using Slots = std::map<std::string, std::vector<Use>, std::less<>>;

struct Use {
  std::string prefab;
  Bindings bindings;
  Slots slots;
};

Use use(std::string prefab, Bindings bindings = {}, Slots slots = {});

// The tree's data as text, handlers left out: two trees that differ only in
// their handlers serialise alike.
std::string serialise(const Use& u);

}  // namespace jamboree::decl
