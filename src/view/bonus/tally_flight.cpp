/*
 * Keeps copying the card's figure rectangles while the card shows, then launches one flight from
 * those copies on the first sync that finds it gone. A single clock drives the flight: step
 * redraws the airborne tokens into one shared Graphics and spawns a rising figure when a kind's
 * last token lands. A sync with the card shown must come before one without it, or nothing
 * launches.
 */
#include "view/bonus/tally_flight.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/json_text.hpp"
#include "view/bonus/show_words.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::view {

namespace {

// Thirty tokens is the longest flight: the last leaves at 29 × 0.06 = 1.74 s, lands at 2.24 s, and
// its figure is gone near 3.14 s.
constexpr double kGapS = 0.06, kFlyS = 0.5, kFigureS = 0.9;
constexpr float kTokenR = 9, kArcPx = 70, kFigurePx = 24, kFigureRisePx = 34;

struct Kind {
  const char* name;
  const char* from;  // the result card's figure
  const char* to;    // the HUD's yield box
  const char* suit;
  const char* sound;
};
constexpr std::array<Kind, 3> kKinds{{{"attack", "bonus-attack", "yield-shot", "--suit-cowboy", "ui-hit"},
                                      {"block", "bonus-block", "yield-guard", "--suit-desert", "guard"},
                                      {"coins", "bonus-coins", "yield-coin", "--suit-gold", "coin-in"}}};

// Tokens take their kind from kKinds, so the fallback only gives an unknown name a valid
// reference.
const Kind& kindOf(const std::string& name) {
  for (const Kind& k : kKinds)
    if (name == k.name) return k;
  return kKinds[0];
}

render::Point centre(const render::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

}  // namespace

std::vector<TallyToken> tallyTokens(const rules::Json& tally) {
  std::vector<TallyToken> out;
  if (!tally.is_object()) return out;
  // The departure clock runs on across kinds: an attack of 12 makes 5 tokens leaving at 0 to 0.24
  // s, so the next kind starts at 0.30 s.
  double at = 0;
  for (const Kind& k : kKinds) {
    const auto v = tally.find(k.name);
    // A missing or non-integer amount counts as 0, and such a kind gets no tokens.
    const int n = v != tally.end() && v->is_number_integer() ? v->get<int>() : 0;
    if (n <= 0) continue;
    const int tokens = std::min(10, 3 + n / 5);
    for (int i = 0; i < tokens; ++i, at += kGapS) out.push_back({k.name, at, i + 1 == tokens, n});
  }
  return out;
}

struct TallyFlight::Impl {
  TallyFlightHooks hooks;
  std::shared_ptr<render::Node> root;
  std::shared_ptr<render::Graphics> tokens;
  struct Figure {
    std::shared_ptr<render::Text> text;
    double since = 0;
  };
  std::vector<Figure> figures;
  std::optional<rules::Json> tally;
  bool shown = false;
  // Where the card's figures stood while it showed (it is gone when the flight starts).
  std::map<std::string, render::Rect> from;
  struct Flying {
    TallyToken token;
    render::Point a;
    std::optional<render::Point> b;  // read as it flies: the yield boxes come up with the card's going
    bool landed = false;
  };
  std::vector<Flying> flying;
  std::map<std::string, int> landed;
  double t = 0;

  Impl(render::Node& layer, TallyFlightHooks h) : hooks(std::move(h)) {
    root = layer.make<render::Node>();
    tokens = root->make<render::Graphics>();
  }

  void rememberCard() {
    if (!hooks.mark) return;
    // A mark that returns none leaves the last known rectangle in place.
    for (const Kind& k : kKinds)
      if (const auto r = hooks.mark(k.from)) from[k.name] = *r;
  }

  // Drops a flight still in the air, but figures already rising finish their fade. A kind whose
  // card figure was never seen is skipped whole; the others keep their departure times.
  void launch(const rules::Json& banked) {
    flying.clear();
    landed.clear();
    t = 0;
    for (const TallyToken& token : tallyTokens(banked)) {
      const auto src = from.find(token.kind);
      if (src == from.end()) continue;
      flying.push_back({token, centre(src->second), std::nullopt});
    }
  }

  // Asked again on each airborne step, so a token follows a moving box and keeps its last target
  // if the mark goes away.
  void retarget(Flying& f) {
    if (!hooks.mark) return;
    if (const auto dst = hooks.mark(kindOf(f.token.kind).to)) f.b = centre(*dst);
  }

  // Needs f.b to be set, which step checks first. Every token is counted, but only the last of its
  // kind plays the sound and shows the whole amount.
  void land(const Flying& f) {
    ++landed[f.token.kind];
    if (!f.token.last) return;
    const Kind& k = kindOf(f.token.kind);
    if (hooks.sound) hooks.sound(k.sound, 1, 0);
    auto text = show::words(*root, "+" + screens::withCommas(f.token.amount), show::kTitleFont, kFigurePx, 400,
                            show::colour(k.suit), 4);
    text->x = f.b->x;
    text->y = f.b->y;
    figures.push_back({text, 0});
  }

  bool step(double dt) {
    t += dt;
    tokens->clear();
    bool busy = false;
    for (Flying& f : flying) {
      if (f.landed) continue;
      // Set before the departure check, so tokens still waiting to leave also keep the flight
      // busy.
      busy = true;
      const double u = (t - f.token.leaves) / kFlyS;
      if (u < 0) continue;
      retarget(f);
      // Marking it landed at the end of its time lets the flight finish; land is skipped, so there
      // is no count, sound or figure.
      if (!f.b) {
        // No yield box to fly to (the HUD is away): the token goes unseen.
        f.landed = u >= 1;
        continue;
      }
      if (u >= 1) {
        f.landed = true;
        land(f);
        continue;
      }
      // Out along an arc over the HUD, quick at first and settling into the box.
      const float e = static_cast<float>(show::easeOutPow(u, 2)), lift = static_cast<float>(std::sin(M_PI * u)) * kArcPx;
      // The lift is zero at both ends and 70 px at half time; it is subtracted because y grows
      // downwards. The token shrinks towards 70% of its radius as e nears 1.
      const float x = f.a.x + (f.b->x - f.a.x) * e, y = f.a.y + (f.b->y - f.a.y) * e - lift;
      const float r = kTokenR * (1 - 0.3f * e);
      const std::uint32_t suit = show::colour(kindOf(f.token.kind).suit);
      tokens->circle(x, y, r).fill(suit);
      tokens->circle(x, y, r).stroke({2, show::colour("--ink"), 1});
      tokens->circle(x - r * 0.3f, y - r * 0.3f, r * 0.35f).fill(0xffffff, 0.55f);
    }
    // A figure added by land above is aged in this same step. The squared fade keeps it readable:
    // halfway through, alpha is still 0.75.
    for (Figure& fig : figures) {
      fig.since += dt;
      const double u = show::clamp01(fig.since / kFigureS);
      fig.text->alpha = static_cast<float>(1 - u * u);
      fig.text->y -= static_cast<float>(kFigureRisePx * dt / kFigureS);
    }
    std::erase_if(figures, [&](const Figure& fig) {
      if (fig.since < kFigureS) return false;
      // The parent holds the text too, so it must be detached before its entry is erased.
      fig.text->removeFromParent();
      return true;
    });
    return busy || !figures.empty();
  }
};

TallyFlight::TallyFlight(render::Node& layer, TallyFlightHooks hooks)
    : impl_(std::make_unique<Impl>(layer, std::move(hooks))) {}

TallyFlight::~TallyFlight() = default;

void TallyFlight::sync(const std::optional<rules::Json>& tally, bool cardShown) {
  Impl& m = *impl_;
  if (cardShown) {
    // Only a newly shown card clears the rectangles; repeated syncs for the same card refresh
    // them.
    if (!m.shown) m.from.clear();
    m.shown = true;
    m.tally = tally;
    m.rememberCard();
    return;
  }
  // Launching happens on the change from shown to gone, so further syncs without a card do not
  // restart the flight.
  if (!m.shown) return;
  m.shown = false;
  if (m.tally) m.launch(*m.tally);
  m.tally.reset();
}

bool TallyFlight::frame(double dt) {
  Impl& m = *impl_;
  // Catches figures that appear or move between syncs.
  if (m.shown) m.rememberCard();
  return m.step(dt);
}

std::string TallyFlight::state() const {
  const Impl& m = *impl_;
  int flying = 0;
  // Tokens still waiting to leave count as flying.
  for (const auto& f : m.flying) flying += f.landed ? 0 : 1;
  std::string out = "{\"flying\":" + std::to_string(flying) + ",\"landed\":{";
  bool first = true;
  for (const Kind& k : kKinds) {
    const auto it = m.landed.find(k.name);
    out += (first ? "\"" : ",\"") + std::string(k.name) + "\":" + std::to_string(it == m.landed.end() ? 0 : it->second);
    first = false;
  }
  return out + "}}";
}

}  // namespace jamboree::view
