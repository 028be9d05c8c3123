/*
 * Turns a tree of nodes into a draw list and submits it to the GPU. render() and renderTo() both
 * call begin(), walk the tree with renderNode(), then call finish(). The walk multiplies
 * transform, alpha and tint downwards and sends a node to the cached, filtered or plain path.
 * These paths share one batcher, so a path that changes its target, scissor or stencil level has
 * to put them back. Batcher, mask stack and target pool are also shared between passes, so a
 * second pass must not start before finish() has ended the first.
 */
#include "view/render/renderer.hpp"

#include <cmath>

#include "view/render/filter.hpp"

namespace jamboree::render {

namespace {

int roundUp(int v, int step) { return (v + step - 1) / step * step; }

// Floors the near edges and ceils the far ones, so partly covered pixels are kept: x from 1.2 to
// 3.7 gives x 1 and width 3.
PixelRect toPixels(const Rect& r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.right())), y1 = static_cast<int>(std::ceil(r.bottom()));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

Renderer::Renderer(platform::Gpu& gpu, platform::TextRaster& text, TextAtlasOptions textPages)
    : gpu_(gpu), text_(text) {
  // Textures made by the renderer are given this same bin, so it is created once and kept; a
  // second bin would hide their ids from emptyBin().
  ctx_.bin = std::make_shared<ReleaseBin>();
  ctx_.atlas = TextAtlas::make(gpu_, text_, textPages);
  makeWhite();
}

Renderer::~Renderer() {
  ctx_.atlas.reset();
  emptyBin();
  for (auto& p : pool_) gpu_.destroyTexture(p.id);
  if (ctx_.white) gpu_.destroyTexture(ctx_.white);
}

void Renderer::setTextPages(TextAtlasOptions options) {
  ctx_.atlas = TextAtlas::make(gpu_, text_, options);
}

void Renderer::makeWhite() {
  const std::uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  ctx_.white = gpu_.createTexture(2, 2);
  gpu_.uploadPixels(ctx_.white, 2, 2, white);
}

void Renderer::contextRestored() {
  // Every GPU object died with the old context: forget ids instead of destroying them.
  ctx_.bin->ids.clear();
  pool_.clear();
  // Caches remember the generation they were painted in, so raising it makes renderCached() and
  // the texts repaint instead of drawing dead ids.
  ctx_.generation++;
  makeWhite();
  ctx_.atlas->restored();
}

void Renderer::resize(int w, int h) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  gpu_.resize(width_, height_);
}

void Renderer::emptyBin() {
  for (auto id : ctx_.bin->ids) gpu_.destroyTexture(id);
  ctx_.bin->ids.clear();
}

void Renderer::begin(platform::TextureId target, int w, int h, bool clear, const float* rgba) {
  // Ids dropped while the last list was being built may be named in it, so they are destroyed
  // here, after that list went to the GPU.
  emptyBin();
  ctx_.atlas->beginFrame();
  masks_.clear();
  batcher_.begin();
  stats_ = {};
  batcher_.setTarget(target, w, h, clear, rgba);
}

void Renderer::finish() {
  batcher_.flush();
  releasePool();
  stats_.drawCalls = list_.drawCalls();
  stats_.vertices = static_cast<int>(list_.vertices.size());
  for (auto& c : list_.commands) stats_.targets += c.op == platform::DrawCommand::Op::target;
  // With the context lost, the list is still built and counted but not sent.
  if (!gpu_.lost()) gpu_.submit(list_);
}

void Renderer::render(Node& root, const Matrix& view, std::optional<std::uint32_t> background) {
  float rgba[4] = {0, 0, 0, 0};
  if (background) {
    rgba[0] = ((*background >> 16) & 255) / 255.f;
    rgba[1] = ((*background >> 8) & 255) / 255.f;
    rgba[2] = (*background & 255) / 255.f;
    rgba[3] = 1;
  }
  begin(0, width_, height_, true, rgba);
  // The root of the determinant is the view's mean scale: factors 2 and 8 give sqrt(16) = 4, and a
  // rotation does not change it.
  ctx_.resolution = std::sqrt(std::abs(view.a * view.d - view.b * view.c));
  renderNode(root, view, 1, 0xffffff);
  finish();
}

RenderTexture Renderer::createRenderTexture(float width, float height, float resolution) {
  RenderTexture rt;
  // Rounded up to whole pixels, at least 1: 10.3 units at resolution 2 take 21 pixels, so the
  // texture below is 10.5 units wide.
  rt.pixelWidth = std::max(1, static_cast<int>(std::ceil(width * resolution)));
  rt.pixelHeight = std::max(1, static_cast<int>(std::ceil(height * resolution)));
  auto src = std::make_shared<TextureSource>();
  src->id = gpu_.createTarget(rt.pixelWidth, rt.pixelHeight);
  src->pixelWidth = rt.pixelWidth;
  src->pixelHeight = rt.pixelHeight;
  src->resolution = resolution;
  src->target = true;
  src->bin = ctx_.bin;
  rt.texture = std::make_shared<Texture>(src, Rect{0, 0, rt.pixelWidth / resolution, rt.pixelHeight / resolution});
  return rt;
}

void Renderer::renderTo(Node& root, RenderTexture& target, const Matrix& view, bool clear) {
  float none[4] = {0, 0, 0, 0};
  begin(target.texture->source->id, target.pixelWidth, target.pixelHeight, clear, none);
  ctx_.resolution = std::sqrt(std::abs(view.a * view.d - view.b * view.c));
  renderNode(root, view, 1, 0xffffff);
  finish();
}

void Renderer::renderNode(Node& n, const Matrix& parent, float alpha, std::uint32_t tint) {
  if (!n.visible) return;
  float a = alpha * n.alpha;
  if (a <= 0) return;
  Matrix world = parent * n.localTransform();
  std::uint32_t t = multiplyTint(tint, n.tint);
  if (n.cacheAsTexture) return renderCached(n, world, a, t);
  bool filtered = false;
  for (auto& f : n.filters) filtered |= f && f->enabled;
  if (filtered) return renderFiltered(n, world, a, t);
  renderContent(n, world, a, t);
}

void Renderer::renderContent(Node& n, const Matrix& world, float a, std::uint32_t t) {
  auto saved = batcher_.scissor();
  bool scissored = false;
  if (n.clipped) {
    PixelRect r = toPixels(world.applyRect(n.clip));
    PixelRect full{0, 0, batcher_.targetWidth(), batcher_.targetHeight()};
    // Clips nest: inside a scissor already set, the new one can shrink the area but not widen it.
    r = intersect(r, saved ? *saved : full);
    if (r.w <= 0 || r.h <= 0) return;
    // A clip that covers the whole target clips nothing: no scissor, no break in the batch.
    scissored = saved || r != full;
    if (scissored) batcher_.setScissor(r);
  }
  // A push that returns false gets no pop, but the scissor set above must still be put back.
  if (n.mask && !masks_.push(n, world, ctx_)) {
    batcher_.setScissor(saved);
    return;
  }
  n.draw(ctx_, world, a, t);
  for (Node* c : n.drawOrder()) renderNode(*c, world, a, t);
  if (n.mask) masks_.pop(ctx_);
  if (scissored) batcher_.setScissor(saved);
}

platform::TextureId Renderer::borrow(int w, int h, int& tw, int& th) {
  // Steps of 32 let areas of nearly one size share pool entries: 100 by 50 and 120 by 60 both take
  // 128 by 64.
  tw = roundUp(w, 32);
  th = roundUp(h, 32);
  for (auto& p : pool_)
    if (!p.busy && p.w == tw && p.h == th) {
      // Stays busy until finish(), so two borrows in one pass do not get the same texture.
      p.busy = true;
      return p.id;
    }
  auto id = gpu_.createTarget(tw, th);
  pool_.push_back({id, tw, th, true});
  return id;
}

void Renderer::releasePool() {
  for (auto& p : pool_) p.busy = false;
}

void Renderer::renderFiltered(Node& n, const Matrix& world, float a, std::uint32_t t) {
  float scale = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
  float pad = 0;
  // Paddings add up because each filter works on the output of the one before: 4 and 6 widen the
  // area by 10 units a side, which is 20 pixels at scale 2.
  for (auto& f : n.filters)
    if (f && f->enabled) pad += f->padding();
  Rect b = n.bounds(world);
  if (b.empty()) return;
  b = {b.x - pad * scale, b.y - pad * scale, b.width + 2 * pad * scale, b.height + 2 * pad * scale};
  PixelRect full{0, 0, batcher_.targetWidth(), batcher_.targetHeight()};
  auto saved = batcher_.scissor();
  PixelRect r = intersect(toPixels(b), saved ? *saved : full);
  if (r.w <= 0 || r.h <= 0) return;

  auto parentTarget = batcher_.target();
  int parentW = batcher_.targetWidth(), parentH = batcher_.targetHeight();
  auto savedStencil = batcher_.stencilLevel();
  int tw, th;
  auto first = borrow(r.w, r.h, tw, th);
  float none[4] = {0, 0, 0, 0};
  batcher_.setTarget(first, tw, th, true, none);
  renderContent(n, Matrix::translate(float(-r.x), float(-r.y)) * world, a, t);

  std::vector<platform::FilterPass> passes;
  for (auto& f : n.filters)
    if (f && f->enabled) f->passes(passes, scale);
  auto current = first;
  platform::TextureId spare = 0;
  for (auto& p : passes) {
    // Borrowed only once a pass needs it. The same r rounds to the same size, so tw and th hold
    // for both targets.
    if (!spare) {
      int sw, sh;
      spare = borrow(r.w, r.h, sw, sh);
    }
    p.source = current;
    p.target = spare;
    p.width = tw;
    p.height = th;
    batcher_.filter(p);
    // The texture just written becomes the next source. After three passes the result is in the
    // second target; with no passes it is still in first.
    std::swap(current, spare);
  }
  batcher_.setTarget(parentTarget, parentW, parentH, false);
  batcher_.setScissor(saved);
  batcher_.restoreStencil(savedStencil);
  Point q[4] = {{float(r.x), float(r.y)}, {float(r.x + r.w), float(r.y)}, {float(r.x + r.w), float(r.y + r.h)},
                {float(r.x), float(r.y + r.h)}};
  // Alpha and tint already went into the content, so the quad is plain white. It samples just the
  // used part of the rounded target: 100 of 128 pixels ends at 0.78125.
  batcher_.quad(current, q, 0, 0, float(r.w) / tw, float(r.h) / th, packColor(0xffffff, 1));
}

void Renderer::renderCached(Node& n, const Matrix& world, float a, std::uint32_t t) {
  // The cache holds the subtree at full alpha and no tint, drawn at the node's
  // current scale; alpha and tint are applied when the texture is drawn.
  float scale = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
  Matrix local = Matrix::scale(scale, scale);
  if (!n.cache_) n.cache_ = std::make_unique<Node::Cache>();
  auto& cache = *n.cache_;
  // Position, alpha and tint are not part of this test, as they are applied when the finished
  // texture is drawn; a new scale is.
  if (n.cacheDirty_ || cache.resolution != scale || cache.generation != ctx_.generation || !cache.texture) {
    // Bounds of the subtree in its own units, without its transform.
    Rect lb;
    Rect own = n.ownBounds();
    if (!own.empty()) lb = own;
    for (auto& c : n.children())
      if (c->visible) lb = lb.unite(c->bounds(c->localTransform()));
    if (lb.empty()) return;
    int pw = std::max(1, int(std::ceil(lb.width * scale))), ph = std::max(1, int(std::ceil(lb.height * scale)));
    if (!cache.texture || cache.generation != ctx_.generation || cache.texture->pixelWidth != pw ||
        cache.texture->pixelHeight != ph) {
      // Clearing owned keeps an id of the lost context from being released into the new one.
      if (cache.texture && cache.generation != ctx_.generation) cache.texture->owned = false;
      cache.texture = std::make_shared<TextureSource>();
      cache.texture->id = gpu_.createTarget(pw, ph);
      cache.texture->pixelWidth = pw;
      cache.texture->pixelHeight = ph;
      cache.texture->target = true;
      cache.texture->bin = ctx_.bin;
    }
    cache.bounds = lb;
    cache.resolution = scale;
    cache.generation = ctx_.generation;
    auto parentTarget = batcher_.target();
    int parentW = batcher_.targetWidth(), parentH = batcher_.targetHeight();
    auto saved = batcher_.scissor();
    auto savedStencil = batcher_.stencilLevel();
    float none[4] = {0, 0, 0, 0};
    batcher_.setTarget(cache.texture->id, pw, ph, true, none);
    // Moves the corner of the bounds to the texture's origin: with lb.x -10 and scale 2, the left
    // edge lands at -20 + 20 = 0.
    Matrix m = Matrix::translate(-lb.x * scale, -lb.y * scale) * local;
    // Draw the node as if it had no cache, transform or alpha of its own.
    n.draw(ctx_, m, 1, 0xffffff);
    for (Node* c : n.drawOrder()) renderNode(*c, m, 1, 0xffffff);
    batcher_.setTarget(parentTarget, parentW, parentH, false);
    batcher_.setScissor(saved);
    batcher_.restoreStencil(savedStencil);
    n.cacheDirty_ = false;
  }
  // The cache holds the subtree unmasked; its own mask applies where it is drawn.
  if (n.mask && !masks_.push(n, world, ctx_)) return;
  Rect lb = cache.bounds;
  // The corners go through the full world matrix, so rotation and skew are applied here and are
  // not stored in the cache.
  Point q[4] = {world.apply(lb.x, lb.y), world.apply(lb.right(), lb.y), world.apply(lb.right(), lb.bottom()),
                world.apply(lb.x, lb.bottom())};
  batcher_.quad(cache.texture->id, q, 0, 0, 1, 1, packColor(t, a));
  if (n.mask) masks_.pop(ctx_);
}

}  // namespace jamboree::render
