/*
 * Draws the charge meter's ring: lampArcs shares the sweep out among the lamps, lampLook picks a
 * colour and swell for one lamp from the meter's state and clock, and drawLamps strokes the two
 * together. Nothing is kept between calls, so equal input gives an equal picture.
 */
#include "view/fight/charge_lamps.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"

namespace jamboree::view {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 49, kSweep = 1.03 * kPi, kGap = 0.075, kFrom = 0.985 * kPi;

std::uint32_t token(std::string_view name) { return css::token(name).rgb; }

}  // namespace

std::vector<LampArc> lampArcs(int n) {
  std::vector<LampArc> out;
  if (n <= 0) return out;
  // The gaps come off the sweep before it is shared out: five lamps get (3.236 - 4 x 0.075) / 5 =
  // 0.587 rad each, and the last arc ends at kFrom + kSweep.
  const double len = (kSweep - kGap * (n - 1)) / n;
  for (int i = 0; i < n; ++i) {
    const double start = kFrom + i * (len + kGap);
    out.push_back({start, start + len});
  }
  return out;
}

std::uint32_t mixColour(std::uint32_t a, std::uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto ch = [&](int shift) {
    const double x = static_cast<double>((a >> shift) & 0xff), y = static_cast<double>((b >> shift) & 0xff);
    return static_cast<std::uint32_t>(std::lround(x + (y - x) * t)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

LampLook lampLook(int i, const LampState& s) {
  LampLook out;
  if (s.bonus) {
    // The lamps chase while a bonus plays.
    out.colour = mixColour(token("--tease-hot"), token("--tease"), 0.5 + 0.5 * std::sin(9 * s.time - 2 * i));
  } else if (s.lit >= s.lamps) {
    // A full meter pulses and swells.
    const double w = std::sin(7 * s.time);
    out.colour = mixColour(token("--tease"), token("--art-yellow-light"), 0.5 + 0.5 * w);
    out.swell = static_cast<float>(std::fabs(w) * 0.08 * 0.35);
  } else if (i < s.lit) {
    out.colour = token("--tease");
  } else {
    out.colour = mixColour(token("--cabinet-low"), token("--bulb-off"), 0.28);
  }
  // The flare goes on top of whichever state was chosen. Swell is stored times 0.35 and drawLamps
  // divides by that again, so a full flare alone widens the glass by 25%.
  if (s.flare > 0) {
    out.colour = mixColour(out.colour, 0xffffff, s.flare);
    out.swell += static_cast<float>(0.25 * 0.35 * s.flare);
  }
  return out;
}

void drawLamps(render::Graphics& g, const LampsFrame& f) {
  g.clear();
  const auto arcs = lampArcs(f.state.lamps);
  const float r = static_cast<float>(kRadius) * f.scale;
  auto arc = [&](float radius, double a, double b, float width, std::uint32_t c, float alpha) {
    g.arc(f.cx, f.cy, radius, static_cast<float>(a), static_cast<float>(b)).stroke({width * f.scale, c, alpha});
  };
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    LampState s = f.state;
    // Flares come per lamp and replace the shared state's value; a lamp beyond the end of the list
    // gets none.
    s.flare = i < f.flares.size() ? f.flares[i] : 0;
    const LampLook look = lampLook(static_cast<int>(i), s);
    const double a = arcs[i].start, b = arcs[i].end;
    arc(r, a, b, 11, token("--ink"), 1);
    arc(r, a + 0.012, b - 0.012, 8, token("--frame-gold-dark"), 1);
    arc(r, a + 0.03, b - 0.03, 6.5f * (1 + look.swell / 0.35f), look.colour, 1);
    arc(r + 6.5f * 0.22f * f.scale, a + 0.07, b - 0.07, 1.4f, 0xffffff, 0.5f);
  }
}

}  // namespace jamboree::view
