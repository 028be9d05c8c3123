/*
 * Turns a prefab name with its bindings and slots into a tree of elements. run() finds the
 * prefab's nodes, and build() makes an element from each, resolving its bound names, classes and
 * handlers. It then descends into the node's own children, or calls run() again for each Use
 * passed to its slot. A missing prefab, slot or needed binding throws DeclError, so the caller
 * gets the whole tree or nothing.
 */
#include "decl/engine/instantiate.hpp"

#include "decl/css/error.hpp"
#include "decl/engine/elements.hpp"
#include "decl/engine/error.hpp"

namespace jamboree::decl {
namespace {

// Appends to out, so fixed and bound classes can be gathered in one list; repeated blanks give no
// empty words.
void splitWords(std::string_view text, std::vector<std::string>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n') ++j;
    if (j > i) out.emplace_back(text.substr(i, j - i));
    i = j;
  }
}

Value literal(const kdl::Value& v) {
  switch (v.kind) {
    case kdl::Value::Kind::String: return Value(v.string);
    case kdl::Value::Kind::Number: return Value(v.number);
    case kdl::Value::Kind::Boolean: return Value(v.boolean);
    case kdl::Value::Kind::Null: return Value();
  }
  return Value();
}

struct Instancer {
  const Documents& docs;

  std::vector<Element> run(const Use& u) {
    const auto* nodes = docs.prefab(u.prefab);
    if (!nodes) {
      const std::string near = css::nearName(u.prefab, docs.names());
      std::string all;
      for (const auto& n : docs.names()) all += (all.empty() ? "" : ", ") + n;
      throw DeclError("use('" + u.prefab + "'): no prefab \"" + u.prefab + "\"; " +
                      (near.empty() ? "defined: " + all : "did you mean `" + near + "`?"));
    }
    std::vector<Element> out;
    for (std::size_t i = 0; i < nodes->size(); ++i) build((*nodes)[i], i, u, out);
    // Replaces the keys build() gave the top-level elements: prefab "row" with key "7" becomes
    // "row:7", which tells repeated uses of one prefab apart.
    if (auto it = u.bindings.find("key"); it != u.bindings.end())
      for (auto& e : out) e.key = u.prefab + ":" + it->second.str();
    return out;
  }

  // Only an absent name throws; a binding that is present but holds no value is returned as it is.
  // The returned reference points into u, so u must outlive its use.
  const Value& need(const Use& u, const kdl::Node& n, const std::string& name) {
    if (auto it = u.bindings.find(name); it != u.bindings.end()) return it->second;
    std::vector<std::string> have;
    for (const auto& [k, v] : u.bindings) have.push_back(k);
    const std::string near = css::nearName(name, have);
    const std::string where = whereOf(u.prefab, n);
    if (!near.empty())
      throw DeclError(where + ": no binding `" + name + "`; got `" + near + "` \u2014 rename it to `" + name +
                      "`, or pass `" + name + "` in use('" + u.prefab + "', \u2026), or `" + name +
                      ": undefined` if it's optional");
    throw DeclError(where + ": no binding `" + name + "`; pass `" + name + "` in use('" + u.prefab +
                    "', \u2026), or `" + name + ": undefined` if it's optional");
  }

  // An attribute's value: through its binding when annotated (bind).
  Value attr(const Use& u, const kdl::Node& n, const kdl::Property& p) {
    if (p.value.type && *p.value.type == "bind") return need(u, n, p.value.isString() ? p.value.string : "");
    return literal(p.value);
  }

  // Gives null both when the attribute is absent and when its binding isn't a handler; a name with
  // no binding at all still throws through need().
  Handler handlerOf(const Use& u, const kdl::Node& n, const char* attribute) {
    const kdl::Value* v = n.property(attribute);
    if (!v) return nullptr;
    const Value& b = need(u, n, v->isString() ? v->string : "");
    return b.isHandler() ? b.fn() : nullptr;
  }

  void build(const kdl::Node& n, std::size_t index, const Use& u, std::vector<Element>& out) {
    // A node whose condition fails is left out with its whole subtree, so the bindings used inside
    // it aren't needed. With "!open", a truthy open equals negate and the node is skipped.
    if (const kdl::Value* cond = n.property("if")) {
      std::string name = cond->isString() ? cond->string : "";
      bool negate = !name.empty() && name[0] == '!';
      if (negate) name.erase(0, 1);
      if (truthy(u.bindings, name) == negate) return;
    }
    Element e;
    e.type = n.name;
    const bool builtIn = isBuiltIn(n.name);
    if (n.name == "text" || n.name == "sprite") {
      if (const kdl::Value* b = n.property("bind")) e.text = need(u, n, b->isString() ? b->string : "").str();
      else if (!n.values.empty()) e.text = literal(n.values[0]).str();
    }
    // A sprite without a texture attribute uses its text as the texture, so the text has to be
    // resolved first.
    if (const kdl::Value* t = n.property("texture"); t && t->isString()) e.texture = t->string;
    else if (n.name == "sprite") e.texture = e.text;
    if (const kdl::Value* c = n.property("class"); c && c->isString()) splitWords(c->string, e.classes);
    if (const kdl::Value* bc = n.property("bind-class")) {
      const Value& v = need(u, n, bc->isString() ? bc->string : "");
      if (!v.isNone()) splitWords(v.str(), e.classes);
    }
    // The index counts the nodes in the document, not the elements built, so a sibling left out by
    // its condition doesn't shift the keys after it. It is set before the loop so that an explicit
    // key can replace it.
    e.key = n.name + std::to_string(index);
    for (const auto& p : n.properties) {
      if (p.key == "key") e.key = attr(u, n, p).str();
      else if (p.key == "replay") e.replay = attr(u, n, p).str();
      else if (p.key == "style") {
        Value v = attr(u, n, p);
        if (!v.isNone()) e.style = v.str();
      } else if (!builtIn && !isReserved(p.key)) e.props[p.key] = attr(u, n, p);
    }
    e.handlers = {handlerOf(u, n, "tap"), handlerOf(u, n, "hover"), handlerOf(u, n, "hold"),
                  handlerOf(u, n, "slide"), handlerOf(u, n, "swipe")};
    // A slot takes the place of the node's own children. An empty list is valid and gives none,
    // but a slot that wasn't passed is an error.
    if (const kdl::Value* s = n.property("slot")) {
      const std::string slot = s->isString() ? s->string : "";
      auto it = u.slots.find(slot);
      if (it == u.slots.end())
        throw DeclError(whereOf(u.prefab, n) + ": no slot `" + slot + "`; pass slots." + slot + " in use('" +
                        u.prefab + "', \u2026, { " + slot + ": [...] }), [] for none");
      for (const Use& child : it->second) {
        // One Use can yield several top-level elements; they are joined in order into a single
        // child list.
        auto made = run(child);
        for (auto& m : made) e.children.push_back(std::move(m));
      }
    } else {
      for (std::size_t i = 0; i < n.children.size(); ++i) build(n.children[i], i, u, e.children);
    }
    out.push_back(std::move(e));
  }
};

}  // namespace

std::vector<Element> instantiate(const Documents& docs, const Use& u) { return Instancer{docs}.run(u); }

}  // namespace jamboree::decl
