// Canvas text on shared pages: packing, batching, freeing and reuse, page
// growth and pressure, oversized texts, context restore and pixel density.
#include <gtest/gtest.h>

#include <set>

#include "render_fixture.hpp"
#include "view/render/graphics.hpp"
#include "view/render/shelf_packer.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::render::test {

using Op = platform::DrawCommand::Op;

// The headless rasteriser measures a character as half the font size and a
// line as the font size: "ABCD" at 16 is a 32 x 16 pixel text at 1x, 34 x 34
// with the page's border, and four of those fill a shelf of a 64-pixel page
// only in part.
TextStyle plain() { return TextStyle{}; }

TextAtlasOptions smallPages(int maxPages = 2) {
  TextAtlasOptions o;
  o.pageSize = 64;
  o.maxPages = maxPages;
  o.largest = 48;
  o.staleFrames = 2;
  return o;
}

// Two-character texts: 16 x 16, 18 x 18 with the border; nine fill a 64-pixel page.
std::shared_ptr<Text> small(Node& stage, const std::string& s) { return stage.make<Text>(s, plain()); }

bool overlaps(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ShelfPacker, PacksRowsFreesMergesAndReusesSpace) {
  ShelfPacker p(64, 64);
  auto a = p.allocate(20, 10), b = p.allocate(20, 10), c = p.allocate(20, 10);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->y, b->y);  // one shelf
  EXPECT_EQ(b->x, 20);
  auto tall = p.allocate(30, 30);  // too tall for that shelf: a new one below
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->y, 12);
  // Freed neighbours merge: a 40-wide text fits where two 20-wide ones were.
  p.release(*a);
  p.release(*b);
  auto wide = p.allocate(40, 10);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->x, 0);
  EXPECT_EQ(wide->y, a->y);
  EXPECT_FALSE(p.allocate(65, 4));
  EXPECT_FALSE(p.allocate(64, 30));  // 44 rows are taken
  // Emptied shelves at the bottom give their height back.
  p.release(*tall);
  EXPECT_EQ(p.top(), 12);
  p.release(*wide);
  p.release(*c);
  EXPECT_EQ(p.top(), 0);
  EXPECT_EQ(p.usedArea(), 0);
}

TEST(ShelfPacker, AnEmptyShelfInTheMiddleTakesAShorterRowAndSplits) {
  ShelfPacker p(32, 64);
  auto a = p.allocate(32, 20);
  auto b = p.allocate(32, 8);
  ASSERT_TRUE(a && b);
  p.release(*a);  // an empty 20-row shelf above a used one
  auto c = p.allocate(10, 6);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->y, 0);
  auto d = p.allocate(30, 10);  // the rest of the split shelf
  ASSERT_TRUE(d);
  EXPECT_EQ(d->y, 8);
  EXPECT_EQ(p.top(), 28);
}

TEST(TextPages, ManyTextsAndSpritesDrawInOneCall) {
  RenderFixture f;
  auto a = f.page(512, 512), b = f.page(512, 512);
  for (int i = 0; i < 100; i++) {
    f.stage->make<Sprite>(f.frame(i % 2 ? a : b, 0, 0, 32, 32))->y = float(i * 8);
    f.stage->make<Graphics>()->circle(0, 0, 6).fill(0x3fe6d6);
    auto t = f.stage->make<Text>("BOUNTY " + std::to_string(i * 25), plain());
    t->x = float(i);
  }
  auto before = f.gpu().textures.size();
  f.draw();
  EXPECT_EQ(f.gpu().last.drawCalls(), 1);
  ASSERT_EQ(f.commands(Op::draw).size(), 1u);
  EXPECT_EQ(f.commands(Op::draw)[0]->textureCount, 3);  // two sprite pages and one text page
  EXPECT_EQ(f.gpu().textures.size(), before + 1);       // the text page, nothing per text
  EXPECT_EQ(f.renderer.textPages().stats().entries, 100);
  // Every text painted into its own rectangle of that page.
  std::vector<PixelRect> rects;
  for (auto& c : f.stage->children())
    if (auto* t = dynamic_cast<Text*>(c.get())) rects.push_back(t->atlasEntry()->rect());
  for (std::size_t i = 0; i < rects.size(); i++)
    for (std::size_t j = i + 1; j < rects.size(); j++) EXPECT_FALSE(overlaps(rects[i], rects[j]));
}

TEST(TextPages, DrawOrderIsKeptWhenTextsAndSpritesInterleave) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto s1 = f.stage->make<Sprite>(f.frame(page, 0, 0, 16, 16));
  auto t1 = f.stage->make<Text>("AB", plain());
  auto s2 = f.stage->make<Sprite>(f.frame(page, 16, 0, 16, 16));
  auto t2 = f.stage->make<Text>("CD", plain());
  auto& list = f.draw();
  ASSERT_EQ(list.drawCalls(), 1);
  ASSERT_EQ(list.vertices.size(), 16u);
  auto* draw = f.commands(Op::draw)[0];
  auto textureOf = [&](int quad) { return draw->textures[static_cast<int>(list.vertices[quad * 4].slot)]; };
  const auto pageTexture = t1->atlasEntry()->texture();
  EXPECT_EQ(textureOf(0), page->id);
  EXPECT_EQ(textureOf(1), pageTexture);
  EXPECT_EQ(textureOf(2), page->id);
  EXPECT_EQ(textureOf(3), pageTexture);
  // Indices run in node order, and each text samples its own rectangle.
  for (std::size_t i = 0; i < list.indices.size(); i++) EXPECT_EQ(list.indices[i] / 4, i / 6);
  float u0, v0, u1, v1;
  t2->atlasEntry()->uv(u0, v0, u1, v1);
  EXPECT_FLOAT_EQ(list.vertices[12].u, u0);
  EXPECT_FLOAT_EQ(list.vertices[14].v, v1);
  EXPECT_NE(t1->atlasEntry()->rect(), t2->atlasEntry()->rect());
}

TEST(TextPages, TheBorderIsPaintedClearAroundEachText) {
  RenderFixture f;
  auto t = f.stage->make<Text>("ABCD", plain());
  f.draw();
  auto& e = *t->atlasEntry();
  auto& region = f.gpu().texture(e.texture())->regions.at(0);
  EXPECT_EQ(region.width, e.rect().w + 2);
  EXPECT_EQ(region.x, e.rect().x - 1);
  EXPECT_EQ(e.rect().w, 32);
  EXPECT_FLOAT_EQ(region.runs.at(0).x, 1);  // moved in by the border
}

TEST(TextPages, AChangedTextFreesItsRectangleForTheNextFrame) {
  RenderFixture f;
  auto t = small(*f.stage, "AA");
  f.draw();
  const PixelRect first = t->atlasEntry()->rect();
  t->setText("BB");
  f.draw();
  // Still on the GPU's way while this frame is drawn: the old rectangle is not reused yet.
  EXPECT_NE(t->atlasEntry()->rect(), first);
  EXPECT_EQ(t->rasterCount(), 2);
  auto late = small(*f.stage, "CC");
  f.draw();
  EXPECT_EQ(late->atlasEntry()->rect(), first);
  EXPECT_EQ(f.renderer.textPages().stats().entries, 2);
  // A removed text gives its rectangle back too.
  late->removeFromParent();
  late.reset();
  f.draw();
  auto s = f.renderer.textPages().stats();
  EXPECT_EQ(s.entries, 1);
  EXPECT_EQ(s.usedArea, 18 * 18);
}

TEST(TextPages, AFullPageOpensASecondAndAnEmptiedOneCloses) {
  RenderFixture f(smallPages());
  std::vector<std::shared_ptr<Text>> texts;
  for (int i = 0; i < 10; i++) texts.push_back(small(*f.stage, std::to_string(10 + i)));
  f.draw();
  auto s = f.renderer.textPages().stats();
  EXPECT_EQ(s.pages, 2);
  EXPECT_EQ(s.entries, 10);
  EXPECT_EQ(texts[8]->atlasEntry()->page(), 0);
  EXPECT_EQ(texts[9]->atlasEntry()->page(), 1);
  EXPECT_EQ(f.gpu().last.drawCalls(), 1);
  EXPECT_EQ(f.commands(Op::draw)[0]->textureCount, 2);
  const auto second = texts[9]->atlasEntry()->texture();
  texts[9]->removeFromParent();
  texts[9].reset();
  f.draw();
  EXPECT_EQ(f.renderer.textPages().stats().pages, 1);
  EXPECT_EQ(f.gpu().texture(second), nullptr);
}

TEST(TextPages, AnOversizedTextKeepsATextureOfItsOwnAndStillBatches) {
  RenderFixture f;
  TextStyle huge;
  huge.fontSize = 60;
  auto big = f.stage->make<Text>(std::string(40, 'W'), huge);  // 1200 pixels wide
  auto little = small(*f.stage, "OK");
  f.draw();
  EXPECT_FALSE(big->atlasEntry());
  ASSERT_TRUE(big->source());
  EXPECT_EQ(f.gpu().texture(big->source()->id)->runs.at(0).text, std::string(40, 'W'));
  EXPECT_TRUE(little->atlasEntry());
  EXPECT_EQ(f.gpu().last.drawCalls(), 1);
  // It stays put on later frames.
  f.draw();
  EXPECT_EQ(big->rasterCount(), 1);
}

TEST(TextPages, WhenEveryPageIsFullStaleTextsMakeRoomForNewOnes) {
  RenderFixture f(smallPages(1));
  std::vector<std::shared_ptr<Text>> texts;
  for (int i = 0; i < 9; i++) texts.push_back(small(*f.stage, std::to_string(10 + i)));
  f.draw();
  for (int i = 0; i < 3; i++) texts[static_cast<std::size_t>(i)]->visible = false;
  for (int k = 0; k < 3; k++) f.draw();  // the hidden three go stale
  auto a = small(*f.stage, "NA"), b = small(*f.stage, "NB");
  f.draw();
  // No room this frame: they draw from textures of their own, in the same call.
  EXPECT_FALSE(a->atlasEntry());
  ASSERT_TRUE(a->source());
  EXPECT_EQ(f.gpu().last.drawCalls(), 1);
  f.draw();
  // The next frame evicted the stale texts, repacked the page, and the new ones moved in.
  auto s = f.renderer.textPages().stats();
  EXPECT_EQ(s.pages, 1);
  EXPECT_EQ(s.repacks, 1);
  EXPECT_EQ(s.evictions, 3);
  ASSERT_TRUE(a->atlasEntry());
  EXPECT_TRUE(b->atlasEntry());
  EXPECT_FALSE(a->source());
  EXPECT_FALSE(texts[0]->atlasEntry()->resident());
  EXPECT_TRUE(texts[5]->atlasEntry()->resident());
  // The visible texts still draw from their (repacked) rectangles, none overlapping.
  std::set<std::pair<int, int>> corners;
  for (std::size_t i = 3; i < 9; i++) corners.insert({texts[i]->atlasEntry()->rect().x, texts[i]->atlasEntry()->rect().y});
  corners.insert({a->atlasEntry()->rect().x, a->atlasEntry()->rect().y});
  corners.insert({b->atlasEntry()->rect().x, b->atlasEntry()->rect().y});
  EXPECT_EQ(corners.size(), 8u);
  // A stale text shown again paints itself again.
  texts[0]->visible = true;
  f.draw();
  EXPECT_EQ(texts[0]->rasterCount(), 2);
  EXPECT_TRUE(texts[0]->atlasEntry() && texts[0]->atlasEntry()->resident());
}

TEST(TextPages, ARestoredContextGetsEveryLiveTextBackWhereItWas) {
  RenderFixture f;
  auto shown = small(*f.stage, "AA");
  auto hidden = small(*f.stage, "BB");
  TextStyle huge;
  huge.fontSize = 60;
  auto big = f.stage->make<Text>(std::string(40, 'W'), huge);
  f.draw();
  hidden->visible = false;
  const auto rect = shown->atlasEntry()->rect();
  f.platform.loseContext();
  f.platform.restoreContext();
  f.renderer.contextRestored();
  // The page is new and already holds both texts, hidden or not.
  auto* page = f.gpu().texture(shown->atlasEntry()->texture());
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->regions.size(), 2u);
  EXPECT_EQ(page->regions[0].runs.at(0).text, "AA");
  EXPECT_EQ(page->regions[1].runs.at(0).text, "BB");
  f.draw();
  EXPECT_EQ(shown->atlasEntry()->rect(), rect);
  EXPECT_EQ(shown->rasterCount(), 1);
  // A text on a texture of its own paints it again on its next draw.
  EXPECT_EQ(big->rasterCount(), 2);
  EXPECT_NE(f.gpu().texture(big->source()->id), nullptr);
}

TEST(TextPages, ANewPixelRatioRepaintsAtTheNewDensity) {
  RenderFixture f;
  auto t = small(*f.stage, "AB");
  f.draw(1);
  EXPECT_EQ(t->atlasEntry()->rect().w, 16);
  f.draw(2);
  EXPECT_EQ(t->atlasEntry()->rect().w, 32);
  EXPECT_FLOAT_EQ(t->atlasEntry()->job().runs.at(0).font.size, 32);
  f.draw(2);
  EXPECT_EQ(t->rasterCount(), 2);
  EXPECT_EQ(f.renderer.textPages().stats().entries, 1);
}

}  // namespace jamboree::render::test
