// Helpers for the sheet language's tests: a registry with the shared screen
// properties, errors as text, and nodes as paths of elements.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "decl/css/cascade.hpp"
#include "decl/css/error.hpp"
#include "decl/css/motion.hpp"
#include "decl/css/sheet.hpp"

namespace jamboree::css::testing {

inline const Registry& sharedRegistry() {
  static Registry props = [] {
    Registry r;
    defineSharedProps(r);
    return r;
  }();
  return props;
}

inline PropId prop(std::string_view name) { return static_cast<PropId>(sharedRegistry().find(name)); }

// The message of the SheetError `run` throws ("" when it throws none).
inline std::string errorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const SheetError& e) {
    return e.what();
  }
  return "";
}

inline SheetPtr sheet(std::string_view text, const Variables& host = {}) {
  return compileSheet(text, host, sharedRegistry());
}

// A node written "type.class.class" per level, root first: "panel.a button.b:pressed".
struct Path {
  std::vector<std::string> types;
  std::vector<std::vector<std::string>> classes;
  std::vector<Element> elements;

  explicit Path(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && text[i] == ' ') i++;
      std::size_t start = i;
      while (i < text.size() && text[i] != ' ') i++;
      if (i == start) break;
      std::string level(text.substr(start, i - start));
      std::size_t cut = level.find_first_of(".:");
      types.push_back(level.substr(0, cut));
      std::vector<std::string> list;
      while (cut != std::string::npos) {
        std::size_t nextCut = level.find_first_of(".:", cut + 1);
        std::string name = level.substr(cut + 1, nextCut == std::string::npos ? std::string::npos : nextCut - cut - 1);
        list.push_back(level[cut] == ':' ? ":" + name : name);
        cut = nextCut;
      }
      classes.push_back(list);
    }
    for (std::size_t k = 0; k < types.size(); k++) elements.push_back({types[k], classes[k]});
  }
  std::span<const Element> span() const { return elements; }
};

// Styles every level of a path from the root down and gives the last.
inline Computed styleOf(const Sheet& s, std::string_view pathText) {
  Path path(pathText);
  Computed parent;
  for (std::size_t k = 1; k <= path.elements.size(); k++) {
    Computed here = cascade(s, path.span().subspan(0, k), k > 1 ? &parent : nullptr);
    parent = std::move(here);
  }
  return parent;
}

}  // namespace jamboree::css::testing
