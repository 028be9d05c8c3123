/*
 * Draws the small elements that screens use by name, among them a meter bar, a map marker, a flame
 * and a five-axis chart. registerSharedElements defines the shared CSS props and then ties each
 * name to its drawing function, which gets the props, the box size and the draw context and
 * returns a new node tree on each call. As the nodes are made anew, the flame and the radar keep
 * their easing in function statics, shared by all elements of that kind, and ask for further
 * frames through ctx.wake. Textures and metrics come from one shared ElementServices.
 */
#include "screens/shared/elements.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "decl/css/registry.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/elements.hpp"
#include "decl/engine/marks.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::screens {
namespace {

using decl::DrawContext;
using decl::Props;
using decl::Size;
using render::Graphics;
using render::Node;
using render::NodeRef;

constexpr double kEaseS = 0.35, kFlickerS = 0.09;
constexpr double kPi = std::numbers::pi;

// Reads a prop as a number whatever its type: text goes through stod, which takes a leading number
// ("12px" gives 12), and a flag counts as 1 or 0. A missing prop or unreadable text gives the
// fallback.
double prop(const Props& p, const char* name, double fallback = 0) {
  auto it = p.find(name);
  if (it == p.end()) return fallback;
  if (it->second.isNumber()) return it->second.number();
  if (it->second.isText()) {
    try {
      return std::stod(it->second.text());
    } catch (...) {
      return fallback;
    }
  }
  if (it->second.isFlag()) return it->second.flag() ? 1 : 0;
  return fallback;
}

std::string word(const Props& p, const char* name) {
  auto it = p.find(name);
  return it == p.end() ? std::string() : it->second.str();
}

// A token without a value draws white.
std::uint32_t tokenRgb(const char* name) {
  const css::Value v = css::token(name);
  return v.none ? 0xffffff : v.rgb;
}

// Mixes each 8-bit channel on its own; `t` must stay within 0..1 or a channel could spill into its
// neighbour. From 0x00 to 0xff at 0.5 gives 0x80.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, double t) {
  auto ch = [&](int s) {
    const double x = (a >> s) & 255, y = (b >> s) & 255;
    return static_cast<std::uint32_t>(std::lround(x + (y - x) * t)) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

// A bar with rounded or square ends: a rounded bar with its square ends
// filled in.
void bar(Graphics& g, float x, float y, float w, float h, float r, bool squareLeft, bool squareRight,
         std::uint32_t colour, float alpha) {
  // The square ends overlap the rounded bar, which does not show because the callers pass an alpha
  // of 1.
  g.roundRect(x, y, w, h, r).fill(colour, alpha);
  if (squareLeft) g.rect(x, y, std::min(r, w), h).fill(colour, alpha);
  if (squareRight) g.rect(x + w - std::min(r, w), y, std::min(r, w), h).fill(colour, alpha);
}

NodeRef meter(const Props& p, Size s, const DrawContext&) {
  auto root = std::make_shared<Node>();
  const double value = std::clamp(prop(p, "value"), 0.0, 1.0);
  // The base is where the filled part begins and cannot pass the value. With value 0.75, base 0.5
  // and a width of 200, the bar starts at 100 and is 50 long.
  const double base = std::min(std::clamp(prop(p, "base"), 0.0, 1.0), value);
  if (value <= base || s.w <= 0 || s.h <= 0) return root;
  const float x = static_cast<float>(base * s.w), len = static_cast<float>((value - base) * s.w);
  // The radius is held to half the length too, so a very short bar does not get corners wider than
  // itself.
  const float r = std::min({s.h / 2, 5.0f, len / 2});
  // An end is round only where it meets the end of the whole meter; elsewhere it is cut square.
  const bool squareLeft = base > 0, squareRight = value < 1;
  auto g = root->make<Graphics>();
  bar(*g, x, 0, len, s.h, r, squareLeft, squareRight, 0xffffff, 1);
  if (prop(p, "hatch") != 0 && word(p, "hatch") != "false") {
    auto stripes = root->make<Graphics>();
    // Each stripe leans right by the bar's height, so the first starts that far to the left to
    // cover the top left corner. The overhang at both ends is cut off by the mask, which repeats
    // the bar's shape.
    for (float sx = x - s.h; sx < x + len; sx += 7)
      stripes->poly({sx, s.h, sx + 3, s.h, sx + 3 + s.h, 0, sx + s.h, 0});
    stripes->fill(0x000000, 0.5f);
    auto mask = std::make_shared<Graphics>();
    bar(*mask, x, 0, len, s.h, r, squareLeft, squareRight, 0xffffff, 1);
    stripes->mask = mask;
  }
  return root;
}

NodeRef mark(const Props& p, Size s, const DrawContext&) {
  auto n = std::make_shared<Node>();
  const std::string name = word(p, "name");
  if (!name.empty()) decl::registerMark(name, n, s.w, s.h);
  return n;
}

NodeRef shrine(const ElementServices& svc, Size s) {
  auto root = std::make_shared<Node>();
  if (!svc.texture) return root;
  auto pic = root->make<render::Sprite>(svc.texture("ui-shrine"));
  pic->anchorX = pic->anchorY = 0.5f;
  const float w = pic->texture ? pic->texture->width : 0, h = pic->texture ? pic->texture->height : 0;
  // The smaller ratio fits the whole picture in the box without distortion: 100 by 200 in a box of
  // 50 by 50 gives 0.25. Without a texture size the scale stays 1, which avoids a division by
  // zero.
  const float k = w > 0 && h > 0 ? std::min(s.w / w, s.h / h) : 1;
  pic->scaleX = pic->scaleY = k;
  pic->x = s.w / 2;
  pic->y = s.h / 2;
  return root;
}

NodeRef mapMarker(const ElementServices& svc, const Props& p, Size) {
  auto root = std::make_shared<Node>();
  const float x = static_cast<float>(prop(p, "x")), y = static_cast<float>(prop(p, "y"));
  auto rider = std::make_shared<Node>();
  // The rider's node is placed by its top left corner, so half of its 48 is taken off to centre it
  // on the point.
  rider->x = x - 24;
  rider->y = y - 24;
  root->addChild(rider);
  decl::registerMark("rider", rider, 48, 48);
  if (prop(p, "arrow") != 0 && svc.texture) {
    auto arrow = root->make<render::Sprite>(svc.texture("ui-map-route-arrow"));
    // The pivot is the spot of the arrow picture that lands on the point and about which it turns,
    // to face along the line from (fromX, fromY) to (x, y).
    arrow->pivotX = 29;
    arrow->pivotY = 12;
    arrow->x = x;
    arrow->y = y;
    arrow->rotation = static_cast<float>(std::atan2(y - prop(p, "fromY"), x - prop(p, "fromX")));
  }
  return root;
}

// An easing from the value last drawn by any element of a kind to a new one.
struct Eased {
  double from = 0, to = 0, start = 0;
  bool any = false;
  // Progress 0..1 at `clock` for target `target`.
  double progress(double target, double clock, bool instant) {
    if (!any) {
      // The first value is shown at once: the start is set back by a full ease, so progress is
      // already 1.
      from = to = target;
      any = true;
      start = clock - kEaseS;
    } else if (target != to) {
      // A change in the middle of an ease starts from the linear share reached so far: halfway
      // from 0 to 1, the new `from` is 0.5.
      const double u = std::clamp((clock - start) / kEaseS, 0.0, 1.0);
      from = from + (to - from) * u;
      to = target;
      start = clock;
    }
    // The target is recorded before this return, so the state stays current under reduced motion.
    if (instant) return 1;
    return std::clamp((clock - start) / kEaseS, 0.0, 1.0);
  }
};

NodeRef flame(const Props& p, Size s, const DrawContext& ctx) {
  static Eased eased;
  auto root = std::make_shared<Node>();
  const double level = prop(p, "level"), max = prop(p, "max");
  // The divisor is at least 1, so a missing or zero maximum does not divide by zero.
  const double share = level / std::max(1.0, max);
  const double u = eased.progress(share, ctx.clock, ctx.reducedMotion);
  // Runs from 0 to 1 with an overshoot, peaking near 1.05 at about u = 0.64. On the way down to an
  // empty flame that would go below zero, hence the floor on `e`.
  const double b = u >= 1 ? 1 : 1 + 2.2 * std::pow(u - 1, 3) + 1.2 * std::pow(u - 1, 2);
  const double e = std::max(0.0, eased.from + (eased.to - eased.from) * b);
  const double m = std::min(s.w / 2.4, (s.h - 4) / 2.9);
  // Both the tongue height and the radius grow with the share: from 0.35 and 0.62 of `m` when
  // empty to 0.9 and all of `m` when full.
  const double t = 0.35 + 0.55 * e, r = m * (0.62 + 0.38 * e);
  // The first limit keeps the round bottom of the flame 2 above the lower edge of the box.
  const double cx = s.w / 2, baseY = std::min(s.h - r - 2, s.h / 2 + r * t * 0.5);
  // The shape changes in steps of 0.09 s, each shifting the waves by 2.39 radians, and holds still
  // under reduced motion.
  const double flicker = ctx.reducedMotion ? 0 : std::floor(ctx.clock / kFlickerS);
  const double phi = 2.39 * flicker;
  const double lit = std::min(1.0, 1.6 * e);
  auto blob = [&](double dy, double R, double k, double psi, std::uint32_t colour, bool outline) {
    auto g = root->make<Graphics>();
    std::vector<float> pts;
    for (int i = 0; i < 40; ++i) {
      const double a = 2 * kPi * i / 40;
      // As y grows downwards, `c` is above zero only in the upper half. The lower half therefore
      // stays a plain circle, while the upper one is drawn out into wavy tongues and narrowed by
      // up to 30 percent.
      const double c = std::max(0.0, -std::sin(a));
      const double d =
          R * (1 + std::pow(c, 2.2) * k * (0.7 + 0.22 * std::sin(6 * a + psi) + 0.12 * std::sin(11 * a - 1.7 * psi)));
      const double px = cx + std::cos(a) * d * (1 - 0.3 * c * std::min(1.0, k));
      pts.push_back(static_cast<float>(px));
      pts.push_back(static_cast<float>(baseY + dy + std::sin(a) * d));
    }
    g->poly(pts).fill(colour);
    if (outline) g->poly(pts).stroke({2, tokenRgb("--ink"), 0.6f, 0.5f});
  };
  if (e > 0) {
    auto glow = root->make<Graphics>();
    glow->circle(static_cast<float>(cx), static_cast<float>(baseY - 0.35 * r), static_cast<float>(1.7 * r))
        .fill(tokenRgb("--art-orange"), static_cast<float>(0.1 * e));
    glow->circle(static_cast<float>(cx), static_cast<float>(baseY - 0.2 * r), static_cast<float>(1.3 * r))
        .fill(tokenRgb("--art-yellow"), static_cast<float>(0.12 * e));
  }
  // Painted from the outside in. Each inner layer is smaller and set lower, yet its bottom stays
  // inside the one before: 0.12 + 0.78 = 0.9 of `r`, then 0.25 + 0.52 = 0.77.
  blob(0, r, t, phi, blend(tokenRgb("--art-red-dark"), tokenRgb("--art-red"), lit), true);
  blob(0.12 * r, 0.78 * r, 0.85 * t, phi + 1.3, blend(tokenRgb("--art-orange-dark"), tokenRgb("--art-orange"), lit),
       false);
  blob(0.25 * r, 0.52 * r, 0.7 * t, phi + 2.6, blend(tokenRgb("--art-orange"), tokenRgb("--art-yellow"), lit), false);
  auto core = root->make<Graphics>();
  core->circle(static_cast<float>(cx), static_cast<float>(baseY + 0.3 * r), static_cast<float>(0.3 * r))
      .fill(tokenRgb("--art-yellow-light"), static_cast<float>(std::min(1.0, 1.5 * e)));
  render::TextStyle st;
  st.fontFamily = "Bungee, Impact, sans-serif";
  st.fontSize = static_cast<float>(std::max(13.0, std::round(1.05 * r)));
  st.fill = tokenRgb("--parchment");
  st.stroke = tokenRgb("--ink");
  st.strokeWidth = 4;
  // The number is the level itself, not the eased share, so it changes at once while the flame
  // still grows.
  auto number = root->make<render::Text>(decl::Value(level).str(), st);
  number->anchorX = 0.5f;
  number->x = static_cast<float>(cx);
  number->y = static_cast<float>(baseY + 0.08 * r);
  // During an ease the next frame is wanted at once; after it, only at the next flicker step: at
  // clock 0.20 that is 0.07 s away.
  if (!ctx.reducedMotion && ctx.wake) ctx.wake(u < 1 ? 1.0 / 60 : kFlickerS - std::fmod(ctx.clock, kFlickerS));
  return root;
}

NodeRef radar(const ElementServices& svc, const Props& p, Size s, const DrawContext& ctx) {
  static std::array<double, 5> last{}, target{};
  static double start = -1;
  auto root = std::make_shared<Node>();
  const float cx = s.w / 2, cy = s.h / 2;
  const float radius = std::min(s.w, s.h) / 2 - 4;
  const std::uint32_t gold = tokenRgb("--gold");
  const auto metrics = svc.radarMetrics ? svc.radarMetrics(word(p, "mode")) : std::nullopt;
  // Without metrics a question mark is drawn and the easing state is left as it was.
  if (!metrics) {
    render::TextStyle st;
    st.fontFamily = "Bungee, Impact, sans-serif";
    st.fontSize = 0.45f * std::min(s.w, s.h);
    st.fill = gold;
    st.stroke = tokenRgb("--ink");
    st.strokeWidth = 5;
    auto q = root->make<render::Text>("?", st);
    q->anchorX = q->anchorY = 0.5f;
    q->x = cx;
    q->y = cy;
    return root;
  }
  if (*metrics != target) {
    // An ease cut short continues from the shape on show, worked out with the same cubic curve as
    // below. Before the first ease `last` is all zeros, so the first shape grows out of the
    // centre.
    const double u = start < 0 ? 1 : std::clamp((ctx.clock - start) / kEaseS, 0.0, 1.0);
    for (int i = 0; i < 5; ++i) last[i] = last[i] + (target[i] - last[i]) * (1 - std::pow(1 - u, 3));
    target = *metrics;
    start = ctx.clock;
  }
  const double u = ctx.reducedMotion ? 1 : std::clamp((ctx.clock - start) / kEaseS, 0.0, 1.0);
  const double k = 1 - std::pow(1 - u, 3);
  auto point = [&](int i, double v) {
    // Axis 0 points straight up and the others follow clockwise, 72 degrees apart; a value of 1
    // lies on the outer ring.
    const double a = -kPi / 2 + 2 * kPi * i / 5;
    return std::pair<float, float>{static_cast<float>(cx + std::cos(a) * radius * v),
                                   static_cast<float>(cy + std::sin(a) * radius * v)};
  };
  auto g = root->make<Graphics>();
  for (double ring : {0.25, 0.5, 0.75, 1.0}) {
    std::vector<float> pts;
    for (int i = 0; i < 5; ++i) {
      auto [x, y] = point(i, ring);
      pts.insert(pts.end(), {x, y});
    }
    g->poly(pts).stroke({1, gold, 0.22f, 0.5f});
  }
  for (int i = 0; i < 5; ++i) {
    auto [x, y] = point(i, 1);
    g->moveTo(cx, cy).lineTo(x, y).stroke({1, gold, 0.18f, 0.5f});
  }
  std::vector<float> shape;
  for (int i = 0; i < 5; ++i) {
    auto [x, y] = point(i, last[i] + (target[i] - last[i]) * k);
    shape.insert(shape.end(), {x, y});
  }
  g->poly(shape).fill(gold, 0.24f);
  g->poly(shape).stroke({2, gold, 1, 0.5f});
  // Once the ease is over, or if no further frame can be asked for, the target becomes the start
  // of the next change.
  if (u < 1 && ctx.wake) ctx.wake(1.0 / 60);
  else last = target;
  return root;
}

}  // namespace

// The mode is first looked up as a bonus of its own, then as a gunslinger, whose bonus is used. If
// neither is known there are no metrics.
std::optional<std::array<double, 5>> radarMetrics(const content::Content& content, const std::string& mode) {
  if (content.bonusMetrics.find(mode)) return content::bonusRadar(content.bonusMetrics, mode);
  const auto bonus = content::gunslingerBonus(content.gunslingers, mode);
  if (!bonus) return std::nullopt;
  return content::bonusRadar(content.bonusMetrics, *bonus);
}

void registerSharedElements(ElementServices services) {
  css::defineSharedProps(css::registry());
  // The handlers outlive this call, so they hold the services through a shared pointer, one copy
  // for all of them.
  auto svc = std::make_shared<ElementServices>(std::move(services));
  decl::defineElement("meter", meter);
  decl::defineElement("mark", mark);
  decl::defineElement("radar", [svc](const Props& p, Size s, const DrawContext& c) { return radar(*svc, p, s, c); });
  decl::defineElement("flame", flame);
  decl::defineElement("shrine", [svc](const Props&, Size s, const DrawContext&) { return shrine(*svc, s); });
  decl::defineElement("map-marker",
                      [svc](const Props& p, Size s, const DrawContext&) { return mapMarker(*svc, p, s); });
}

}  // namespace jamboree::screens
