/*
 * Turns KDL source into a table of prefabs, checking each node on the way so that mistakes surface
 * as a DeclError when the document is compiled. Documents::compile looks up the parsed source,
 * reports its syntax errors and passes the nodes to fromNodes, which checks and indexes them by
 * prefab name. The table holds pointers into a node list that the Documents object keeps alive.
 */
#include "decl/engine/document.hpp"

#include "content/registry.hpp"
#include "decl/css/error.hpp"
#include "decl/engine/elements.hpp"
#include "decl/engine/error.hpp"

namespace jamboree::decl {
namespace {

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) out.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Checks a node, then its children, and throws at the first problem. Attribute names are checked
// for built-in elements only, as a custom element may define its own.
void check(std::string_view prefab, const kdl::Node& n) {
  const std::string where = whereOf(prefab, n);
  if (!isKnownElement(n.name)) {
    const auto names = elementNames();
    const std::string near = css::nearName(n.name, names);
    throw DeclError(where + ": unknown element `" + n.name + "`; " +
                    (near.empty() ? "register it with defineElement before createUi"
                                  : "did you mean `" + near + "`?"));
  }
  if (isBuiltIn(n.name)) {
    for (const auto& p : n.properties) {
      if (isReserved(p.key)) continue;
      const std::string near = css::nearName(p.key, reservedAttributes());
      throw DeclError(where + ": unknown attribute `" + p.key + "`; " +
                      (near.empty() ? "custom attributes need a defineElement type" : "did you mean `" + near + "`?"));
    }
  }
  // A `slot` counts as having children, since it marks where they will be put.
  if (!isContainer(n.name) && (!n.children.empty() || n.property("slot")))
    throw DeclError(where + ": `" + n.name + "` can't have children; wrap them in a panel");
  for (const auto& c : n.children) check(prefab, c);
}

}  // namespace

// Builds the place named in errors: a panel with class "card rare" in prefab "card" reads `prefab
// "card" > panel.card.rare`. Ancestors aren't listed.
std::string whereOf(std::string_view prefab, const kdl::Node& node) {
  std::string out = "prefab \"" + std::string(prefab) + "\" > " + node.name;
  if (const kdl::Value* cls = node.property("class"); cls && cls->isString())
    for (const auto& w : words(cls->string)) out += "." + w;
  return out;
}

Documents Documents::compile(std::string_view source) {
  const content::DocumentPtr doc = content::lookupDocument(source);
  if (!doc->errors.empty()) {
    std::string joined;
    for (const auto& e : doc->errors) joined += (joined.empty() ? "" : "; ") + e.message;
    throw DeclError("KDL: " + joined + "; fix the syntax");
  }
  return fromNodes(doc->output);
}

Documents Documents::fromNodes(std::vector<kdl::Node> nodes) {
  Documents d;
  // The list is moved to its final place and made const before any pointer into it is taken, so
  // the stored addresses stay valid.
  auto owned = std::make_shared<const std::vector<kdl::Node>>(std::move(nodes));
  d.nodes_ = owned;
  for (const kdl::Node& top : *owned) {
    if (top.name != "prefab")
      throw DeclError("KDL: top-level `" + top.name + "` isn't a prefab; wrap it in prefab \"name\" { ... }");
    if (top.values.empty() || !top.values[0].isString() || top.values[0].string.empty())
      throw DeclError("KDL: a prefab has no name; write prefab \"name\" { ... }");
    const std::string& name = top.values[0].string;
    for (const auto& child : top.children) check(name, child);
    // A repeated prefab name is listed once, at its first position, but the last definition wins.
    if (!d.prefabs_.count(name)) d.names_.push_back(name);
    d.prefabs_[name] = &top.children;
  }
  return d;
}

// Gives null for an unknown name; otherwise the pointer leads into the shared node list and must
// not outlive it.
const std::vector<kdl::Node>* Documents::prefab(std::string_view name) const {
  auto it = prefabs_.find(name);
  return it == prefabs_.end() ? nullptr : it->second;
}

}  // namespace jamboree::decl
