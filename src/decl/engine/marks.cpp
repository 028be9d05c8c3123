/*
 * Maps names to scene nodes and sizes in one table shared by the whole program. Entries hold weak
 * pointers, so a mark never keeps its node alive, and a dead entry stays until it is replaced or
 * cleared. Rectangles are worked out on each request, so they follow a moving node.
 */
#include "decl/engine/marks.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace jamboree::decl {
namespace {

struct Mark {
  std::weak_ptr<render::Node> node;
  float w = 0, h = 0;
};
std::map<std::string, Mark>& marks() {
  static std::map<std::string, Mark> m;
  return m;
}

}  // namespace

void registerMark(const std::string& name, const std::shared_ptr<render::Node>& node, float w, float h) {
  marks()[name] = Mark{node, w, h};
}

std::optional<render::Rect> markRect(const std::string& name, const render::Node& space) {
  auto it = marks().find(name);
  if (it == marks().end()) return std::nullopt;
  auto node = it->second.node.lock();
  if (!node) return std::nullopt;
  for (const render::Node* n = node.get(); n; n = n->parent())
    if (!n->visible) return std::nullopt;
  const render::Matrix world = node->worldTransform(), spaceWorld = space.worldTransform();
  const render::Rect r = world.applyRect(render::Rect{0, 0, it->second.w, it->second.h});
  const render::Point a = spaceWorld.applyInverse(r.x, r.y), b = spaceWorld.applyInverse(r.right(), r.bottom());
  // A mirrored space can swap the corners: x values 30 and 10 still give left 10 and width 20.
  return render::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void clearMarks() { marks().clear(); }

}  // namespace jamboree::decl
