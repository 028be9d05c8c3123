// How one scene change looks: the old scene's way out, the covered hold and
// the new scene's way in, read from the scene sheet for the pair of scenes.
//
//   Wipe w = readWipe(kScenesSheet, "map", "fight");
//   double p = sideProgress(w.out, t, aperture);  // 0..1 of the way out
//
// A bad value throws WipeError with "scenes.css: {setting} for {from} → {to} is …".
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "decl/css/easing.hpp"

namespace jamboree::view {

struct WipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One side of a change (out or in).
struct WipeSide {
  std::string style = "fade";  // out: cut fade iris zoom dissolve slide; in: cut fade iris
  double seconds = 0.2;
  css::Easing ease;
  std::string at = "center";   // "center", a mark's name, or "x y" shares of the screen
  double pauseS = 0;           // an iris may stop part way
  double pauseAt = 0.8;        // the share of the motion where it stops
  std::string pauseSize = "0.5";  // the aperture held: a share of full size, or a mark's name
  std::string shape = "circle";   // the iris hole: "circle" or a picture's name
};

struct Wipe {
  WipeSide out, in;
  double holdS = 0.05;
  std::uint32_t colour = 0x1c1a19;
  double shapeCorePx = 0;
  double zoom = 1.5, zoomFront = 2.5;
  std::string slide = "left";
  double snapshotRes = 1;
  std::string music = "crossfade";  // or "dark": the music stops under the cover
  double musicOutS = 0, musicInS = 0;
};

// The change from one scene to another as the sheet gives it.
Wipe readWipe(std::string_view sheet, const std::string& from, const std::string& to);
// Reduced motion: a plain 0.15 s fade out and in, no hold and no pauses.
Wipe calmWipe(Wipe w);

// The side's progress (eased, 0..1) t seconds in. An iris with a pause runs
// to the held aperture (out: 1 − aperture; in: aperture) at `pauseAt` of its
// motion, holds there `pauseS`, then finishes.
double sideProgress(const WipeSide& side, bool out, double aperture, double t);
// The side's whole length: its motion and its pause.
double sideLength(const WipeSide& side);

}  // namespace jamboree::view
