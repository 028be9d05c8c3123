/*
 * Turns raw pointer positions into node events. Each call hit-tests the tree afresh and dispatches
 * to the node found; press and hover are remembered per pointer id, so several pointers can be
 * active at once. Nodes are remembered weakly, so a press or hover does not keep a removed node
 * alive. A press recorded by pointerDown() is marked by pointerMove() once it strays too far, and
 * pointerUp() settles whether it was a tap.
 */
#include "view/render/events.hpp"

#include <cmath>

#include "view/render/mask.hpp"

namespace jamboree::render {

namespace {

// A null n gives false, so a miss is inside nothing.
bool isAncestorOrSelf(const Node* a, const Node* n) {
  for (; n; n = n->parent())
    if (n == a) return true;
  return false;
}

std::weak_ptr<Node> weak(Node* n) {
  if (!n) return {};
  return n->weak_from_this();
}

}  // namespace

Node* EventSystem::hit(Node& n, const Matrix& parent, float x, float y, bool parentTakes) const {
  if (!n.visible || n.eventMode == EventMode::none) return nullptr;
  Matrix world = parent * n.localTransform();
  Point local = world.applyInverse(x, y);
  // Failing the clip or the mask rules out the whole subtree, not just this node.
  if (n.clipped && !n.clip.contains(local.x, local.y)) return nullptr;
  if (!maskAllows(n, local.x, local.y)) return nullptr;
  bool takes = n.eventMode == EventMode::statik || (parentTakes && n.eventMode != EventMode::passive);
  // A hit area stops the search below this node when the point is outside it.
  if (n.hitArea.kind != HitArea::Kind::bounds && !n.hitArea.contains(local.x, local.y)) return nullptr;
  // Walks the draw order backwards, so what is drawn last is tried first, and children win over
  // their parent.
  auto order = n.drawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (Node* h = hit(**it, world, x, y, takes)) return h;
  if (n.eventMode != EventMode::statik) return nullptr;
  // The point is known to be inside an explicit hit area by now, as the check above returned
  // otherwise.
  if (n.hitArea.kind != HitArea::Kind::bounds) return &n;
  return n.containsPoint(local.x, local.y) ? &n : nullptr;
}

Node* EventSystem::hitTest(float x, float y) const {
  if (!root_) return nullptr;
  return hit(*root_, Matrix{}, x, y, false);
}

void EventSystem::dispatch(Node* target, InputEvent& e) {
  e.target = target;
  // Keep the path alive while handlers run: a handler may remove nodes.
  std::vector<std::shared_ptr<Node>> path;
  // The route is fixed before the first handler runs, so reparenting a node midway does not change
  // who receives the event.
  for (Node* n = target; n; n = n->parent()) path.push_back(n->shared_from_this());
  for (auto& n : path) {
    e.currentTarget = n.get();
    n->emit(e.type, e);
    if (e.stopped) break;
  }
}

void EventSystem::pointerDown(int id, float x, float y) {
  Node* t = hitTest(x, y);
  Down d{weak(t), {}, x, y};
  if (t)
    for (Node* n = t->parent(); n; n = n->parent()) d.ancestors.push_back(weak(n));
  // Stored before dispatch, and also for a press on nothing, which replaces any older press of
  // this id.
  downs_[id] = std::move(d);
  if (!t) return;
  InputEvent e{"pointerdown", id, x, y};
  dispatch(t, e);
}

void EventSystem::pointerMove(int id, float x, float y) {
  auto d = downs_.find(id);
  // Once set it stays set, so moving back does not restore the tap. With a slop of 10, a move by
  // (6, 8) is exactly 10 and still taps; (8, 8) is about 11.3 and does not.
  if (d != downs_.end() && std::hypot(x - d->second.x, y - d->second.y) > tapSlop) d->second.moved = true;
  Node* t = hitTest(x, y);
  // A hovered node that has been destroyed locks to null and gets no pointerout.
  auto old = over_[id].lock();
  if (old.get() != t) {
    if (old) {
      InputEvent out{"pointerout", id, x, y};
      dispatch(old.get(), out);
    }
    if (t) {
      InputEvent in{"pointerover", id, x, y};
      dispatch(t, in);
    }
    over_[id] = weak(t);
  }
  if (t) {
    InputEvent e{"pointermove", id, x, y};
    dispatch(t, e);
  }
  updateCursor(t);
}

void EventSystem::updateCursor(Node* hit) {
  std::string c;
  for (Node* n = hit; n; n = n->parent())
    if (!n->cursor.empty()) {
      c = n->cursor;
      break;
    }
  if (c == cursor_) return;
  cursor_ = c;
  if (onCursor) onCursor(c);
}

void EventSystem::pointerUp(int id, float x, float y) {
  Node* t = hitTest(x, y);
  auto d = downs_.find(id);
  std::shared_ptr<Node> down;
  bool moved = false;
  if (d != downs_.end()) {
    down = d->second.node.lock();
    moved = d->second.moved;
    // A redraw between press and release may have taken the pressed node off
    // the stage: the press then belongs to its nearest ancestor still on it.
    if (!down || !isAncestorOrSelf(root_.get(), down.get()))
      for (auto& a : d->second.ancestors)
        if (auto n = a.lock(); n && isAncestorOrSelf(root_.get(), n.get())) {
          down = std::move(n);
          break;
        }
    // The press ends before any handler runs; the shared pointer in down keeps its node alive
    // through the pointerup handlers.
    downs_.erase(d);
  }
  if (t) {
    InputEvent e{"pointerup", id, x, y};
    dispatch(t, e);
  }
  if (!down) return;
  // The tap goes to the pressed node even if the release hit one of its descendants. A release
  // inside after too much movement sends neither tap nor pointerupoutside.
  if (t && isAncestorOrSelf(down.get(), t) && !moved) {
    InputEvent tap{"tap", id, x, y};
    dispatch(down.get(), tap);
  } else if (!t || !isAncestorOrSelf(down.get(), t)) {
    InputEvent e{"pointerupoutside", id, x, y};
    dispatch(down.get(), e);
  }
}

// Forgets press and hover silently: no tap, pointerout or pointerupoutside is sent.
void EventSystem::pointerCancel(int id) {
  downs_.erase(id);
  over_.erase(id);
}

void EventSystem::wheel(float x, float y, float dx, float dy) {
  Node* t = hitTest(x, y);
  if (!t) return;
  InputEvent e{"wheel", 0, x, y, dx, dy};
  dispatch(t, e);
}

}  // namespace jamboree::render
