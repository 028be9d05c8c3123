// The wheel's numbers, read from its sheet's :root (`--wheel-spin-s` and the
// rest), every one parsed as the sheet is read. Reading a value that is not a
// number, or a missing one, throws "wheel.css: {variable} is not a number" (or
// "is missing"); the shipped sheet is checked whole when first asked for, so a
// bad number stops the client at start rather than mid-show.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "view/wheel/wheel_motion.hpp"

namespace jamboree::view {

// The show's numbers other than the spin's, read once for the view.
struct WheelLook {
  // In: the dark, a beat in it, the beam with its rays and motes.
  double dark = 0, darkS = 0, beatS = 0, beamS = 0;
  int rays = 0, motes = 0;
  double rayMinDeg = 0, rayMaxDeg = 0, lightRest = 0, lightFadeS = 0;
  // The wheel coming down the beam.
  double dropAfterS = 0, dropS = 0, sizePx = 0, centre = 0, marginPx = 0, rockDeg = 0, sinkPx = 0, springS = 0;
  // The busted purse's coins onto the lucky wedges.
  double coinGapS = 0, coinAirS = 0, coinArcPx = 0, coinStep = 0;
  // The spin, the stop and the headline.
  double kickDeg = 0, tickGapS = 0, landMin = 0, landMax = 0, closeIn = 0, stopBeatS = 0, shadeSaved = 0, shadeBusted = 0;
  int sparkles = 0, fountain = 0;
  // Out.
  double outSavedS = 0, outBustedS = 0, coinsHomeS = 0, riseS = 0;
};

class WheelSheet {
 public:
  static WheelSheet fromText(std::string_view css);
  // The sheet compiled into the client, every value checked.
  static const WheelSheet& shipped();
  // "spin-s" reads `--wheel-spin-s`.
  double operator()(std::string_view name) const;
  // The spin's numbers.
  WheelTimings timings() const;
  // The rest of the show's numbers.
  WheelLook look() const;

 private:
  std::map<std::string, double, std::less<>> numbers_;
  std::map<std::string, std::string, std::less<>> bad_;  // variable -> its error
};

}  // namespace jamboree::view
