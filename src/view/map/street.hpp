// The street's geometry: one block per fork in riding order (the last fork
// before each outlaw a full block carrying that outlaw's plaza, the others
// short, a lone block for an outlaw with no fork before them), laid from the
// bottom of the street up, with the start block (Sloth at the town gate)
// under them; the plazas; and the route ridden so far.
//
//   const Street s = streetLayout(run.forks, geometry);
//   const Block& b = s.blocks[forkBlock(s, 3)];
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "content/scene_art.hpp"
#include "rules/run/records.hpp"

namespace jamboree::view {

struct Block {
  int fork = -1;    // the fork it carries, or -1
  int outlaw = -1;  // the outlaw whose plaza it carries, or -1
  std::string kind;  // "full", "short" or "lone"
  double top = 0, height = 0, ground = 0, home = 0, reach = 0;
};

struct Street {
  std::vector<Block> blocks;  // from the bottom of the street up
  double height = 0;          // the whole street
  double start = 0;           // the top of the start block
  std::string key;            // the fork counts joined by "."
};

Street streetLayout(const std::vector<int>& forkCounts, const content::SceneArt& map);
// The block carrying a fork, or an outlaw's plaza (-1 for Sloth, on the start block, or none).
int forkBlock(const Street& street, int fork);
int outlawBlock(const Street& street, int outlaw);

struct Plaza {
  double x = 0, y = 0, radius = 0, labelBottom = 0;
};
// The start plaza (Sloth's) and then each further outlaw's, by outlaw index.
std::vector<Plaza> plazas(const Street& street, const content::SceneArt& map, int outlaws);

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The route on the street: the road ridden (the gate, then each chosen
// place's door and each beaten outlaw's plaza), the roads to the current
// fork's places while it is unchosen, and the leg ahead to the picked place,
// the next outlaw or the fork.
struct Route {
  std::vector<Point> history;
  std::vector<std::pair<Point, Point>> choices;
  std::optional<std::pair<Point, Point>> active;
  std::optional<Point> marker;
  bool destination = false;
};
// `pick` is the picked place's id at the current fork, if any.
Route routeOf(const rules::Run& run, const Street& street, const content::SceneArt& map, int outlaws,
              const std::optional<std::string>& pick);

}  // namespace jamboree::view
