// The host's context: everything built once before the window opens (the file
// table, the launch key and the bridge, the serving settings). It is built on
// a thread of its own with an 8 MiB stack while the main thread waits.
#pragma once

#include "bridge.hpp"
#include "file_table.hpp"
#include "serving.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace jamboree::host {

// The scheme and origin the host serves its page from, and the IPC origin
// named in the page's connect-src.
inline constexpr const char* kScheme = "jamboree";
inline constexpr const char* kEntryUri = "jamboree://app/index.html";
inline constexpr const char* kIpcOrigin = "ipc://localhost";

struct HostContext {
  FileTable table;
  Bridge bridge;
  ServeSettings serving;
};

// Builds the context from a packed table; gives nothing and the reason on failure.
std::optional<HostContext> buildContext(std::string_view tableBlob, std::string* error);

inline constexpr std::size_t kContextStackBytes = 8u * 1024u * 1024u;

// Runs work on a new thread with an 8 MiB stack and waits for it; the calling
// thread runs `whileWaiting` first (a loop that answers signals meanwhile),
// when given. False when the thread cannot be made.
bool runOnContextThread(const std::function<void()>& work, const std::function<void()>& whileWaiting = {});

}  // namespace jamboree::host
