// The key map's screen part: outside fights, bonuses, the prize opener and
// the card picker, keys move and step the focus ring, page the scroll
// containers, activate the focus and go back. Keys held with Ctrl, Meta or
// Alt are ignored.
#pragma once
#include <functional>

#include "decl/engine/focus.hpp"
#include "platform/platform.hpp"

namespace jamboree::decl {

// A direction key's direction (arrows, WASD, Backspace for left), or none.
std::optional<Direction> keyDirection(const platform::KeyEvent& e);
bool isConfirmKey(const platform::KeyEvent& e);

struct ScreenKeys {
  FocusRing& focus;
  ScreenUis& screens;
  std::function<void()> back;  // Escape: close the open panel or step back
};

// Handles one key in the screens context; true when it was used.
bool handleScreenKey(const ScreenKeys& k, const platform::KeyEvent& e);

}  // namespace jamboree::decl
