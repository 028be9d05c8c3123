// The wheel's numbers, read from its sheet's :root (`--wheel-spin-s` and the
// rest), each parsed once. A value that is not a number, or a missing one,
// stops the show with "wheel.css: {variable} is not a number" (or "is missing").
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "view/wheel/wheel_motion.hpp"

namespace jamboree::view {

class WheelSheet {
 public:
  static WheelSheet fromText(std::string_view css);
  // The sheet compiled into the client.
  static const WheelSheet& shipped();
  // "spin-s" reads `--wheel-spin-s`.
  double operator()(std::string_view name) const;
  // The spin's numbers.
  WheelTimings timings() const;

 private:
  std::map<std::string, std::string, std::less<>> raw_;
  mutable std::map<std::string, double, std::less<>> parsed_;
};

}  // namespace jamboree::view
