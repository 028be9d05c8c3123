// The game's key map: which context a key lands in (the wheel, an open prize
// box, a place's card picker, the fight or the screens) and the first rule
// that takes it. The app root tells it what is on screen and how to act;
// anything it is not given is simply not done.
//
//   KeyState s = whatIsShown();
//   handleKey({focus, screens, actions}, s, event);
#pragma once
#include <functional>

#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"

namespace jamboree::decl {

enum class KeyContext { wheel, box, trade, fight, screens };

// What the screen shows, as far as keys care.
struct KeyState {
  bool coverUp = false;         // the scene-art failure cover is up
  bool sceneChanging = false;   // a scene change is running
  bool panelOpen = false;       // a panel (settings, bag, ...) is open
  bool titlePrompt = false;     // the title's "TAP TO RIDE IN" prompt shows
  bool historyOpen = false;     // the fight's history
  bool historyClosing = false;
  bool bonusWaiting = false;    // a bonus of the run waits for the player
  bool flyover = false;         // the map's flyover plays
  bool speechWaiting = false;   // a speech waits for the player
  bool wheelShown = false;      // the Wheel of Second Chances or the buffalo spin
  bool boxOpen = false;         // a prize box is open
  bool pickerOpen = false;      // a place's card picker
  bool choosing = false;        // in a fight, choosing to spin or picking the line
  bool arrival = false;         // a place's arrival is being shown
};

KeyContext keyContext(const KeyState& s);
const char* keyContextName(KeyContext c);

// What keys can do; each is optional.
struct KeyActions {
  std::function<void()> retry;                // the scene-art cover's own retry button
  std::function<void()> rideIn;               // dismiss the title's prompt and ride in
  std::function<void(int by)> historyTurn;    // -1 the previous turn, +1 the next
  std::function<void(int by)> historyPlay;    // the turn's next (+1) or previous (-1) play
  std::function<void()> historyBack;
  std::function<void()> historyClose;
  std::function<void()> bonusStep;            // the waiting bonus's next step
  std::function<void()> skipFlyover;
  std::function<void()> advanceSpeech;
  std::function<void(Direction)> movePick;    // the fight's line pick, one step
  std::function<void(Direction)> stepOpener;  // the prize box: step and pick what it lands on
  std::function<void(Direction)> stepPicker;  // the card picker: step and pick
  std::function<void(int by)> pagePicker;
  std::function<void()> clearOwnFocus;        // the opener's and the picker's own focus
  std::function<bool()> dismissPicker;        // true when the picker could close itself
  std::function<void()> clearPick;            // the prize box's pick
  std::function<void()> back;                 // close the open panel or step back
  std::function<void()> hurryArrival;
  std::function<void()> pressWheel;
  std::function<void()> pressOpener;
  std::function<void()> pressPicker;
  std::function<void()> spin;                 // Space in a fight: spin, stop the reels or confirm
  std::function<void()> confirmLine;          // Enter in a fight: fire a complete line
  std::function<void()> toggleBag;
  std::function<void(int by)> tabOpener;
  std::function<void(int by)> tabPicker;
};

struct KeyMap {
  FocusRing& focus;
  ScreenUis& screens;
  KeyActions actions;
};

// Handles one key; true when a rule took it (a swallowed key counts).
bool handleKey(const KeyMap& map, const KeyState& state, const platform::KeyEvent& e);

}  // namespace jamboree::decl
