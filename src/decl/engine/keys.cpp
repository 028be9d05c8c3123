/*
 * Classifies key events and applies them to the focus ring and the scroll containers. An event's
 * code is preferred, with its key text used when the code is empty. handleScreenKey takes
 * directions and paging first so that they repeat while held, then drops repeats before Escape,
 * confirm and Tab.
 */
#include "decl/engine/keys.hpp"

namespace jamboree::decl {

std::optional<Direction> keyDirection(const platform::KeyEvent& e) {
  const std::string& c = e.code.empty() ? e.key : e.code;
  if (c == "ArrowRight" || c == "KeyD") return Direction::right;
  if (c == "ArrowLeft" || c == "KeyA" || c == "Backspace") return Direction::left;
  if (c == "ArrowUp" || c == "KeyW") return Direction::up;
  if (c == "ArrowDown" || c == "KeyS") return Direction::down;
  return std::nullopt;
}

bool isConfirmKey(const platform::KeyEvent& e) {
  const std::string& c = e.code.empty() ? e.key : e.code;
  // The key text is tested as well, so a space typed under another code still confirms.
  return c == "Space" || c == "Enter" || c == "NumpadEnter" || e.key == " ";
}

bool handleScreenKey(const ScreenKeys& k, const platform::KeyEvent& e) {
  if (e.ctrl || e.meta || e.alt) return false;
  const std::string& c = e.code.empty() ? e.key : e.code;
  if (auto d = keyDirection(e)) return k.focus.move(d);
  if (c == "PageUp" || c == "PageDown") return k.screens.scrollPage(c == "PageUp" ? -1 : 1);
  if (e.repeat) return false;
  if (c == "Escape") {
    k.focus.clear();
    if (k.back) k.back();
    return true;
  }
  if (isConfirmKey(e)) {
    k.focus.activate();
    return true;
  }
  if (c == "Tab") return k.focus.step(e.shift ? -1 : 1);
  return false;
}

}  // namespace jamboree::decl
