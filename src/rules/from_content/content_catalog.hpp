// The rules' catalog built from the loaded content records.
#pragma once

#include "content/content.hpp"
#include "rules/catalog.hpp"

namespace jamboree::rules {

CatalogPtr catalogFromContent(std::shared_ptr<const content::Content> content);

}  // namespace jamboree::rules
