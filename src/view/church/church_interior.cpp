#include "view/church/church_interior.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

// An arched window (a rectangle under a half circle) as a closed outline.
std::vector<float> archOutline(float cx, float top, float w, float h) {
  const float r = w / 2;
  std::vector<float> pts{cx - r, top + h};
  for (int i = 0; i <= 24; ++i) {
    const float a = static_cast<float>(M_PI) * (1 - i / 24.0f);
    pts.push_back(cx + r * std::cos(a));
    pts.push_back(top + r - r * std::sin(a));
  }
  pts.push_back(cx + r);
  pts.push_back(top + h);
  return pts;
}

// The coloured glass: the sunset through the panes, leaded in diamonds, a
// rose at the head and a cross of light in the middle.
void paintWindow(render::Graphics& g, float cx, float top, float w, float h, bool grand) {
  const float r = w / 2;
  g.poly(archOutline(cx, top - 8, w + 16, h + 14)).fill(colour("--art-brown-dark"));
  g.poly(archOutline(cx, top - 3, w + 6, h + 5)).fill(colour("--gold-deep"), 0.8f);
  g.poly(archOutline(cx, top, w, h))
      .fill(render::FillStyle::linear(0, top, 0, top + h,
                                      {{0, colour("--sky-top")}, {0.3f, colour("--sky-mid")}, {0.62f, colour("--sky-low")},
                                       {0.86f, colour("--sky-horizon")}, {1, colour("--sun")}}));
  // The low sun through the glass.
  g.circle(cx, top + h * 0.78f, r * 0.55f).fill(colour("--sun"), 0.35f);
  g.circle(cx, top + h * 0.8f, r * 0.3f).fill(colour("--sun"), 0.7f);
  // Coloured panes: alternate diamonds tinted red, violet and gold.
  const std::uint32_t tints[] = {colour("--art-red"), colour("--dusk-violet"), colour("--gold"), colour("--suit-desert")};
  const float step = std::max(12.0f, w / 6);
  int k = 0;
  for (float y = top + r * 0.9f; y < top + h - step * 0.4f; y += step * 0.8f)
    for (float x = cx - r + step / 2 + (k % 2) * step / 2; x < cx + r - step / 3; x += step, ++k) {
      const float hw = step * 0.42f, hh = step * 0.36f;
      g.poly({x, y - hh, x + hw, y, x, y + hh, x - hw, y}).fill(tints[k % 4], 0.28f);
    }
  // The rose at the head of the arch.
  const float rose = r * 0.55f;
  g.circle(cx, top + r, rose).fill(colour("--art-red-dark"), 0.55f);
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(M_PI) * i / 4;
    g.circle(cx + std::cos(a) * rose * 0.6f, top + r + std::sin(a) * rose * 0.6f, rose * 0.3f).fill(tints[i % 4], 0.55f);
  }
  g.circle(cx, top + r, rose * 0.3f).fill(colour("--gold"), 0.85f);
  // The lead: mullions, transoms and the rose's ring.
  const render::StrokeStyle lead{std::max(2.0f, w / 60), colour("--ink"), 0.9f};
  g.circle(cx, top + r, rose).stroke(lead);
  for (float f : {-0.5f, 0.0f, 0.5f}) {
    if (f == 0 && grand) continue;
    g.moveTo(cx + f * r, top + r + rose * (f == 0 ? 1 : 0.6f)).lineTo(cx + f * r, top + h).stroke(lead);
  }
  for (float f : {0.45f, 0.62f, 0.8f}) g.moveTo(cx - r, top + h * f).lineTo(cx + r, top + h * f).stroke(lead);
  if (grand) {
    // A cross of light where the middle mullion would be.
    const float cw = std::max(6.0f, w * 0.07f), cy = top + r + rose + (h - r - rose) * 0.3f;
    g.rect(cx - cw / 2, top + r + rose + 6, cw, top + h - (top + r + rose + 6)).fill(colour("--bulb"), 0.9f);
    g.rect(cx - cw * 2.6f, cy - cw / 2, cw * 5.2f, cw).fill(colour("--bulb"), 0.9f);
  }
  g.poly(archOutline(cx, top, w, h)).stroke({std::max(3.0f, w / 40), colour("--ink"), 1});
  // The sill.
  g.rect(cx - r - 14, top + h, w + 28, 10).fill(colour("--art-brown"));
  g.rect(cx - r - 14, top + h + 8, w + 28, 4).fill(colour("--ink"), 0.6f);
}

}  // namespace

ChurchInterior::ChurchInterior(render::Node& layer) {
  nave_ = std::make_shared<render::Graphics>();
  nave_->label = "church-nave";
  nave_->cacheAsTexture = true;
  layer.addChild(nave_);
  flames_ = std::make_shared<render::Graphics>();
  flames_->label = "church-flames";
  layer.addChild(flames_);
}

ChurchInterior::~ChurchInterior() {
  nave_->removeFromParent();
  flames_->removeFromParent();
}

void ChurchInterior::fit(const render::Rect& v) {
  if (v == drawn_) return;
  drawn_ = v;
  auto& g = *nave_;
  g.clear();
  candles_.clear();
  const float cx = v.x + v.width / 2;
  const float floorY = v.y + v.height * 0.56f;

  // Timber walls, lit warmer towards the window.
  g.rect(v.x, v.y, v.width, v.height)
      .fill(render::FillStyle::linear(0, v.y, 0, floorY,
                                      {{0, colour("--church-floor")}, {0.45f, colour("--church-wall")}, {1, colour("--art-brown-dark")}}));
  for (float x = v.x + std::fmod(cx - v.x, 26.0f); x < v.x + v.width; x += 26)
    g.moveTo(x, v.y).lineTo(x, floorY).stroke({1.5f, colour("--ink"), 0.35f});
  // Roof beams running back to the chancel.
  for (int i = 0; i < 4; ++i) {
    const float y = v.y + 18 + i * v.height * 0.075f, t = 10 - i * 2.0f;
    g.rect(v.x, y, v.width, t).fill(colour("--ink"), 0.75f);
    g.rect(v.x, y + t, v.width, 2).fill(colour("--art-brown"), 0.35f);
  }
  for (float side : {-1.0f, 1.0f})
    g.poly({cx + side * v.width * 0.02f, v.y, cx + side * v.width * 0.7f, v.y, cx + side * v.width * 0.7f, v.y + 16}).fill(colour("--ink"), 0.6f);

  // The great window behind the pulpit; on a wide screen two more either side.
  const float ww = std::min(220.0f, v.width * 0.5f), wh = std::min(v.height * 0.36f, ww * 1.7f);
  const float wtop = v.y + v.height * 0.09f;
  if (v.width >= 700)
    for (float side : {-1.0f, 1.0f}) paintWindow(g, cx + side * std::min(v.width * 0.3f, 360.0f), wtop + wh * 0.2f, ww * 0.55f, wh * 0.72f, false);
  paintWindow(g, cx, wtop, ww, wh, true);

  // The chancel floor and the nave's boards running to the viewer.
  g.rect(v.x, floorY, v.width, v.y + v.height - floorY)
      .fill(render::FillStyle::linear(0, floorY, 0, v.y + v.height,
                                      {{0, colour("--art-brown")}, {0.2f, colour("--art-brown-dark")}, {1, colour("--church-floor")}}));
  for (int i = -12; i <= 12; ++i)
    g.moveTo(cx + i * 14.0f, floorY).lineTo(cx + i * v.width * 0.16f, v.y + v.height).stroke({1.5f, colour("--ink"), 0.35f});
  // The step up to the chancel.
  g.rect(v.x, floorY - 4, v.width, 8).fill(colour("--art-brown-light"), 0.35f);
  g.rect(v.x, floorY + 4, v.width, 4).fill(colour("--ink"), 0.5f);

  // The window's light falling down the aisle.
  g.poly({cx - ww * 0.45f, wtop + wh, cx + ww * 0.45f, wtop + wh, cx + v.width * 0.32f, v.y + v.height, cx - v.width * 0.32f, v.y + v.height})
      .fill(render::FillStyle::linear(0, wtop + wh, 0, v.y + v.height,
                                      {{0, colour("--sky-horizon"), 0.28f}, {0.5f, colour("--sun"), 0.1f}, {1, colour("--sun"), 0}}));
  for (float side : {-1.0f, 1.0f})
    g.poly({cx + side * ww * 0.1f, wtop + wh * 0.5f, cx + side * ww * 0.32f, wtop + wh * 0.5f, cx + side * v.width * 0.45f, floorY + 60,
            cx + side * v.width * 0.3f, floorY + 60})
        .fill(colour("--sun"), 0.06f);

  // The pews, row after row either side of the aisle, larger towards the viewer.
  for (int row = 0; row < 6; ++row) {
    const float t = row / 5.0f;
    const float y = floorY + 24 + t * t * (v.y + v.height - floorY - 40) + row * 10;
    const float hgt = 16 + row * 9.0f, aisle = 34 + row * 12.0f;
    for (float side : {-1.0f, 1.0f}) {
      const float inner = cx + side * aisle, outer = side < 0 ? v.x - 10 : v.x + v.width + 10;
      const float x0 = std::min(inner, outer), x1 = std::max(inner, outer);
      g.rect(x0, y - hgt, x1 - x0, hgt).fill(colour("--art-brown-dark"));
      g.rect(x0, y - hgt, x1 - x0, 3 + row * 0.6f).fill(colour("--art-brown"), 0.9f);
      g.rect(x0, y, x1 - x0, 3 + row).fill(colour("--ink"), 0.6f);
      // The pew's carved end by the aisle.
      g.roundRect(inner - (side < 0 ? 8 + row : 0), y - hgt - 6 - row, 8 + row, hgt + 6 + row, 3).fill(colour("--plaque"));
    }
  }

  // Candle stands either side of the pulpit.
  for (float side : {-1.0f, 1.0f}) {
    const float x = cx + side * std::min(150.0f, v.width * 0.36f), base = floorY + 10;
    g.rect(x - 3, base - 120, 6, 120).fill(colour("--gold-deep"));
    g.rect(x - 16, base - 124, 32, 6).fill(colour("--gold-deep"));
    g.rect(x - 12, base - 6, 24, 8).fill(colour("--gold-deep"));
    for (float dx : {-11.0f, 0.0f, 11.0f}) {
      const float h = dx == 0 ? 30 : 22;
      g.rect(x + dx - 3, base - 124 - h, 6, h).fill(colour("--parchment"));
      candles_.push_back({x + dx, base - 124 - h});
    }
  }

  // A dark vignette keeps the eye on the preacher.
  g.rect(v.x, v.y, v.width, v.height)
      .fill(render::FillStyle::linear(0, v.y, 0, v.y + v.height,
                                      {{0, 0x000000, 0.45f}, {0.25f, 0x000000, 0}, {0.7f, 0x000000, 0.1f}, {1, 0x000000, 0.55f}}));
  g.invalidateCache();
  flicker(0, true);
}

void ChurchInterior::flicker(double time, bool calm) {
  auto& g = *flames_;
  g.clear();
  int i = 0;
  for (const Candle& c : candles_) {
    const double t = calm ? 0 : time;
    const float s = 1 + 0.18f * static_cast<float>(std::sin(t * 9.1 + i * 1.7) * std::sin(t * 3.3 + i));
    g.circle(c.x, c.y - 6, 14 * s).fill(colour("--sun"), 0.16f);
    g.ellipse(c.x, c.y - 5, 3.2f, 6 * s).fill(colour("--tease-hot"));
    g.ellipse(c.x, c.y - 4, 1.8f, 3.5f * s).fill(colour("--bulb"));
    ++i;
  }
}

}  // namespace jamboree::view
