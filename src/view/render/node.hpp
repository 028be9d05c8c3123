// The scene graph's node: a container with a transform, alpha, tint, a clip,
// a mask, filters, draw order and pointer handling. Sprites, graphics and texts are
// nodes that also draw something of their own.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "view/render/math.hpp"
#include "view/render/texture.hpp"

namespace jamboree::render {

class RenderContext;
class Filter;
struct InputEvent;

enum class EventMode : std::uint8_t {
  none,     // neither this node nor its children take pointer input
  passive,  // only its children can take it (the default)
  statik,   // takes input (and so do its children)
};

// Where a node answers the pointer, in its local coordinates.
struct HitArea {
  enum class Kind : std::uint8_t { bounds, rect, circle, everywhere } kind = Kind::bounds;
  Rect rect;
  float cx = 0, cy = 0, r = 0;
  bool contains(float x, float y) const;
  static HitArea ofRect(Rect r) { return {Kind::rect, r}; }
  static HitArea ofCircle(float x, float y, float radius) { return {Kind::circle, {}, x, y, radius}; }
};

class Node : public std::enable_shared_from_this<Node> {
 public:
  Node() = default;
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string label;
  float x = 0, y = 0;
  float scaleX = 1, scaleY = 1;
  float rotation = 0;  // radians
  float pivotX = 0, pivotY = 0;
  float alpha = 1;
  std::uint32_t tint = 0xffffff;
  bool visible = true;
  int zIndex = 0;
  bool sortableChildren = false;  // draw children by zIndex (stable)
  // Draws only inside this local rectangle (and so takes input only there).
  bool clipped = false;
  Rect clip;
  // Shows the subtree only where `mask` draws: a Graphics' shapes, a sprite's
  // picture where its alpha is above maskThreshold, or several of them as the
  // mask's children. With maskInverse, only outside it. The mask node belongs
  // to this node alone: it is placed in this node's local units and is never
  // drawn itself (keep it out of the scene). Masks nest: a masked node inside
  // a masked subtree shows the overlap. Input follows the mask too. Plain
  // rectangles are cheaper as `clip`.
  std::shared_ptr<Node> mask;
  bool maskInverse = false;
  float maskThreshold = 0.5f;
  std::vector<std::shared_ptr<Filter>> filters;
  // Rendered once into a texture and reused until invalidated.
  bool cacheAsTexture = false;
  void invalidateCache() { cacheDirty_ = true; }

  EventMode eventMode = EventMode::passive;
  HitArea hitArea;
  // The pointer's look over this node ("pointer", "grab", "help"); empty: its parent's.
  std::string cursor;
  using Handler = std::function<void(InputEvent&)>;
  // Events: "pointerdown", "pointerup", "pointerupoutside", "pointermove",
  // "pointerover", "pointerout", "tap", "wheel". Returns an id for off().
  int on(const std::string& type, Handler handler);
  void off(int id);
  bool hasHandler(const std::string& type) const;
  void emit(const std::string& type, InputEvent& event);

  Node* parent() const { return parent_; }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
  Node& addChild(std::shared_ptr<Node> child);
  Node& addChildAt(std::shared_ptr<Node> child, std::size_t index);
  void removeChild(Node* child);
  void removeChildren();
  void removeFromParent();
  template <class T, class... A>
  std::shared_ptr<T> make(A&&... args) {
    auto n = std::make_shared<T>(std::forward<A>(args)...);
    addChild(n);
    return n;
  }

  Matrix localTransform() const;
  Matrix worldTransform() const;
  Point toLocal(float worldX, float worldY) const;
  // Bounds of this node's own drawing, in local coordinates (empty for containers).
  virtual Rect ownBounds() const { return {}; }
  // Whether a local point is on this node's own drawing (for HitArea::bounds).
  virtual bool containsPoint(float x, float y) const { return ownBounds().contains(x, y); }
  // Bounds of the node and every visible descendant, in the given space.
  Rect bounds(const Matrix& toSpace) const;
  // Children in drawing order.
  std::vector<Node*> drawOrder() const;

  // Draws the node's own content (not its children).
  virtual void draw(RenderContext& ctx, const Matrix& world, float alpha, std::uint32_t tint) {}
  // Called when the GPU context came back: recreate textures this node owns.
  virtual void restoreGpu() {}

  // Kept by the renderer: the texture this node was cached into.
  struct Cache {
    std::shared_ptr<TextureSource> texture;
    Rect bounds;  // local bounds the texture covers
    float resolution = 0;
    std::uint64_t generation = 0;
  };
  std::unique_ptr<Cache> cache_;
  bool cacheDirty_ = true;

 private:
  Node* parent_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  std::map<std::string, std::vector<std::pair<int, Handler>>> handlers_;
  int nextHandler_ = 1;
};

using NodeRef = std::shared_ptr<Node>;

}  // namespace jamboree::render
