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
  // The key is the bare tag name; the layout matches it against the text between the angle
  // brackets.
  s.tagStyles["gold"] = TagStyle::colour(0xffcf3a, 700);
  auto lay = layoutText(raster, "Pay <gold>12</gold> coins <b>now</b>", s);
  ASSERT_EQ(lay.lines.size(), 1u);
  auto& runs = lay.lines[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "Pay ");
  EXPECT_EQ(runs[1].text, "12");
  EXPECT_EQ(runs[1].fill, 0xffcf3au);
  EXPECT_EQ(runs[1].font.weight, 700);
  // Four characters of 10 units stand before the run. The tag's own characters take no width.
  EXPECT_FLOAT_EQ(runs[1].x, 40);
  // "b" has no entry in tagStyles, so its opening and closing tags stay as literal text and do not
  // split the run.
  EXPECT_EQ(runs[2].text, " coins <b>now</b>");
}

TEST(TextLayout, WordWrapBreaksAtBlanksAndDropsTrailingOnes) {
  platform::headless::FakeText raster;
  TextStyle s;
  s.fontSize = 10;  // 5 per character
  s.wordWrap = true;
  s.wordWrapWidth = 50;  // ten characters
  // "one two" is 35 units and adding " three" would make 65. "three four" is exactly 50 and still
  // fits, so the limit is inclusive. The newline forces the last break.
  auto lay = layoutText(raster, "one two three four\nfive", s);
  ASSERT_EQ(lay.lines.size(), 3u);
  EXPECT_EQ(lay.lines[0].runs[0].text, "one two");
  // Seven characters of 5 units: the blank at the break is not counted, which matters for centred
  // lines.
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
  // The width holds four characters and the long word needs 65 units. It gets a line to itself and
  // sticks out instead of being split, with "a" and "b" on the lines around it.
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
  // At angle 0 the whole shadow distance falls on x, so the offset checked below is 3 * 2 = 6
  // pixels.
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
  // Six characters of 10 units plus the stroke's 4 make 64, half of it left of the anchor. The
  // bounds stay in stage units whatever the pixel ratio, and the shadow adds nothing to them.
  EXPECT_FLOAT_EQ(t->ownBounds().x, -32);
  // Unchanged text is not painted again.
  f.draw(2);
  EXPECT_EQ(t->rasterCount(), 1);
  t->setText("ALIVE");
  f.draw(2);
  // Setting a different text causes one more painting, on the draw that follows.
  EXPECT_EQ(t->rasterCount(), 2);
}

// A web view whose hinting paints a size wider than the measured size scaled
// would cut a text's last letter: each run tells the rasteriser the width the
// layout gave it, at the painted density, so it can squeeze the run into it.
TEST(CanvasText, EachRunCarriesTheWidthTheLayoutGaveItAtScreenDensity) {
  RenderFixture f;
  TextStyle s;
  s.fontSize = 20;  // 10 per character
  s.tagStyles["gold"] = TagStyle::colour(0xffcf3a, 700);
  auto t = f.stage->make<Text>("Pay <gold>12</gold> coins  \nnow", s);
  f.draw(2);
  ASSERT_TRUE(t->atlasEntry());
  const auto& runs = f.gpu().texture(t->atlasEntry()->texture())->runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_FLOAT_EQ(runs[0].width, 2 * 40);  // "Pay "
  EXPECT_FLOAT_EQ(runs[1].width, 2 * 20);  // "12"
  EXPECT_FLOAT_EQ(runs[2].width, 2 * 60);  // " coins": the trailing blanks do not count
  EXPECT_FLOAT_EQ(runs[3].width, 2 * 30);  // "now" on the next line
  EXPECT_FLOAT_EQ(runs[1].x - runs[0].x, runs[0].width);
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
  // Five glyphs of "1,250" and two of "99", with four vertices each.
  EXPECT_EQ(list.vertices.size(), 7u * 4);
  EXPECT_EQ(list.drawCalls(), 1);
  EXPECT_FLOAT_EQ(a->width(), 50);
  // The glyph set is one rectangle of the text pages, shared with canvas texts.
  ASSERT_TRUE(font->entry);
  // One run per character of the set, painted once however many texts use the font.
  EXPECT_EQ(f.gpu().texture(font->texture())->runs.size(), 11u);
  auto t = f.stage->make<Text>("TOTAL", s);
  f.draw();
  EXPECT_EQ(f.gpu().last.drawCalls(), 1);
  // Sharing the page is what lets the glyphs and the canvas text go out in one draw call.
  EXPECT_EQ(t->atlasEntry()->texture(), font->texture());
  // A glyph samples its own cell inside the set's rectangle.
  float u0, v0, u1, v1;
  font->uv(*font->glyph('1'), u0, v0, u1, v1);
  const auto r = font->entry->rect();
  // Multiplying by 2048 turns uv into page pixels, so both checks depend on a page of that size.
  EXPECT_NEAR(u0 * 2048, float(r.x) + font->glyph('1')->frame.x * font->resolution, 1e-3);
  EXPECT_NEAR(v1 * 2048, float(r.y + r.h), 1e-3);
}

TEST(TextLayout, MarkedRunsCarryTheirOwnStrokeAndPlainRunsTheTexts) {
  platform::headless::FakeText raster;
  TextStyle s;
  s.fontSize = 20;
  TagStyle mark = TagStyle::colour(0xffcf3a);
  mark.stroke = 0x1e0f0a;
  mark.strokeWidth = 3;
  s.tagStyles["#ffcf3a"] = mark;
  s.tagStyles["#ff4a3a"] = TagStyle::colour(0xff4a3a);
  auto lay = layoutText(raster, "Pay <#ffcf3a>12</#ffcf3a> or <#ff4a3a>3</#ff4a3a>", s);
  ASSERT_EQ(lay.lines.size(), 1u);
  auto& runs = lay.lines[0].runs;
  // The table below is walked in step with the runs, so their number has to be right before any of
  // them is indexed.
  ASSERT_EQ(runs.size(), 4u);
  struct Case {
    std::string text;
    std::uint32_t fill;
    float strokeWidth;
  };
  // A stroke width of -1 marks a run without a stroke of its own, which takes the text's. A tag
  // that sets just a colour leaves it at -1 too.
  const Case cases[] = {{"Pay ", 0xffffff, -1}, {"12", 0xffcf3a, 3}, {" or ", 0xffffff, -1}, {"3", 0xff4a3a, -1}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i].text, cases[i].text);
    EXPECT_EQ(runs[i].fill, cases[i].fill) << cases[i].text;
    EXPECT_FLOAT_EQ(runs[i].strokeWidth, cases[i].strokeWidth) << cases[i].text;
  }
  // The stroke colour is checked on the one run that has its own width.
  EXPECT_EQ(runs[1].stroke, 0x1e0f0au);
}

TEST(CanvasText, AFadeSpansTheTextAndAGlowKeepsRoomAroundIt) {
  RenderFixture f;
  TextStyle s;
  s.fontSize = 20;
  s.fill = 0xffcf3a;
  s.fade = 0xc26a00;
  s.strokeWidth = 4;  // two units on each side
  s.tagStyles["#ff4a3a"] = TagStyle::colour(0xff4a3a);
  auto t = f.stage->make<Text>("ONE\n<#ff4a3a>TWO</#ff4a3a>", s);
  f.draw(2);
  ASSERT_TRUE(t->atlasEntry());
  auto* rec = f.gpu().texture(t->atlasEntry()->texture());
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->runs.size(), 2u);
  // Both lines must report the same top and bottom, or the gradient would start afresh on each.
  // The tagged run carries the fade as well, although it has its own fill.
  for (const auto& r : rec->runs) {
    EXPECT_TRUE(r.fade);
    EXPECT_EQ(r.fadeColor, 0xc26a00u);
    // From the top of the first line to the bottom of the last, at twice the size.
    EXPECT_FLOAT_EQ(r.fadeTop, 2 * 2);
    // The first line starts 2 units down, half the stroke's width. The layout's height is added to
    // that, and the pixel ratio doubles the sum.
    EXPECT_FLOAT_EQ(r.fadeBottom, (2 + t->layout(f.platform.text()).height) * 2);
  }
  // A painting is recorded either on the texture itself or as a region of a shared page, so the
  // height is read from whichever is there.
  const int plainH = rec->regions.empty() ? rec->height : rec->regions.back().height;

  // A glow's room grows the painted rectangle, not the text's bounds.
  s.fade.reset();
  s.padding = 12;
  auto g = f.stage->make<Text>("ONE\n<#ff4a3a>TWO</#ff4a3a>", s);
  f.draw(2);
  ASSERT_TRUE(g->atlasEntry());
  auto* grec = f.gpu().texture(g->atlasEntry()->texture());
  ASSERT_FALSE(grec->regions.empty());
  // The padding is added on both sides and painted at ratio 2: 2 * 12 * 2 = 48 pixels more. back()
  // is the new text's region, since the first text was painted a frame earlier.
  EXPECT_EQ(grec->regions.back().height, plainH + 2 * 12 * 2);
  EXPECT_FALSE(grec->regions.back().runs[0].fade);
  EXPECT_FLOAT_EQ(g->ownBounds().height, t->ownBounds().height);
}

TEST(BitmapText, AFadedFontPaintsEachGlyphCellWithTheGradientAndRoomForItsShadow) {
  RenderFixture f;
  TextStyle s;
  s.fontSize = 20;
  s.fade = 0xff4a3a;
  s.dropShadow = true;
  s.shadowBlur = 3;
  // With no distance the shadow reaches out by its blur alone, which gives the 3 in the padding
  // checked below.
  s.shadowDistance = 0;
  auto font = std::make_shared<BitmapFont>("digits-faded", s, "01");
  f.stage->make<BitmapText>(font, "10");
  f.draw();
  auto* rec = f.gpu().texture(font->texture());
  ASSERT_NE(rec, nullptr);
  EXPECT_FLOAT_EQ(font->padding(), 2 + 3);
  const auto& runs = rec->regions.empty() ? rec->runs : rec->regions.back().runs;
  ASSERT_EQ(runs.size(), 2u);
  // Chosen by the same test as the runs, so that paint and runs belong to the same painting.
  const auto& paint = rec->regions.empty() ? rec->paint : rec->regions.back().paint;
  EXPECT_TRUE(paint.shadow);
  for (const auto& r : runs) {
    EXPECT_TRUE(r.fade);
    // The gradient spans one line height in each cell, in painted pixels; the room for the shadow
    // does not stretch it.
    EXPECT_FLOAT_EQ(r.fadeBottom - r.fadeTop, font->lineHeight * font->resolution);
  }
}

}  // namespace jamboree::render::test
