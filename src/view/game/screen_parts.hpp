// What the game's screens share: pictures from the art store (a missing one
// logged once and drawn as nothing), the focus ring's options, and the JSON
// the browser tests read.
#pragma once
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

}  // namespace jamboree::view
