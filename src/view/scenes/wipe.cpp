/*
 * Turns the scene sheet into the numbers and names of one change, and works out how far a side has
 * moved at a given time. readWipe() splits the sheet into blocks, merges those that apply to the
 * pair of scenes, then passes the merged settings through Reader, which checks each value and
 * writes it over a default. calmWipe() can flatten the result afterwards. sideLength() and
 * sideProgress() are pure functions of a side, and they have to agree on when a pause counts.
 */
#include "view/scenes/wipe.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "decl/css/sheet.hpp"
#include "decl/css/tokens.hpp"

namespace jamboree::view {

namespace {

using Settings = std::map<std::string, std::string>;

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// The sheet's blocks: selector -> its settings, in the order written.
std::map<std::string, Settings> blocksOf(std::string_view sheet) {
  // Comments go first so that braces inside them are not taken for blocks. A block ends at the
  // next closing brace, so blocks cannot nest.
  const std::string text = css::stripComments(sheet);
  std::map<std::string, Settings> blocks;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) throw WipeError("scenes.css: a block opened at " + trim(text.substr(at, open - at)) + " is never closed");
    // A selector written twice lands in the same map, and the later value of a setting wins.
    Settings& s = blocks[trim(text.substr(at, open - at))];
    const std::string body = text.substr(open + 1, close - open - 1);
    std::size_t from = 0;
    while (from < body.size()) {
      std::size_t end = body.find(';', from);
      if (end == std::string::npos) end = body.size();
      const std::string decl = body.substr(from, end - from);
      // Splits at the first colon, so a value may contain more of them; a piece without a colon is
      // passed over.
      if (const std::size_t colon = decl.find(':'); colon != std::string::npos)
        s[trim(decl.substr(0, colon))] = trim(decl.substr(colon + 1));
      from = end + 1;
    }
    at = close + 1;
  }
  return blocks;
}

// Reads typed values out of the merged settings. A setting that is absent leaves the target
// untouched, which is how the defaults survive. It holds references, so the settings and both
// names must outlive it.
struct Reader {
  const Settings& s;
  const std::string& from;
  const std::string& to;

  std::string where(const std::string& key, const std::string& value) const {
    return "scenes.css: " + key + " for " + from + " \u2192 " + to + " is \"" + value + "\"";
  }
  const std::string* raw(const std::string& key) const {
    auto it = s.find(key);
    return it == s.end() ? nullptr : &it->second;
  }
  void number(const std::string& key, double& out) const {
    const std::string* v = raw(key);
    if (!v) return;
    char* end = nullptr;
    const double n = std::strtod(v->c_str(), &end);
    const std::string rest = end ? trim(end) : *v;
    // The unit is accepted but not converted: "0.3s" gives 0.3, while "200ms" is refused because
    // "ms" is left over.
    if (end == v->c_str() || !(rest.empty() || rest == "s" || rest == "px")) throw WipeError(where(key, *v) + ", not a number");
    out = n;
  }
  void keyword(const std::string& key, std::string& out, const std::vector<std::string>& allowed) const {
    const std::string* v = raw(key);
    if (!v) return;
    if (std::find(allowed.begin(), allowed.end(), *v) == allowed.end()) {
      std::string list;
      for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
      throw WipeError(where(key, *v) + "; one of " + list);
    }
    out = *v;
  }
  void text(const std::string& key, std::string& out) const {
    if (const std::string* v = raw(key)) out = *v;
  }
  void easing(const std::string& key, css::Easing& out) const {
    const std::string* v = raw(key);
    if (!v) return;
    try {
      out = css::parseEasing(*v);
    } catch (const std::exception&) {
      throw WipeError(where(key, *v) + "; an easing such as ease-in or cubic-bezier(…)");
    }
  }
  void colour(const std::string& key, std::uint32_t& out) const {
    const std::string* v = raw(key);
    if (!v) return;
    std::string name = *v;
    // Unwraps the reference: "var(--ink)" has 10 characters, so 5 are taken from position 4,
    // giving "--ink".
    if (name.rfind("var(", 0) == 0 && name.back() == ')') name = trim(name.substr(4, name.size() - 5));
    try {
      out = css::token(name).rgb;
    } catch (const std::exception&) {
      throw WipeError(where(key, *v) + ", not a colour");
    }
  }
  // Builds the setting names from the prefix: "out" reads --out, --out-s, --out-ease and so on.
  // The style list differs between the sides, so the caller passes it.
  void side(const std::string& prefix, WipeSide& out, const std::vector<std::string>& styles) const {
    keyword("--" + prefix, out.style, styles);
    number("--" + prefix + "-s", out.seconds);
    easing("--" + prefix + "-ease", out.ease);
    text("--" + prefix + "-at", out.at);
    number("--" + prefix + "-pause-s", out.pauseS);
    number("--" + prefix + "-pause-at", out.pauseAt);
    text("--" + prefix + "-pause-size", out.pauseSize);
  }
};

}  // namespace

Wipe readWipe(std::string_view sheet, const std::string& from, const std::string& to) {
  const auto blocks = blocksOf(sheet);
  // The shared block, then either end, then the pair: later ones win.
  Settings s;
  // The selector text has to match exactly, so the pair must be written .from-a.to-b in that
  // order. A setting given in both .from-a and .to-b takes its value from .to-b.
  for (const std::string& sel : {std::string(".scene-change"), ".from-" + from, ".to-" + to, ".from-" + from + ".to-" + to})
    if (auto it = blocks.find(sel); it != blocks.end())
      for (const auto& [k, v] : it->second) s[k] = v;
  const Reader r{s, from, to};
  Wipe w;
  w.out.ease = css::parseEasing("ease-in");
  w.in.ease = css::parseEasing("ease-out");
  w.in.seconds = 0.25;
  r.side("out", w.out, {"cut", "fade", "iris", "zoom", "dissolve", "slide"});
  r.side("in", w.in, {"cut", "fade", "iris"});
  r.number("--hold-s", w.holdS);
  r.colour("--color", w.colour);
  std::string shape = "circle", outShape = "auto", inShape = "auto";
  r.text("--shape", shape);
  r.text("--out-shape", outShape);
  r.text("--in-shape", inShape);
  // "auto" falls back to the shared shape, so one --shape serves both sides unless a side names
  // its own.
  w.out.shape = outShape == "auto" ? shape : outShape;
  w.in.shape = inShape == "auto" ? shape : inShape;
  r.number("--shape-core-px", w.shapeCorePx);
  r.number("--zoom", w.zoom);
  r.number("--zoom-front", w.zoomFront);
  r.keyword("--slide", w.slide, {"left", "right", "up", "down"});
  r.number("--snapshot-res", w.snapshotRes);
  r.keyword("--music", w.music, {"crossfade", "dark"});
  // Must follow the reading of the out side, because the default fade of the music lasts as long
  // as that side; a cut gives 0.
  w.musicOutS = w.out.style == "cut" ? 0 : w.out.seconds;
  r.number("--music-out-s", w.musicOutS);
  r.number("--music-in-s", w.musicInS);
  return w;
}

// A cut becomes a fade too. Colour, easings and music settings stay as the sheet gave them.
Wipe calmWipe(Wipe w) {
  for (WipeSide* side : {&w.out, &w.in}) {
    side->style = "fade";
    side->seconds = 0.15;
    side->pauseS = 0;
  }
  w.holdS = 0;
  w.snapshotRes = 1;
  return w;
}

double sideLength(const WipeSide& side) {
  if (side.style == "cut") return 0;
  return side.seconds + (side.style == "iris" ? side.pauseS : 0);
}

// A side with no length counts as finished, so the division by its seconds below never meets zero.
double sideProgress(const WipeSide& side, bool out, double aperture, double t) {
  if (side.style == "cut" || side.seconds <= 0) return 1;
  const double d = side.seconds;
  if (side.style != "iris" || side.pauseS <= 0) return css::ease(side.ease, std::clamp(t / d, 0.0, 1.0));
  // Run to the held aperture over the first part, hold, then the rest.
  const double held = std::clamp(out ? 1 - aperture : aperture, 0.0, 1.0);
  // Example: an out iris of 1 s, stopping at 0.8 for 0.5 s with aperture 0.25. It eases to 0.75 by
  // t = 0.8, stays there until 1.3 and reaches 1 at 1.5, which is what sideLength() returns.
  const double first = d * side.pauseAt;
  if (t <= first) return first > 0 ? held * css::ease(side.ease, t / first) : held;
  if (t <= first + side.pauseS) return held;
  const double rest = d - first;
  // A stop at the very end leaves no rest to divide by, so progress goes straight to 1 after the
  // hold.
  const double u = rest > 0 ? std::clamp((t - first - side.pauseS) / rest, 0.0, 1.0) : 1;
  return held + (1 - held) * css::ease(side.ease, u);
}

}  // namespace jamboree::view
