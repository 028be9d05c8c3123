// The game module's entry point on the web: the boot module loads this
// module and calls start() with its boot handle (client_start.js).
#include <emscripten/emscripten.h>

#include <exception>

#include "content/catalog.hpp"
#include "platform/web/page.hpp"
#include "view/art_sheet_entry.hpp"
#include "view/web_entry.hpp"

namespace {
jamboree::view::WebClient g_game;
}

extern "C" EMSCRIPTEN_KEEPALIVE int jamboree_start() {
  if (g_game.client) return 0;  // the client starts once per page load
  try {
    // Every content record is built and checked before anything else; a
    // problem stops the start with all of the failing document's messages.
    jamboree::content::gameContent();
    if (jamboree::view::artSheetWanted()) {
      // The art contact sheet instead of the game (a page for judging the art).
      g_game = jamboree::view::makeWebClient(jamboree::view::artSheetSet());
      jamboree::view::startArtSheet(g_game);
      return 0;
    }
    g_game = jamboree::view::makeWebClient();
    g_game.client->start(jamboree::view::webBootHooks());
    return 0;
  } catch (const std::exception& e) {
    // The boot cover stays up; the message names the problem and its fix.
    jamboree::platform::web::logError(e.what());
    return 1;
  }
}
