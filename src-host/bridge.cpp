/*
 * Builds the script that gives the page its way to call the host, together with the hash that
 * identifies that exact source. The key is written into the text first and the finished text is
 * hashed last, so a new key means a new hash.
 */
#include "bridge.hpp"

#include "random.hpp"

#include <glib.h>

namespace jamboree::host {

std::string makeLaunchKey() { return hex(randomBytes(32)); }

std::string sha256Source(const std::string& text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  // length goes in as the buffer's room and comes out as the bytes written. The digest is raw
  // bytes: 32 of them become 44 base64 characters.
  std::string digest(32, '\0');
  gsize length = digest.size();
  g_checksum_get_digest(checksum, reinterpret_cast<guint8*>(digest.data()), &length);
  g_checksum_free(checksum);
  digest.resize(length);
  return "sha256-" + base64(digest);
}

// The key lands between single quotes unescaped, so it must hold no quote, backslash or line
// break; hex digits meet that.
Bridge makeBridge(const std::string& key) {
  Bridge bridge;
  bridge.key = key;
  // The key lives only in this closure: invoke's own source names the
  // variable, not its value, so page scripts cannot read it back.
  bridge.script =
      "(() => {\n"
      "  'use strict';\n"
      "  const key = '" + key + "';\n"
      "  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers." +
      std::string(kMessageHandlerName) + ";\n"
      "  if (!handler) return;\n"
      "  const post = handler.postMessage.bind(handler);\n"
      "  const invoke = (command, args) => {\n"
      "    try {\n"
      "      const record = args === undefined ? {} : JSON.parse(JSON.stringify(args));\n"
      "      return Promise.resolve(post({ key, command: String(command), args: record }))\n"
      "        .then((answer) => (answer === undefined || answer === '' ? null : JSON.parse(answer)));\n"
      "    } catch (error) {\n"
      "      return Promise.reject(error);\n"
      "    }\n"
      "  };\n"
      "  Object.defineProperty(window, 'hostBridge', {\n"
      "    value: Object.freeze({ invoke }), writable: false, configurable: false, enumerable: false,\n"
      "  });\n"
      "})();\n";
  bridge.scriptHash = sha256Source(bridge.script);
  return bridge;
}

}  // namespace jamboree::host
