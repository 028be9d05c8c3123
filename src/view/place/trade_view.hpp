// The trade screen over the card picker, inside the place view: which card
// sits in the slot, the choosing dialog and its page, and the act's show,
// whose rule is applied when the show has played (a burial's as its card
// starts to drop; a barter's or a swap's at once). When the act ends the
// visit the picker holds on the result until RETURN TO MAP, or 5 s.
#pragma once
#include <memory>
#include <string>

#include "decl/engine/focus.hpp"
#include "decl/engine/screen_ui.hpp"
#include "view/game/game_screen.hpp"

namespace jamboree::view {

class TradeView {
 public:
  TradeView(const ScreenContext& c, decl::ScreenUis& screens);
  ~TradeView();
  void sync();
  void refresh();
  void hide();
  // One step of the act's show; true while it plays.
  bool frame(double dt);
  void key(const platform::KeyEvent& e, decl::FocusRing& focus);
  // An act that ended the visit holds the screen on its result.
  bool holding() const;
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
