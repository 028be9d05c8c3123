/*
 * Sends a key press through an ordered chain of rules in handleKey, where the first match ends the
 * search. States that cover the whole game, from the failure cover to a waiting speech, are tested
 * before keyContext picks who owns the rest. After that, a key ends up in an action, the focus
 * ring or the scroll containers. A missing action still uses up its key, so nothing further down
 * reacts in its place.
 */
#include "decl/engine/key_map.hpp"

namespace jamboree::decl {
namespace {

// The result refers into the event, so it must not outlive it.
const std::string& codeOf(const platform::KeyEvent& e) { return e.code.empty() ? e.key : e.code; }

void call(const std::function<void()>& f) {
  if (f) f();
}
template <typename A>
void call(const std::function<void(A)>& f, A a) {
  if (f) f(a);
}

int forward(Direction d) { return d == Direction::right || d == Direction::down ? 1 : -1; }

// The fight's history has the keys to itself.
bool historyKey(const KeyMap& m, const platform::KeyEvent& e) {
  const KeyActions& a = m.actions;
  const std::string& c = codeOf(e);
  if (auto d = keyDirection(e)) call(a.historyTurn, forward(*d));
  else if (c == "Escape") call(a.historyBack);
  else if (isConfirmKey(e)) call(a.historyClose);
  else if (c == "Tab") call(a.historyPlay, e.shift ? -1 : 1);
  else if (c == "PageUp" || c == "PageDown") m.screens.scrollPage(c == "PageUp" ? -1 : 1);
  // Unmapped keys are swallowed too, so KeyI can't open the bag from the history.
  return true;
}

}  // namespace

// The order is the priority: with both wheelShown and boxOpen set the wheel wins. An open panel
// takes the keys from the picker and the fight, but not from the wheel or the box.
KeyContext keyContext(const KeyState& s) {
  if (s.wheelShown) return KeyContext::wheel;
  if (s.boxOpen) return KeyContext::box;
  if (s.pickerOpen && !s.panelOpen) return KeyContext::trade;
  if (s.choosing && !s.panelOpen) return KeyContext::fight;
  return KeyContext::screens;
}

const char* keyContextName(KeyContext c) {
  switch (c) {
    case KeyContext::wheel: return "wheel";
    case KeyContext::box: return "box";
    case KeyContext::trade: return "trade";
    case KeyContext::fight: return "fight";
    case KeyContext::screens: return "screens";
  }
  return "screens";
}

bool handleKey(const KeyMap& m, const KeyState& s, const platform::KeyEvent& e) {
  // Shift is left out here because it reverses Tab.
  if (e.ctrl || e.meta || e.alt) return false;
  const KeyActions& a = m.actions;
  const std::string& c = codeOf(e);
  const bool confirm = isConfirmKey(e);
  const auto direction = keyDirection(e);

  // The failure cover and scene changes take every key; only the cover's retry answers.
  if (s.coverUp) {
    if (confirm && !e.repeat) call(a.retry);
    return true;
  }
  if (s.sceneChanging) return true;
  if (s.titlePrompt && !s.panelOpen && confirm) {
    call(a.rideIn);
    return true;
  }
  if (s.historyOpen && !s.panelOpen) {
    if (e.repeat || s.historyClosing) return true;
    return historyKey(m, e);
  }
  // Held repeats skip these rules and fall through, so a key held down doesn't run through several
  // bonus steps.
  if (!e.repeat && !s.panelOpen) {
    if (s.bonusWaiting && confirm) {
      call(a.bonusStep);
      return true;
    }
    if (s.flyover) {
      call(a.skipFlyover);
      return true;
    }
  }
  if (s.speechWaiting && !e.repeat && confirm) {
    call(a.advanceSpeech);
    return true;
  }

  const KeyContext ctx = keyContext(s);
  // The wheel answers its confirm key only.
  if (ctx == KeyContext::wheel && !confirm) return false;

  if (direction) {
    switch (ctx) {
      case KeyContext::fight:
        // Confirm in a fight prefers a focused element, so the focus must go for the next Space to
        // spin.
        m.focus.clear();
        call(a.movePick, *direction);
        return true;
      case KeyContext::box: call(a.stepOpener, *direction); return true;
      case KeyContext::trade: call(a.stepPicker, *direction); return true;
      default: return m.focus.move(direction);
    }
  }
  if (c == "PageUp" || c == "PageDown") {
    const int by = c == "PageUp" ? -1 : 1;
    if (ctx == KeyContext::trade) {
      call(a.pagePicker, by);
      return true;
    }
    return m.screens.scrollPage(by);
  }
  // Directions and paging above repeat while held; everything below acts once per press.
  if (e.repeat) return false;
  if (c == "Escape") {
    call(a.clearOwnFocus);
    m.focus.clear();
    if (ctx == KeyContext::trade) {
      // The result is dropped: Escape is taken whether or not the picker closed.
      if (a.dismissPicker) a.dismissPicker();
    } else if (ctx == KeyContext::box) {
      call(a.clearPick);
    } else {
      call(a.back);
    }
    return true;
  }
  if (confirm) {
    // The arrival comes before any context. In a fight without focus, Space reaches spin and Enter
    // reaches confirmLine.
    if (s.arrival) call(a.hurryArrival);
    else if (ctx == KeyContext::fight && !m.focus.focused().empty()) m.focus.activate();
    else if (ctx == KeyContext::wheel) call(a.pressWheel);
    else if (ctx == KeyContext::box) call(a.pressOpener);
    else if (ctx == KeyContext::trade) call(a.pressPicker);
    else if (ctx == KeyContext::screens) m.focus.activate();
    else if (c == "Space" || e.key == " ") call(a.spin);
    else call(a.confirmLine);
    return true;
  }
  if (c == "KeyI") {
    call(a.toggleBag);
    return true;
  }
  if (c == "Tab") {
    const int by = e.shift ? -1 : 1;
    if (ctx == KeyContext::box) call(a.tabOpener, by);
    else if (ctx == KeyContext::trade) call(a.tabPicker, by);
    else return m.focus.step(by);
    return true;
  }
  return false;
}

}  // namespace jamboree::decl
