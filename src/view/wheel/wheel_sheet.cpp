/*
 * Reads the wheel's numbers from a stylesheet's variables and hands them out singly or gathered
 * into two structs. A malformed number does not stop fromText: it files the name as bad, and the
 * lookup throws when that name is asked for. The built-in sheet is held to more, since shipped()
 * checks it whole before giving it out.
 */
#include "view/wheel/wheel_sheet.hpp"

#include <cstdlib>
#include <stdexcept>

#include "decl/css/sheet.hpp"

extern const char* const kWheelSheet;

namespace jamboree::view {

namespace {

constexpr std::string_view kPrefix = "--wheel-";

}  // namespace

WheelSheet WheelSheet::fromText(std::string_view css) {
  WheelSheet s;
  for (const auto& [name, raw] : css::rootVariables(css)) {
    if (std::string_view(name).substr(0, kPrefix.size()) != kPrefix) continue;
    const auto first = raw.find_first_not_of(" \t\r\n"), last = raw.find_last_not_of(" \t\r\n");
    const std::string value = first == std::string::npos ? "" : raw.substr(first, last - first + 1);
    char* stop = nullptr;
    const double n = std::strtod(value.c_str(), &stop);
    // strtod stops at a unit, so "0.22s" leaves "s" behind and is bad, while "0.22" passes. It
    // would also accept hex, "inf" and "nan", hence the letter test.
    if (value.empty() || *stop != '\0' || value.find_first_of("xXnN") != std::string::npos) {
      // A name sits in one map at a time, so if it comes twice the later value wins.
      s.numbers_.erase(name);
      s.bad_[name] = "wheel.css: " + name + " is not a number";
    } else {
      s.bad_.erase(name);
      s.numbers_[name] = n;
    }
  }
  return s;
}

const WheelSheet& WheelSheet::shipped() {
  // Built on the first call and then shared; if the build throws, the next call tries again.
  static const WheelSheet sheet = [] {
    WheelSheet s = fromText(kWheelSheet);
    if (!s.bad_.empty()) throw std::runtime_error(s.bad_.begin()->second);
    // Every number the show reads is there.
    s.timings();
    // The results are dropped: these calls are made for the exception a missing name raises.
    s.look();
    return s;
  }();
  return sheet;
}

double WheelSheet::operator()(std::string_view name) const {
  // Callers leave the prefix off: "spin-s" finds "--wheel-spin-s".
  const std::string var = std::string(kPrefix) + std::string(name);
  if (auto it = numbers_.find(var); it != numbers_.end()) return it->second;
  if (auto it = bad_.find(var); it != bad_.end()) throw std::runtime_error(it->second);
  throw std::runtime_error("wheel.css: " + var + " is missing; add it to the sheet's :root");
}

WheelTimings WheelSheet::timings() const {
  const WheelSheet& s = *this;
  // hangEdge and mayTease are not read from the sheet and keep the struct's defaults.
  WheelTimings t;
  t.windS = s("wind-s");
  t.windDeg = s("wind-deg");
  t.spinS = s("spin-s");
  // The cast drops any fraction, so 4.9 gives 4 turns; the counts in look() do the same.
  t.turns = static_cast<int>(s("turns"));
  t.ease = s("ease");
  t.hangS = s("hang-s");
  t.tipS = s("tip-s");
  t.tipEase = s("tip-ease");
  t.rockDeg = s("stop-rock-deg");
  t.rockS = s("stop-rock-s");
  return t;
}

WheelLook WheelSheet::look() const {
  const WheelSheet& s = *this;
  WheelLook l;
  l.dark = s("dark");
  l.darkS = s("dark-s");
  l.beatS = s("beat-s");
  l.beamS = s("beam-s");
  l.rays = static_cast<int>(s("rays"));
  l.motes = static_cast<int>(s("motes"));
  l.rayMinDeg = s("ray-min-deg");
  l.rayMaxDeg = s("ray-max-deg");
  l.lightRest = s("light-rest");
  l.lightFadeS = s("light-fade-s");
  l.dropAfterS = s("drop-after-s");
  l.dropS = s("drop-s");
  l.sizePx = s("size-px");
  l.centre = s("centre");
  l.marginPx = s("margin-px");
  l.rockDeg = s("rock-deg");
  l.sinkPx = s("sink-px");
  l.springS = s("spring-s");
  l.coinGapS = s("coin-gap-s");
  l.coinAirS = s("coin-air-s");
  l.coinArcPx = s("coin-arc-px");
  l.coinStep = s("coin-step");
  l.kickDeg = s("kick-deg");
  l.tickGapS = s("tick-gap-s");
  l.landMin = s("land-min");
  l.landMax = s("land-max");
  l.closeIn = s("close-in");
  l.stopBeatS = s("stop-beat-s");
  l.shadeSaved = s("shade-saved");
  l.shadeBusted = s("shade-busted");
  l.sparkles = static_cast<int>(s("sparkles"));
  l.fountain = static_cast<int>(s("fountain"));
  l.outSavedS = s("out-saved-s");
  l.outBustedS = s("out-busted-s");
  l.coinsHomeS = s("coins-home-s");
  l.riseS = s("rise-s");
  return l;
}

}  // namespace jamboree::view
