/*
 * Keeps the node tree, its transforms and its event handlers. A parent owns its children through
 * shared pointers while each child holds a plain pointer back, so every change to children_ must
 * also set or clear parent_. Transforms chain from a node up to the root, and bounds() carries the
 * same chain downwards.
 */
#include "view/render/node.hpp"

#include <algorithm>


namespace jamboree::render {

bool HitArea::contains(float px, float py) const {
  switch (kind) {
    case Kind::rect: return rect.contains(px, py);
    case Kind::circle: return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    case Kind::everywhere: return true;
    case Kind::bounds: return false;
  }
  return false;
}

// Children may outlive this node through other shared pointers, so their way back to it is cut.
Node::~Node() {
  for (auto& c : children_) c->parent_ = nullptr;
}

int Node::on(const std::string& type, Handler handler) {
  int id = nextHandler_++;
  handlers_[type].emplace_back(id, std::move(handler));
  return id;
}

void Node::off(int id) {
  // Ids are unique across all event types of the node, so every list is searched.
  for (auto& [type, list] : handlers_) std::erase_if(list, [id](auto& h) { return h.first == id; });
}

bool Node::hasHandler(const std::string& type) const {
  auto it = handlers_.find(type);
  return it != handlers_.end() && !it->second.empty();
}

void Node::emit(const std::string& type, InputEvent& event) {
  auto it = handlers_.find(type);
  if (it == handlers_.end()) return;
  auto list = it->second;  // a handler may remove itself
  for (auto& [id, fn] : list) fn(event);
}

Node& Node::addChild(std::shared_ptr<Node> child) { return addChildAt(std::move(child), children_.size()); }

Node& Node::addChildAt(std::shared_ptr<Node> child, std::size_t index) {
  // Detaching comes before the index is limited, since a move within the same parent shortens the
  // list: sending the first of three children to index 3 ends at index 2.
  if (child->parent_) child->removeFromParent();
  child->parent_ = this;
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  return *child;
}

void Node::removeChild(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  (*it)->parent_ = nullptr;
  // This may destroy the child if the list held its last reference.
  children_.erase(it);
}

void Node::removeChildren() {
  for (auto& c : children_) c->parent_ = nullptr;
  children_.clear();
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

Matrix Node::localTransform() const {
  float cs = 1, sn = 0;
  if (rotation != 0) {
    cs = std::cos(rotation);
    sn = std::sin(rotation);
  }
  Matrix m{cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
  // Shifts the origin so that the pivot lands on (x, y). With x = 100, scale 2 and pivot 10, tx is
  // 80, and local 10 maps to 2 * 10 + 80 = 100.
  m.tx -= m.a * pivotX + m.c * pivotY;
  m.ty -= m.b * pivotX + m.d * pivotY;
  return m;
}

Matrix Node::worldTransform() const {
  Matrix m = localTransform();
  for (const Node* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
  return m;
}

Point Node::toLocal(float wx, float wy) const { return worldTransform().applyInverse(wx, wy); }

// toSpace must already include this node's own transform, as it does for the children below.
Rect Node::bounds(const Matrix& toSpace) const {
  Rect out;
  Rect own = ownBounds();
  if (!own.empty()) out = toSpace.applyRect(own);
  for (auto& c : children_) {
    if (!c->visible) continue;
    out = out.unite(c->bounds(toSpace * c->localTransform()));
  }
  if (clipped) out = out.intersect(toSpace.applyRect(clip));
  // An inverse mask shows what lies outside its shape, so it cannot shrink the box.
  if (mask && !maskInverse) out = out.intersect(mask->bounds(toSpace * mask->localTransform()));
  return out;
}

std::vector<Node*> Node::drawOrder() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  if (sortableChildren)
    std::stable_sort(out.begin(), out.end(), [](Node* a, Node* b) { return a->zIndex < b->zIndex; });
  return out;
}

}  // namespace jamboree::render
