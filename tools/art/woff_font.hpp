// WOFF (1.0) font files back into the plain TrueType or OpenType files they
// wrap, so the SVG text renderer, which takes only plain files, can set text
// in the page's own faces.
#pragma once

#include <stdexcept>
#include <string>

namespace jamboree::art {

struct WoffError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The font file a WOFF file wraps; throws WoffError on a file that is not one.
std::string sfntFromWoff(const std::string& woff);

}  // namespace jamboree::art
