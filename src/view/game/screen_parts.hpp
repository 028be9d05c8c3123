// What the game's screens share: pictures from the art store (a missing one
// logged once and drawn as nothing), the focus ring's options, and the JSON
// the browser tests read.
#pragma once
#include <memory>
#include <string>

#include "decl/engine/focus.hpp"
#include "decl/engine/screen_ui.hpp"
#include "view/game/game_screen.hpp"

namespace jamboree::view {

render::TextureRef screenPicture(const ScreenContext& c, const std::string& name);

// `steady`: the ring does not pulse (the title and the gunslinger choice).
decl::FocusOptions focusOptions(Client& client, bool steady);

std::string jsonText(const std::string& s);
// Every focus target of the screen UIs, with its box on screen: [{"id", "x", "y", "w", "h"}...].
std::string targetsJson(decl::ScreenUis& screens);

// A screen's document on the UI layer, its pictures from the art store, with
// its focus ring on the top layer.
struct ScreenDocument {
  decl::ScreenUis screens;
  std::unique_ptr<decl::ScreenUi> ui;
  std::unique_ptr<decl::FocusRing> focus;

  // `c` must outlive the document (it is the screen's own context).
  ScreenDocument(const ScreenContext& c, const char* name, const char* source, const char* sheet, bool steadyFocus);
  // One step of the document's transitions and of the focus ring.
  decl::ScreenUis::Tick tick(const ScreenContext& c, double dt);
  // The state's shared fields: `"focus":…,"targets":[…]`.
  std::string focusJson();
};

}  // namespace jamboree::view
