/*
 * Holds the plumbing that a game screen's document needs: picture lookup, focus ring options and
 * JSON for the state report. The ScreenDocument constructor wires a document's textures to the art
 * store and puts the ring on a layer above it. On each frame, tick moves the transitions and then
 * the ring, and focusJson reports where both stand. The callbacks keep references to the context
 * and the client, so both must outlive the document.
 */
#include "view/game/screen_parts.hpp"

#include <set>

#include "platform/json_text.hpp"
#include "screens/shared/host.hpp"

namespace jamboree::view {

// A failed lookup yields a zero-size texture, so one absent picture does not stop the rest of the
// screen from being built.
render::TextureRef screenPicture(const ScreenContext& c, const std::string& name) {
  try {
    return c.client.art().picture(name);
  } catch (const std::exception&) {
    // A picture the atlas lacks is a build fault: say so once, draw nothing.
    static std::set<std::string> warned;
    // insert reports true only for a name not yet in the set. The set is static, so a repeat stays
    // quiet even when another screen asks.
    if (warned.insert(name).second) c.client.logScene({"SCREEN", "MISSING PICTURE", name}, "UI");
    return std::make_shared<render::Texture>(0.0f, 0.0f);
  }
}

decl::FocusOptions focusOptions(Client& client, bool steady) {
  decl::FocusOptions fo;
  Client* c = &client;
  fo.hitTest = [c](float x, float y) { return c->events().hitTest(x, y); };
  // Worked out at each call rather than stored, so the ring follows a changed stage transform or
  // visible area.
  fo.screen = [c] { return c->stage().worldTransform().applyRect(c->design().visible()); };
  if (steady) fo.steady = [] { return true; };
  return fo;
}

std::string jsonText(const std::string& s) { return platform::jsonString(s); }

std::string targetsJson(decl::ScreenUis& screens) {
  std::string out = "[";
  bool first = true;
  for (const decl::Target& t : screens.targets()) {
    out += first ? "" : ",";
    first = false;
    const render::Rect& b = t.box;  // already on screen
    out += "{\"id\":" + platform::jsonString(t.id) + ",\"x\":" + std::to_string(b.x) + ",\"y\":" + std::to_string(b.y) +
           ",\"w\":" + std::to_string(b.width) + ",\"h\":" + std::to_string(b.height) + "}";
  }
  return out + "]";
}

ScreenDocument::ScreenDocument(const ScreenContext& c, const char* name, const char* source, const char* sheet,
                               bool steadyFocus) {
  decl::ScreenUiOptions uo = screens::screenUiOptions(c.client);
  uo.ui.texture = [&c](const std::string& picture) { return screenPicture(c, picture); };
  ui = std::make_unique<decl::ScreenUi>(screens, name, source, sheet, c.client.layer(Layer::ui), uo);
  focus = std::make_unique<decl::FocusRing>(screens, c.client.layer(Layer::top), focusOptions(c.client, steadyFocus));
}

decl::ScreenUis::Tick ScreenDocument::tick(const ScreenContext& c, double dt) {
  auto t = screens.tick(dt);
  focus->frame(c.clock.time, dt);
  return t;
}

// Returns bare fields without braces; the caller puts them inside its own object.
std::string ScreenDocument::focusJson() {
  return "\"focus\":" + jsonText(focus->focused()) + ",\"targets\":" + targetsJson(screens);
}

}  // namespace jamboree::view
