// Baked silhouettes: one bake per picture and colour, nothing drawn before the
// picture loads, and a new bake once its page changes.
#include <gtest/gtest.h>

#include "render_fixture.hpp"
#include "view/silhouettes.hpp"

namespace jamboree::view {
namespace {

using render::test::RenderFixture;

TEST(Silhouettes, OneBakePerPictureAndColourRedoneWhenThePageChanges) {
  RenderFixture f;
  Silhouettes s(f.renderer);
  auto picture = std::make_shared<render::Texture>(40.0f, 30.0f);  // its page not loaded yet
  auto handle = s.get("outlaw-greed", picture, 0x4a3550);
  EXPECT_FALSE(handle->ready());
  EXPECT_FLOAT_EQ(handle->width, 40);
  EXPECT_EQ(s.bakes(), 0);

  // The page comes in: the bake draws the picture through a flat-colour matrix.
  auto page = f.page(256, 256, 2);
  picture->source = page;
  picture->frame = render::Rect{0, 0, 40, 30};
  EXPECT_EQ(s.get("outlaw-greed", picture, 0x4a3550), handle);
  EXPECT_TRUE(handle->ready());
  EXPECT_EQ(s.bakes(), 1);
  const platform::DrawCommand* matrix = nullptr;
  for (const auto& c : f.gpu().last.commands)
    if (c.op == platform::DrawCommand::Op::filter && c.pass.kind == platform::FilterKind::colorMatrix) matrix = &c;
  ASSERT_NE(matrix, nullptr);
  EXPECT_NEAR(matrix->pass.params[4], 0x4a / 255.0, 1e-6);
  EXPECT_NEAR(matrix->pass.params[14], 0x50 / 255.0, 1e-6);
  EXPECT_EQ(f.gpu().texture(handle->source->id)->width, 80);  // at the page's resolution

  // Asked again, or refreshed with nothing changed: no new bake.
  s.get("outlaw-greed", picture, 0x4a3550);
  s.refresh();
  EXPECT_EQ(s.bakes(), 1);
  // Another colour is another bake; a new page bakes again.
  EXPECT_NE(s.get("outlaw-greed", picture, 0x000000), handle);
  EXPECT_EQ(s.bakes(), 2);
  picture->source = f.page(256, 256, 2);
  s.refresh();
  EXPECT_EQ(s.bakes(), 4);
  EXPECT_EQ(s.size(), 2u);
}

}  // namespace
}  // namespace jamboree::view
