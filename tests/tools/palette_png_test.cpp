// The icons' palette PNGs: an image of few colours comes back exactly, a
// smooth one of many colours comes back close with its clear and opaque
// pixels kept so, and pixels that do not fill the size are refused.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "palette_png.hpp"

namespace {

// Decodes with cairo (what a browser would show), back to straight RGBA.
std::vector<std::uint8_t> decode(const std::string& png, int& w, int& h) {
  struct Reader {
    const std::string* png;
    std::size_t at = 0;
  } reader{&png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->at + length > r->png->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->png->data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  w = cairo_image_surface_get_width(s);
  h = cairo_image_surface_get_height(s);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  const unsigned char* px = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      std::uint32_t v;
      std::memcpy(&v, px + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s) + x * 4, 4);
      const std::uint32_t a = v >> 24;
      for (int k = 0; k < 3; k++)
        out[(static_cast<std::size_t>(y) * w + x) * 4 + k] =
            a ? static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (((v >> (16 - 8 * k)) & 0xff) * 255 + a / 2) / a)) : 0;
      out[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = static_cast<std::uint8_t>(a);
    }
  cairo_surface_destroy(s);
  return out;
}

TEST(PalettePng, FewColoursComeBackExactly) {
  const int w = 20, h = 10;
  std::vector<std::uint8_t> rgba(w * h * 4);
  for (int i = 0; i < w * h; i++) {
    const std::uint8_t c[4][4] = {{255, 207, 58, 255}, {30, 15, 10, 255}, {0, 0, 0, 0}, {255, 95, 168, 255}};
    std::memcpy(&rgba[i * 4], c[(i / 7) % 4], 4);
  }
  int dw = 0, dh = 0;
  EXPECT_EQ(decode(jamboree::art::palettePng(rgba, w, h), dw, dh), rgba);
  EXPECT_EQ(dw, w);
  EXPECT_EQ(dh, h);
}

TEST(PalettePng, ManyColoursComeBackCloseWithClearAndOpaqueKept) {
  // A two-way gradient of some 65,000 colours with a clear border and a soft edge.
  const int w = 256, h = 256;
  std::vector<std::uint8_t> rgba(w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      std::uint8_t* p = &rgba[(y * w + x) * 4];
      const bool clear = x < 8 || y < 8;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>((x + y) / 2);
      p[3] = clear ? 0 : x < 16 ? static_cast<std::uint8_t>((x - 8) * 32) : 255;
      if (clear) p[0] = p[1] = p[2] = 0;
    }
  const std::string png = jamboree::art::palettePng(rgba, w, h);
  int dw = 0, dh = 0;
  const auto back = decode(png, dw, dh);
  double error = 0;
  int opaque = 0;
  for (int i = 0; i < w * h; i++) {
    const std::uint8_t a = rgba[i * 4 + 3];
    if (a == 0) {
      EXPECT_EQ(back[i * 4 + 3], 0) << "pixel " << i << " must stay clear";
    }
    if (a == 255) {
      EXPECT_EQ(back[i * 4 + 3], 255) << "pixel " << i << " must stay opaque";
      for (int k = 0; k < 3; k++) error += std::abs(int(back[i * 4 + k]) - int(rgba[i * 4 + k]));
      opaque++;
    }
  }
  // 256 colours over the whole gradient are some 6 levels apart; dithering keeps the mean under that.
  EXPECT_LT(error / (opaque * 3.0), 6.0) << "mean channel error of the opaque pixels";
  EXPECT_LT(png.size(), rgba.size() / 2);
}

TEST(PalettePng, PixelsThatDoNotFillTheSizeAreRefused) {
  EXPECT_THROW(jamboree::art::palettePng(std::vector<std::uint8_t>(15), 2, 2), std::invalid_argument);
  EXPECT_THROW(jamboree::art::palettePng({}, 0, 0), std::invalid_argument);
}

}  // namespace
