/*
 * Steps a damped spring for a tapped charm and writes its pose as inline CSS. tap() just adds
 * speed; step() turns it into angle until both are small, then zeroes them.
 */
#include "view/fight/charm_swing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace jamboree::view {

namespace {
constexpr double kPush = 1.3;
constexpr double kStiffness = 90;
constexpr double kDamping = 3.2;
constexpr double kMaxAngle = 0.25;
}  // namespace

void CharmSwing::tap() { speed += speed < 0 ? -kPush : kPush; }

bool CharmSwing::settled() const { return std::abs(angle) < 0.004 && std::abs(speed) < 0.04; }

bool CharmSwing::step(double dt) {
  if (settled()) {
    angle = speed = 0;
    return false;
  }
  // Speed is updated first and the angle uses the new value; moving the angle by the old speed
  // would feed energy into the spring.
  speed += (-kStiffness * angle - kDamping * speed) * dt;
  angle = std::clamp(angle + speed * dt, -kMaxAngle, kMaxAngle);
  return true;
}

std::string CharmSwing::style(float halfHeight) const {
  if (angle == 0) return "";
  // The node turns about its centre: shifting it keeps the cord's top in place.
  const double dx = -halfHeight * std::sin(angle);
  const double dy = halfHeight * (std::cos(angle) - 1);
  char text[96];
  std::snprintf(text, sizeof text, "rotate: %.2fdeg; translate: %.2fpx %.2fpx", angle * 180 / M_PI, dx, dy);
  return text;
}

}  // namespace jamboree::view
