// The preacher's pages from the loaded church document, in document order.
#pragma once

#include <vector>

#include "content/content.hpp"
#include "rules/church/sermon.hpp"

namespace jamboree::rules {

std::vector<SermonPage> sermonPagesFromContent(const content::Content& content);

}  // namespace jamboree::rules
