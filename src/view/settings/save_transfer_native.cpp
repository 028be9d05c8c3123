// Natively the game runs headless (tests and tools): no page to offer files
// from, choose them in, reload or open links from.
#include "view/settings/save_transfer.hpp"

namespace jamboree::view::save_transfer {

bool available() { return false; }
void offer(const std::string&, const std::string&) {}
void choose(std::function<void(std::string)>) {}
void reload() {}
void openLink(const std::string&) {}

}  // namespace jamboree::view::save_transfer
