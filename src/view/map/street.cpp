/*
 * Turns the fork counts and the run into coordinates on the street, with y growing downwards.
 * streetLayout stacks the blocks from the bottom up, plazas places one circle per outlaw on them,
 * and routeOf joins both with the run to give the road ridden and the leg ahead. The lookups
 * return -1 for no block, and callers test for that before indexing.
 */
#include "view/map/street.hpp"

#include <algorithm>
#include <cmath>

#include "rules/trail/trail.hpp"

namespace jamboree::view {

Street streetLayout(const std::vector<int>& counts, const content::SceneArt& m) {
  Street s;
  for (std::size_t gap = 0; gap < counts.size(); ++gap) {
    const int outlaw = static_cast<int>(gap) + 1;
    // Outlaw numbers start at 1 because outlaw 0 stands on the start block. Counts {2, 0} give a
    // short block, a full block with outlaw 1 and a lone block with outlaw 2; the forks are then
    // numbered 0 and 1, skipping the lone block.
    if (counts[gap] == 0) {
      s.blocks.push_back({-1, outlaw, "lone"});
      continue;
    }
    for (int i = 0; i < counts[gap]; ++i) {
      const bool last = i == counts[gap] - 1;
      s.blocks.push_back({0, last ? outlaw : -1, last ? "full" : "short"});
    }
  }
  int fork = 0;
  double sum = 0;
  for (Block& b : s.blocks) {
    if (b.kind != "lone") b.fork = fork++;
    b.height = b.kind == "full" ? m.fullHeight : b.kind == "short" ? m.shortHeight : m.loneHeight;
    sum += b.height;
  }
  const double c = m.skyHeight + m.endHeight + sum;
  double laid = 0;
  for (Block& b : s.blocks) {
    // c is the bottom edge of the first block, and laid is the height already stacked on it, so
    // the last block's top comes out at skyHeight + endHeight.
    b.top = c - laid - b.height;
    b.ground = b.top + m.groundY - (b.kind == "short" ? m.shortCrop : 0);
    b.home = m.footHeight + laid;
    // Measured upwards from the street's bottom: the distance to this block's top, plus reachPad.
    b.reach = m.footHeight + m.startHeight + laid + b.height + m.reachPad;
    laid += b.height;
  }
  s.start = c;
  s.height = c + m.startHeight + m.footHeight;
  for (std::size_t i = 0; i < counts.size(); ++i) s.key += (i ? "." : "") + std::to_string(counts[i]);
  return s;
}

int forkBlock(const Street& s, int fork) {
  // Lone blocks also hold fork -1, so without the fork >= 0 test a search for "no fork" would find
  // one.
  for (std::size_t i = 0; i < s.blocks.size(); ++i)
    if (s.blocks[i].fork == fork && fork >= 0) return static_cast<int>(i);
  return -1;
}

int outlawBlock(const Street& s, int outlaw) {
  for (std::size_t i = 0; i < s.blocks.size(); ++i)
    if (s.blocks[i].outlaw == outlaw && outlaw > 0) return static_cast<int>(i);
  return -1;
}

std::vector<Plaza> plazas(const Street& s, const content::SceneArt& m, int outlaws) {
  constexpr double kRadius = 45, kLabel = 75, kBig = 1.15;
  std::vector<Plaza> out;
  out.push_back({m.plazaX, s.start + m.startPlazaY, kRadius * kBig, kLabel});
  for (int o = 1; o < outlaws; ++o) {
    const int b = outlawBlock(s, o);
    const double scale = o == outlaws - 1 ? kBig : 1;
    // An outlaw with no block still gets an entry, at y 0, so that the index in the list stays the
    // outlaw's number.
    const double y = b >= 0 ? s.blocks[static_cast<std::size_t>(b)].ground + m.plazaY : 0;
    out.push_back({m.plazaX, y, kRadius * scale, kLabel * scale});
  }
  return out;
}

namespace {

Point lotCentre(const Block& b, const content::SceneArt& m, int side, double dy) {
  const double x = (side == 0 ? m.lotX : m.lotRight) + m.lotSize / 2;
  return {x, b.ground + dy};
}

// Gives 0 for the fork's first place and 1 for another id; a fork outside the trail gives 0.
int sideOf(const rules::Run& run, int fork, const std::string& id) {
  if (fork < 0 || fork >= static_cast<int>(run.trail.size())) return 0;
  const auto& places = run.trail[static_cast<std::size_t>(fork)];
  return !places.empty() && places[0] == id ? 0 : 1;
}

}  // namespace

Route routeOf(const rules::Run& run, const Street& s, const content::SceneArt& m, int outlaws,
              const std::optional<std::string>& pick) {
  Route r;
  const std::vector<Plaza> pz = plazas(s, m, outlaws);
  r.history.push_back({m.plazaX, s.start + 207});
  if (run.beaten > 0) r.history.push_back({pz[0].x, pz[0].y});
  // Blocks run in riding order, and a full block adds its fork's door before its outlaw's plaza.
  // With counts {2, 0}, two places chosen and 2 beaten, the history is gate, start plaza, door,
  // door, plaza 1.
  for (const Block& b : s.blocks) {
    if (b.fork >= 0 && b.fork < static_cast<int>(run.route.size())) {
      const std::string& id = run.route[static_cast<std::size_t>(b.fork)];
      r.history.push_back(lotCentre(b, m, sideOf(run, b.fork, id), m.doorY));
    }
    if (b.outlaw > 0 && b.outlaw < run.beaten && b.outlaw < static_cast<int>(pz.size()))
      r.history.push_back({pz[static_cast<std::size_t>(b.outlaw)].x, pz[static_cast<std::size_t>(b.outlaw)].y});
  }
  const Point last = r.history.back();
  const int fork = rules::currentFork(run);
  const std::vector<std::string> choices = rules::forkChoices(run);
  const int block = forkBlock(s, fork);
  if (!choices.empty() && block >= 0)
    for (std::size_t i = 0; i < choices.size() && i < 2; ++i)
      r.choices.push_back({last, lotCentre(s.blocks[static_cast<std::size_t>(block)], m, static_cast<int>(i), m.lotY + 170)});

  std::optional<Point> end;
  if (rules::readyToRide(run) && run.beaten < outlaws) {
    const Plaza& p = pz[static_cast<std::size_t>(run.beaten)];
    // The leg ends below the plaza's centre: 77 for a normal one, 77 * 1.15 = 88.55 for the
    // enlarged last one. The start plaza is enlarged too but keeps 77, through the beaten > 0
    // test.
    end = Point{p.x, p.y + 77 * (p.radius / 45 > 1.1 && run.beaten > 0 ? 1.15 : 1)};
    r.destination = true;
  } else if (fork < 0) {
    end = r.history.front();
  } else if (block >= 0) {
    const Block& b = s.blocks[static_cast<std::size_t>(block)];
    if (pick && std::find(choices.begin(), choices.end(), *pick) != choices.end()) {
      end = lotCentre(b, m, sideOf(run, fork, *pick), m.lotY + 170);
      r.destination = true;
    } else {
      end = Point{m.plazaX, b.ground + m.forkY};
    }
  }
  if (end) {
    r.marker = end;
    const double dx = end->x - last.x, dy = end->y - last.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // For dx 60 and dy 80 the length is 100 and k is 0.8, so the leg stops at (48, 64) from its
    // start. Below 20 there is no leg, only the marker, which also keeps the division away from
    // zero.
    if (length >= 20) {
      // The leg stops short of its end, where the arrow sits.
      const double k = (length - 20) / length;
      r.active = std::pair<Point, Point>{last, {last.x + dx * k, last.y + dy * k}};
    }
  }
  return r;
}

}  // namespace jamboree::view
