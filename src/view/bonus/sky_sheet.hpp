// The Big Sky's numbers and sounds from its sheet's `.sky` block
// (`--pick-s`, `--fire-sound` and the rest). A value that is not a number, or
// a missing one, throws "sky.css: {variable} in .sky is not a number" (or
// "no {variable} in .sky"); the shipped sheet is read whole when first asked
// for, so a bad number stops the client at start rather than mid-show.
#pragma once
#include <string_view>

#include "view/bonus/sky_beats.hpp"

namespace jamboree::view {

SkyLook readSkyLook(std::string_view css);
// The sheet compiled into the client.
const SkyLook& shippedSkyLook();

}  // namespace jamboree::view
