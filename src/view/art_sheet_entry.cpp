/*
 * Starts the client and, once it runs, asks the art store for the "sheet" scene; when that load
 * succeeds, builds one tall node, puts it on the top layer and publishes its size to the page's
 * JavaScript. Scrolling then moves that node and redraws. The client, the node and its height sit
 * in file globals because the exported C functions called from JavaScript carry no context.
 */
#include "view/art_sheet_entry.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>

#include "platform/web/page.hpp"
#include "view/contact_sheet.hpp"

namespace jamboree::view {

namespace {

WebClient* g_client = nullptr;
std::shared_ptr<render::Node> g_sheet;
float g_height = 0;

void scrollTo(float y) {
  if (!g_sheet || !g_client) return;
  float visible = g_client->client->design().height;
  // Clamps so that neither end scrolls past the view: height 3000 with 800 visible turns a request
  // for 2500 into y = -2200. A sheet shorter than the view stays at 0.
  g_sheet->y = -std::max(0.f, std::min(y, g_height - visible));
  g_client->client->loop().resetActivity();
  g_client->client->draw();
}

}  // namespace

const char* sheetState() {
  // Static, so the returned pointer stays valid until the next call overwrites the text.
  static std::string out;
  if (!g_client || !g_sheet) return "{}";
  auto& client = *g_client->client;
  const auto& stats = client.renderer().stats();
  out = "{\"pages\":" + std::to_string(client.art().loadedPages().size()) + ",\"y\":" + std::to_string(g_sheet->y) +
        ",\"drawCalls\":" + std::to_string(stats.drawCalls) + ",\"vertices\":" + std::to_string(stats.vertices) + "}";
  return out.c_str();
}

bool artSheetWanted() { return platform::web::queryParameter("sheet") == "art"; }

std::string artSheetSet() { return platform::web::queryParameter("set"); }

void startArtSheet(WebClient& w) {
  // Kept by address, here and in the callbacks, so the caller must keep `w` alive.
  g_client = &w;
  w.client->start(webBootHooks(), [&w] {
    auto& client = *w.client;
    client.art().loadSceneArt("sheet", false, false, [&w](const std::string& error) {
      if (!error.empty()) {
        platform::web::logError("art sheet: " + error);
        return;
      }
      auto& client = *w.client;
      auto* set = client.art().set();
      auto sheet = buildContactSheet(client.art(), *set, w.platform->text(), client.design().width);
      g_sheet = sheet.node;
      g_height = sheet.height;
      client.layer(Layer::top).addChild(g_sheet);
      client.draw();
      const std::string artSet = client.art().artSetText();
      EM_ASM({
        // The sizes are floats: six digits say them as they were meant.
        globalThis.artSheet = ({built: true, width: +$0.toPrecision(6), height: +$1.toPrecision(6), pictures: $2,
                                set: UTF8ToString($3)});
      }, sheet.width, sheet.height, sheet.pictures, artSet.c_str());
      // Installed only now, when the node and its height are set.
      EM_ASM({
        globalThis.artSheetScroll = (y) => Module['_jamboree_sheet_scroll'](y);
        globalThis.artSheetState = () => JSON.parse(UTF8ToString(Module['_jamboree_sheet_state']()));
        let at = 0;
        addEventListener('wheel', (e) => {
          at = Math.max(0, at + e.deltaY);
          Module['_jamboree_sheet_scroll'](at);
        }, {passive: true});
      });
    });
  });
}

}  // namespace jamboree::view

extern "C" EMSCRIPTEN_KEEPALIVE void jamboree_sheet_scroll(float y) { jamboree::view::scrollTo(y); }

// What the browser tests wait on before a screenshot: the pages in and the
// sheet's place and last drawing holding still.
extern "C" EMSCRIPTEN_KEEPALIVE const char* jamboree_sheet_state() { return jamboree::view::sheetState(); }
