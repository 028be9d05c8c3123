// Filters draw a node into a texture first and then through one or more
// shader passes: blur, colour matrix, outline.
#pragma once
#include <array>
#include <vector>

#include "platform/gpu.hpp"

namespace jamboree::render {

class Filter {
 public:
  virtual ~Filter() = default;
  bool enabled = true;
  // How far the effect reaches past the node, in design units.
  virtual float padding() const { return 0; }
  // The passes at a given pixel density (pixels per design unit).
  virtual void passes(std::vector<platform::FilterPass>& out, float resolution) const = 0;
};

// A Gaussian-like blur: `quality` rounds of a horizontal and a vertical pass.
class BlurFilter : public Filter {
 public:
  explicit BlurFilter(float strength = 8, int quality = 2) : strength(strength), quality(quality) {}
  float strength;  // design units
  int quality;
  float padding() const override { return strength; }
  void passes(std::vector<platform::FilterPass>& out, float resolution) const override;
};

// out = M * [r g b a 1] on straight (not premultiplied) colour, 4 rows of 5.
class ColorMatrixFilter : public Filter {
 public:
  ColorMatrixFilter();
  std::array<float, 20> matrix;
  void reset();
  void brightness(float b);
  void saturate(float amount);  // 0 keeps colour, -1 makes grey
  void greyscale(float g);
  void tint(std::uint32_t rgb);
  void passes(std::vector<platform::FilterPass>& out, float resolution) const override;
};

// A solid outline around the drawn shape's alpha.
class OutlineFilter : public Filter {
 public:
  OutlineFilter(float thickness = 2, std::uint32_t color = 0, float alpha = 1)
      : thickness(thickness), color(color), alpha(alpha) {}
  float thickness;
  std::uint32_t color;
  float alpha;
  float padding() const override { return thickness + 1; }
  void passes(std::vector<platform::FilterPass>& out, float resolution) const override;
};

// Only the edges in one ink colour: a pixel at least 0.3 opaque with any
// neighbour (3 x 3, two pixels apart) below 0.3 is drawn; all else is cleared.
class InkOutlineFilter : public Filter {
 public:
  explicit InkOutlineFilter(std::uint32_t color = 0) : color(color) {}
  std::uint32_t color;
  float padding() const override { return 2; }
  void passes(std::vector<platform::FilterPass>& out, float resolution) const override;
};

}  // namespace jamboree::render
