// Transforms, alpha, tint, visibility and draw order of the scene graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render_fixture.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::render::test {

TEST(SceneGraph, WorldTransformComposesParentsPivotAndRotation) {
  auto root = std::make_shared<Node>();
  auto child = std::make_shared<Node>();
  root->addChild(child);
  root->x = 100;
  root->scaleX = root->scaleY = 2;
  child->x = 10;
  child->y = 5;
  child->pivotX = 10;
  child->rotation = 3.14159265f / 2;
  Point p = child->worldTransform().apply(10, 0);  // the pivot stays where the node is placed
  EXPECT_NEAR(p.x, 120, 1e-3);
  EXPECT_NEAR(p.y, 10, 1e-3);
  Point back = child->toLocal(p.x, p.y);
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST(SceneGraph, ReparentingMovesANodeAndRemovalClearsItsParent) {
  auto a = std::make_shared<Node>(), b = std::make_shared<Node>(), c = std::make_shared<Node>();
  a->addChild(c);
  b->addChild(c);
  EXPECT_TRUE(a->children().empty());
  EXPECT_EQ(c->parent(), b.get());
  c->removeFromParent();
  EXPECT_EQ(c->parent(), nullptr);
}

TEST(SceneGraph, SpritesDrawInOrderWithAlphaTintAndScale) {
  RenderFixture f;
  auto page = f.page(256, 256, 2);
  auto s1 = f.stage->make<Sprite>(f.frame(page, 0, 0, 32, 32));
  auto s2 = f.stage->make<Sprite>(f.frame(page, 32, 0, 16, 16));
  s1->x = 10;
  s1->alpha = 0.5f;
  s2->tint = 0xff0000;
  s2->zIndex = -1;
  f.stage->sortableChildren = true;  // s2 now draws first
  auto& list = f.draw(2);
  ASSERT_EQ(list.vertices.size(), 8u);
  // s2 first: at origin, red, 16 design units = 32 pixels at scale 2.
  EXPECT_FLOAT_EQ(list.vertices[0].x, 0);
  EXPECT_FLOAT_EQ(list.vertices[1].x, 32);
  EXPECT_EQ(list.vertices[0].color, 0xff0000ffu);
  // Its frame is (32,0)-(48,16) design units of a 2x page of 256 pixels.
  EXPECT_FLOAT_EQ(list.vertices[0].u, 64.f / 256);
  EXPECT_FLOAT_EQ(list.vertices[1].u, 96.f / 256);
  // s1: x 10 scaled, half alpha premultiplied.
  EXPECT_FLOAT_EQ(list.vertices[4].x, 20);
  EXPECT_EQ(list.vertices[4].color, packColor(0xffffff, 0.5f));
}

TEST(SceneGraph, HiddenTransparentAndUnloadedNodesDrawNothing) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto hidden = f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  hidden->visible = false;
  auto clear = f.stage->make<Sprite>(f.frame(page, 0, 0, 8, 8));
  clear->alpha = 0;
  // A picture whose page is not loaded keeps its size but draws nothing.
  auto pending = f.stage->make<Sprite>(std::make_shared<Texture>(96, 96));
  EXPECT_EQ(pending->width(), 96);
  EXPECT_TRUE(f.draw().vertices.empty());
}

TEST(SceneGraph, NineSliceKeepsCornersAndStretchesTheMiddle) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto n = f.stage->make<NineSlice>(f.frame(page, 0, 0, 30, 30), 10, 10, 10, 10);
  n->width = 100;
  n->height = 50;
  auto& list = f.draw();
  ASSERT_EQ(list.vertices.size(), 16u);
  EXPECT_EQ(list.indices.size(), 54u);
  // Column edges at 0, 10, 90, 100; texture columns at 0, 10, 20, 30 of 64.
  EXPECT_FLOAT_EQ(list.vertices[1].x, 10);
  EXPECT_FLOAT_EQ(list.vertices[2].x, 90);
  EXPECT_FLOAT_EQ(list.vertices[2].u, 20.f / 64);
  EXPECT_FLOAT_EQ(list.vertices[15].y, 50);
}

TEST(SceneGraph, NineSliceSmallerThanItsBordersShrinksThem) {
  RenderFixture f;
  auto page = f.page(64, 64);
  auto n = f.stage->make<NineSlice>(f.frame(page, 0, 0, 30, 30), 10, 10, 10, 10);
  n->width = 10;
  n->height = 40;
  auto& list = f.draw();
  EXPECT_FLOAT_EQ(list.vertices[1].x, 5);
  EXPECT_FLOAT_EQ(list.vertices[2].x, 5);
  EXPECT_EQ(list.indices.size(), 36u);  // the empty middle column is skipped
}

TEST(Graphics, RectanglesAndConcaveShapesTriangulate) {
  Graphics g;
  g.rect(0, 0, 10, 10).fill(0xff0000);
  EXPECT_EQ(g.indices().size(), 6u);
  g.clear();
  // An L shape: concave, six corners, four triangles.
  g.poly({0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}).fill(0x00ff00);
  EXPECT_EQ(g.indices().size(), 12u);
  EXPECT_TRUE(g.containsPoint(5, 15));
  EXPECT_FALSE(g.containsPoint(15, 15));  // the notch
}

TEST(Graphics, FillThenStrokeUseTheSamePathAndTheNextShapeStartsAfresh) {
  Graphics g;
  g.roundRect(0, 0, 100, 40, 12).fill(0x382d32).stroke({2, 0xd6ac53});
  auto afterFirst = g.indices().size();
  g.circle(200, 200, 10).fill(0xffffff);
  EXPECT_GT(g.indices().size(), afterFirst);
  Rect b = g.ownBounds();
  EXPECT_NEAR(b.x, -1, 0.01);  // the centred stroke reaches 1 outside
  EXPECT_NEAR(b.right(), 210, 0.01);
  EXPECT_FALSE(g.containsPoint(0.5f, 0.5f));  // the rounded corner is cut off
  EXPECT_TRUE(g.containsPoint(50, 20));
}

// A rounded rectangle whose corners meet (a pill, or a circle badge with
// its radius at half its side) fills whole: the corners' shared end points
// are one vertex, not a flat corner the triangulation gives up on.
TEST(Graphics, RoundedRectanglesWhoseCornersMeetFillWhole) {
  constexpr float kPi = 3.14159265f;
  struct Case {
    float w, h, r;
  };
  for (const Case c : {Case{22, 22, 11}, Case{26, 26, 13}, Case{80, 36, 18}, Case{30, 30, 40}, Case{100, 40, 12}}) {
    Graphics g;
    g.roundRect(0, 0, c.w, c.h, c.r).fill(0xff0000);
    double area = 0;
    const auto& v = g.vertices();
    const auto& idx = g.indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      const Graphics::Vert &a = v[idx[i]], &b = v[idx[i + 1]], &d = v[idx[i + 2]];
      area += std::abs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
    }
    const float r = std::min(c.r, std::min(c.w, c.h) / 2);
    const double want = c.w * c.h - (4 - kPi) * r * r;
    EXPECT_NEAR(area, want, want * 0.02) << c.w << "x" << c.h << " r" << c.r;
    EXPECT_TRUE(g.containsPoint(c.w / 2, c.h / 2)) << c.w << "x" << c.h << " r" << c.r;
  }
}

TEST(Graphics, InsideStrokeStaysInsideTheShapeWhateverItsWinding) {
  for (bool reversed : {false, true}) {
    Graphics g;
    if (reversed) g.poly({0, 0, 0, 10, 10, 10, 10, 0});
    else g.rect(0, 0, 10, 10);
    g.stroke({2, 0, 1, 0});
    Rect b = g.ownBounds();
    EXPECT_NEAR(b.x, 0, 0.01) << reversed;
    EXPECT_NEAR(b.right(), 10, 0.01) << reversed;
  }
}

TEST(Graphics, LinearGradientColoursVerticesAlongItsLine) {
  Graphics g;
  g.rect(0, 0, 10, 100).fill(FillStyle::linear(0, 0, 0, 100, {{0, 0x000000}, {1, 0xffffff}}));
  ASSERT_EQ(g.vertices().size(), 4u);
  EXPECT_EQ(g.vertices()[0].color, 0x000000u);
  EXPECT_EQ(g.vertices()[2].color, 0xffffffu);
}

TEST(Graphics, ArcsFollowTheirDirection) {
  Graphics g;
  g.moveTo(0, 0).arc(0, 0, 50, 0, 3.14159265f / 2).closePath().fill(0xffffff);
  Rect b = g.ownBounds();
  EXPECT_NEAR(b.right(), 50, 0.01);
  EXPECT_NEAR(b.bottom(), 50, 0.01);  // clockwise on screen: from +x down to +y
  EXPECT_NEAR(b.y, 0, 0.01);
}

}  // namespace jamboree::render::test
