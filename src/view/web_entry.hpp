// Builds the client on the web platform from the build's atlas and the page's settings.
#pragma once
#include <memory>
#include <string>

#include "platform/web/web_platform.hpp"
#include "view/client/client.hpp"

namespace jamboree::view {

struct WebClient {
  std::unique_ptr<platform::web::WebPlatform> platform;
  std::unique_ptr<Client> client;
};

// Throws with a message naming the problem (look table, art, WebGL 2, settings).
// `artSet` picks an art set other than the build's own (the art contact sheet).
WebClient makeWebClient(const std::string& artSet = "");
BootHooks webBootHooks();

}  // namespace jamboree::view
