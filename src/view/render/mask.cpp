#include "view/render/mask.hpp"

#include <cmath>

#include "view/render/filter.hpp"

namespace jamboree::render {

using platform::DrawCommand;
using platform::StencilOp;

void drawMaskShape(Node& n, const Matrix& parent, RenderContext& ctx) {
  // `parent` is the masked node's transform: the mask sits in its units.
  if (!n.visible) return;
  Matrix world = parent * n.localTransform();
  // A mask's own alpha and tint don't matter: only what it covers does.
  n.draw(ctx, world, 1, 0xffffff);
  for (Node* c : n.drawOrder()) drawMaskShape(*c, world, ctx);
}

namespace {

// Filters draw beyond their nodes' bounds (a blur's halo).
bool anyFilter(const Node& n) {
  for (auto& f : n.filters)
    if (f && f->enabled) return true;
  for (auto& c : n.children())
    if (c->visible && anyFilter(*c)) return true;
  return false;
}

}  // namespace

void MaskStack::areaQuad(const Rect& r, RenderContext& ctx) {
  Point q[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
  batcher_.quad(ctx.white, q, 0, 0, 1, 1, packColor(0xffffff, 1));
}

bool MaskStack::push(const Node& masked, const Matrix& world, RenderContext& ctx) {
  Node& mask = *masked.mask;
  const Matrix maskWorld = world * mask.localTransform();
  Frame f;
  f.inverse = masked.maskInverse;
  f.depth = batcher_.stencilLevel().depth;
  f.cut = masked.maskThreshold;
  if (!f.inverse) {
    // A mask wholly off the target (or the scissor) shows nothing.
    Rect b = mask.bounds(maskWorld);
    Rect area{0, 0, float(batcher_.targetWidth()), float(batcher_.targetHeight())};
    if (auto s = batcher_.scissor()) area = area.intersect(Rect{float(s->x), float(s->y), float(s->w), float(s->h)});
    if (b.intersect(area).empty()) return false;
  }
  if (f.depth >= kMaxDepth) {
    // Out of stencil levels: draw unmasked rather than not at all.
    frames_.push_back(std::move(f));
    return true;
  }
  if (!batcher_.stencilLevel().cleared) batcher_.clearStencil();
  const int d = f.depth;
  if (f.inverse) {
    // The level goes up wherever the subtree can draw: its bounds in whole
    // pixels, or the whole target when a filter may reach further.
    const float tw = float(batcher_.targetWidth()), th = float(batcher_.targetHeight());
    f.area = {0, 0, tw, th};
    if (!anyFilter(masked)) {
      Rect b = masked.bounds(world);
      float x0 = std::floor(b.x) - 1, y0 = std::floor(b.y) - 1;
      float x1 = std::ceil(b.right()) + 1, y1 = std::ceil(b.bottom()) + 1;
      f.area = Rect{x0, y0, x1 - x0, y1 - y0}.intersect(f.area);
    }
    batcher_.setStencil(StencilOp::increment, d, -1);
    areaQuad(f.area, ctx);
    batcher_.setStencil(StencilOp::decrement, d + 1, f.cut);
  } else {
    batcher_.setStencil(StencilOp::increment, d, f.cut);
  }
  const std::size_t mark = list_.commands.size();
  drawMaskShape(mask, world, ctx);
  batcher_.flush();
  for (std::size_t i = mark; i < list_.commands.size(); i++)
    if (list_.commands[i].op == DrawCommand::Op::draw) f.shape.push_back(list_.commands[i]);
  if (f.shape.empty() && !f.inverse) {
    // The mask drew nothing (say its picture is not loaded yet): nothing shows.
    batcher_.setStencil(StencilOp::test, d);
    return false;
  }
  f.active = true;
  batcher_.setStencilDepth(d + 1);
  batcher_.setStencil(StencilOp::test, d + 1);
  frames_.push_back(std::move(f));
  return true;
}

void MaskStack::pop(RenderContext& ctx) {
  if (frames_.empty()) return;
  Frame f = std::move(frames_.back());
  frames_.pop_back();
  if (!f.active) return;
  const int d = f.depth;
  if (f.inverse) {
    batcher_.setStencil(StencilOp::decrement, d + 1, -1);
    areaQuad(f.area, ctx);
    batcher_.flush();
  } else {
    batcher_.setStencil(StencilOp::decrement, d + 1, f.cut);
    // The same draws as the push: the same pixels step back down.
    for (auto& c : f.shape) list_.commands.push_back(c);
  }
  batcher_.setStencilDepth(d);
  batcher_.setStencil(StencilOp::test, d);
}

bool maskContains(const Node& n, float x, float y) {
  if (!n.visible) return false;
  const Matrix m = n.localTransform();
  if (m.a * m.d - m.b * m.c == 0) return false;  // squashed flat: covers nothing
  Point local = m.applyInverse(x, y);
  // A picture's pixels are on the GPU: it answers by its hit area, else its box.
  const bool inside = n.hitArea.kind != HitArea::Kind::bounds ? n.hitArea.contains(local.x, local.y)
                                                               : n.containsPoint(local.x, local.y);
  if (inside) return true;
  for (auto& c : n.children())
    if (maskContains(*c, local.x, local.y)) return true;
  return false;
}

bool maskAllows(const Node& node, float x, float y) {
  if (!node.mask) return true;
  return maskContains(*node.mask, x, y) != node.maskInverse;
}

}  // namespace jamboree::render
