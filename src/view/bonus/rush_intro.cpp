/*
 * Plays a fixed sequence from one clock, t, that start() rewinds and frame() advances through
 * Impl::step(). Each step places the nuggets from the clock and sets off sounds, the landing and
 * the burst as their times pass, so a long frame skips no cue. The sprites are made once and
 * reused from one start to the next. landing() and length() are sums of the same constants that
 * step() uses, so a caller waiting on them stays in time with the picture.
 */
#include "view/bonus/rush_intro.hpp"

#include <array>
#include <cmath>
#include <random>

#include "view/bonus/show_words.hpp"
#include "view/look.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::view {

namespace {

// How long "rush-slam" is heard before the nugget lands (its said length).
constexpr double kSlamSaidS = 0.5;
// Counted from the landing: with the 0.5 s slam, the burst comes 0.62 s after slamAt and
// everything ends at 1.52 s.
constexpr double kBurstAfterS = 0.12, kBurstS = 0.9;
// kPieces has to stay 25: startBurst() lays the pieces out as five columns by five rows around the
// centre.
constexpr int kPieces = 25, kShards = 18;

struct Timing {
  double pass = look("RUSH_PASS_S"), secondAt = look("RUSH_PASS_2_AT_S"), slamAt = look("RUSH_SLAM_AT_S");
  float nugget = static_cast<float>(look("RUSH_NUGGET_PX")), slam = static_cast<float>(look("RUSH_SLAM_PX"));
};

// The look is read on the first call and kept, so later changes to those values have no effect
// here.
const Timing& timing() {
  static const Timing t;
  return t;
}

struct Bit {
  float vx = 0, vy = 0, spin = 0;
};

}  // namespace

struct RushIntro::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Node> root;
  std::array<std::shared_ptr<render::Sprite>, 2> passes;
  std::shared_ptr<render::Sprite> big;
  std::vector<std::shared_ptr<render::Sprite>> pieces;
  std::vector<Bit> pieceBits, shardBits;
  std::shared_ptr<render::Graphics> shards;
  std::minstd_rand rng{0x5eed};  // presentation only, not the run's dice
  double t = 0;
  bool on = false, landed = false, burst = false;

  // Without a picture the sprites have no texture, and sized() keeps them hidden.
  Impl(render::Node& layer, BonusHooks h) : hooks(std::move(h)) {
    root = layer.make<render::Node>();
    root->visible = false;
    auto nugget = [&](render::Node& parent) {
      auto s = parent.make<render::Sprite>(hooks.picture ? hooks.picture("symbol-gold-nugget") : nullptr);
      s->anchorX = s->anchorY = 0.5f;
      return s;
    };
    for (auto& p : passes) p = nugget(*root);
    big = nugget(*root);
    for (int i = 0; i < kPieces; ++i) pieces.push_back(nugget(*root));
    shards = root->make<render::Graphics>();
  }

  bool calm() const { return hooks.calm && hooks.calm(); }
  float rand(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  void play(const char* id, double pitch = 1) const {
    if (hooks.sound) hooks.sound(id, pitch, 0);
  }

  // Fits the sprite to a width of px and keeps the texture's proportions: a 200 by 100 texture at
  // 90 becomes 90 by 45. A texture with no width yet hides the sprite, which also avoids dividing
  // by zero.
  static void sized(render::Sprite& s, float px) {
    const bool ready = s.texture && s.texture->width > 0;
    s.visible = ready && px > 0.5f;
    if (ready) s.setSize(px, px * static_cast<float>(s.texture->height) / static_cast<float>(s.texture->width));
  }

  // The middle of the reels, or of the visible area when the reels' place is unknown. It is asked
  // again on each step, so the show follows a layout change.
  render::Point centre() const {
    if (hooks.reels)
      if (const auto r = hooks.reels()) return {r->x + r->width / 2, r->y + r->height / 2};
    const render::Rect v = hooks.visible();
    return {v.x + v.width / 2, v.y + v.height / 2};
  }

  // A nugget crossing: from one side to the other over the pass time, on an arc, spinning.
  void cross(render::Sprite& s, double at, bool fromLeft) {
    const Timing& tm = timing();
    const double u = (t - at) / tm.pass;
    if (u < 0 || u > 1) {
      s.visible = false;
      return;
    }
    const render::Rect v = hooks.visible();
    const render::Point c = centre();
    // Half the view plus a whole nugget, so that with the reels near the middle a crossing begins
    // and ends off screen.
    const float half = v.width / 2 + tm.nugget;
    const float k = static_cast<float>(u);
    s.x = c.x + (fromLeft ? -half + 2 * half * k : half - 2 * half * k);
    // The path is 60 above the centre at both ends and 100 above it halfway.
    s.y = c.y - 60 - 40 * std::sin(static_cast<float>(M_PI) * k);
    s.rotation = (fromLeft ? 1.0f : -1.0f) * 6.0f * k;
    sized(s, tm.nugget);
  }

  void step(double dt) {
    const double before = t;
    t += dt;
    const Timing& tm = timing();
    // True on the one step that reaches the time. A cue at 0 can't fire this way, since the clock
    // starts there, so start() plays the first whoosh itself.
    auto crossed = [&](double at) { return before < at && t >= at; };
    if (crossed(tm.secondAt)) play("rush-whoosh-2");
    if (crossed(tm.slamAt)) play("rush-slam");
    cross(*passes[0], 0, true);
    cross(*passes[1], tm.secondAt, false);

    // The big nugget grows into the middle while the slam is heard, lands, then bursts.
    const double landAt = tm.slamAt + kSlamSaidS, burstAt = landAt + kBurstAfterS;
    const render::Point c = centre();
    big->x = c.x;
    big->y = c.y;
    // Growth follows the square of u, from a fifth of full size: halfway through the slam the
    // nugget is at 0.2 + 0.8 * 0.25 = 0.4. After landing u is held at 1, so it stands full and
    // upright until the burst.
    if (t >= tm.slamAt && t < burstAt) {
      const double u = show::clamp01((t - tm.slamAt) / kSlamSaidS);
      sized(*big, static_cast<float>(tm.slam * (0.2 + 0.8 * u * u)));
      big->rotation = static_cast<float>(0.25 * (1 - u));
    } else {
      big->visible = false;
    }
    // The flag is set even when calm mode withholds the shake, so turning calm off later can't
    // bring a late one.
    if (!landed && t >= landAt) {
      landed = true;
      if (hooks.shake && !calm()) hooks.shake(1.0);
    }
    // startBurst() has to come first, because stepBurst() indexes the pieceBits that it fills.
    if (!burst && t >= burstAt) startBurst(c);
    if (burst) stepBurst(static_cast<float>(dt), static_cast<float>(t - burstAt));
    if (t >= length()) {
      on = false;
      root->visible = false;
    }
  }

  void startBurst(render::Point c) {
    burst = true;
    play("crumble", 1.25);
    // With a slam size of 300, side is 60: pieces 42 wide stand 33 apart, and the outermost reach
    // 87 from the centre, inside the nugget's 150.
    const float side = timing().slam / 5;
    pieceBits.assign(kPieces, {});
    for (int i = 0; i < kPieces; ++i) {
      auto& p = *pieces[static_cast<std::size_t>(i)];
      // A five by five grid of pieces where the nugget stood, flung outward.
      const float gx = static_cast<float>(i % 5) - 2, gy = static_cast<float>(i / 5) - 2;
      // Packed inside the nugget's own outline, so they break out of it.
      p.x = c.x + gx * side * 0.55f;
      p.y = c.y + gy * side * 0.55f;
      p.rotation = rand(-0.8f, 0.8f);
      sized(p, side * 0.7f);
      // Speed grows with distance from the middle column and row, and the subtracted 120 to 260
      // throws the pieces upward, as y grows downward.
      pieceBits[static_cast<std::size_t>(i)] = {gx * rand(90, 160) + rand(-30, 30), gy * rand(90, 160) - rand(120, 260),
                                                rand(-6, 6)};
    }
    shardBits.assign(kShards, {});
    for (auto& b : shardBits) {
      const float a = rand(0, 2 * static_cast<float>(M_PI)), speed = rand(260, 520);
      b = {std::cos(a) * speed, std::sin(a) * speed, rand(-8, 8)};
    }
  }

  // Pieces move by adding up velocity frame by frame, while shards are worked out afresh from the
  // time since the burst. Both fade evenly, to half at 0.45 s.
  void stepBurst(float dt, float since) {
    const float fade = static_cast<float>(1 - show::clamp01(since / kBurstS));
    const render::Point c = centre();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      auto& p = *pieces[i];
      Bit& b = pieceBits[i];
      b.vy += 900 * dt;  // they fall back as they fly
      p.x += b.vx * dt;
      p.y += b.vy * dt;
      p.rotation += b.spin * dt;
      p.alpha = fade;
    }
    shards->clear();
    if (fade <= 0) return;
    for (const Bit& b : shardBits) {
      // 450 is half of the 900 the pieces fall with, so shards and pieces share one gravity.
      const float x = c.x + b.vx * since, y = c.y + b.vy * since + 450 * since * since;
      const float a = b.spin * since, r = 9;
      shards->poly({x + r * std::cos(a), y + r * std::sin(a), x + r * std::cos(a + 2.4f), y + r * std::sin(a + 2.4f),
                    x + 0.5f * r * std::cos(a + 4.2f), y + 0.5f * r * std::sin(a + 4.2f)})
          .fill(show::colour("--gold"), fade);
    }
  }
};

RushIntro::RushIntro(render::Node& layer, BonusHooks hooks) : impl_(std::make_unique<Impl>(layer, std::move(hooks))) {}

RushIntro::~RushIntro() = default;

double RushIntro::landing() { return timing().slamAt + kSlamSaidS; }

double RushIntro::length() { return timing().slamAt + kSlamSaidS + kBurstAfterS + kBurstS; }

// Can be called again at any time: it hides the last run's pieces and shards and resets both
// flags. The closing step(0) puts the sprites in their opening places before the first frame.
void RushIntro::start() {
  Impl& m = *impl_;
  m.t = 0;
  m.on = true;
  m.landed = m.burst = false;
  m.root->visible = true;
  for (auto& p : m.pieces) p->visible = false;
  m.shards->clear();
  m.play("rush-whoosh-1");
  m.step(0);
}

// Still true on the frame that finishes the entrance; false from the next call on.
bool RushIntro::frame(double dt) {
  if (!impl_->on) return false;
  impl_->step(dt);
  return true;
}

bool RushIntro::playing() const { return impl_->on; }

}  // namespace jamboree::view
