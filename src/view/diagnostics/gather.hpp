// Gathering the report in the running client: the page's facts are asked for
// asynchronously (the browser's hints, the storage estimate and the desktop
// host answer later), then the report is built and handed back on the
// client's thread. Web build only.
#pragma once

#include "report.hpp"

#include <functional>
#include <string>

namespace jamboree::diagnostics {

// Builds a fresh report; `done` runs once it is ready. A panel closed in the
// meantime simply ignores the result.
void gatherReport(std::function<void(Report)> done);

// Copies the text to the clipboard (the platform's clipboard, else a hidden
// text field selected and copied); `done` tells whether either way worked.
void copyText(const std::string& text, std::function<void(bool copied)> done);

}  // namespace jamboree::diagnostics
