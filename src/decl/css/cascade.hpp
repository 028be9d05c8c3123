// The cascade: a node's value for every registered property, from the rules
// that match it, its parent's values and its inline style.
#pragma once
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "decl/css/sheet.hpp"

namespace jamboree::css {

// A node's values, one per registered property, indexed by PropId.
struct Computed {
  std::vector<Value> values;

  const Value& operator[](PropId id) const { return values[id]; }
  Value& operator[](PropId id) { return values[id]; }
  std::size_t size() const { return values.size(); }
  double number(PropId id) const { return values[id].v[0]; }
  const std::string& keyword(PropId id) const { return values[id].text; }
};
bool operator==(const Computed& a, const Computed& b);

// The initial value of every property of a registry.
Computed initialValues(const Registry& props);

// A node's cascaded part before inherited copies: the declared (parsed) or
// initial value of every property, and which take the parent's value.
struct OwnStyle {
  std::vector<Value> values;
  std::vector<bool> fromParent;
};

// A node's inline `style`, parsed once per distinct text.
struct InlineStyle {
  std::vector<std::pair<PropId, Value>> values;
  std::vector<PropId> inherit;  // properties written `inherit`
};
using InlinePtr = std::shared_ptr<const InlineStyle>;

// Parses `style=` text with each property's parser: no var(), no max(), no
// keyword check. Cached by text. Throws SheetError
// "{nodePath}: unknown property `{name}` in style=; ..." or "bad colour: ...".
InlinePtr parseInlineStyle(std::string_view text, std::string_view nodePath, const Registry& props = registry());

// The own part of the node at the end of `path` (root first), cached in the
// sheet under a signature of every element's type and classes on the path.
std::shared_ptr<const OwnStyle> ownStyle(const Sheet& sheet, std::span<const Element> path);

// Styles the node at the end of `path`. `parent` is the parent's values
// (nullptr at the root, where inherited values are initial); the inline
// style, when given, is laid over the result. Throws SheetError for a value
// that can't be read ("bad colour: {value}").
Computed cascade(const Sheet& sheet, std::span<const Element> path, const Computed* parent,
                 const InlineStyle* inlineStyle = nullptr);

}  // namespace jamboree::css
