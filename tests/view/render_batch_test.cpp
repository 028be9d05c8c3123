// Draw-call batching, clips, filters, render targets and context restore.
#include <gtest/gtest.h>

#include "render_fixture.hpp"
#include "view/render/filter.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::render::test {

using Op = platform::DrawCommand::Op;

TEST(Batching, ABusyScreenOfAtlasSpritesShapesAndTextIsOneDrawCall) {
  RenderFixture f;
  auto page = f.page(1024, 1024);
  for (int i = 0; i < 500; i++) {
    // Frames step by 64 pixels and wrap after 16, so the last one, at x 960, ends exactly on the
    // page's 1024 edge.
    auto s = f.stage->make<Sprite>(f.frame(page, float(i % 16) * 64, 0, 64, 64));
    s->x = float(i);
    auto g = f.stage->make<Graphics>();
    g->circle(0, 0, 5).fill(0xff0000);
  }
  f.stage->make<Text>("SPIN", TextStyle{});
  // draw() returns a reference to the GPU's last recorded list and commands() returns pointers
  // into it, so read both before drawing again.
  auto& list = f.draw();
  EXPECT_EQ(list.drawCalls(), 1);
  auto draws = f.commands(Op::draw);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->textureCount, 2);  // the page and the text page; shapes sample no texture
  for (auto& v : list.vertices) EXPECT_TRUE(v.slot == 0 || v.slot == 1 || v.slot == platform::kFlatSlot);
}

TEST(Batching, MoreThanSixteenTexturesSplitsTheBatch) {
  RenderFixture f;
  // Twenty pages, each with its own texture id, against sixteen slots: the first call takes 16 and
  // the second the remaining 4.
  for (int i = 0; i < 20; i++) {
    auto page = f.page(16, 16);
    f.stage->make<Sprite>(f.frame(page, 0, 0, 16, 16));
  }
  auto& list = f.draw();
  EXPECT_EQ(list.drawCalls(), 2);
  EXPECT_EQ(f.commands(Op::draw)[0]->textureCount, 16);
  // Every vertex samples a slot that its batch has.
  for (auto& v : list.vertices) EXPECT_LT(v.slot, 16);
}

TEST(Batching, AddBlendBreaksTheBatchAndComesBack) {
  RenderFixture f;
  auto page = f.page(64, 64);
  f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  auto glow = f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  // All three sprites share one page, so the blend mode alone can split them, and the glow's place
  // in the middle forces a switch there and back.
  glow->blend = platform::Blend::add;
  f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  f.draw();
  auto draws = f.commands(Op::draw);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1]->blend, platform::Blend::add);
  EXPECT_EQ(draws[2]->blend, platform::Blend::normal);
}

TEST(Batching, NeighboursOfOneBlendModeShareACall) {
  RenderFixture f;
  auto page = f.page(64, 64);
  for (int i = 0; i < 5; i++) f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8))->blend = platform::Blend::add;
  // This shape keeps the normal blend mode and sits between glows. Merging the last glow with the
  // first five would change the paint order, so three calls are needed.
  f.stage->make<Graphics>()->rect(0, 0, 4, 4).fill(0xffffff);
  f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8))->blend = platform::Blend::add;
  f.draw();
  auto draws = f.commands(Op::draw);
  ASSERT_EQ(draws.size(), 3u);  // five glows, the shape, the last glow
  EXPECT_EQ(draws[0]->blend, platform::Blend::add);
  // A quad is two triangles, hence six indices, and the five merged glows add up to 30.
  EXPECT_EQ(draws[0]->count, 5u * 6);
  EXPECT_EQ(draws[1]->blend, platform::Blend::normal);
  EXPECT_EQ(draws[1]->textureCount, 0);
  EXPECT_EQ(draws[2]->blend, platform::Blend::add);
}

TEST(Clipping, AClippedContainerBecomesAScissorInScreenPixels) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto box = f.stage->make<Node>();
  box->x = 10;
  box->y = 20;
  box->clipped = true;
  box->clip = {0, 0, 50, 30};
  box->make<Sprite>(f.frame(page, 0, 0, 64, 64));
  auto inner = box->make<Node>();
  inner->clipped = true;
  inner->clip = {40, 0, 100, 100};  // nested clips intersect
  inner->make<Sprite>(f.frame(page, 0, 0, 64, 64));
  f.draw(2);
  auto sc = f.commands(Op::scissor);
  // Entering the two nested clips takes two commands and leaving them takes two more, the last of
  // which turns the scissor off.
  ASSERT_EQ(sc.size(), 4u);
  EXPECT_TRUE(sc[0]->scissorOn);
  // The box at (10, 20) with a 50 x 30 clip doubles to (20, 40, 100, 60) at scale 2.
  EXPECT_EQ((std::array{sc[0]->sx, sc[0]->sy, sc[0]->sw, sc[0]->sh}), (std::array{20, 40, 100, 60}));
  // The inner clip starts at x 10 + 40 = 50 and the box ends at 60, so 10 units remain, or 20
  // pixels from x 100. Its height of 100 is cut to the box's 30, giving 60 pixels.
  EXPECT_EQ((std::array{sc[1]->sx, sc[1]->sy, sc[1]->sw, sc[1]->sh}), (std::array{100, 40, 20, 60}));
  EXPECT_FALSE(sc[3]->scissorOn);
}

TEST(Clipping, AClipAroundTheWholeScreenNeitherScissorsNorBreaksTheBatch) {
  RenderFixture f;
  auto page = f.page(64, 64);
  f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  auto screen = f.stage->make<Node>();
  screen->clipped = true;
  // Spans -10 to 490 across and -10 to 990 down, which covers the fixture's 390 x 844 screen on
  // all sides.
  screen->clip = {-10, -10, 500, 1000};
  screen->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  f.draw();
  EXPECT_TRUE(f.commands(Op::scissor).empty());
  EXPECT_EQ(f.gpu().last.drawCalls(), 1);
}

TEST(Clipping, AClipOutsideTheScreenSkipsTheSubtree) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto box = f.stage->make<Node>();
  box->clipped = true;
  // Starts past both 390 and 844, so its intersection with the screen is empty and the sprite adds
  // no vertices at all.
  box->clip = {1000, 1000, 10, 10};
  box->make<Sprite>(f.frame(page, 0, 0, 64, 64));
  EXPECT_TRUE(f.draw().vertices.empty());
}

TEST(Filters, AFilteredNodeIsDrawnIntoATargetThenThroughItsPasses) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto n = f.stage->make<Sprite>(f.frame(page, 0, 0, 40, 20));
  n->x = 100;
  n->y = 100;
  n->filters = {std::make_shared<BlurFilter>(4, 2), std::make_shared<ColorMatrixFilter>(),
                std::make_shared<OutlineFilter>(3, 0x000000)};
  f.draw();
  auto targets = f.commands(Op::target);
  ASSERT_EQ(targets.size(), 3u);  // the screen, the filter's target, the screen again
  // Target 0 is the screen, so a non-zero id means the node was painted off screen first.
  EXPECT_NE(targets[1]->target, 0u);
  EXPECT_EQ(targets[2]->target, 0u);
  auto passes = f.commands(Op::filter);
  ASSERT_EQ(passes.size(), 6u);  // blur x, y twice; matrix; outline
  EXPECT_EQ(passes[0]->pass.kind, platform::FilterKind::blurX);
  EXPECT_EQ(passes[5]->pass.kind, platform::FilterKind::outline);
  // Passes ping-pong between two targets.
  EXPECT_EQ(passes[0]->pass.target, passes[1]->pass.source);
  // Together with the check above: the second pass reads what the first wrote and writes back to
  // where the first read, so two textures serve a chain of any length.
  EXPECT_EQ(passes[1]->pass.target, passes[0]->pass.source);
  // The result lands on the screen around the node, padded by the filters' reach (4 + 4).
  auto& v = f.gpu().last.vertices;
  // The final quad is the last four vertices. Its left edge is 100 - 8 = 92 and its right edge is
  // 100 + 40 + 8 = 148.
  EXPECT_FLOAT_EQ(v[v.size() - 4].x, 100 - 8);
  EXPECT_FLOAT_EQ(v[v.size() - 2].x, 140 + 8);
  // A second frame reuses the pooled targets.
  auto before = f.gpu().textures.size();
  f.draw();
  EXPECT_EQ(f.gpu().textures.size(), before);
}

TEST(RenderTextures, AScenePaintedIntoATextureCanBeDrawnBySprites) {
  RenderFixture f;
  auto page = f.page(64, 64);
  Node scene;
  scene.addChild(std::make_shared<Sprite>(f.frame(page, 0, 0, 32, 32)));
  auto rt = f.renderer.createRenderTexture(32, 32, 2);
  EXPECT_EQ(rt.pixelWidth, 64);
  // The texture holds 64 pixels for 32 design units, so the scene must be scaled by 2 to fill it.
  f.renderer.renderTo(scene, rt, Matrix::scale(2, 2));
  // renderTo submits a list of its own, which replaces the recorded one, so this has to be checked
  // before the next draw.
  EXPECT_EQ(f.gpu().last.commands[0].target, rt.texture->source->id);
  auto shown = f.stage->make<Sprite>(rt.texture);
  // Size is reported in design units: 64 pixels at resolution 2 is still 32 wide.
  EXPECT_FLOAT_EQ(shown->width(), 32);
  f.draw();
  EXPECT_EQ(f.commands(Op::draw)[0]->textures[0], rt.texture->source->id);
}

TEST(RenderTextures, CachedNodesRepaintOnlyWhenInvalidated) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto group = f.stage->make<Node>();
  group->cacheAsTexture = true;
  for (int i = 0; i < 10; i++) group->make<Sprite>(f.frame(page, 0, 0, 8, 8))->x = float(i * 8);
  f.draw();
  // The screen, the cache texture, then the screen again.
  EXPECT_EQ(f.commands(Op::target).size(), 3u);
  f.draw();
  EXPECT_EQ(f.commands(Op::target).size(), 1u);  // drawn from the cache: one quad
  // Painting the ten children directly would take 40 vertices.
  EXPECT_EQ(f.gpu().last.vertices.size(), 4u);
  group->invalidateCache();
  f.draw();
  EXPECT_EQ(f.commands(Op::target).size(), 3u);
}

TEST(ContextLoss, NothingIsSubmittedWhileLostAndTextIsRepaintedAfterRestore) {
  RenderFixture f;
  auto text = f.stage->make<Text>("HOWDY", TextStyle{});
  f.draw();
  EXPECT_EQ(text->rasterCount(), 1);
  // The frame counter shows whether anything was submitted, since the recorded list would simply
  // keep its old contents.
  int frames = f.gpu().frames;
  f.platform.loseContext();
  f.draw();
  EXPECT_EQ(f.gpu().frames, frames);
  // The platform's context has to be back before the renderer is told, because the renderer needs
  // a working GPU to make its textures again.
  f.platform.restoreContext();
  f.renderer.contextRestored();
  f.draw();
  // The shared text page is made again with the text painted where it was.
  auto* rec = f.gpu().texture(text->atlasEntry()->texture());
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->regions.size(), 1u);
  EXPECT_EQ(rec->regions[0].runs.at(0).text, "HOWDY");
  EXPECT_EQ(f.commands(Op::draw)[0]->textures[0], text->atlasEntry()->texture());
}

TEST(Resources, TexturesOfRemovedNodesAreFreedAtTheNextFrame) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto sprite = std::make_shared<Sprite>(f.frame(page, 0, 0, 32, 32));
  f.stage->addChild(sprite);
  auto rt = f.renderer.createRenderTexture(32, 32, 1);
  f.stage->make<Sprite>(rt.texture);
  f.draw();
  // Keep the id now, because rt is emptied below before the texture is looked up.
  auto id = rt.texture->source->id;
  ASSERT_NE(f.gpu().texture(id), nullptr);
  f.stage->removeChildren();
  // Both the stage's sprite and rt share ownership of the texture, so both must let go before it
  // can be freed.
  rt = {};
  // Dropping the last owner doesn't have to free the texture at once; the next frame does it, so
  // this draw is part of what is tested.
  f.draw();
  EXPECT_EQ(f.gpu().texture(id), nullptr);
}

}  // namespace jamboree::render::test
