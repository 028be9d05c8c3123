// Masks through the stencil buffer. Each mask on the way down from the root
// is one level of the target's stencil: pushing a mask writes its shape one
// level up, inside the levels already there, so only pixels inside every
// enclosing mask reach the new level; content then draws where the stencil
// equals the current level, and popping writes the same shape back down.
//
//   normal mask   push: shape +1 where == d        pop: shape -1 where == d+1
//   inverse mask  push: area +1 where == d,         pop: area -1 where == d+1
//                       then shape -1 where == d+1
//
// where the area is what the subtree can cover (its bounds, or the target).
//
// The shape's draws are kept from the push and replayed at the pop, so both
// cover exactly the same pixels and the stencil always returns to where it was.
#pragma once
#include <vector>

#include "platform/gpu.hpp"
#include "view/render/context.hpp"
#include "view/render/node.hpp"

namespace jamboree::render {

class MaskStack {
 public:
  MaskStack(platform::DrawList& list, Batcher& batcher) : list_(list), batcher_(batcher) {}

  // Starts masking `masked`'s subtree with its mask; `world` is the masked
  // node's transform to target pixels. False when nothing of the subtree can
  // show (then there is nothing to pop).
  bool push(const Node& masked, const Matrix& world, RenderContext& ctx);
  void pop(RenderContext& ctx);
  std::size_t size() const { return frames_.size(); }
  void clear() { frames_.clear(); }

  // The stencil holds 8 bits: deeper masks than this are ignored.
  static constexpr int kMaxDepth = 255;

 private:
  struct Frame {
    bool active = false;
    bool inverse = false;
    int depth = 0;  // the level the mask was pushed on
    float cut = 0;
    Rect area;  // inverse masks: the pixels lifted a level, in target pixels
    std::vector<platform::DrawCommand> shape;
  };
  void areaQuad(const Rect& r, RenderContext& ctx);
  platform::DrawList& list_;
  Batcher& batcher_;
  std::vector<Frame> frames_;
};

// Draws a mask node and its visible children as they would draw themselves;
// `maskedWorld` is the masked node's transform to target pixels.
void drawMaskShape(Node& mask, const Matrix& maskedWorld, RenderContext& ctx);

// Whether a point in the masked node's local units lies inside its mask's
// shapes: graphics by their triangles, other nodes (pictures) by their hit
// area when they have one, else by their bounds.
bool maskContains(const Node& mask, float x, float y);

// Whether a masked node lets a local point through (always true without a mask).
bool maskAllows(const Node& node, float x, float y);

}  // namespace jamboree::render
