/*
 * Turns a request path into a response from the file table. The path is normalized, tried against
 * a short list of keys, and the entry found is decompressed and typed by its key. HTML then gets
 * one nonce written both into its text and into its policy; the two must match or the page's own
 * style block is refused. Failures come back as a status with a plain-text body, not as
 * exceptions, though drawing a nonce can still throw.
 */
#include "serving.hpp"

#include "random.hpp"

#include <array>

namespace jamboree::host {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text
// isn't replaced again. The searched text must not be empty, since that would match at every
// position.
std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
  std::size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
  return text;
}

}  // namespace

std::string contentSecurityPolicy(const PolicySources& sources) {
  // WebAssembly compiles, but no text is ever evaluated as script.
  std::string scriptSources = "'self' 'wasm-unsafe-eval'";
  // Hashes arrive without quotes and get them here, as the policy syntax demands; the IPC origin
  // below is a plain source and stays unquoted.
  for (const auto& hash : sources.scriptHashes) scriptSources += " '" + hash + "'";
  std::string styleSources = "'self' 'unsafe-inline'";
  // Browsers that know nonces ignore 'unsafe-inline' once a nonce is listed, so with a nonce set
  // only style blocks that carry it apply.
  if (!sources.styleNonce.empty()) styleSources += " 'nonce-" + sources.styleNonce + "'";
  std::string connectSources = "'self' data: ipc:";
  if (!sources.ipcOrigin.empty()) connectSources += " " + sources.ipcOrigin;
  return "default-src 'self'; "
         "img-src 'self' data: blob:; "
         "style-src " + styleSources + "; "
         "font-src 'self'; "
         "media-src 'self' blob: data:; "
         "script-src " + scriptSources + "; "
         "worker-src 'self' blob:; "
         "connect-src " + connectSources;
}

std::string normalizeRequestPath(std::string_view path) {
  // Done before decoding, so an escaped slash at the end ("a%2F") survives as part of the name.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded;
  decoded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Needs two more characters after the percent sign, so "a%2" stays as written. Decoded output
    // isn't scanned again: "%2520" becomes "%20", not a space.
    if (path[i] == '%' && i + 2 < path.size()) {
      const int high = hexValue(path[i + 1]), low = hexValue(path[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(path[i]);
  }
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string_view contentTypeFor(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // A dot in a directory name is no extension: "/v1.2/readme" has its last dot before its last
  // slash.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "application/octet-stream";
  const std::string_view ext = key.substr(dot + 1);
  struct Type { std::string_view ext, type; };
  static constexpr std::array<Type, 14> types{{
      {"webp", "image/webp"},        {"png", "image/png"},
      {"mp3", "audio/mpeg"},         {"wav", "audio/wav"},
      {"js", "text/javascript"},     {"mjs", "text/javascript"},
      {"css", "text/css"},           {"json", "application/json"},
      {"html", "text/html"},         {"webmanifest", "application/manifest+json"},
      {"woff2", "font/woff2"},       {"wasm", "application/wasm"},
      {"ogg", "audio/ogg"},          {"txt", "text/plain; charset=utf-8"},
  }};
  // The comparison is case-sensitive. The views returned point at string literals, so they outlive
  // the key passed in.
  for (const auto& type : types)
    if (type.ext == ext) return type.type;
  return "application/octet-stream";
}

ServedFile serveRequest(const FileTable& table, std::string_view path, const ServeSettings& settings) {
  const std::string name = normalizeRequestPath(path);
  ServedFile served;
  // The order decides: "about" tries "/about", "/about.html", "/about/index.html" and last
  // "/index.html". An unknown path, even one for an image, therefore gets the entry page with
  // status 200.
  const std::string candidates[] = {"/" + name, "/" + name + ".html", "/" + name + "/index.html", "/index.html"};
  std::optional<FileTableEntry> entry;
  for (const auto& candidate : candidates) {
    // "/" + "" never happens: an empty name became "index.html" above.
    if ((entry = table.find(candidate))) {
      served.key = candidate;
      break;
    }
  }
  // Reached only when the table lacks even "/index.html", since that is the last candidate.
  if (!entry) {
    served.status = 404;
    served.error = "asset not found: index.html";
    served.contentType = "text/plain; charset=utf-8";
    served.body = served.error;
    return served;
  }
  auto bytes = FileTable::decompress(*entry);
  if (!bytes) {
    served.status = 500;
    served.error = "damaged file table entry: " + served.key;
    served.contentType = "text/plain; charset=utf-8";
    served.body = served.error;
    return served;
  }
  served.body = std::move(*bytes);
  // Typed by the key found, not the path asked for, so "/about" served from "/about.html" is
  // text/html.
  served.contentType = std::string(contentTypeFor(served.key));
  if (endsWith(served.key, ".html")) {
    PolicySources sources;
    // Drawn once per HTML response and used twice below; a second draw would give the page and its
    // policy different values.
    sources.styleNonce = settings.makeNonce ? settings.makeNonce() : makeStyleNonce();
    sources.scriptHashes = settings.scriptHashes;
    sources.ipcOrigin = settings.ipcOrigin;
    served.body = replaceAll(std::move(served.body), kStyleNoncePlaceholder, sources.styleNonce);
    served.contentSecurityPolicy = contentSecurityPolicy(sources);
  }
  return served;
}

std::string makeStyleNonce() { return base64(randomBytes(16)); }

}  // namespace jamboree::host
