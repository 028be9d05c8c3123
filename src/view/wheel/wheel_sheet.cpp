#include "view/wheel/wheel_sheet.hpp"

#include <cstdlib>
#include <stdexcept>

#include "decl/css/sheet.hpp"

extern const char* const kWheelSheet;

namespace jamboree::view {

WheelSheet WheelSheet::fromText(std::string_view css) {
  WheelSheet s;
  for (const auto& [name, value] : css::rootVariables(css)) s.raw_[name] = value;
  return s;
}

const WheelSheet& WheelSheet::shipped() {
  static const WheelSheet sheet = fromText(kWheelSheet);
  return sheet;
}

double WheelSheet::operator()(std::string_view name) const {
  const std::string var = "--wheel-" + std::string(name);
  if (auto it = parsed_.find(var); it != parsed_.end()) return it->second;
  auto it = raw_.find(var);
  if (it == raw_.end()) throw std::runtime_error("wheel.css: " + var + " is missing; add it to the sheet's :root");
  std::string value = it->second;
  const auto first = value.find_first_not_of(" \t\r\n"), last = value.find_last_not_of(" \t\r\n");
  value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
  char* stop = nullptr;
  const double n = std::strtod(value.c_str(), &stop);
  if (value.empty() || *stop != '\0' || value.find_first_of("xXnN") != std::string::npos)
    throw std::runtime_error("wheel.css: " + var + " is not a number");
  parsed_.emplace(var, n);
  return n;
}

WheelTimings WheelSheet::timings() const {
  const WheelSheet& s = *this;
  WheelTimings t;
  t.windS = s("wind-s");
  t.windDeg = s("wind-deg");
  t.spinS = s("spin-s");
  t.turns = static_cast<int>(s("turns"));
  t.ease = s("ease");
  t.hangS = s("hang-s");
  t.tipS = s("tip-s");
  t.tipEase = s("tip-ease");
  t.rockDeg = s("stop-rock-deg");
  t.rockS = s("stop-rock-s");
  return t;
}

}  // namespace jamboree::view
