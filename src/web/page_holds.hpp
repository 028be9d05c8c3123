// The page integrations' small decisions, apart from the browser: when the
// history entry that holds the back button is added or taken away, and when
// the press-start gate has just ended (the moment to ask for fullscreen).
#pragma once

namespace jamboree::web {

// One extra history entry while a back is pending, only after the first
// pointer press and never in a desktop-like standalone window.
class BackHold {
 public:
  enum class Step { none, push, remove };

  void pressed() { pressed_ = true; }
  // What to do with the history now.
  Step sync(bool backPending, bool desktopLike) {
    const bool want = pressed_ && !desktopLike && backPending;
    if (want == held_) return Step::none;
    held_ = want;
    return want ? Step::push : Step::remove;
  }
  // The player pressed back: the entry is gone; true when the back action runs.
  bool popped() {
    if (!held_) return false;
    held_ = false;
    return true;
  }
  bool held() const { return held_; }

 private:
  bool pressed_ = false, held_ = false;
};

// True once, on the first look after the gate, once seen up, is down.
class GateEnd {
 public:
  bool ended(bool gateUp) {
    if (gateUp) seen_ = true;
    if (!seen_ || gateUp || done_) return false;
    done_ = true;
    return true;
  }

 private:
  bool seen_ = false, done_ = false;
};

}  // namespace jamboree::web
