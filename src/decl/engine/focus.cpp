/*
 * Keeps the keyboard focus as a target id, because the targets are gathered afresh from the
 * screens for each operation. move, step and activate filter those targets to the reachable ones,
 * look for the focused id among them, and move and step hand their choice to focus(), which stores
 * the id, the box and the hover callback. frame() looks the id up by itself, follows its box and
 * redraws the ring, or lets the focus go. The last box outlives the focus, so a later move can
 * start from where it was.
 */
#include "decl/engine/focus.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "decl/css/tokens.hpp"

namespace jamboree::decl {
namespace {

std::uint32_t tokenRgb(const char* name, std::uint32_t fallback) {
  const css::Value v = css::token(name);
  return v.none ? fallback : v.rgb;
}

render::Point centre(const render::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

bool isWithin(const render::Node* n, const render::Node* ancestor) {
  for (; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

}  // namespace

FocusRing::FocusRing(ScreenUis& screens, render::Node& topLayer, FocusOptions options)
    : screens_(screens), o_(std::move(options)), ring_(std::make_shared<render::Graphics>()) {
  // The ring takes no pointer events itself, so it can't catch a press meant for the target under
  // it.
  ring_->eventMode = render::EventMode::none;
  ring_->visible = false;
  topLayer.addChild(ring_);
}

FocusRing::~FocusRing() { ring_->removeFromParent(); }

// Hit-tests the centre of the part of the box that is inside its port and the screen, so a half
// scrolled target still counts if that part is in front. A hit on a descendant of the target's
// node counts too. Without a hitTest every target is reachable.
bool FocusRing::reachableTarget(const Target& t) const {
  if (!o_.hitTest) return true;
  render::Rect area = t.box;
  if (t.port) area = area.intersect(*t.port);
  if (o_.screen) area = area.intersect(o_.screen());
  if (area.width > 0 && area.height > 0) {
    const render::Point c = centre(area);
    return isWithin(o_.hitTest(c.x, c.y), t.node->el.get());
  }
  // Scrolled out of its port: reachable when the port's visible part is.
  if (!t.port || !t.owner) return false;
  render::Rect port = *t.port;
  if (o_.screen) port = port.intersect(o_.screen());
  if (port.width <= 0 || port.height <= 0) return false;
  const render::Point c = centre(port);
  return isWithin(o_.hitTest(c.x, c.y), t.owner->el.get());
}

std::vector<Target> FocusRing::reachable() {
  std::vector<Target> out;
  for (Target& t : screens_.targets())
    if (reachableTarget(t)) out.push_back(std::move(t));
  return out;
}

std::optional<Target> FocusRing::current(std::vector<Target>& all) {
  if (id_.empty()) return std::nullopt;
  for (Target& t : all)
    if (t.id == id_) return t;
  // remembered_ is kept when the id is dropped, so move() can carry on from the lost target's
  // place.
  id_.clear();
  unhover_ = nullptr;
  return std::nullopt;
}

void FocusRing::focus(Target& t) {
  // Ends the old target's hover before the new one's begins; focusing the same id again sends no
  // hover-off.
  if (unhover_ && t.id != id_) unhover_(false);
  id_ = t.id;
  remembered_ = t.box;
  unreachableFor_ = 0;
  if (t.hover) t.hover(true);
  unhover_ = t.hover;
  if (t.reveal) t.reveal();
}

bool FocusRing::move(std::optional<Direction> direction) {
  std::vector<Target> all = reachable();
  if (all.empty()) return false;
  std::optional<Target> cur = current(all);
  const auto nearest = [&](render::Point p) -> Target& {
    Target* best = &all.front();
    float bestD = std::numeric_limits<float>::max();
    for (Target& t : all) {
      const render::Point c = centre(t.box);
      const float d = std::hypot(c.x - p.x, c.y - p.y);
      if (d < bestD) {
        bestD = d;
        best = &t;
      }
    }
    return *best;
  };
  if (!direction) {
    if (cur) return true;
    render::Point from = remembered_ ? centre(*remembered_) : [&] {
      const render::Rect s = o_.screen ? o_.screen() : render::Rect{0, 0, 390, 844};
      return centre(s);
    }();
    focus(nearest(from));
    return true;
  }
  if (!cur && !remembered_) {
    const render::Rect s = o_.screen ? o_.screen() : render::Rect{0, 0, 390, 844};
    focus(nearest(centre(s)));
    return true;
  }
  const render::Point from = centre(cur ? cur->box : *remembered_);
  Target* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Target& t : all) {
    if (cur && t.id == cur->id) continue;
    const render::Point c = centre(t.box);
    const float dx = c.x - from.x, dy = c.y - from.y;
    float along = 0, across = 0;
    switch (*direction) {
      case Direction::right: along = dx; across = std::abs(dy); break;
      case Direction::left: along = -dx; across = std::abs(dy); break;
      case Direction::down: along = dy; across = std::abs(dx); break;
      case Direction::up: along = -dy; across = std::abs(dx); break;
    }
    // A candidate must lie more than 4 units ahead and at most twice as far sideways as ahead.
    // Moving right, dx 40 and dy 60 passes (40 >= 30) and scores 40 + 120 = 160, but dx 100 and dy
    // 0 scores 100 and wins.
    if (along <= 4 || along < 0.5f * across) continue;
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = &t;
    }
  }
  // With nothing ahead an existing focus stays put; a lost one goes to the target nearest its
  // remembered box.
  if (best) focus(*best);
  else if (!cur) focus(nearest(from));
  return true;
}

bool FocusRing::step(int by) {
  std::vector<Target> all = reachable();
  if (all.empty()) return false;
  std::optional<Target> cur = current(all);
  std::size_t at = 0;
  if (!cur) at = by > 0 ? 0 : all.size() - 1;
  else {
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].id == cur->id) at = i;
    // Stepping back adds size - 1 instead of subtracting, so the unsigned index can't wrap below
    // zero: of 5 targets, index 0 goes to (0 + 5 + 4) % 5 = 4.
    at = (at + all.size() + (by > 0 ? 1 : all.size() - 1)) % all.size();
  }
  focus(all[at]);
  return true;
}

bool FocusRing::activate() {
  std::vector<Target> all = reachable();
  std::optional<Target> cur = current(all);
  if (!cur) {
    move(std::nullopt);
    return false;
  }
  if (cur->activate) cur->activate();
  return true;
}

void FocusRing::clear() {
  if (unhover_) unhover_(false);
  unhover_ = nullptr;
  id_.clear();
  ring_->visible = false;
}

void FocusRing::frame(double time, double dt) {
  if (id_.empty()) {
    ring_->visible = false;
    return;
  }
  std::optional<Target> t;
  for (Target& c : screens_.targets())
    if (c.id == id_) t = c;
  // A target that no longer exists loses the focus at once. One that is only covered has 0.3 s to
  // come back, and meanwhile the ring stays as last drawn.
  if (!t || !reachableTarget(*t)) {
    unreachableFor_ += dt;
    if (!t || unreachableFor_ > 0.3) clear();
    return;
  }
  unreachableFor_ = 0;
  remembered_ = t->box;
  if (o_.hidden && o_.hidden()) {
    ring_->visible = false;
    return;
  }
  const bool steady = o_.steady && o_.steady();
  // Swings between 0.4 and 1.0, 1.4 times a second.
  const float pulse = steady ? 1.0f : static_cast<float>(0.7 + 0.3 * std::sin(2 * std::numbers::pi * 1.4 * time));
  // The ring lives in the top layer; the targets' boxes are in world units.
  const render::Matrix toRing = ring_->parent() ? ring_->parent()->worldTransform() : render::Matrix{};
  const render::Point a = toRing.applyInverse(t->box.x, t->box.y);
  const render::Point b = toRing.applyInverse(t->box.right(), t->box.bottom());
  const float x = a.x - 5, y = a.y - 5, w = b.x - a.x + 10, h = b.y - a.y + 10;
  const float r = std::min(14.0f, h / 3);
  const std::uint32_t kTurquoise = tokenRgb("--turquoise", 0x3fe6d6), kInk = tokenRgb("--ink", 0x1e0f0a);
  auto& g = *ring_;
  g.clear();
  g.roundRect(x - 3, y - 3, w + 6, h + 6, r + 3).stroke({12, kTurquoise, 0.25f * pulse, 0.5f});
  g.roundRect(x, y, w, h, r).stroke({8, kInk, 0.9f, 0.5f});
  g.roundRect(x, y, w, h, r).stroke({4, kTurquoise, 0.75f + 0.25f * pulse, 0.5f});
  ring_->visible = true;
}

}  // namespace jamboree::decl
