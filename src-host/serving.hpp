// How the host answers the web view's requests from the file table: which
// entry a path resolves to, the content type by extension, and, for HTML
// documents, a fresh style nonce and the Content-Security-Policy header.
#pragma once

#include "file_table.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace jamboree::host {

// The placeholder the entry page carries in its style block's nonce attribute.
inline constexpr std::string_view kStyleNoncePlaceholder = "__HOST_STYLE_NONCE__";

struct PolicySources {
  std::string styleNonce;                 // fresh per response
  std::vector<std::string> scriptHashes;  // "sha256-..." of the host's injected scripts
  std::string ipcOrigin;                  // the host's local IPC origin
};

// The policy's directives, in their fixed order.
std::string contentSecurityPolicy(const PolicySources& sources);

// "/assets/a%20b.js/" -> "assets/a b.js": one trailing slash dropped, percent
// escapes decoded (a malformed escape stays as written), the leading slash
// dropped; an empty path becomes "index.html".
std::string normalizeRequestPath(std::string_view path);

// The content type for a table key, chosen by its extension.
std::string_view contentTypeFor(std::string_view key);

struct ServedFile {
  int status = 200;
  std::string key;  // the table key served, "/index.html" for the fallback
  std::string contentType;
  std::string body;
  std::string contentSecurityPolicy;  // set for HTML documents only
  std::string error;                  // set when status is not 200
};

struct ServeSettings {
  std::vector<std::string> scriptHashes;
  std::string ipcOrigin;
  std::function<std::string()> makeNonce;  // a fresh random nonce per call
};

// Resolves the path (itself, + ".html", + "/index.html", then the entry page),
// decompresses the entry and, for HTML, puts in the nonce and the policy.
ServedFile serveRequest(const FileTable& table, std::string_view path, const ServeSettings& settings);

// A random nonce: 16 bytes from the system's generator, base64-encoded.
std::string makeStyleNonce();

}  // namespace jamboree::host
