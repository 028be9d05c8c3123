/*
 * Reads the text of a `panel-art` value into a PanelArt by splitting it into words: the first is
 * the name, the following numbers are slices, and a number after `/` is the scale. A malformed
 * part throws instead of returning a partly filled result.
 */
#include "decl/engine/panel_art.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "decl/engine/error.hpp"

namespace jamboree::decl {
namespace {

std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Takes "12" or "12px". A bare "px" is too short to be stripped, so it fails as a non-number, and
// trailing characters fail because strtod must consume the whole string. `out` is left alone on
// failure.
bool number(const std::string& t, float& out) {
  std::string s = t;
  if (s.size() > 2 && s.ends_with("px")) s.resize(s.size() - 2);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

PanelArt parsePanelArt(std::string_view value) {
  const auto fail = [&]() -> DeclError {
    return DeclError("panel-art: invalid slice \"" + std::string(value) +
                     "\"; use frame [top right bottom left] [/ positive scale]");
  };
  std::string text(value);
  // "name 10 / 3" and "name 10/3" read alike.
  std::string spaced;
  for (char c : text) {
    if (c == '/') spaced += " / ";
    else spaced += c;
  }
  auto words = split(spaced);
  if (words.empty()) throw fail();
  PanelArt a;
  a.name = words[0];
  std::vector<float> slices;
  bool slash = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "/") {
      // The slash must be the last word but one, which also makes reading words[i + 1] valid.
      if (slash || i + 2 != words.size()) throw fail();
      slash = true;
      float s = 0;
      if (!number(words[i + 1], s) || s <= 0) throw fail();
      a.scale = s;
      break;
    }
    float v = 0;
    if (!number(words[i], v) || v < 0) throw fail();
    slices.push_back(v);
  }
  if (slices.size() > 4) throw fail();
  if (!slices.empty()) {
    // "f 10 20" gives top 10, right 20, bottom 10, left 20; with no slices the defaults stay.
    a.top = slices[0];
    a.right = slices.size() > 1 ? slices[1] : a.top;
    a.bottom = slices.size() > 2 ? slices[2] : a.top;
    a.left = slices.size() > 3 ? slices[3] : a.right;
  }
  return a;
}

}  // namespace jamboree::decl
