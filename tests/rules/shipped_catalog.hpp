// The rules' catalog of the game's own content documents, loaded once.
#pragma once

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "rules/from_content/content_catalog.hpp"

namespace jamboree::rules::testing {

inline CatalogPtr shippedCatalog() {
  static CatalogPtr catalog = [] {
    content::clearRegistry();
    content::registerEmbeddedDocuments();
    return catalogFromContent(content::loadContent());
  }();
  return catalog;
}

}  // namespace jamboree::rules::testing
