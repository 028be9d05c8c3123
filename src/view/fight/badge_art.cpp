/*
 * Draws a cell's badges as a row of pills, and the arrow that points from a cell to a neighbour.
 * badgeRow works in two passes: it first measures each pill to learn the total width, then draws
 * them from left to right about the row's middle, with the whole row scaled to fit the cell.
 * Coordinates are relative to the cell's centre, with y growing downwards.
 */
#include "view/fight/badge_art.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decl/css/tokens.hpp"
#include "view/look.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

constexpr float kCell = 106, kGap = 4;

// A badge's icon, centred on (x, y), about 12 units across.
void badgeIcon(render::Graphics& g, const std::string& kind, float x, float y, std::uint32_t c) {
  const std::uint32_t ink = colour("--ink");
  if (kind == "attack") {
    g.circle(x, y, 5).stroke({2, c, 1});
    g.moveTo(x - 7, y).lineTo(x + 7, y).moveTo(x, y - 7).lineTo(x, y + 7).stroke({2, c, 1});
  } else if (kind == "guard") {
    g.poly({x - 5.5f, y - 6, x + 5.5f, y - 6, x + 5.5f, y, x, y + 7, x - 5.5f, y}).fill(c).stroke({1.5f, ink, 1});
  } else if (kind == "coins") {
    g.circle(x, y, 6).fill(c).stroke({1.5f, ink, 1});
    g.circle(x, y, 3).stroke({1.2f, ink, 0.6f});
  } else if (kind == "hex") {
    g.circle(x, y, 5.5f).stroke({2, c, 1});
    g.moveTo(x - 4, y + 4).lineTo(x + 4, y - 4).stroke({2, c, 1});
  } else {  // bloom: five petals
    // Petals stand 72 degrees apart, the first straight up. This branch also draws a kind that
    // none of the tests above match.
    for (int i = 0; i < 5; ++i) {
      const float a = static_cast<float>(i * 2 * M_PI / 5 - M_PI / 2);
      g.circle(x + 3.6f * std::cos(a), y + 3.6f * std::sin(a), 2.8f).fill(c);
    }
    g.circle(x, y, 2).fill(colour("--art-yellow-light"));
  }
}

}  // namespace

std::shared_ptr<render::Node> badgeRow(render::Node& parent, const CellBadges& cell) {
  // Leaving here also protects the gap sum below, where size() - 1 would wrap round for an empty
  // list.
  if (cell.badges.empty()) return nullptr;
  const float px = static_cast<float>(look("BADGE_PX")), h = px + 8;
  auto node = parent.make<render::Node>();
  node->alpha = cell.faded ? 0.35f : 1;
  // The outer node carries the fade, and this inner one the offset and scale that fit the row into
  // the cell.
  auto row = node->make<render::Node>();
  struct Laid {
    // Points into cell.badges, which stays unchanged during the call.
    const CellBadge* badge;
    std::string words;
    float w;
  };
  std::vector<Laid> laid;
  float total = 0;
  for (const CellBadge& b : cell.badges) {
    std::string words = (b.kind == "hex" ? "-" : b.kind == "bloom" ? "+" : "") + std::to_string(b.value);
    // Left padding 8, icon 14, gap 2, about 0.62 of the font size per character, 9 for a star and
    // 6 on the right. At size 20, "12" without a star takes 54.8. The drawing pass repeats these
    // offsets, so change them together.
    const float w = 8 + 14 + 2 + px * 0.62f * static_cast<float>(words.size()) + (b.star ? 9 : 0) + 6;
    laid.push_back({&b, std::move(words), w});
    total += w;
  }
  total += 2 * static_cast<float>(laid.size() - 1);
  // Shrinks but never enlarges: a total of 136 against the usable 102 gives 0.75.
  const float fit = std::min(1.0f, (kCell - 4) / total);
  // Keeps the scaled pills' lower edge 2 above the cell's, whatever the fit: with h = 28 and fit
  // 0.75, y is 40.5 and the edge 51 of 53.
  row->y = kCell / 2 - 2 - h * fit / 2;
  row->scaleX = row->scaleY = fit;
  auto g = row->make<render::Graphics>();
  float x = -total / 2;
  for (const Laid& l : laid) {
    const std::string& kind = l.badge->kind;
    // The last colour also serves kinds not listed, as badgeIcon's last branch does, so a new kind
    // needs a case in both.
    const std::uint32_t c1 = colour(kind == "attack"  ? "--shot"
                                    : kind == "guard" ? "--shield"
                                    : kind == "coins" ? "--pay"
                                    : kind == "hex"   ? "--suit-sin"
                                                      : "--tease-hot");
    g->roundRect(x, -h / 2, l.w, h, h / 2).fill(colour("--ink"), 1);
    g->roundRect(x, -h / 2, l.w, h, h / 2).stroke({2, c1, 1});
    badgeIcon(*g, kind, x + 8 + 7, 0, c1);
    render::TextStyle st;
    st.fontFamily = "Bungee, Impact, sans-serif";
    st.fontSize = px;
    st.fill = 0xffffff;
    st.stroke = colour("--ink");
    st.strokeWidth = 3.5f;
    auto figure = row->make<render::Text>(l.words, st);
    figure->anchorY = 0.5f;
    figure->x = x + 8 + 14 + 2;
    figure->y = 0;
    if (l.badge->star) {
      // A small star: it may make more than it shows.
      const float sx = x + l.w - 9, sy = -h / 2 + 6;
      std::vector<float> pts;
      // Ten corners 36 degrees apart alternate between radius 5 and 2.2, starting with a tip
      // straight up.
      for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i * M_PI / 5 - M_PI / 2), rr = i % 2 ? 2.2f : 5.0f;
        pts.push_back(sx + rr * std::cos(a));
        pts.push_back(sy + rr * std::sin(a));
      }
      g->poly(pts).fill(colour("--tease")).stroke({1, colour("--ink"), 1});
    }
    x += l.w + 2;
  }
  return node;
}

// The tip lies in the middle of the gap between cells, 53 + 2 from the centre. For (1, 0) from the
// origin it is (55, 0), with base corners at (43, 7) and (43, -7). A diagonal step puts the tip at
// (55, 55) and makes the arrow √2 times larger.
void bloomArrow(render::Graphics& g, float cx, float cy, int dx, int dy, float alpha) {
  const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
  const float tx = cx + fx * (kCell / 2 + kGap / 2), ty = cy + fy * (kCell / 2 + kGap / 2);
  const float bx = tx - fx * 12, by = ty - fy * 12, px = -fy * 7, py = fx * 7;
  const std::vector<float> pts{tx, ty, bx + px, by + py, bx - px, by - py};
  g.poly(pts).fill(colour("--tease-hot"), alpha).stroke({2, colour("--ink"), alpha});
}

}  // namespace jamboree::view
