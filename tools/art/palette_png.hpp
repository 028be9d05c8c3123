// The application's icons and share picture as palette PNGs: at most 256
// colours (alpha included) chosen by median cut and spread by error
// diffusion, a third to a quarter of the bytes of a full-colour PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::art {

// `rgba` holds w × h straight (not premultiplied) pixels, four bytes each.
// Gives the bytes of an 8-bit indexed PNG (with a tRNS chunk when any
// colour is not opaque).
std::string palettePng(const std::vector<std::uint8_t>& rgba, int w, int h);

}  // namespace jamboree::art
