/*
 * Drawing helpers, and a small particle system in Bits: burst() adds bits, and step() moves,
 * removes and redraws them in one shared shape until none is left.
 */
#include "view/bonus/show_parts.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"

namespace jamboree::view::show {

std::uint32_t colour(const char* token) { return css::token(token).rgb; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double easeOut(double u) {
  u = clamp01(u);
  return 1 - std::pow(1 - u, 3);
}

// The halves mirror each other and meet at 0.5: 0.25 gives 0.0625 and 0.75 gives 0.9375.
double easeInOut(double u) {
  u = clamp01(u);
  return u < 0.5 ? 4 * u * u * u : 1 - std::pow(-2 * u + 2, 3) / 2;
}

std::shared_ptr<render::Text> words(render::Node& parent, const std::string& s, float size, std::uint32_t fill) {
  render::TextStyle st;
  st.fontFamily = kTitleFont;
  st.fontSize = size;
  st.fill = fill;
  st.stroke = colour("--ink");
  // The outline is a sixth of the size but at least 3, so sizes up to 18 share the same edge.
  st.strokeWidth = std::max(3.0f, size / 6);
  st.align = render::TextAlign::center;
  st.padding = 4;
  auto t = parent.make<render::Text>(s, st);
  t->anchorX = t->anchorY = 0.5f;
  return t;
}

void drawSocket(render::Graphics& g, float side) {
  const float s = side - 4, h = s / 2;
  g.roundRect(-h, -h, s, s, 10).fill(render::FillStyle::linear(
      0, -h, 0, h, {{0, colour("--cabinet"), 1}, {1, colour("--cabinet-low"), 1}}));
  g.roundRect(-h + 3, -h + 3, s - 6, s * 0.3f, 8).fill(0xffffff, 0.05f);
  g.roundRect(-h, -h, s, s, 10).stroke({2.5f, colour("--frame-gold-dark"), 1});
}

Bits::Bits(render::Node& parent) { shape_ = parent.make<render::Graphics>(); }

// Steps a generator that wraps at 32 bits. Its top 24 bits fit a float exactly, so the result is
// from 0 up to but not including 1. The seed is fixed, so each Bits repeats the same sequence.
float Bits::unit() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

// A fountain aims straight up, give or take 0.6 radians. Speeds vary from half to full, and lives
// from 0.7 to 1 of the given one.
void Bits::burst(float x, float y, int n, float speed, std::uint32_t c, float size, double life, bool fountain) {
  for (int i = 0; i < n; ++i) {
    const float a = fountain ? -kPi / 2 + (unit() - 0.5f) * 1.2f : unit() * 2 * kPi;
    const float v = speed * (0.5f + 0.5f * unit());
    bits_.push_back({x, y, std::cos(a) * v, std::sin(a) * v, size * (0.6f + 0.6f * unit()), c, 0, life * (0.7 + 0.3 * unit())});
  }
}

// Expired bits are removed before drawing, which keeps age / life below 1 and the fade above zero.
bool Bits::step(double dt) {
  shape_->clear();
  for (Bit& b : bits_) {
    b.age += dt;
    b.vy += static_cast<float>(900 * dt);
    b.x += static_cast<float>(b.vx * dt);
    b.y += static_cast<float>(b.vy * dt);
  }
  bits_.erase(std::remove_if(bits_.begin(), bits_.end(), [](const Bit& b) { return b.age >= b.life; }), bits_.end());
  for (const Bit& b : bits_)
    shape_->circle(b.x, b.y, b.size).fill(b.colour, static_cast<float>(1 - b.age / b.life));
  return !bits_.empty();
}

void Bits::clear() {
  bits_.clear();
  shape_->clear();
}

}  // namespace jamboree::view::show
