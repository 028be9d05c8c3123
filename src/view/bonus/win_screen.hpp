// The win screen a bonus game ends on: a scrim, three rings of turning rays
// behind a gold-framed plaque with the game's title and what it banked
// rolling up, golden buffalo at its feet.
//
//   WinScreen win(layer, hooks);
//   win.show({"STAMPEDE!", 42, "ATTACK BANKED"}, 2.8);
//   win.frame(dt);          // every frame; true while it is up
#pragma once
#include <memory>
#include <string>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

struct WinWords {
  std::string title;   // "STAMPEDE!"
  int amount = 0;      // the figure that rolls up
  std::string label;   // "ATTACK BANKED"
};

// What a finished bonus game's end event says on the win screen, or none
// when it won nothing (a plain banner then closes the game).
struct BonusFinale {
  std::optional<WinWords> win;
  std::string nothingWon;  // "ROUND COMPLETE"
};
// The finale of a bonus game's end event ("stampede-finish", "hunt-end", ...),
// or none for any other event.
std::optional<BonusFinale> bonusFinale(const rules::Json& event);

class WinScreen {
 public:
  WinScreen(render::Node& layer, BonusHooks hooks);
  ~WinScreen();
  WinScreen(const WinScreen&) = delete;
  WinScreen& operator=(const WinScreen&) = delete;

  void show(const WinWords& words, double seconds);
  bool frame(double dt);
  bool showing() const;
  // For the browser tests: {"title", "amount" shown now, "label", "t" (seconds up)} or null.
  std::string state() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
