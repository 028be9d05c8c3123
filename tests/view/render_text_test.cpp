// Text layout (tags, wrapping, alignment) and what reaches the rasteriser.
#include <gtest/gtest.h>

#include "render_fixture.hpp"
#include "view/render/text.hpp"

namespace jamboree::render::test {

// The headless rasteriser measures every character as half the font size.
TEST(TextLayout, TaggedRunsTakeTheirTagsColourAndUnknownTagsStayText) {
  platform::headless::FakeText raster;
  TextStyle s;
  s.fontSize = 20;
  s.fill = 0xffffff;
  s.tagStyles["gold"] = TagStyle{0xffcf3a, 700};
  auto lay = layoutText(raster, "Pay <gold>12</gold> coins <b>now</b>", s);
  ASSERT_EQ(lay.lines.size(), 1u);
  auto& runs = lay.lines[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "Pay ");
  EXPECT_EQ(runs[1].text, "12");
  EXPECT_EQ(runs[1].fill, 0xffcf3au);
  EXPECT_EQ(runs[1].font.weight, 700);
  EXPECT_FLOAT_EQ(runs[1].x, 40);
  EXPECT_EQ(runs[2].text, " coins <b>now</b>");
}

TEST(TextLayout, WordWrapBreaksAtBlanksAndDropsTrailingOnes) {
  platform::headless::FakeText raster;
  TextStyle s;
  s.fontSize = 10;  // 5 per character
  s.wordWrap = true;
  s.wordWrapWidth = 50;  // ten characters
  auto lay = layoutText(raster, "one two three four\nfive", s);
  ASSERT_EQ(lay.lines.size(), 3u);
  EXPECT_EQ(lay.lines[0].runs[0].text, "one two");
  EXPECT_FLOAT_EQ(lay.lines[0].width, 35);
  EXPECT_EQ(lay.lines[1].runs[0].text, "three four");
  EXPECT_EQ(lay.lines[2].runs[0].text, "five");
  EXPECT_FLOAT_EQ(lay.height, 3 * 10);
}

TEST(TextLayout, AWordLongerThanTheWrapWidthStaysWhole) {
  platform::headless::FakeText raster;
  TextStyle s;
  s.fontSize = 10;
  s.wordWrap = true;
  s.wordWrapWidth = 20;
  auto lay = layoutText(raster, "a extraordinary b", s);
  ASSERT_EQ(lay.lines.size(), 3u);
  EXPECT_EQ(lay.lines[1].runs[0].text, "extraordinary");
}

TEST(CanvasText, StrokeShadowAndCentringReachTheRasteriserAtScreenDensity) {
  RenderFixture f;
  TextStyle s;
  s.fontSize = 20;
  s.align = TextAlign::center;
  s.strokeWidth = 4;
  s.stroke = 0x1e0f0a;
  s.dropShadow = true;
  s.shadowDistance = 3;
  s.shadowAngle = 0;
  auto t = f.stage->make<Text>("WANTED\nDEAD", s);
  t->anchorX = 0.5f;
  f.draw(2);
  ASSERT_TRUE(t->atlasEntry());
  auto* rec = f.gpu().texture(t->atlasEntry()->texture());
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->runs.size(), 2u);
  EXPECT_FLOAT_EQ(rec->runs[0].font.size, 40);  // painted at twice the size: the stage is scaled 2x
  EXPECT_FLOAT_EQ(rec->paint.strokeWidth, 8);
  EXPECT_TRUE(rec->paint.shadow);
  EXPECT_FLOAT_EQ(rec->paint.shadowDx, 6);
  // "DEAD" is centred under "WANTED": 1 character (10 units) in, times 2.
  EXPECT_FLOAT_EQ(rec->runs[1].x - rec->runs[0].x, 20);
  // Bounds include the stroke; the anchor centres them.
  EXPECT_FLOAT_EQ(t->width(f.platform.text()), 64);
  EXPECT_FLOAT_EQ(t->ownBounds().x, -32);
  // Unchanged text is not painted again.
  f.draw(2);
  EXPECT_EQ(t->rasterCount(), 1);
  t->setText("ALIVE");
  f.draw(2);
  EXPECT_EQ(t->rasterCount(), 2);
}

TEST(BitmapText, GlyphsComeFromOnePreparedTexture) {
  RenderFixture f;
  TextStyle s;
  s.fontSize = 20;
  auto font = std::make_shared<BitmapFont>("digits", s, "0123456789,");
  auto a = f.stage->make<BitmapText>(font, "1,250");
  auto b = f.stage->make<BitmapText>(font, "99");
  b->y = 40;
  auto& list = f.draw();
  EXPECT_EQ(list.vertices.size(), 7u * 4);
  EXPECT_EQ(list.drawCalls(), 1);
  EXPECT_FLOAT_EQ(a->width(), 50);
  // The glyph set is one rectangle of the text pages, shared with canvas texts.
  ASSERT_TRUE(font->entry);
  EXPECT_EQ(f.gpu().texture(font->texture())->runs.size(), 11u);
  auto t = f.stage->make<Text>("TOTAL", s);
  f.draw();
  EXPECT_EQ(f.gpu().last.drawCalls(), 1);
  EXPECT_EQ(t->atlasEntry()->texture(), font->texture());
  // A glyph samples its own cell inside the set's rectangle.
  float u0, v0, u1, v1;
  font->uv(*font->glyph('1'), u0, v0, u1, v1);
  const auto r = font->entry->rect();
  EXPECT_NEAR(u0 * 2048, float(r.x) + font->glyph('1')->frame.x * font->resolution, 1e-3);
  EXPECT_NEAR(v1 * 2048, float(r.y + r.h), 1e-3);
}

}  // namespace jamboree::render::test
