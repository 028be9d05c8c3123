// Pointer, tap and wheel input for the scene graph: finds the node under the
// pointer (front to back, through clips, masks and hit areas) and sends it the
// event, which then bubbles up through its ancestors.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "view/render/node.hpp"

namespace jamboree::render {

struct InputEvent {
  std::string type;
  int pointer = 0;
  float x = 0, y = 0;  // in the root's units
  float dx = 0, dy = 0;  // wheel
  Node* target = nullptr;         // the node hit
  Node* currentTarget = nullptr;  // the node whose handler runs
  bool stopped = false;
  void stopPropagation() { stopped = true; }
  // The point in a node's local units.
  Point local(const Node& node) const { return node.toLocal(x, y); }
};

class EventSystem {
 public:
  explicit EventSystem(std::shared_ptr<Node> root) : root_(std::move(root)) {}
  // Coordinates in the root's parent units (the root's own transform applies).
  void pointerDown(int id, float x, float y);
  void pointerMove(int id, float x, float y);
  void pointerUp(int id, float x, float y);
  void pointerCancel(int id);
  void wheel(float x, float y, float dx, float dy);
  // The front-most node that takes input at a point, or none.
  Node* hitTest(float x, float y) const;
  // How far a pointer may move between down and up and still tap.
  float tapSlop = 10;
  // The cursor under the pointer (the hit node's own or its nearest
  // ancestor's; empty for the default), told whenever it changes.
  std::function<void(const std::string& cursor)> onCursor;
  const std::string& cursor() const { return cursor_; }

 private:
  Node* hit(Node& n, const Matrix& parent, float x, float y, bool parentTakes) const;
  void dispatch(Node* target, InputEvent& e);
  std::shared_ptr<Node> root_;
  struct Down {
    std::weak_ptr<Node> node;
    // The pressed node's ancestors, nearest first: a tap still lands on the
    // nearest one left on stage when a redraw replaced the pressed node.
    std::vector<std::weak_ptr<Node>> ancestors;
    float x, y;
    bool moved = false;
  };
  std::map<int, Down> downs_;
  std::map<int, std::weak_ptr<Node>> over_;
  std::string cursor_;
  void updateCursor(Node* hit);
};

}  // namespace jamboree::render
