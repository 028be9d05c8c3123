// The layout checks for the game's diagnostics (texts that spill out of
// their boxes, texts set too small) and the focus targets.
#include <cmath>

#include "decl/css/registry.hpp"
#include "decl/engine/detail.hpp"

namespace jamboree::decl {
namespace {

using P = css::Prop;

// True for nodes the checks should pass over. The empty test comes first because a node without
// shown values has nothing to index for display or opacity. The walks return on it before visiting
// children, so a hidden panel hides its whole subtree from them.
bool skipped(const UiNode& n) {
  if (n.shown.values.empty()) return true;
  return !n.el->visible || n.shown.values[P::Display].text == "none" || n.shown.values[P::Opacity].v[0] <= 0.01;
}

bool blank(const std::string& s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Measures each visible text against its own box, then against its parent's, and reports the
// largest overshoot. A text 130 wide in a box 120 wide overshoots by 10; at x 100 in a parent 200
// wide it sticks out by 100 + 130 - 200 = 30, so 30 is reported.
std::vector<Spill> Ui::spills() const {
  std::vector<Spill> out;
  const Impl& m = *impl_;
  if (!m.root || !m.container->visible) return out;
  std::function<void(const UiNode&)> walk = [&](const UiNode& n) {
    if (skipped(n)) return;
    if (n.type == "text" && n.text && !n.text->empty()) {
      float tw = 0, th = 0;
      if (auto* t = dynamic_cast<render::Text*>(n.el.get())) {
        tw = t->width(*m.o.raster);
        th = t->height(*m.o.raster);
      } else if (auto* b = dynamic_cast<render::BitmapText*>(n.el.get())) {
        tw = b->width();
        th = b->font->lineHeight;
      }
      float by = std::max(tw - n.box.w, th - n.box.h);
      // Sticking out of a parent that neither scrolls nor is placed absolutely.
      if (const UiNode* p = n.parent; p && !p->scroll && p->shown.values[P::Position].text != "absolute") {
        by = std::max({by, -n.box.x, -n.box.y, n.box.x + std::max(tw, n.box.w) - p->box.w,
                       n.box.y + std::max(th, n.box.h) - p->box.h});
      }
      // Overshoots of up to 2 units are tolerated; the rest are rounded to whole units.
      if (by > 2) out.push_back({Ui::pathOf(n), *n.text, static_cast<int>(std::lround(by))});
    }
    for (auto& c : n.children) walk(*c);
  };
  walk(*m.root);
  return out;
}

// Reports texts set strictly below `size`, so one exactly at the limit passes. Texts of whitespace
// alone are left out.
std::vector<TinyText> Ui::tiny(float size) const {
  std::vector<TinyText> out;
  const Impl& m = *impl_;
  if (!m.root || !m.container->visible) return out;
  std::function<void(const UiNode&)> walk = [&](const UiNode& n) {
    if (skipped(n)) return;
    if (n.type == "text" && n.text && !blank(*n.text)) {
      const float fs = static_cast<float>(n.shown.values[P::FontSize].v[0]);
      if (fs < size) out.push_back({Ui::pathOf(n), *n.text, fs});
    }
    for (auto& c : n.children) walk(*c);
  };
  walk(*m.root);
  return out;
}

// Collects the visible nodes with a tap or hover handler, parents before children. The id is
// passed by value and grows on the way down, so siblings start from the same prefix: a panel keyed
// "ok" under a root panel with an empty key is "/panel|/panel|ok".
std::vector<Target> Ui::targets() {
  std::vector<Target> out;
  Impl& m = *impl_;
  if (!m.root || !m.container->visible) return out;
  std::function<void(UiNode&, std::string, UiNode*)> walk = [&](UiNode& n, std::string id, UiNode* port) {
    if (skipped(n)) return;
    id += "/" + n.type + "|" + n.key;
    if (n.handlers.tap || n.handlers.hover) {
      Target t;
      t.id = id;
      t.node = &n;
      const render::Matrix w = n.el->worldTransform();
      t.box = n.type == "text" || n.type == "sprite" ? n.el->bounds(render::Matrix{})
                                                      : w.applyRect(render::Rect{0, 0, n.box.w, n.box.h});
      if (port) {
        t.port = port->el->worldTransform().applyRect(render::Rect{0, 0, port->box.w, port->box.h});
        t.owner = port;
      }
      // The callbacks may be called after the node is gone. They hold it by raw pointer, so each
      // one tests this weak reference before touching it.
      std::weak_ptr<render::Node> alive = n.el;
      UiNode* node = &n;
      t.hover = [&m, node, alive](bool on) {
        if (alive.expired()) return;
        m.setPseudo(*node, ":hover", on);
        if (node->handlers.hover) (*node->handlers.hover)(Gesture{on, 0, {}});
      };
      t.activate = [&m, node, alive] {
        if (alive.expired() || !node->handlers.tap) return;
        if (m.o.onTap) m.o.onTap(node->shown.values[P::TapSound].text);
        Handler h = node->handlers.tap;
        (*h)(Gesture{});
      };
      t.reveal = [this, node, alive] {
        if (!alive.expired()) reveal(*node);
      };
      out.push_back(std::move(t));
    }
    // Only a container whose content overflows by more than half a unit becomes the port for its
    // children. It is chosen after the node's own target is built, so a scroller is never its own
    // port.
    UiNode* inner = n.scroll && n.scroll->content > n.box.h + 0.5 ? &n : port;
    for (auto& c : n.children) walk(*c, id, inner);
  };
  walk(*m.root, "", nullptr);
  return out;
}

// Sets a new scroll goal on each overflowing ancestor that doesn't show the target with a margin
// of 12. World distances are multiplied by k to become scroll offsets: a box 40 high drawn 20 high
// gives k = 2.
void Ui::reveal(UiNode& target) {
  constexpr float kMargin = 12;
  const render::Rect box = target.el->worldTransform().applyRect(render::Rect{0, 0, target.box.w, target.box.h});
  for (UiNode* a = target.parent; a; a = a->parent) {
    if (!a->scroll || a->scroll->content <= a->box.h + 0.5) continue;
    const render::Matrix w = a->el->worldTransform();
    const render::Rect port = w.applyRect(render::Rect{0, 0, a->box.w, a->box.h});
    const float k = box.height > 0 && target.box.h > 0 ? target.box.h / box.height : 1;  // design units per unit
    auto& s = *a->scroll;
    const double max = std::max(0.0, s.content - a->box.h);
    double goal = s.drawnY;  // the boxes were measured at the offset last drawn
    if (box.y < port.y + kMargin) goal -= (port.y + kMargin - box.y) * k;
    else if (box.bottom() + kMargin > port.bottom()) {
      const double down = (box.bottom() + kMargin - port.bottom()) * k;
      const double limit = (box.y - (port.y + kMargin)) * k;
      // The limit keeps a tall target's top in view. With a port from 0 to 200 and k = 1, a target
      // from 100 to 400 would need 212 to show its bottom, but moves 88 so its top rests at the
      // margin.
      goal += std::min(down, std::max(0.0, limit));
    } else continue;
    s.goal = std::clamp(goal, 0.0, max);
    s.wheel = false;
    s.glide.reset();
    s.v = 0;
  }
}

}  // namespace jamboree::decl
