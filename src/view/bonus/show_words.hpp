// Words and small helpers the bonus shows draw with: centred texts in the
// game's faces, palette colours, eases and a pool of sprites reused frame
// after frame.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decl/css/tokens.hpp"
#include "rules/run/records.hpp"
#include "screens/hud/hud_screen.hpp"
#include "view/render/node.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::view::show {

inline constexpr const char* kTitleFont = "Bungee, Impact, sans-serif";
inline constexpr const char* kBodyFont = "Barlow Semi Condensed, Arial Narrow, sans-serif";

inline std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double easeOutPow(double u, double p) { return 1 - std::pow(1 - clamp01(u), p); }
// A swell that rises and falls back over u in 0..1.
inline double hump(double u) { return u <= 0 || u >= 1 ? 0 : std::sin(M_PI * u); }

// A centred text in a face, size and colour, edged in ink when `stroke` is set.
inline std::shared_ptr<render::Text> words(render::Node& parent, const std::string& s, const char* font, float size, int weight,
                                           std::uint32_t fill, float stroke = 0, float spacing = 0) {
  render::TextStyle st;
  st.fontFamily = font;
  st.fontSize = size;
  st.fontWeight = weight;
  st.fill = fill;
  st.letterSpacing = spacing;
  st.align = render::TextAlign::center;
  if (stroke > 0) {
    st.strokeWidth = stroke;
    st.stroke = colour("--ink");
  }
  st.padding = 4;
  auto t = parent.make<render::Text>(s, st);
  t->anchorX = 0.5f;
  t->anchorY = 0.5f;
  return t;
}

// "+12 ATTACK  +4 BLOCK", or "+0" when nothing is paid.
inline std::string payLine(const rules::Amounts& a) {
  std::string out;
  auto part = [&](int n, const char* what) {
    if (n <= 0) return;
    if (!out.empty()) out += "  ";
    out += "+" + screens::withCommas(n) + " " + what;
  };
  part(a.shoot, "ATTACK");
  part(a.guard, "BLOCK");
  part(a.pays, "COINS");
  return out.empty() ? "+0" : out;
}

// Sets a text's words and colour only when they change (a text re-lays out on change).
inline void say(render::Text& t, const std::string& s, std::uint32_t fill) {
  if (t.text() != s) t.setText(s);
  if (t.style().fill != fill) {
    render::TextStyle st = t.style();
    st.fill = fill;
    t.setStyle(st);
  }
}

// Sprites handed out in order each frame; the ones not asked for hide.
class SpritePool {
 public:
  explicit SpritePool(render::Node& parent) : parent_(parent) {}
  void begin() { used_ = 0; }
  render::Sprite& next(const render::TextureRef& texture) {
    if (used_ == sprites_.size()) {
      sprites_.push_back(parent_.make<render::Sprite>(texture));
      sprites_.back()->anchorX = sprites_.back()->anchorY = 0.5f;
    }
    render::Sprite& s = *sprites_[used_++];
    s.texture = texture;
    s.visible = true;
    s.alpha = 1;
    s.rotation = 0;
    return s;
  }
  void end() {
    for (std::size_t i = used_; i < sprites_.size(); ++i) sprites_[i]->visible = false;
  }

 private:
  render::Node& parent_;
  std::vector<std::shared_ptr<render::Sprite>> sprites_;
  std::size_t used_ = 0;
};

}  // namespace jamboree::view::show
