// What the overlay games (the quick draw and the drop) share: their lettering,
// the palette, the figures they write, and the street falling dark behind them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "view/render/graphics.hpp"
#include "view/render/text.hpp"

namespace jamboree::view::overlay {

inline constexpr const char* kTitleFont = "Bungee, Impact, sans-serif";
inline constexpr const char* kBodyFont = "Barlow Semi Condensed, Arial Narrow, sans-serif";

std::uint32_t colour(std::string_view token);

// Centred words in the given face, outlined in ink when `stroke` is above 0.
std::shared_ptr<render::Text> words(render::Node& parent, const std::string& s, const char* font, float size,
                                    std::uint32_t fill, float stroke = 0);

// A number as the screen writes it: comma thousands, at most one decimal.
std::string figure(double v);
// A multiplier's figure with halves written "½" (1.5 -> "1½", 0.5 -> "½").
std::string halves(double v);

// The street behind an overlay, darkening to `depth` over `seconds` (at once in calm mode).
class StreetDark {
 public:
  explicit StreetDark(render::Node& parent);
  void show(const render::Rect& screen, double depth, double seconds, bool calm);
  // Eases towards the target; true while it moves.
  bool frame(double dt);
  void hide() { target_ = 0; }
  double level() const { return level_; }

 private:
  std::shared_ptr<render::Graphics> sheet_;
  double level_ = 0, target_ = 0, rate_ = 1;
};

}  // namespace jamboree::view::overlay
