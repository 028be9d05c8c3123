/*
 * Turns the event that ends a bonus into its closing words, and shows such words on a plaque
 * before turning rays for a set time. bonusFinale() works from the event alone and touches no
 * screen. show() stores the words, lays everything out once and takes a first step of zero length;
 * frame() then drives step(), which derives the fade, the turning and the rolling figure from the
 * time elapsed and hides the screen at the end.
 */
#include "view/bonus/win_screen.hpp"

#include <array>
#include <cmath>

#include "platform/json_text.hpp"
#include "view/bonus/show_words.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::view {

using show::colour;

namespace {

struct EndOf {
  const char* event;
  const char* bonus;
  const char* nothing;
  const char* block;  // the words for a guard it banked
};

// One row for each ending event, and the count must match the rows: a larger one would leave null
// event names, which the comparison in bonusFinale() cannot take.
constexpr std::array<EndOf, 9> kEnds{{
    {"spin-end", "buffalo-spin", "SPIN COMPLETE", "BLOCK BANKED"},
    {"stampede-finish", "stampede", "ROUND COMPLETE", "GUARD BANKED"},
    {"buffalo-end", "buffalo-jump", "NO MATCHES", "BLOCK FOR YOUR NEXT LINE"},
    {"sky-end", "big-sky", "CLEAR SKIES", "BLOCK FOR YOUR NEXT LINE"},
    {"duel-end", "quick-draw", "OUTDRAWN", "BLOCK FOR YOUR NEXT LINE"},
    {"drop-end", "drop", "NO DICE", "BLOCK FOR YOUR NEXT LINE"},
    {"rush-end", "gold-rush", "PANNED OUT", "BLOCK FOR YOUR NEXT LINE"},
    {"blast-end", "buffalo-blast", "BLAST COMPLETE", "BLOCK BANKED"},
    {"hunt-end", "buffalo-hunt", "HUNT COMPLETE", "BLOCK BANKED"},
}};

constexpr int kRays = 18;
// Design pixels. The width is only a ceiling, as lay() narrows the plaque on a small screen.
constexpr float kPlaqueH = 226, kPlaqueMaxW = 330;

}  // namespace

// An event outside the table gives no finale. A listed one gives the words for an empty round, and
// `win` as well if something was banked.
std::optional<BonusFinale> bonusFinale(const rules::Json& event) {
  const std::string type = event.value("type", "");
  for (const EndOf& end : kEnds) {
    if (type != end.event) continue;
    int attack = 0, guard = 0, coins = 0;
    // The stampede carries its amounts on the event itself, under other names than the `totals`
    // object of the rest. Without that object the amounts stay 0 and the finale has no win.
    if (type == "stampede-finish") {
      attack = event.value("damage", 0);
      guard = event.value("guard", 0);
      coins = event.value("coins", 0);
    } else if (const auto t = event.find("totals"); t != event.end() && t->is_object()) {
      attack = t->value("shoot", 0);
      guard = t->value("guard", 0);
      coins = t->value("pays", 0);
    }
    BonusFinale f;
    f.nothingWon = end.nothing;
    const std::string title = screens::bonusTitle(std::string(end.bonus)) + "!";
    // Only one amount is shown: attack before guard before coins. With a guard of 12 and 30 coins
    // the plaque reads 12 and leaves the coins out.
    if (attack > 0) f.win = WinWords{title, attack, "ATTACK BANKED"};
    else if (guard > 0) f.win = WinWords{title, guard, end.block};
    else if (coins > 0) f.win = WinWords{title, coins, "COINS BANKED"};
    return f;
  }
  return std::nullopt;
}

struct WinScreen::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Node> root;
  std::shared_ptr<render::Graphics> scrim, plaque;
  std::array<std::shared_ptr<render::Graphics>, 3> rings;
  std::shared_ptr<render::Text> title, amount, label;
  std::array<std::shared_ptr<render::Sprite>, 2> buffalo;
  WinWords words;
  double t = 0, length = 0;
  bool up = false;
  // The figure now on the plaque; -1 matches no amount from 0 up, so the first step writes the
  // text even for 0.
  int shown = -1;

  Impl(render::Node& layer, BonusHooks h) : hooks(std::move(h)) {
    root = layer.make<render::Node>();
    root->visible = false;
    scrim = root->make<render::Graphics>();
    for (auto& ring : rings) ring = root->make<render::Graphics>();
    plaque = root->make<render::Graphics>();
    for (auto& b : buffalo) {
      b = root->make<render::Sprite>(hooks.picture ? hooks.picture("symbol-golden-buffalo") : nullptr);
      b->anchorX = 0.5f;
      b->anchorY = 1;
    }
    title = show::words(*root, "", show::kTitleFont, 40, 400, colour("--gold"), 7);
    amount = show::words(*root, "", show::kTitleFont, 56, 400, colour("--frame-gold"), 8);
    label = show::words(*root, "", show::kBodyFont, 18, 700, colour("--parchment"), 4, 1.5f);
  }

  bool calm() const { return hooks.calm && hooks.calm(); }

  // Eighteen rays round a centre, each a thin wedge out to `reach`.
  static void drawRays(render::Graphics& g, float reach, float half, std::uint32_t fill, float alpha) {
    g.clear();
    for (int i = 0; i < kRays; ++i) {
      // The rays stand 20 degrees apart and `half` is in radians, so 0.055 makes a wedge of about
      // 6.3 degrees. They are drawn round the node's own origin, which lets step() turn a ring by
      // its rotation alone.
      const float a = static_cast<float>(2 * M_PI * i / kRays);
      g.poly({0, 0, reach * std::cos(a - half), reach * std::sin(a - half), reach * std::cos(a + half),
              reach * std::sin(a + half)})
          .fill(fill, alpha);
    }
  }

  // Runs once for each show(), after the texts are set, because the shrinking below depends on
  // their length.
  void lay() {
    // The scrim covers the screen; the plaque and its rays stand over the machine.
    const render::Rect v = hooks.visible(), over = stageOf(hooks);
    const float cx = over.x + over.width / 2, cy = v.y + v.height * 0.42f;
    // A screen 375 wide gives a plaque of 300; from about 413 on it stays at 330.
    const float w = std::min(kPlaqueMaxW, v.width * 0.8f);
    scrim->clear();
    scrim->rect(v.x, v.y, v.width, v.height).fill(colour("--ink"), 0.62f);
    // The rays reach the farthest corner even when the plaque stands off the screen's centre.
    const float farX = std::max(cx - v.x, v.x + v.width - cx), farY = std::max(cy - v.y, v.y + v.height - cy);
    // On a screen of 1000 by 600 with the plaque at x 500, 0.6 of the diagonal is about 700 and
    // exceeds the 609 to the farthest corner. With the plaque at x 800 that corner is about 872
    // away and sets the reach.
    const float reach = std::max(std::hypot(v.width, v.height) * 0.6f, std::hypot(farX, farY));
    drawRays(*rings[0], reach, 0.055f, colour("--tease-hot"), 0.32f);
    drawRays(*rings[1], reach * 0.8f, 0.035f, colour("--tease"), 0.3f);
    drawRays(*rings[2], reach * 0.6f, 0.016f, 0xffffff, 0.28f);
    for (auto& ring : rings) {
      ring->x = cx;
      ring->y = cy;
    }
    plaque->clear();
    plaque->roundRect(-w / 2, -kPlaqueH / 2, w, kPlaqueH, 22).fill(colour("--cabinet"), 0.97f);
    plaque->roundRect(-w / 2, -kPlaqueH / 2, w, kPlaqueH, 22).stroke({6, colour("--gold"), 1});
    plaque->roundRect(-w / 2 + 8, -kPlaqueH / 2 + 8, w - 16, kPlaqueH - 16, 16).stroke({2, colour("--frame-gold-dark"), 1});
    plaque->x = cx;
    plaque->y = cy;
    title->x = amount->x = label->x = cx;
    title->y = cy - 66;
    amount->y = cy + 4;
    label->y = cy + 66;
    // Long titles and labels shrink to the plaque.
    const float room = w - 36;
    for (auto [text, perChar] : {std::pair{title.get(), 0.72f}, std::pair{label.get(), 0.52f}}) {
      // The width is estimated from the font size and the text's length, not measured. A title of
      // 14 characters needs 40 * 0.72 * 14, about 403; a plaque of 330 has room for 294, so it
      // shrinks to about 0.73.
      const float need = text->style().fontSize * perChar * static_cast<float>(text->text().size());
      text->scaleX = text->scaleY = need > room ? room / need : 1;
    }
    for (std::size_t i = 0; i < buffalo.size(); ++i) {
      auto& b = buffalo[i];
      b->x = cx + (i == 0 ? -1.0f : 1.0f) * (w / 2 - 54);
      b->y = cy + kPlaqueH / 2 + 78;  // standing just under the plaque
      // Two golden buffalo under the plaque; a picture still loading waits unseen.
      const bool ready = b->texture && b->texture->width > 0;
      // Scaled to 84 pixels wide whatever the picture's size; the check for a width above 0 also
      // keeps the division valid.
      const float k = ready ? 84.0f / static_cast<float>(b->texture->width) : 1;
      // The negative scale mirrors the right one so that the pair is symmetrical, and its centred
      // anchor keeps it in place.
      b->scaleX = i == 1 ? -k : k;
      b->scaleY = k;
      b->visible = ready;
    }
  }

  void step(double dt) {
    t += dt;
    // The lower of the two ramps sets the opacity. A screen of 3 s fades in over its first 0.3 s
    // and begins to fade out at 2.7 s.
    const double in = show::easeOutPow(t / 0.3, 3), out = show::clamp01((length - t) / 0.3);
    const float a = static_cast<float>(std::min(in, out));
    root->alpha = a;
    const float spin = calm() ? 0 : static_cast<float>(t);
    rings[0]->rotation = spin * 0.35f;
    rings[1]->rotation = -spin * 0.5f;
    rings[2]->rotation = spin * 0.8f;
    // Only the plaque's panel grows; the words and the buffalo keep their size. Calm play skips
    // this, the turning and the rolling figure, but keeps the fade.
    const float pop = calm() ? 1 : static_cast<float>(0.7 + 0.3 * show::easeOutPow(t / 0.35, 3));
    plaque->scaleX = plaque->scaleY = pop;
    // The figure rolls up over the first half of the screen's time.
    const double roll = calm() ? 1 : show::easeOutPow(t / std::max(0.2, length * 0.5), 2);
    const int now = static_cast<int>(std::lround(words.amount * roll));
    // The text is set only when the rounded figure changes, not on every frame.
    if (now != shown) {
      shown = now;
      amount->setText("+" + screens::withCommas(now));
    }
    if (t >= length) {
      up = false;
      root->visible = false;
    }
  }
};

WinScreen::WinScreen(render::Node& layer, BonusHooks hooks) : impl_(std::make_unique<Impl>(layer, std::move(hooks))) {}

WinScreen::~WinScreen() = default;

// Calling this while a screen is up replaces its words and starts the time again from 0.
void WinScreen::show(const WinWords& words, double seconds) {
  Impl& m = *impl_;
  m.words = words;
  m.t = 0;
  // At least half a second, so a very short or negative time still leaves the screen visible for a
  // moment.
  m.length = std::max(0.5, seconds);
  m.up = true;
  m.shown = -1;
  m.title->setText(words.title);
  m.label->setText(words.label);
  m.root->visible = true;
  m.lay();
  if (m.hooks.sound) m.hooks.sound("won", 1, 0);
  if (m.hooks.shake && !m.calm()) m.hooks.shake(0.8);
  if (m.hooks.pulse) m.hooks.pulse(1);
  // Sets the opacity, scale and figure for time 0 at once, so the last values of an earlier screen
  // do not show before the next frame.
  m.step(0);
}

bool WinScreen::frame(double dt) {
  if (!impl_->up) return false;
  impl_->step(dt);
  // Still true for the step that hides the screen; the call after it returns false.
  return true;
}

bool WinScreen::showing() const { return impl_->up; }

std::string WinScreen::state() const {
  const Impl& m = *impl_;
  if (!m.up) return "null";
  // The amount is the figure as rolled so far, not the final one.
  return "{\"title\":" + platform::jsonString(m.words.title) + ",\"amount\":" + std::to_string(std::max(0, m.shown)) +
         ",\"label\":" + platform::jsonString(m.words.label) + ",\"t\":" + std::to_string(m.t) + "}";
}

}  // namespace jamboree::view
