// Bitmap digit fonts: requests cached by their form, none while a face is not
// loaded or past 48, plain faces remembered and built again at the next start.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless.hpp"
#include "screens/shared/bitmap_faces.hpp"

namespace jamboree::screens {
namespace {

decl::BitmapRequest plain(float size, std::string family = "Bungee") {
  decl::BitmapRequest r;
  r.family = std::move(family);
  r.size = size;
  r.weight = 700;
  r.fill = 0xffcf3a;
  r.strokeWidth = 4;
  r.stroke = 0x1e0f0a;
  return r;
}

struct Faces : ::testing::Test {
  platform::headless::HeadlessPlatform platform;
  bool ready = true;
  std::unique_ptr<BitmapFaces> make() {
    return std::make_unique<BitmapFaces>(platform.storage(), platform.scheduler(),
                                         [this](const std::string&, int) { return ready; });
  }
};

TEST_F(Faces, RequestsAreCachedByTheirFormAndPlainFontsAreTinted) {
  auto faces = make();
  const auto a = faces->request(plain(18));
  ASSERT_TRUE(a && a->font);
  EXPECT_TRUE(a->tinted);
  EXPECT_EQ(a->font->style.fill, 0xffffffu);  // white, coloured at draw time
  EXPECT_EQ(a->font->chars, kBitmapGlyphs);
  EXPECT_FLOAT_EQ(a->font->resolution, 2);
  // The fill does not matter to a plain font; the size rounds.
  decl::BitmapRequest other = plain(18.2f);
  other.fill = 0xff0000;
  EXPECT_EQ(faces->request(other)->font, a->font);
  // A gradient bakes its colours in.
  decl::BitmapRequest faded = plain(18);
  faded.fade = 0xc26a00;
  const auto f = faces->request(faded);
  EXPECT_NE(f->font, a->font);
  EXPECT_FALSE(f->tinted);
  EXPECT_EQ(f->font->style.fill, 0xffcf3au);
  EXPECT_EQ(f->font->style.fade, 0xc26a00u);
  EXPECT_EQ(faces->size(), 2u);
}

TEST_F(Faces, NoneIsBuiltBeforeItsFaceLoadsOrPastFortyEight) {
  auto faces = make();
  ready = false;
  EXPECT_FALSE(faces->request(plain(18)));
  ready = true;
  for (int s = 1; s <= 48; ++s) ASSERT_TRUE(faces->request(plain(static_cast<float>(s)))) << s;
  EXPECT_FALSE(faces->request(plain(49)));
  EXPECT_TRUE(faces->request(plain(12)));  // an existing one still serves
}

TEST_F(Faces, KeysReadBackAndBadOnesAreRefused) {
  decl::BitmapRequest shadowed = plain(20);
  shadowed.shadowBlur = 3;
  shadowed.shadow = 0x000000;
  for (const decl::BitmapRequest& r : {plain(20), shadowed}) {
    const auto back = BitmapFaces::parseKey(BitmapFaces::keyOf(r));
    ASSERT_TRUE(back) << BitmapFaces::keyOf(r);
    EXPECT_EQ(BitmapFaces::keyOf(*back), BitmapFaces::keyOf(r));
  }
  for (const char* bad : {"", "Bungee", "Bungee|x|700|4|1e0f0a|0|-", "|20|700|0|-|0|-", "Bungee|20|700|4|zz|0|-",
                          "Bungee|-3|700|0|-|0|-"})
    EXPECT_FALSE(BitmapFaces::parseKey(bad)) << bad;
}

TEST_F(Faces, PlainFacesAreRememberedAndBuiltAgainAtTheNextStart) {
  {
    auto faces = make();
    faces->request(plain(18));
    faces->request(plain(24));
    decl::BitmapRequest faded = plain(30);
    faded.fade = 0xc26a00;
    faces->request(faded);
  }
  const std::string stored = platform.store_.values.at(kBitmapFacesKey);
  EXPECT_EQ(stored, BitmapFaces::keyOf(plain(18)) + "\n" + BitmapFaces::keyOf(plain(24)));

  // A line that does not read is dropped; the rest come back one every 40 ms,
  // each waiting for its face up to 20 tries.
  platform.store_.values[kBitmapFacesKey] = stored + "\nnot a face";
  ready = false;
  auto faces = make();
  faces->warm();
  platform.scheduler_.advance(40 * 5);
  EXPECT_EQ(faces->size(), 0u);
  ready = true;
  platform.scheduler_.advance(40);
  EXPECT_EQ(faces->size(), 1u);
  platform.scheduler_.advance(40);
  EXPECT_EQ(faces->size(), 2u);
  EXPECT_EQ(platform.scheduler_.pendingTimers(), 0u);

  // A face that never loads is given up after 20 tries.
  ready = false;
  platform.store_.values[kBitmapFacesKey] = BitmapFaces::keyOf(plain(40));
  auto late = make();
  late->warm();
  platform.scheduler_.advance(40 * 20);
  EXPECT_EQ(platform.scheduler_.pendingTimers(), 0u);
  EXPECT_EQ(late->size(), 0u);
}

TEST_F(Faces, OnlyTheLastFortyEightAreRemembered) {
  auto faces = make();
  for (int s = 1; s <= 48; ++s) faces->request(plain(static_cast<float>(s)));
  faces->request(plain(7));  // asked again: now the latest
  std::string text = platform.store_.values.at(kBitmapFacesKey);
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), BitmapFaces::keyOf(plain(7)));
  auto more = make();  // a fresh start, with room for new faces but the memory full
  for (int s = 60; s < 62; ++s) more->request(plain(static_cast<float>(s)));
  text = platform.store_.values.at(kBitmapFacesKey);
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1, 48);
  EXPECT_EQ(text.find(BitmapFaces::keyOf(plain(1)) + "\n"), std::string::npos);  // the oldest went
}

}  // namespace
}  // namespace jamboree::screens
