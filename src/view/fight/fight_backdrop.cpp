#include "view/fight/fight_backdrop.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"

namespace jamboree::view {

namespace {
std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }
// A pulse flares in a blink and dies away; the wash at a full pulse.
constexpr double kPulseRiseS = 0.06, kPulseS = 0.55;
constexpr float kPulsePeak = 0.55f;
}  // namespace

FightBackdrop::FightBackdrop(render::Node& layer) {
  g_ = std::make_shared<render::Graphics>();
  g_->label = "fight-backdrop";
  g_->cacheAsTexture = true;
  layer.addChild(g_);
  glow_ = std::make_shared<render::Graphics>();
  glow_->label = "fight-backdrop-pulse";
  glow_->visible = false;
  layer.addChild(glow_);
}

FightBackdrop::~FightBackdrop() {
  g_->removeFromParent();
  glow_->removeFromParent();
}

float FightBackdrop::glowAlpha() const {
  if (strength_ <= 0 || age_ >= kPulseS) return 0;
  const double rise = std::min(1.0, age_ / kPulseRiseS);
  const double fall = 1 - std::max(0.0, age_ - kPulseRiseS) / (kPulseS - kPulseRiseS);
  return static_cast<float>(kPulsePeak * std::min(1.0, strength_) * rise * fall * fall);
}

void FightBackdrop::pulse(double strength) {
  // A stronger pulse over a weaker one still fading takes over; a weaker one adds nothing.
  if (glowAlpha() > 0 && strength <= strength_ * (1 - age_ / kPulseS)) return;
  strength_ = strength;
  age_ = 0;
  glow_->alpha = 0;
  glow_->visible = g_->visible;
}

bool FightBackdrop::frame(double dt) {
  if (strength_ <= 0) return false;
  age_ += dt;
  glow_->alpha = glowAlpha();
  if (age_ >= kPulseS) {
    strength_ = 0;
    glow_->visible = false;
    return false;
  }
  return true;
}

void FightBackdrop::fit(const render::Rect& v) {
  if (v.x == drawn_.x && v.y == drawn_.y && v.width == drawn_.width && v.height == drawn_.height) return;
  drawn_ = v;
  auto& g = *g_;
  g.clear();
  const float horizon = v.y + v.height * 0.42f;
  // The sky, from night overhead down to the last of the sun.
  g.rect(v.x, v.y, v.width, horizon - v.y + 2)
      .fill(render::FillStyle::linear(0, v.y, 0, horizon,
                                      {{0, colour("--sky-top")}, {0.45f, colour("--sky-mid")}, {0.8f, colour("--sky-low")},
                                       {1, colour("--sky-horizon")}}));
  // A few early stars.
  for (int i = 0; i < 28; ++i) {
    const float x = v.x + std::fmod(i * 137.5f, 1.0f) * 0 + std::fmod(i * 97.0f + 13, v.width);
    const float y = v.y + std::fmod(i * 53.0f + 7, (horizon - v.y) * 0.55f);
    g.circle(x, y, i % 5 == 0 ? 1.6f : 1.0f).fill(colour("--sky-star"), i % 3 == 0 ? 0.9f : 0.55f);
  }
  // The sun sinking behind the mesas.
  const float cx = v.x + v.width * 0.68f;
  g.circle(cx, horizon - 10, 46).fill(colour("--sun"), 0.25f);
  g.circle(cx, horizon - 10, 30).fill(colour("--sun"), 0.9f);
  // Far mesas, then nearer ones, in the ridge's dark.
  auto ridge = [&](float base, float scale, std::uint32_t c, float alpha, float shift) {
    std::vector<float> pts{v.x, horizon + 4};
    for (float x = v.x; x <= v.x + v.width + 40; x += 40) {
      const float u = (x - v.x + shift) / 40;
      const float h = (std::sin(u * 0.9f) * 0.5f + std::sin(u * 2.3f + 1) * 0.25f + 0.75f) * scale;
      const bool flat = static_cast<int>(u) % 5 < 2;
      pts.push_back(x);
      pts.push_back(base - (flat ? scale * 1.1f : h));
    }
    pts.push_back(v.x + v.width + 40);
    pts.push_back(horizon + 4);
    g.poly(pts).fill(c, alpha);
  };
  ridge(horizon, 34, colour("--art-mesa-dark"), 0.85f, 0);
  ridge(horizon + 2, 18, colour("--sky-ridge"), 1, 95);
  // The street: sand in the last light, darker towards the viewer.
  g.rect(v.x, horizon, v.width, v.y + v.height - horizon)
      .fill(render::FillStyle::linear(0, horizon, 0, v.y + v.height,
                                      {{0, colour("--art-dusk-light")}, {0.25f, colour("--art-butte")}, {1, colour("--art-dusk-dark")}}));
  // Wheel ruts running to the horizon.
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = v.x + v.width / 2 + side * 14, x1 = v.x + v.width / 2 + side * v.width * 0.7f;
    g.moveTo(x0, horizon + 3).lineTo(x1, v.y + v.height).stroke({3, colour("--art-dusk-dark"), 0.35f});
  }
  // A dark vignette keeps the eye on the machine.
  g.rect(v.x, v.y, v.width, v.height)
      .fill(render::FillStyle::linear(0, v.y, 0, v.y + v.height,
                                      {{0, 0x000000, 0.35f}, {0.3f, 0x000000, 0}, {0.75f, 0x000000, 0}, {1, 0x000000, 0.55f}}));
  g.invalidateCache();
  // The pulse's wash: the last light, strongest low over the street.
  glow_->clear();
  glow_->rect(v.x, v.y, v.width, v.height)
      .fill(render::FillStyle::linear(0, v.y, 0, v.y + v.height,
                                      {{0, colour("--sky-horizon"), 0.55f}, {0.45f, colour("--sun"), 1}, {1, colour("--art-dusk-light"), 0.8f}}));
}

}  // namespace jamboree::view
