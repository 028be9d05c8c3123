// Screen documents: KDL documents of prefabs, checked when they are compiled.
//
//   prefab "btn" { button class="shared-btn" tap="tap" { text class="shared-btn-label" bind="label" } }
//
// A screen compiles the shared document followed by its own; a later prefab
// of the same name replaces the earlier one.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/kdl/kdl.hpp"

namespace jamboree::decl {

class Documents {
 public:
  // From the content registry (several keys laid end to end concatenate);
  // throws DeclError for syntax faults, a top level that isn't prefabs, an
  // unknown element or attribute, or children where none may be.
  static Documents compile(std::string_view source);
  // From nodes already parsed (the same checks).
  static Documents fromNodes(std::vector<kdl::Node> nodes);

  // The top-level nodes of a prefab, or null.
  const std::vector<kdl::Node>* prefab(std::string_view name) const;
  // Every prefab name, in the order first defined.
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::shared_ptr<const std::vector<kdl::Node>> nodes_;
  std::map<std::string, const std::vector<kdl::Node>*, std::less<>> prefabs_;
  std::vector<std::string> names_;
};

// How messages name a node: prefab "btn" > button.shared-btn
std::string whereOf(std::string_view prefab, const kdl::Node& node);

}  // namespace jamboree::decl
