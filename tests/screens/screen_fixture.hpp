// The game's own content for the screens' update functions, loaded once, and
// small readers of the `use` trees they give.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "decl/engine/use.hpp"
#include "rules/from_content/content_catalog.hpp"

namespace jamboree::screens::testing {

// Loads the embedded content on the first call and hands the same object to later callers; the
// catalog is built once on top of it. The readers below turn a missing binding, handler or keyed
// item into a test failure, while a missing slot throws from at().
inline const content::Content& shippedContent() {
  static std::shared_ptr<const content::Content> content = [] {
    content::clearRegistry();
    content::registerEmbeddedDocuments();
    return content::loadContent();
  }();
  return *content;
}

inline rules::CatalogPtr shippedCatalog() {
  // The empty deleter keeps this pointer from freeing content that the static in shippedContent
  // owns.
  static rules::CatalogPtr catalog = rules::catalogFromContent(
      std::shared_ptr<const content::Content>(&shippedContent(), [](const content::Content*) {}));
  return catalog;
}

inline std::string text(const decl::Use& u, const std::string& name) {
  auto it = u.bindings.find(name);
  if (it == u.bindings.end()) {
    ADD_FAILURE() << u.prefab << " has no binding " << name;
    return "";
  }
  return it->second.str();
}

inline bool flag(const decl::Use& u, const std::string& name) { return decl::truthy(u.bindings, name); }

inline const decl::Handler* tapOf(const decl::Use& u, const std::string& name) {
  auto it = u.bindings.find(name);
  return it != u.bindings.end() && it->second.isHandler() ? &it->second.fn() : nullptr;
}

// ASSERT_NE leaves only this function, so the calling test carries on after a missing handler.
inline void tap(const decl::Use& u, const std::string& name) {
  const decl::Handler* h = tapOf(u, name);
  ASSERT_NE(h, nullptr) << u.prefab << " has no handler " << name;
  (**h)(decl::Gesture{});
}

inline const decl::Use& slotItem(const decl::Use& u, const std::string& slot, const std::string& key) {
  // Static, so the reference returned after a failed search stays valid.
  static const decl::Use missing;
  for (const decl::Use& item : u.slots.at(slot))
    if (text(item, "key") == key) return item;
  ADD_FAILURE() << "no " << key << " in " << slot;
  return missing;
}

}  // namespace jamboree::screens::testing
