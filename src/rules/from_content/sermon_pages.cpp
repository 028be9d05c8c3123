/*
 * Copies the church pages into a plain list, keeping the order in which the table yields them.
 */
#include "rules/from_content/sermon_pages.hpp"

namespace jamboree::rules {

std::vector<SermonPage> sermonPagesFromContent(const content::Content& content) {
  std::vector<SermonPage> pages;
  for (const auto& [id, page] : content.churchPages) pages.push_back({page->id, page->text, page->always});
  return pages;
}

}  // namespace jamboree::rules
