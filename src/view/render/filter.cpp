/*
 * Translates filter settings into FilterPass records for the GPU side. Every passes() appends to
 * out, so filters called in turn line up in that order. Blur strength and outline thickness are
 * multiplied by the resolution to become pixels, while the colour matrix and the ink outline
 * ignore it.
 */
#include "view/render/filter.hpp"

namespace jamboree::render {

using platform::FilterKind;
using platform::FilterPass;

void BlurFilter::passes(std::vector<FilterPass>& out, float resolution) const {
  // Zero or negative quality still gives one round, which also avoids dividing by zero. Strength 8
  // at resolution 2 with quality 4 gives 4 per round and 8 passes.
  int q = std::max(1, quality);
  // Each round blurs with a share of the strength so the rounds add up to it.
  float each = strength * resolution / static_cast<float>(q);
  for (int i = 0; i < q; i++) {
    FilterPass x{FilterKind::blurX};
    x.params[0] = each;
    FilterPass y{FilterKind::blurY};
    y.params[0] = each;
    out.push_back(x);
    out.push_back(y);
  }
}

ColorMatrixFilter::ColorMatrixFilter() { reset(); }

void ColorMatrixFilter::reset() {
  // Rows of five values, so the diagonal sits at indices 0, 6, 12 and 18.
  matrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
}

void ColorMatrixFilter::brightness(float b) {
  // Starting from identity means each call replaces the earlier effect instead of adding to it.
  reset();
  matrix[0] = matrix[6] = matrix[12] = b;
}

void ColorMatrixFilter::saturate(float amount) {
  // Rotation towards grey around the luminance axis.
  float x = amount * 2 / 3 + 1, y = (x - 1) * -0.5f;
  // Each colour row sums to x + 2y = 1, so greys stay unchanged. Amount 0 gives identity; -1 makes
  // x and y both 1/3, which is full grey.
  matrix = {x, y, y, 0, 0, y, x, y, 0, 0, y, y, x, 0, 0, 0, 0, 0, 1, 0};
}

void ColorMatrixFilter::greyscale(float g) {
  // All three channels get g times their sum, so g of 1/3 keeps white white and larger values
  // brighten.
  matrix = {g, g, g, 0, 0, g, g, g, 0, 0, g, g, g, 0, 0, 0, 0, 0, 1, 0};
}

void ColorMatrixFilter::tint(std::uint32_t rgb) {
  reset();
  // 0xFF8000 scales red by 1, green by about 0.5 and blue by 0.
  matrix[0] = ((rgb >> 16) & 255) / 255.f;
  matrix[6] = ((rgb >> 8) & 255) / 255.f;
  matrix[12] = (rgb & 255) / 255.f;
}

void ColorMatrixFilter::passes(std::vector<FilterPass>& out, float) const {
  FilterPass p{FilterKind::colorMatrix};
  for (int i = 0; i < 20; i++) p.params[i] = matrix[i];
  out.push_back(p);
}

void OutlineFilter::passes(std::vector<FilterPass>& out, float resolution) const {
  FilterPass p{FilterKind::outline};
  p.params[0] = thickness * resolution;
  p.params[1] = ((color >> 16) & 255) / 255.f;
  p.params[2] = ((color >> 8) & 255) / 255.f;
  p.params[3] = (color & 255) / 255.f;
  // Passed separately; the colour is not multiplied by it here.
  p.params[4] = alpha;
  out.push_back(p);
}

void InkOutlineFilter::passes(std::vector<FilterPass>& out, float) const {
  FilterPass p{FilterKind::inkOutline};
  p.params[0] = 2;  // the neighbours' distance in pixels
  p.params[1] = ((color >> 16) & 255) / 255.f;
  p.params[2] = ((color >> 8) & 255) / 255.f;
  p.params[3] = (color & 255) / 255.f;
  out.push_back(p);
}

}  // namespace jamboree::render
