// ASTC twins of atlas pages: the file the client checks before uploading, and
// that the twin shows the same premultiplied pixels as its WebP page.
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "astc_page.hpp"
#include "view/atlas.hpp"

namespace jamboree::view {
namespace {

namespace fs = std::filesystem;
using art::decodeAstcPage;
using art::encodeAstcPage;

// A file that cannot be opened gives an empty vector rather than an error, so the checks on the
// contents have to catch it.
std::vector<std::uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A soft-edged disc over a colour ramp, premultiplied: edges, gradients and clear pixels.
std::vector<std::uint8_t> samplePicture(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Distance from the centre, measured in halves of the shorter side, so 1 is the rim of the
      // disc.
      double d = std::hypot(x - w / 2.0, y - h / 2.0) / (std::min(w, h) / 2.0);
      // Opaque up to three quarters of the radius, then fading to clear at the rim: a distance of
      // 0.875 gives an alpha of 0.5.
      double a = std::clamp((1.0 - d) * 4.0, 0.0, 1.0);
      auto* o = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      // Each colour is scaled by the alpha before rounding, so no colour channel ends up above the
      // alpha channel.
      o[0] = static_cast<std::uint8_t>(std::lround(255.0 * x / w * a));
      o[1] = static_cast<std::uint8_t>(std::lround(180.0 * a));
      o[2] = static_cast<std::uint8_t>(std::lround(255.0 * y / h * a));
      o[3] = static_cast<std::uint8_t>(std::lround(255.0 * a));
    }
  return px;
}

// Averages over all four channels on the 0 to 255 scale. The second picture must be at least as
// long as the first, and the first must not be empty.
double meanAbsoluteError(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); i++) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

TEST(AstcTwin, EncodesBehindTheHeaderTheClientChecksAndDecodesClose) {
  struct Case {
    int w, h;
  };
  // The 6 by 5 picture fills no whole number of blocks. It rounds up to 2 x 2 blocks, which makes
  // a file of 16 + 64 = 80 bytes.
  for (Case c : {Case{64, 64}, Case{6, 5}, Case{128, 36}}) {
    auto src = samplePicture(c.w, c.h);
    auto file = encodeAstcPage(src, c.w, c.h, 2);
    // This one has to stop the test on failure, because the lines below index into the header.
    ASSERT_EQ(file.size(), 16 + ((c.w + 3) / 4) * ((c.h + 3) / 4) * 16u) << c.w << "x" << c.h;
    EXPECT_EQ(file[0] | file[1] << 8 | file[2] << 16 | std::uint32_t(file[3]) << 24, 0x5CA1AB13u);
    EXPECT_EQ(file[4], 4);
    EXPECT_EQ(file[5], 4);
    EXPECT_EQ(file[6], 1);
    EXPECT_EQ(file[7] | file[8] << 8 | file[9] << 16, c.w);
    EXPECT_EQ(file[10] | file[11] << 8 | file[12] << 16, c.h);
    EXPECT_EQ(file[13] | file[14] << 8 | file[15] << 16, 1);
    int w = 0, h = 0;
    auto back = decodeAstcPage(file, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_LT(meanAbsoluteError(src, back), 3.0) << c.w << "x" << c.h;
  }
}

// Larger blocks for the sharper sets: the header names the block, the client's
// check takes the file, and the picture survives (more softly).
TEST(AstcTwin, LargerBlocksAreNamedInTheHeaderAndPassTheClientsCheck) {
  struct Case {
    int bw, bh;
    double maxError;
  };
  // No block size below divides 45 evenly, so each case has a partly filled last row of blocks.
  auto src = samplePicture(70, 45);
  for (Case c : {Case{6, 6, 4.0}, Case{8, 8, 5.0}, Case{10, 10, 6.0}}) {
    auto file = encodeAstcPage(src, 70, 45, 2, c.bw, c.bh);
    // The block counts are 12 x 8, 9 x 6 and 7 x 5, giving files of 1,552, 880 and 576 bytes.
    EXPECT_EQ(file.size(), 16 + ((70 + c.bw - 1) / c.bw) * ((45 + c.bh - 1) / c.bh) * 16u);
    EXPECT_EQ(file[4], c.bw);
    EXPECT_EQ(file[5], c.bh);
    EXPECT_TRUE(validAstcPage(file, 70, 45)) << c.bw;
    // With blocks 6 or 8 wide, 72 pixels need as many blocks as 70, so the file length matches and
    // only the width in the header can tell them apart.
    EXPECT_FALSE(validAstcPage(file, 72, 45)) << c.bw;  // not this page's size
    int w = 0, h = 0, bw = 0, bh = 0;
    auto back = decodeAstcPage(file, w, h, bw, bh);
    EXPECT_EQ(bw, c.bw);
    EXPECT_LT(meanAbsoluteError(src, back), c.maxError) << c.bw;
    auto cut = file;
    cut.pop_back();
    EXPECT_FALSE(validAstcPage(cut, 70, 45));
  }
  EXPECT_THROW(encodeAstcPage(src, 70, 45, 1, 7, 7), std::runtime_error);
}

TEST(AstcTwin, RefusesWhatItCannotEncodeOrRead) {
  EXPECT_THROW(encodeAstcPage({}, 0, 4, 1), std::runtime_error);
  // A 4 by 4 picture needs 64 bytes of pixels, and ten are given.
  EXPECT_THROW(encodeAstcPage(std::vector<std::uint8_t>(10), 4, 4, 1), std::runtime_error);
  auto good = encodeAstcPage(samplePicture(8, 8), 8, 8, 1);
  int w, h;
  auto badMagic = good;
  badMagic[0] ^= 1;
  std::vector<std::uint8_t> shortFile(good.begin(), good.end() - 1);
  auto wrongBlock = good;
  // Blocks 6 wide would still cover 8 pixels in two columns, so the length stays right and the
  // block size itself has to be refused.
  wrongBlock[4] = 6;
  for (auto* bad : {&badMagic, &shortFile, &wrongBlock}) EXPECT_THROW(decodeAstcPage(*bad, w, h), std::runtime_error);
}

// Every page of a run-time set has its twin next to it, and the twin holds the
// WebP page's picture premultiplied; the 0.5x set, never used at run time, has none.
TEST(AstcTwin, EveryRuntimePageOfTheBuiltAtlasHasAFaithfulTwin) {
  const ArtAtlas* atlas = compiledArtAtlas();
  ASSERT_NE(atlas, nullptr);
  for (auto& [key, set] : atlas->sets) {
    for (auto& page : set.pages) {
      if (page.res < 1) {
        EXPECT_TRUE(page.astc.empty()) << key << " " << page.file;
        continue;
      }
      // The twin's name is the page's name with the five characters of ".webp" replaced. It stops
      // the test on failure because the file is opened by this name next.
      ASSERT_EQ(page.astc, page.file.substr(0, page.file.size() - 5) + ".astc");
      auto file = readBytes(fs::path(JAMBOREE_ART_PAGES) / page.astc);
      int w = 0, h = 0;
      auto twin = decodeAstcPage(file, w, h);
      ASSERT_EQ(w, page.w);
      ASSERT_EQ(h, page.h);
      EXPECT_TRUE(validAstcPage(file, page.w, page.h)) << page.astc;

      auto webp = readBytes(fs::path(JAMBOREE_ART_PAGES) / page.file);
      int ww = 0, wh = 0;
      // The decoder returns colours not yet multiplied by alpha, in memory that must be released
      // with WebPFree. They are copied into a vector first.
      std::uint8_t* straight = WebPDecodeRGBA(webp.data(), webp.size(), &ww, &wh);
      ASSERT_NE(straight, nullptr);
      ASSERT_EQ(ww, w);
      std::vector<std::uint8_t> premultiplied(straight, straight + static_cast<std::size_t>(ww) * wh * 4);
      WebPFree(straight);
      // Alpha is left as it is, and adding 127 rounds to the nearest value: colour 100 at alpha
      // 127 gives 50, where plain division would give 49.
      for (std::size_t i = 0; i < premultiplied.size(); i += 4)
        for (int c = 0; c < 3; c++)
          premultiplied[i + c] = static_cast<std::uint8_t>((premultiplied[i + c] * premultiplied[i + 3] + 127) / 255);
      EXPECT_LT(meanAbsoluteError(premultiplied, twin), 4.0) << key << " " << page.file;
    }
  }
}

}  // namespace
}  // namespace jamboree::view
