// The Drop's entrance, played inside the bonus intro: a piñata comes down on a
// rope into the reel window while the mariachi loops, and hangs there,
// swaying, until the player whacks it three times. The first two whacks hurt
// it; the third breaks it open in a burst of candy and coins, the rope is cut
// and falls away. The whacks decide nothing in the rules: the Drop's board
// waits under the piñata until it breaks.
//
//   PinataIntro pinata(layer, hooks);
//   pinata.start();                 // when the intro's banner has passed
//   pinata.frame(dt);               // every frame; true while it is up
//   if (pinata.waiting()) pinata.whack();   // a tap, Space or Enter
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "view/bonus/bonus_show.hpp"

namespace jamboree::view {

class PinataIntro {
 public:
  PinataIntro(render::Node& layer, BonusHooks hooks);
  ~PinataIntro();
  PinataIntro(const PinataIntro&) = delete;
  PinataIntro& operator=(const PinataIntro&) = delete;

  // How long the piñata takes to come down (the intro waits for it).
  static double fall();
  void start();
  // Takes the piñata and its pieces away at once (the bonus was cleared).
  void stop();
  bool frame(double dt);

  // Down and unbroken: it takes whacks.
  bool waiting() const;
  // Broken open (the board's turn); stays true until the next start.
  bool broken() const;
  // A swing of the stick; true when it counts (at most three, none during the fall).
  bool whack();
  // "TAP TO WHACK", then "WHACK IT AGAIN!" and "ONE MORE!" while it waits.
  std::optional<std::string> prompt() const;
  // Seconds since it broke, or none while whole.
  std::optional<double> sinceBroken() const;
  // For the browser tests: {"up", "waits", "whacks", "face"}.
  std::string state() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jamboree::view
