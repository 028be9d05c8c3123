/*
 * Fills one options struct with the callbacks through which a screen's UI reaches the client for
 * pictures, viewport, log and tap sounds. The callbacks keep plain pointers to the client, the
 * faces and the silhouettes, so these must outlive any UI that uses the options. Size, touch and
 * bleed are read on each call, so a changed design space is picked up without building the options
 * again.
 */
#include "screens/shared/host.hpp"

#include "decl/css/tokens.hpp"

namespace jamboree::screens {

decl::ScreenUiOptions screenUiOptions(view::Client& client, bool top, BitmapFaces* faces,
                                      view::Silhouettes* silhouettes) {
  decl::ScreenUiOptions s;
  s.top = top;
  s.sharedDocument = kSharedDocument;
  s.sharedSheet = std::string(css::sharedSheetText());
  decl::UiOptions& o = s.ui;
  view::Client* c = &client;
  o.raster = &client.renderer().text();
  o.texture = [c](const std::string& name) { return c->art().picture(name); };
  o.viewport = [c] {
    const view::DesignSpace& d = c->design();
    decl::Viewport v;
    v.width = d.width;
    v.height = d.height;
    v.touch = d.touch;
    v.bleed = d.bleed;
    return v;
  };
  o.log = [c](const std::vector<std::string>& parts) {
    // An empty list has no front to pass on; otherwise the first part goes as the log's second
    // argument and the rest as its parts.
    if (parts.empty()) return;
    c->logScene(std::vector<std::string>(parts.begin() + 1, parts.end()), parts.front());
  };
  o.error = [c](const std::string& message) { c->logScene({"RELOAD", message}, "UI"); };
  // Every tap sounds: the node's own tap sound, or the plain one.
  o.onTap = [c](const std::string& sound) {
    if (c->hasSound()) c->sound().play(sound.empty() || sound == "none" ? "tap" : sound);
  };
  if (faces) o.bitmapFont = [faces](const decl::BitmapRequest& r) { return faces->request(r); };
  if (silhouettes)
    o.silhouette = [c, silhouettes](const std::string& name, std::uint32_t colour) {
      return silhouettes->get(name, c->art().picture(name), colour);
    };
  return s;
}

}  // namespace jamboree::screens
