// A charm hanging under the machine swings when tapped: a damped spring about
// the top of its cord, so a tap sets it rocking and it settles by itself.
//
//   CharmSwing s;
//   s.tap();                 // a push the way it already swings
//   while (s.step(dt)) ...;  // true while it still moves
//   style = s.style(37);     // the hanging tag's rotation and offset
#pragma once
#include <string>

namespace jamboree::view {

struct CharmSwing {
  double angle = 0;  // radians, clamped to ±0.25
  double speed = 0;  // radians a second

  // A push of 1.3 rad/s in the direction it already swings (forward at rest).
  void tap();
  // One step of the spring; false once it has settled (and is put to rest).
  bool step(double dt);
  bool settled() const;
  // The tag's inline style: turned by the angle about the top of a node whose
  // centre hangs `halfHeight` below it ("" at rest).
  std::string style(float halfHeight) const;
};

}  // namespace jamboree::view
