/*
 * Paints the map's street as one vector drawing behind the "map-street" element. The element's
 * properties carry the street's counts, the number of beaten plazas and the route as text; the
 * layout helpers turn the counts into blocks and plazas. Painting goes from back to front: paper,
 * road edges, lots, doodles, title block, gate and then the route. Lists of circular holes keep
 * lines and doodles off the plazas. Scattered details come from seeded generators, so the order of
 * their draws shapes the picture.
 */
#include "view/map/map_art.hpp"

#include <cmath>
#include <sstream>

#include "content/catalog.hpp"
#include "decl/css/tokens.hpp"
#include "decl/engine/elements.hpp"
#include "view/map/street.hpp"
#include "view/render/graphics.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

namespace {

// Keeps only the colour's rgb part; opacity is given separately at each fill or stroke.
std::uint32_t colour(const char* token) { return css::token(token).rgb; }

// The painting's own generator: the same paper and doodles on every run.
struct Lcg {
  // The state wraps modulo 2 to the 32nd, so next lies from 0 up to but not including 1. Seed 1890
  // gives about 0.9685 first. Each draw advances the state, so an added or dropped draw shifts
  // everything placed after it.
  std::uint32_t s;
  double next() {
    s = 1664525u * s + 1013904223u;
    return s / 4294967296.0;
  }
  double in(double a, double b) { return a + (b - a) * next(); }
};

struct Hole {
  double x, y, r;
};

// A point exactly on the rim counts as outside. Squared distances spare the square root.
bool inHole(const std::vector<Hole>& holes, double x, double y) {
  for (const Hole& h : holes)
    if ((x - h.x) * (x - h.x) + (y - h.y) * (y - h.y) < h.r * h.r) return true;
  return false;
}

// A dashed line (on, off; off 0 for solid) that leaves the holes unpainted.
void dashed(render::Graphics& g, Point a, Point z, double on, double off, const render::StrokeStyle& style,
            const std::vector<Hole>& holes, double phase = 0) {
  const double dx = z.x - a.x, dy = z.y - a.y, length = std::sqrt(dx * dx + dy * dy);
  // Also keeps the division below away from a zero length.
  if (length < 1) return;
  const double ux = dx / length, uy = dy / length;
  // With 14 on and 9 off, dashes start at 0, 23, 46 and so on. A solid line is cut into touching
  // pieces of 8, so that a hole can still break it.
  const double step = off > 0 ? on + off : 8;
  for (double t = -phase; t < length; t += step) {
    // Trims the piece to the line: a 30 long line dashed 14 and 9 gets 0 to 14 and then 23 to 30.
    // A positive phase starts before the line, and the part below 0 is cut off.
    const double t0 = std::max(0.0, t), t1 = std::min(length, off > 0 ? t + on : t + step);
    if (t1 <= t0) continue;
    // Only the middle of a piece is tested, and the piece is then drawn or dropped whole. Its end
    // may therefore reach into a hole by up to half its length.
    const double mx = a.x + ux * (t0 + t1) / 2, my = a.y + uy * (t0 + t1) / 2;
    if (inHole(holes, mx, my)) continue;
    g.moveTo(static_cast<float>(a.x + ux * t0), static_cast<float>(a.y + uy * t0))
        .lineTo(static_cast<float>(a.x + ux * t1), static_cast<float>(a.y + uy * t1))
        .stroke(style);
  }
}

// Reads blank-separated "x,y" pairs. A pair without a comma or with a part that does not start as
// a number is skipped, so the result can be shorter than the text suggests.
std::vector<Point> points(const std::string& text) {
  std::vector<Point> out;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    const auto comma = pair.find(',');
    if (comma == std::string::npos) continue;
    try {
      out.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    } catch (const std::exception&) {
    }
  }
  return out;
}

// The point given is the foot of the doodle, and negative offsets rise from it. The scale changes
// the shape but not the pen's width.
void doodle(render::Graphics& g, int kind, double x, double y, double scale, std::uint32_t ink) {
  const float s = static_cast<float>(scale);
  const render::StrokeStyle pen{1.6f, ink, 0.7f};
  auto X = [&](double v) { return static_cast<float>(x + v * s); };
  auto Y = [&](double v) { return static_cast<float>(y + v * s); };
  switch (kind) {
    case 0:  // a saguaro
      g.moveTo(X(0), Y(0)).lineTo(X(0), Y(-30)).stroke(pen);
      g.moveTo(X(0), Y(-14)).lineTo(X(-8), Y(-14)).lineTo(X(-8), Y(-22)).stroke(pen);
      g.moveTo(X(0), Y(-18)).lineTo(X(7), Y(-18)).lineTo(X(7), Y(-27)).stroke(pen);
      break;
    case 1:  // a prickly pear
      g.ellipse(X(0), Y(-6), 6 * s, 7 * s).stroke(pen);
      g.ellipse(X(7), Y(-15), 5 * s, 6 * s).stroke(pen);
      break;
    case 2:  // a stone
      g.poly({X(-9), Y(0), X(-6), Y(-7), X(3), Y(-9), X(9), Y(-3), X(8), Y(0)}).stroke(pen);
      break;
    case 3:  // sagebrush
      // Five blades fan out from the foot: the middle one rises 10, the next two 8 and the outer
      // two 6.
      for (int i = -2; i <= 2; ++i) g.moveTo(X(0), Y(0)).lineTo(X(i * 5), Y(-10 + std::abs(i) * 2)).stroke(pen);
      break;
    default:  // a length of fence
      g.moveTo(X(-12), Y(-6)).lineTo(X(12), Y(-6)).stroke(pen);
      g.moveTo(X(-12), Y(-11)).lineTo(X(12), Y(-11)).stroke(pen);
      for (int i = -1; i <= 1; ++i) g.moveTo(X(i * 10), Y(0)).lineTo(X(i * 10), Y(-15)).stroke(pen);
  }
}

render::NodeRef paintStreet(const decl::Props& p, decl::Size size, const decl::DrawContext&) {
  auto root = std::make_shared<render::Node>();
  const content::SceneArt* map = content::gameContent().scenes.find("map");
  // Without map art or a real size the element stays an empty node, which also keeps zero sizes
  // out of the painting below.
  if (!map || size.w <= 0 || size.h <= 0) return root;
  const auto word = [&](const char* name) {
    auto it = p.find(name);
    return it == p.end() ? std::string() : it->second.str();
  };
  // The counts come as text joined by dots: "3.2.3" gives three counts, and empty parts are
  // skipped. There is one outlaw more than there are counts, here four.
  std::vector<int> counts;
  {
    std::istringstream in(word("street"));
    std::string n;
    while (std::getline(in, n, '.'))
      if (!n.empty()) counts.push_back(std::atoi(n.c_str()));
  }
  const Street street = streetLayout(counts, *map);
  const int outlaws = static_cast<int>(counts.size()) + 1;
  const std::vector<Plaza> pz = plazas(street, *map, outlaws);
  const float w = size.w, h = size.h;
  const std::uint32_t ink = colour("--map-ink"), stain = colour("--map-stain");

  auto g = root->make<render::Graphics>();
  // The parchment, its stains and its darkened edges.
  g->rect(0, 0, w, h).fill(colour("--map-paper"));
  Lcg r{1890};
  // 34 stains for each started 3790 of height, so a 4000 high sheet gets 68. Each is a faint ring
  // with three fainter blots inside.
  for (int i = 0; i < 34 * static_cast<int>(std::ceil(h / 3790.0)); ++i) {
    const float x = static_cast<float>(r.in(0, w)), y = static_cast<float>(r.in(0, h)), rad = static_cast<float>(r.in(18, 64));
    g->circle(x, y, rad).stroke({3, stain, 0.06f});
    for (int k = 0; k < 3; ++k)
      g->circle(x + static_cast<float>(r.in(-rad, rad) * 0.5), y + static_cast<float>(r.in(-rad, rad) * 0.5),
                static_cast<float>(rad * r.in(0.2, 0.45)))
          .fill(stain, 0.04f);
  }
  // The four edge bands fade from 0.34 to nothing over 34 units. They overlap in the corners,
  // which come out darker.
  g->rect(0, 0, 34, h).fill(render::FillStyle::linear(0, 0, 34, 0, {{0, stain, 0.34f}, {1, stain, 0}}));
  g->rect(w - 34, 0, 34, h).fill(render::FillStyle::linear(w - 34, 0, w, 0, {{0, stain, 0}, {1, stain, 0.34f}}));
  g->rect(0, 0, w, 34).fill(render::FillStyle::linear(0, 0, 0, 34, {{0, stain, 0.34f}, {1, stain, 0}}));
  g->rect(0, h - 34, w, 34).fill(render::FillStyle::linear(0, h - 34, 0, h, {{0, stain, 0}, {1, stain, 0.34f}}));

  // The road's edges, broken round every plaza.
  std::vector<Hole> plazaHoles;
  // The gap sits 10 below the plaza's centre and reaches 30 past its radius, so a radius of 45
  // breaks the road edges within 75.
  for (const Plaza& z : pz) plazaHoles.push_back({z.x, z.y + 10, z.radius + 30});
  const double roadTop = map->skyHeight - 20, roadBottom = street.height - 25;
  for (double side : {-1.0, 1.0}) {
    const double x = map->plazaX + side * map->roadHalf;
    dashed(*g, {x, roadTop}, {x, roadBottom}, 14, 9, {1.6f, ink, 0.24f}, plazaHoles);
  }
  // The survey lots of every fork, dashed.
  for (const Block& b : street.blocks) {
    // A block with a negative fork has no lots to mark out.
    if (b.fork < 0) continue;
    for (double lx : {map->lotX, map->lotRight}) {
      // The outline leaves 8 round the lot and 30 more below it: for a lot size of 100 the box is
      // 116 wide and 146 high.
      const double top = b.ground + map->lotY - 8, side = map->lotSize + 16;
      const Point c[4] = {{lx - 8, top}, {lx + side - 8, top}, {lx + side - 8, top + side + 30}, {lx - 8, top + side + 30}};
      for (int i = 0; i < 4; ++i) dashed(*g, c[i], c[(i + 1) % 4], 5, 5, {1.2f, ink, 0.3f}, {});
    }
  }
  // Doodles beside the road, never on it, a lot or a plaza.
  Lcg d{189024};
  // Starts from the plazas' gaps and grows with each doodle placed, so later doodles also keep
  // clear of earlier ones.
  std::vector<Hole> taken = plazaHoles;
  // One doodle for each started 160 of street height, so 1700 asks for 11.
  const int want = static_cast<int>(std::ceil(street.height / 160));
  for (int i = 0; i < want; ++i) {
    // Tries up to 40 spots and then gives this doodle up, so a crowded street ends with fewer
    // doodles rather than a loop that cannot finish.
    for (int attempt = 0; attempt < 40; ++attempt) {
      const double x = d.in(14, w - 14), y = d.in(map->skyHeight, street.start + 120);
      if (std::abs(x - map->plazaX) < map->roadHalf + 12 || inHole(taken, x, y)) continue;
      // Lots are rectangles, so the circular holes cannot cover them. The test adds a margin of 20
      // at the sides and top and 50 below.
      bool onLot = false;
      for (const Block& b : street.blocks)
        if (b.fork >= 0 && y > b.ground + map->lotY - 20 && y < b.ground + map->lotY + map->lotSize + 50 &&
            ((x > map->lotX - 20 && x < map->lotX + map->lotSize + 20) || (x > map->lotRight - 20 && x < map->lotRight + map->lotSize + 20)))
          onLot = true;
      if (onLot) continue;
      // The scale is drawn only once a spot is accepted, so rejected tries use up two draws each
      // and an accepted one three.
      doodle(*g, i % 5, x, y, d.in(0.65, 1.1), ink);
      taken.push_back({x, y, 12});
      break;
    }
  }
  // The survey's title block and compass at the far end.
  {
    const float cx = w / 2, cy = 115;
    for (int i = 0; i < 8; ++i) {
      // The first point is turned a quarter back, so it aims straight up under the N; the rest
      // follow at 45 degrees. Even points are long and dark, odd ones short and pale. `side` is at
      // right angles to the point and gives its 10 wide base.
      const double a = i * 3.14159265 / 4 - 3.14159265 / 2, len = i % 2 == 0 ? 38 : 22;
      const double side = a + 3.14159265 / 2;
      g->poly({cx + static_cast<float>(std::cos(a) * len), cy + static_cast<float>(std::sin(a) * len),
               cx + static_cast<float>(std::cos(side) * 5), cy + static_cast<float>(std::sin(side) * 5),
               cx - static_cast<float>(std::cos(side) * 5), cy - static_cast<float>(std::sin(side) * 5)})
          .fill(i % 2 == 0 ? ink : stain, i % 2 == 0 ? 0.75f : 0.45f);
    }
    g->circle(cx, cy, 44).stroke({1.4f, ink, 0.5f});
    render::TextStyle title;
    title.fontFamily = "Bungee, Impact, sans-serif";
    title.fontSize = 18;
    title.fill = ink;
    title.align = render::TextAlign::center;
    // The third value picks the lettering: 0 is the smaller N, 1 the title as set above, 2 the
    // subtitle in another font.
    for (auto [text, y, style] : {std::tuple{"N", 60.0f, 0}, std::tuple{"THE GALLOWMERE TRAIL", 170.0f, 1},
                                  std::tuple{"A survey of the Strip \u00b7 1890", 196.0f, 2}}) {
      render::TextStyle s = title;
      if (style == 0) s.fontSize = 14;
      if (style == 2) {
        s.fontFamily = "Barlow Semi Condensed, Arial Narrow, sans-serif";
        s.fontSize = 14;
        s.fontWeight = 700;
      }
      auto t = root->make<render::Text>(text, s);
      t->anchorX = 0.5f;
      t->anchorY = 0.5f;
      t->x = cx;
      t->y = y;
      t->alpha = 0.8f;
    }
  }
  // The town gate at the foot, where the ride starts.
  {
    const float gy = static_cast<float>(street.start + 207), x0 = static_cast<float>(map->plazaX);
    // The posts are 8 wide, centred 46 to each side of the plaza line. The arch joins their outer
    // edges; its control point lies at 70 above, so the curve itself peaks at 58.
    for (float side : {-1.0f, 1.0f}) g->rect(x0 + side * 46 - 4, gy - 46, 8, 50).fill(ink, 0.7f);
    g->moveTo(x0 - 54, gy - 46).quadraticCurveTo(x0, gy - 70, x0 + 54, gy - 46).stroke({3, ink, 0.7f});
  }

  // The route: holes round the plazas, the road ridden dashed, the choices and the leg ahead solid.
  std::vector<Hole> holes;
  // A missing or non-numeric value counts as no plaza beaten.
  const int beaten = static_cast<int>(std::lround([&] {
    auto it = p.find("beaten");
    return it != p.end() && it->second.isNumber() ? it->second.number() : 0.0;
  }()));
  // These gaps are centred on the plaza itself, unlike those for the road edges. At radius 45 the
  // route stops 39 from a beaten plaza's centre and 46 from the others; both grow in step with the
  // radius.
  for (std::size_t i = 0; i < pz.size(); ++i) holes.push_back({pz[i].x, pz[i].y, (static_cast<int>(i) < beaten ? 39 : 46) * pz[i].radius / 45});
  const std::string route = word("route");
  // The route holds three point lists split by two bars: history, choices, active leg. With fewer
  // than two bars no route is drawn, while an empty list between or after the bars just leaves out
  // its part.
  const auto bar1 = route.find('|'), bar2 = route.find('|', bar1 == std::string::npos ? 0 : bar1 + 1);
  if (bar1 != std::string::npos && bar2 != std::string::npos) {
    const std::vector<Point> history = points(route.substr(0, bar1));
    const std::vector<Point> choices = points(route.substr(bar1 + 1, bar2 - bar1 - 1));
    const std::vector<Point> active = points(route.substr(bar2 + 1));
    const std::uint32_t red = colour("--map-route");
    for (std::size_t i = 1; i < history.size(); ++i) {
      // The dark line goes first and is 2 wider, which leaves a rim of 1 on each side of the red.
      // Both passes need the same dash lengths and holes, or the rim would slip out from under the
      // red.
      dashed(*g, history[i - 1], history[i], 12, 9, {8, 0x210708, 0.9f}, holes);
      dashed(*g, history[i - 1], history[i], 12, 9, {6, red, 1}, holes);
    }
    // Choices are separate segments, not a chain: points 0 and 1 make one line, 2 and 3 the next.
    // A last point without a partner is left out.
    for (std::size_t i = 1; i < choices.size(); i += 2) dashed(*g, choices[i - 1], choices[i], 8, 7, {3, colour("--map-choice"), 0.85f}, holes);
    // The leg ahead needs exactly two points; any other number draws neither line nor arrowhead.
    if (active.size() == 2) {
      dashed(*g, active[0], active[1], 0, 0, {8, 0x210708, 0.9f}, holes);
      dashed(*g, active[0], active[1], 0, 0, {6, red, 1}, holes);
      // The arrowhead past the leg's end.
      const double dx = active[1].x - active[0].x, dy = active[1].y - active[0].y, len = std::sqrt(dx * dx + dy * dy);
      if (len > 1) {
        const double ux = dx / len, uy = dy / len;
        // The tip lies 18 past the leg's end, and the base runs through that end, 11 to each side
        // at right angles. A leg going straight up thus gets a head 18 high and 22 wide.
        const double tx = active[1].x + ux * 18, ty = active[1].y + uy * 18;
        g->poly({static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(active[1].x - uy * 11),
                 static_cast<float>(active[1].y + ux * 11), static_cast<float>(active[1].x + uy * 11),
                 static_cast<float>(active[1].y - ux * 11)})
            .fill(red)
            .stroke({2, 0x210708, 1});
      }
    }
  }
  return root;
}

}  // namespace

// The painter is local to this source, so other code reaches it through the element name
// registered here.
void registerMapElements() { decl::defineElement("map-street", paintStreet); }

}  // namespace jamboree::view
