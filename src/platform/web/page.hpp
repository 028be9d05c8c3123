// Small page services of the web backend used by the client's entry.
#pragma once
#include <functional>
#include <string>

namespace jamboree::platform::web {

// A query parameter of the page's address ("" when absent).
std::string queryParameter(const std::string& name);
// Shows or hides the art-retry button; a tap calls retry once.
void retryButton(bool show, std::function<void()> retry);
void logError(const std::string& message);

}  // namespace jamboree::platform::web
