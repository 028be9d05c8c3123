// A picture of a rectangle of the X screen, as the player sees it there: the
// window tests save the host's window with it (a reference screenshot, or
// where a run stuck). Given a reference picture, it also prints the share of
// pixels whose colour differs from it by more than 48 in any channel
// ("DIFFER 0.0042"; 1 when the sizes differ).
//
//   x_shot X Y WIDTH HEIGHT OUT.png [REFERENCE.png]      (on $DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One colour channel of an X pixel, as eight bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
  const unsigned long value = (pixel & mask) >> shift;
  return static_cast<std::uint32_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

// The share of differing pixels between two pictures of the same size.
double differingShare(cairo_surface_t* a, cairo_surface_t* b) {
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return 1.0;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
  long differing = 0;
  for (int y = 0; y < h; ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(pa + y * sa);
    const auto* rb = reinterpret_cast<const std::uint32_t*>(pb + y * sb);
    for (int x = 0; x < w; ++x) {
      int most = 0;
      for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((ra[x] >> shift) & 0xff) - static_cast<int>((rb[x] >> shift) & 0xff)));
      if (most > 48) ++differing;
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(w) * h);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: x_shot X Y WIDTH HEIGHT OUT.png [REFERENCE.png]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x_shot: cannot open the display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
    return 1;
  }
  const int x = std::stoi(argv[1]), y = std::stoi(argv[2]);
  const unsigned w = std::stoul(argv[3]), h = std::stoul(argv[4]);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, w, h, AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "x_shot: the screen gave no picture of %ux%u at %d,%d\n", w, h, x, y);
    XCloseDisplay(display);
    return 1;
  }
  cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
  unsigned char* data = cairo_image_surface_get_data(shot);
  const int stride = cairo_image_surface_get_stride(shot);
  for (unsigned row = 0; row < h; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + row * stride);
    for (unsigned col = 0; col < w; ++col) {
      const unsigned long p = XGetPixel(image, static_cast<int>(col), static_cast<int>(row));
      out[col] = channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 | channel(p, image->blue_mask);
    }
  }
  cairo_surface_mark_dirty(shot);
  XDestroyImage(image);
  XCloseDisplay(display);

  int status = 0;
  if (cairo_surface_write_to_png(shot, argv[5]) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "x_shot: cannot write %s\n", argv[5]);
    status = 1;
  } else if (argc == 7) {
    cairo_surface_t* reference = cairo_image_surface_create_from_png(argv[6]);
    if (cairo_surface_status(reference) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "x_shot: cannot read the reference %s\n", argv[6]);
      status = 1;
    } else {
      std::printf("DIFFER %.4f\n", differingShare(shot, reference));
    }
    cairo_surface_destroy(reference);
  }
  cairo_surface_destroy(shot);
  return status;
}
