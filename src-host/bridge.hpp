// The script the host injects into its own page before any page script runs:
// it defines `hostBridge` with one invoke(command, args) that posts the call,
// with this launch's key, to the host's message handler.
#pragma once

#include <string>

namespace jamboree::host {

inline constexpr const char* kMessageHandlerName = "jamboreeHost";

struct Bridge {
  std::string key;         // fresh at each launch, never shown to page scripts
  std::string script;      // the injected source
  std::string scriptHash;  // "sha256-{base64}" for the page's script-src
};

// A bridge around the given key (tests pass their own; the host a random one).
Bridge makeBridge(const std::string& key);
// 32 random bytes, hex-encoded.
std::string makeLaunchKey();

std::string sha256Source(const std::string& text);

}  // namespace jamboree::host
