// The art atlas: every picture's name, and per art resolution the frames
// (where each picture sits on which page) and the pages themselves. The build's
// art pipeline writes the atlas of the game (tools/art) and compiles it in.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jamboree::view {

struct ArtFrame {
  int page = 0;
  int x = 0, y = 0, w = 0, h = 0;  // page pixels
};

struct ArtPage {
  std::string file;  // under /assets/
  std::string astc;  // the same page as ASTC blocks (the file's header says which size), or empty
  double res = 1;    // page pixels per design pixel
  bool boot = false;
  std::string bundle;
  int w = 0, h = 0;
};

struct ArtSet {
  std::map<std::string, ArtFrame> frames;  // the pictures and their "streak:" copies
  std::vector<ArtPage> pages;
};

// The borders of a nine-slice picture that keep their size when it stretches.
struct ArtSlice {
  float left = 0, top = 0, right = 0, bottom = 0;  // design pixels
};

struct ArtAtlas {
  std::vector<std::string> names;
  std::map<std::string, ArtSlice> slices;  // the pictures drawn as nine-slices
  std::map<std::string, ArtSet> sets;  // keyed "1", "2", "3", "0.5"
};

// The atlas compiled into this client, or none.
const ArtAtlas* compiledArtAtlas();

// The set nearest a wanted resolution (ties to the smaller); throws
// "Art atlas has no resolution sets" when there is none.
std::string nearestArtSet(const std::map<std::string, ArtSet>& sets, double wanted);
// The set used at run time: only sets of resolution 1 or more, nearest to max(1, artResolution).
std::string runtimeArtSet(const std::map<std::string, ArtSet>& sets, double artResolution);
// Checks the build's art resolution (0.5, 1, 2 or 3).
double checkArtResolution(double value);

// Whether a compressed page file fits its page: magic 0x5CA1AB13, a 2D block
// size WebGL takes (4x4 to 12x12), the page's width and height, depth 1, and
// the length those make.
bool validAstcPage(const std::vector<std::uint8_t>& file, int width, int height);

// Numbers in their shortest decimal form ("1", "0.5", "1.3333333333333333").
std::string shortestNumber(double v);

}  // namespace jamboree::view
