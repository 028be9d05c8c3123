// What the hunt's and the blast's shows draw alike: words in the game's
// faces, the easing curves, a dark socket over a cell, and one container of
// flying bits (coins, debris, sparks) drawn as a single shape.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "view/render/graphics.hpp"
#include "view/render/node.hpp"
#include "view/render/text.hpp"

namespace jamboree::view::show {

constexpr const char* kTitleFont = "Bungee, Impact, sans-serif";
constexpr float kPi = 3.14159265358979f;

std::uint32_t colour(const char* token);
double clamp01(double v);
double easeOut(double u);    // cubic, fast then slow
double easeInOut(double u);  // cubic, slow at both ends

// Centred words in the title face, stroked in ink.
std::shared_ptr<render::Text> words(render::Node& parent, const std::string& s, float size, std::uint32_t fill);

// A dark, gold-edged socket the size of a cell (centred on 0,0).
void drawSocket(render::Graphics& g, float side);

// Flying bits under gravity: each a small disc that fades as it falls.
class Bits {
 public:
  explicit Bits(render::Node& parent);
  // `n` bits from (x, y), flung at `speed` design px/s in any direction (or up, for a fountain).
  void burst(float x, float y, int n, float speed, std::uint32_t colour, float size, double life, bool fountain = false);
  // One step; true while any bit flies.
  bool step(double dt);
  void clear();

 private:
  struct Bit {
    float x, y, vx, vy, size;
    std::uint32_t colour;
    double age, life;
  };
  std::shared_ptr<render::Graphics> shape_;
  std::vector<Bit> bits_;
  std::uint32_t seed_ = 0x1234567u;
  float unit();
};

}  // namespace jamboree::view::show
