/*
 * Works out an element's property values from sheet rules, its parent and its inline style.
 * ownStyle finds what the rules give a path and marks the properties to be taken from the parent;
 * since that does not depend on the parent's values, it can be cached per path. cascade then
 * copies the result, fills the marked properties and lays the inline style on top. Parents must be
 * computed before their children.
 */
#include "decl/css/cascade.hpp"

#include <algorithm>
#include <unordered_map>

#include "decl/css/error.hpp"
#include "decl/css/text.hpp"

namespace jamboree::css {

namespace {

std::string signature(const Sheet& sheet, std::span<const Element> path) {
  // A path might give "7/row big/label". The leading registry version keeps results from before a
  // registry change from being found again.
  std::string key = std::to_string(sheet.registry().version());
  for (const Element& e : path) {
    key += '/';
    key.append(e.type);
    for (auto& c : e.classes) {
      key += ' ';
      key += c;
    }
  }
  return key;
}

const Value& parsed(const Sheet& sheet, PropId id, const std::string& text) {
  // The property id is part of the key because the same text can parse differently for another
  // property.
  std::string key = std::to_string(id) + ":" + text;
  auto it = sheet.valueCache.find(key);
  if (it != sheet.valueCache.end()) return it->second;
  return sheet.valueCache.emplace(std::move(key), sheet.registry().parse(id, text)).first->second;
}

// The rules that may match an element: those keyed by its classes or type,
// and the universal ones, in cascade order.
void candidates(const Sheet& sheet, const Element& e, std::vector<int>& out) {
  out.clear();
  auto add = [&](const std::vector<int>* list) {
    if (list) out.insert(out.end(), list->begin(), list->end());
  };
  for (auto& c : e.classes) add(sheet.rulesKeyedBy(c));
  add(sheet.rulesKeyedBy("<" + std::string(e.type)));
  add(&sheet.universalRules());
  // Sorting by rule index brings the separate lists back into cascade order, and equal indices
  // become neighbours so that unique can drop a rule listed under several keys.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace

bool operator==(const Computed& a, const Computed& b) { return a.values == b.values; }

Computed initialValues(const Registry& props) {
  Computed out;
  out.values.reserve(props.size());
  for (PropId id = 0; id < props.size(); id++) out.values.push_back(props[id].initialValue);
  return out;
}

std::shared_ptr<const OwnStyle> ownStyle(const Sheet& sheet, std::span<const Element> path) {
  std::string key = signature(sheet, path);
  auto hit = sheet.ownCache.find(key);
  if (hit != sheet.ownCache.end()) return hit->second;

  const Registry& props = sheet.registry();
  std::vector<const std::string*> declared(props.size(), nullptr);
  std::vector<int> list;
  if (!path.empty()) candidates(sheet, path.back(), list);
  for (int index : list) {
    const Rule& rule = *sheet.rules()[index].rule;
    if (!matches(rule.chain, path)) continue;
    // Later rules overwrite earlier ones, so the last matching declaration wins. Only pointers to
    // the text are kept, and overridden values are never parsed.
    for (const Decl& d : rule.decls)
      if (d.prop < declared.size()) declared[d.prop] = &d.value;
  }
  auto own = std::make_shared<OwnStyle>();
  own->values.reserve(props.size());
  own->fromParent.resize(props.size());
  for (PropId id = 0; id < props.size(); id++) {
    const std::string* text = declared[id];
    if (text && *text != "inherit") {
      own->values.push_back(parsed(sheet, id, *text));
    } else {
      // The initial value fills the slot so that positions keep matching property ids, and it is
      // what remains when there is no parent. The mark is set for a written "inherit" as well as
      // for an undeclared property that inherits by default.
      own->values.push_back(props[id].initialValue);
      own->fromParent[id] = text != nullptr || props[id].inherit;
    }
  }
  // A long session with many distinct paths shouldn't grow without end.
  if (sheet.ownCache.size() >= 8192) sheet.ownCache.clear();
  // Clearing here is harmless to own, which holds copies of the parsed values, and callers keep
  // their results through shared pointers.
  if (sheet.valueCache.size() >= 8192) sheet.valueCache.clear();
  sheet.ownCache.emplace(std::move(key), own);
  return own;
}

Computed cascade(const Sheet& sheet, std::span<const Element> path, const Computed* parent,
                 const InlineStyle* inlineStyle) {
  auto own = ownStyle(sheet, path);
  Computed out;
  // Copied because the cached style is shared by every element with the same path signature.
  out.values = own->values;
  if (parent) {
    // The size test covers a parent computed with fewer properties; the initial value then stays.
    for (PropId id = 0; id < out.values.size(); id++)
      if (own->fromParent[id] && id < parent->values.size()) out.values[id] = parent->values[id];
  }
  // Applied after the parent's values, so an inline declaration beats both the rules and
  // inheritance.
  if (inlineStyle) {
    for (auto& [id, value] : inlineStyle->values)
      if (id < out.values.size()) out.values[id] = value;
    for (PropId id : inlineStyle->inherit)
      if (id < out.values.size())
        out.values[id] = parent && id < parent->values.size() ? parent->values[id] : sheet.registry()[id].initialValue;
  }
  return out;
}

InlinePtr parseInlineStyle(std::string_view text, std::string_view nodePath, const Registry& props) {
  static std::unordered_map<std::string, InlinePtr> cache;
  // The cache is shared by all registries, so the key carries the registry's identity and version
  // as well as the text.
  std::string key = std::to_string(props.identity()) + ":" + std::to_string(props.version()) + ":";
  key.append(text);
  auto hit = cache.find(key);
  if (hit != cache.end()) return hit->second;

  auto style = std::make_shared<InlineStyle>();
  for (auto piece : splitTopLevel(text, ';')) {
    auto colon = piece.find(':');
    // Also passes over the empty piece that a closing semicolon may leave.
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(piece.substr(0, colon)), value = trim(piece.substr(colon + 1));
    int id = props.find(name);
    if (id < 0) {
      std::string near = nearName(name, props.names());
      // Thrown before anything is cached, so the same bad text fails on each call and names the
      // node at hand.
      throw SheetError(std::string(nodePath) + ": unknown property `" + std::string(name) + "` in style=; " +
                       (near.empty() ? "see PROPS in decl/css" : "did you mean `" + near + "`?"));
    }
    auto prop = static_cast<PropId>(id);
    // "inherit" is only noted, since the parent is not known here and the parsed style is shared
    // between nodes; cascade resolves it.
    if (value == "inherit") style->inherit.push_back(prop);
    else style->values.emplace_back(prop, props.parse(prop, value));
  }
  if (cache.size() >= 4096) cache.clear();
  cache.emplace(std::move(key), style);
  return style;
}

}  // namespace jamboree::css
