/*
 * Small helpers that build centred text, format numbers and fade a dark sheet over the screen. The
 * sheet moves only when its owner calls frame() after show() or hide().
 */
#include "view/bonus/overlay_kit.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"

namespace jamboree::view::overlay {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

std::shared_ptr<render::Text> words(render::Node& parent, const std::string& s, const char* font, float size,
                                    std::uint32_t fill, float stroke) {
  render::TextStyle st;
  st.fontFamily = font;
  st.fontSize = size;
  st.fontWeight = 700;
  st.fill = fill;
  st.align = render::TextAlign::center;
  if (stroke > 0) {
    st.strokeWidth = stroke;
    st.stroke = colour("--ink");
  }
  st.padding = 4;
  auto t = parent.make<render::Text>(s, st);
  // Anchored at its middle, so the caller's x and y place the centre of the words.
  t->anchorX = 0.5f;
  t->anchorY = 0.5f;
  return t;
}

std::string figure(double v) {
  // Rounding to whole tenths first lets a carry reach the whole part: 1234.56 becomes 12346 tenths
  // and prints as "1,234.6". A value such as -0.04 rounds to 0 and loses its minus sign.
  const long tenths = std::lround(std::fabs(v) * 10);
  std::string whole = std::to_string(tenths / 10);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
  std::string out = (v < 0 && tenths != 0 ? "-" : "") + whole;
  if (tenths % 10 != 0) out += "." + std::to_string(tenths % 10);
  return out;
}

std::string halves(double v) {
  // The small nudge keeps a value a hair under a whole number from flooring one too low. Anything
  // but a half goes to figure(), so 2.25 prints as "2.3".
  const double whole = std::floor(v + 1e-9);
  if (std::fabs(v - whole - 0.5) < 1e-9) return (whole > 0 ? figure(whole) : std::string()) + "\u00bd";
  return figure(v);
}

StreetDark::StreetDark(render::Node& parent) : sheet_(parent.make<render::Graphics>()) { sheet_->visible = false; }

void StreetDark::show(const render::Rect& screen, double depth, double seconds, bool calm) {
  sheet_->clear();
  // Generously past the screen's edges so a resize never shows a lit strip.
  sheet_->rect(screen.x - 200, screen.y - 200, screen.width + 400, screen.height + 400).fill(colour("--ink"));
  target_ = depth;
  // The rate is for a fade from clear: 0.6 over 0.3 s is 2 a second, and a sheet already partly
  // dark arrives sooner. Zero seconds gives a rate so high that the next frame finishes it.
  rate_ = seconds > 0 ? depth / seconds : 1e9;
  if (calm) level_ = target_;
  sheet_->alpha = static_cast<float>(level_);
  sheet_->visible = level_ > 0;
}

bool StreetDark::frame(double dt) {
  if (level_ == target_) return false;
  // The min and max land the level exactly on the target, which is what lets the equality test
  // above end the fade.
  level_ = level_ < target_ ? std::min(target_, level_ + rate_ * dt) : std::max(target_, level_ - rate_ * dt);
  sheet_->alpha = static_cast<float>(level_);
  sheet_->visible = level_ > 0;
  return true;
}

}  // namespace jamboree::view::overlay
