// The prize opener as the game app shows it, over whatever screen is up: on
// every store change it asks which box the run wants opened, starts its show
// (or drops a show whose box no longer applies), keeps the UI store's
// `unboxing` and picks in step, and answers the show's takes with the flow's
// actions.
#pragma once
#include <memory>
#include <string>

#include "view/game/game_screen.hpp"

namespace jamboree::view {

class OpenerOverlay {
 public:
  explicit OpenerOverlay(const ScreenContext& context);
  ~OpenerOverlay();
  // After every store change.
  void sync();
  // The screen refresh's part: the unbox screen's head over a place's box.
  void refresh();
  // One step of the show; true while one plays.
  bool frame(double dt);
  // A key while a show is up; true when the show took it.
  bool key(const platform::KeyEvent& e);
  // The browser tests' view of the show: null when none.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
