/*
 * Collects geometry in one DrawList and cuts it into draw commands wherever the state changes.
 * Each change flushes first, so pending geometry is drawn under the state it was pushed with, and
 * a request for the state already in force is dropped to keep the batch whole. A frame starts with
 * begin() and needs a closing flush(), or its last run of indices gets no command.
 */
#include "view/render/batcher.hpp"

namespace jamboree::render {

using platform::DrawCommand;

void Batcher::begin() {
  list_.clear();
  textureCount_ = 0;
  first_ = 0;
  blend_ = platform::Blend::normal;
  scissor_.reset();
  stencilOp_ = platform::StencilOp::test;
  stencilRef_ = 0;
  level_ = {};
}

void Batcher::flush() {
  // The batch is the tail of the index list: with 12 indices and first_ at 6, it draws 6 starting
  // from 6.
  auto count = static_cast<std::uint32_t>(list_.indices.size()) - first_;
  if (count > 0) {
    auto c = DrawCommand::of(DrawCommand::Op::draw);
    c.first = first_;
    c.count = count;
    for (int i = 0; i < textureCount_; i++) c.textures[i] = textures_[i];
    c.textureCount = static_cast<std::uint8_t>(textureCount_);
    c.blend = blend_;
    list_.commands.push_back(c);
  }
  // Even an empty batch gives up its texture slots here, so slot numbers obtained before a flush
  // are void after it.
  first_ = static_cast<std::uint32_t>(list_.indices.size());
  textureCount_ = 0;
}

void Batcher::setTarget(platform::TextureId target, int width, int height, bool clear, const float rgba[4]) {
  flush();
  auto c = DrawCommand::of(DrawCommand::Op::target);
  c.target = target;
  c.width = width;
  c.height = height;
  list_.commands.push_back(c);
  target_ = target;
  width_ = width;
  height_ = height;
  // A new target starts without a scissor or masks.
  scissor_.reset();
  stencilOp_ = platform::StencilOp::test;
  stencilRef_ = 0;
  level_ = {};
  if (clear) {
    auto k = DrawCommand::of(DrawCommand::Op::clear);
    // Without a colour the command keeps the values DrawCommand::of gave it.
    if (rgba)
      for (int i = 0; i < 4; i++) k.clear[i] = rgba[i];
    list_.commands.push_back(k);
  }
}

void Batcher::setScissor(std::optional<PixelRect> scissor) {
  if (scissor == scissor_) return;
  flush();
  auto c = DrawCommand::of(DrawCommand::Op::scissor);
  c.scissorOn = scissor.has_value();
  if (scissor) {
    c.sx = scissor->x;
    c.sy = scissor->y;
    c.sw = scissor->w;
    c.sh = scissor->h;
  }
  list_.commands.push_back(c);
  scissor_ = scissor;
}

void Batcher::setBlend(platform::Blend blend) {
  if (blend == blend_) return;
  flush();
  // Blend needs no command of its own because flush() writes it into each draw; it also carries
  // over a change of target.
  blend_ = blend;
}

void Batcher::setStencil(platform::StencilOp op, int ref, float cut) {
  // A changed cut does not split the batch while op is test, only for the other operations.
  if (op == stencilOp_ && ref == stencilRef_ && (op == platform::StencilOp::test || cut == stencilCut_)) return;
  flush();
  auto c = DrawCommand::of(DrawCommand::Op::stencil);
  c.stencil = op;
  // Narrowed to one byte, so ref must stay within 0 to 255.
  c.ref = static_cast<std::uint8_t>(ref);
  c.cut = cut;
  list_.commands.push_back(c);
  stencilOp_ = op;
  stencilRef_ = ref;
  stencilCut_ = cut;
}

void Batcher::clearStencil() {
  flush();
  auto c = DrawCommand::of(DrawCommand::Op::stencil);
  c.stencil = platform::StencilOp::clear;
  list_.commands.push_back(c);
  level_.cleared = true;
}

// Call this after setTarget(), which zeroes the level. At depth 0 no command is added then, since
// the target already starts at test with ref 0.
void Batcher::restoreStencil(StencilLevel level) {
  level_ = level;
  setStencil(platform::StencilOp::test, level.depth);
}

void Batcher::filter(const platform::FilterPass& pass) {
  flush();
  auto c = DrawCommand::of(DrawCommand::Op::filter);
  c.pass = pass;
  list_.commands.push_back(c);
}

float Batcher::flat(platform::Blend blend) {
  setBlend(blend);
  return platform::kFlatSlot;
}

float Batcher::slot(platform::TextureId texture, platform::Blend blend) {
  // Must come before the search: a blend change flushes and empties the slot table.
  setBlend(blend);
  for (int i = 0; i < textureCount_; i++)
    if (textures_[i] == texture) return static_cast<float>(i);
  // With a full table the next new texture flushes and takes slot 0 of a fresh batch.
  if (textureCount_ == platform::kBatchTextures) flush();
  textures_[textureCount_] = texture;
  return static_cast<float>(textureCount_++);
}

void Batcher::quad(platform::TextureId texture, const Point p[4], float u0, float v0, float u1, float v1,
                   std::uint32_t color, platform::Blend blend) {
  // May flush, so it has to run before this quad's indices are pushed.
  float s = slot(texture, blend);
  std::uint32_t b = base();
  vertex(p[0].x, p[0].y, u0, v0, color, s);
  vertex(p[1].x, p[1].y, u1, v0, color, s);
  vertex(p[2].x, p[2].y, u1, v1, color, s);
  vertex(p[3].x, p[3].y, u0, v1, color, s);
  // Indices are absolute in the shared vertex list, which flush() does not reset: with b at 8 the
  // triangles are 8, 9, 10 and 8, 10, 11.
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) index(b + i);
}

}  // namespace jamboree::render
