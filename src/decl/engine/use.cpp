/*
 * Builds `use` records and flattens a tree of them into text, depth first.
 */
#include "decl/engine/use.hpp"

namespace jamboree::decl {

Use use(std::string prefab, Bindings bindings, Slots slots) {
  return Use{std::move(prefab), std::move(bindings), std::move(slots)};
}

// Maps iterate in key order, so binding order never matters: a "btn" with label "RIDE" and a tap
// handler gives btn{label="RIDE";tap=H;}.
static void write(const Use& u, std::string& out) {
  out += u.prefab;
  out += '{';
  for (const auto& [name, value] : u.bindings) {
    out += name;
    out += '=';
    value.serialise(out);
    out += ';';
  }
  for (const auto& [name, list] : u.slots) {
    out += name;
    out += '[';
    for (const Use& child : list) write(child, out);
    out += ']';
  }
  out += '}';
}

std::string serialise(const Use& u) {
  std::string out;
  write(u, out);
  return out;
}

}  // namespace jamboree::decl
