/*
 * Runs a piñata on a simulated rope that drops in, takes three whacks and bursts. start() resets
 * everything, then frame() drives step(), which moves the rope, lands a due hit, places the piñata
 * and draws. whack() only counts the tap and starts a swing; the hit follows in step() once the
 * wind-up is over. All timing is measured on t, and the rope's last point is where the piñata
 * hangs, so the hits, the stick and the confetti take their positions from it.
 */
#include "view/bonus/pinata_intro.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <random>

#include "view/bonus/show_words.hpp"
#include "view/look.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::view {

namespace {

constexpr int kRopePoints = 14, kRelaxPasses = 14, kWhacks = 3;
// kKeep is the share of speed a rope point keeps per step. At 120 steps a second about 16% is left
// after one second, so the swinging dies down.
constexpr double kStepS = 1.0 / 120, kKeep = 0.985;
constexpr double kWindUpS = 0.16, kSwingBackS = 0.22, kStarS = 0.45, kGoneAfterS = 1.7;
constexpr float kPi = static_cast<float>(M_PI);

// px and py hold the previous position. Speed is not stored: it is the difference between the two,
// so setting both alike brings a point to rest.
struct Point {
  float x = 0, y = 0, px = 0, py = 0;
};

enum class Bits { strip, candy, coin };

struct Bit {
  Bits kind = Bits::strip;
  float x = 0, y = 0, vx = 0, vy = 0, rot = 0, spin = 0, size = 0;
  std::uint32_t colour = 0;
};

}  // namespace

struct PinataIntro::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Node> root;
  std::shared_ptr<render::Graphics> rope, stick, sparks, bits;
  std::shared_ptr<render::Sprite> pinata;
  std::minstd_rand rng{0x91a7a};  // presentation only, not the run's dice
  std::array<Point, kRopePoints> chain{};
  std::vector<Bit> confetti;
  std::function<void(double)> stopLoop;
  std::string face = "ui-pinata";
  // t counts seconds since start(). stepDebt is time the rope has not yet been moved through.
  double t = 0, stepDebt = 0;
  bool on = false, cut = false;
  // whacks counts accepted taps and hits counts blows landed, so hits trails whacks during a
  // wind-up.
  int whacks = 0, hits = 0;
  // Moments on the t clock, empty until the thing has happened.
  std::optional<double> swingAt, starAt, brokeAt;
  // Where the star of the last hit shows.
  render::Point starPos{};
  // The rope's length, the piñata's size and its anchor's resting height.
  float length = 0, size = 0, anchorY = 0, fallVx = 0, fallVy = 0;

  Impl(render::Node& layer, BonusHooks h) : hooks(std::move(h)) {
    root = layer.make<render::Node>();
    root->visible = false;
    rope = root->make<render::Graphics>();
    pinata = root->make<render::Sprite>(nullptr);
    pinata->anchorX = 0.5f;
    pinata->anchorY = 0.06f;  // the picture's own rope stub is its top
    stick = root->make<render::Graphics>();
    bits = root->make<render::Graphics>();
    sparks = root->make<render::Graphics>();
  }

  bool calm() const { return hooks.calm && hooks.calm(); }
  float rand(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  void play(const char* id, double pitch = 1) const {
    if (hooks.sound) hooks.sound(id, pitch, 0);
  }
  void shake(double s) const {
    if (hooks.shake && !calm()) hooks.shake(s);
  }

  // Falls back to the visible area when the reels have no rectangle. The visible hook is called
  // unchecked here and elsewhere, so it must be set.
  render::Rect window() const {
    if (hooks.reels)
      if (const auto r = hooks.reels()) return *r;
    return hooks.visible();
  }
  // Scaled to the rope and the fall time so the motion looks alike at any size: free fall over
  // fall() seconds covers 0.9 of the rope's length.
  float gravity() const { return static_cast<float>(1.8 * length / (fall() * fall())); }
  static double fall() { return look("DROP_PINATA_FALL_S"); }
  bool fallen() const { return t >= fall(); }

  void setFace(const std::string& name) {
    face = name;
    pinata->texture = hooks.picture ? hooks.picture(name) : nullptr;
  }

  // The rope hangs straight down from its anchor, `drop` above where it rests.
  void layRope(float drop) {
    const render::Rect w = window();
    const float x = w.x + w.width / 2;
    for (int i = 0; i < kRopePoints; ++i) {
      Point& p = chain[static_cast<std::size_t>(i)];
      // Old and new positions match, so the rope starts without speed.
      p.x = p.px = x;
      p.y = p.py = anchorY - drop + length * static_cast<float>(i) / (kRopePoints - 1);
    }
  }

  // One fixed step of the rope: Verlet moves, then the links pulled back to their length.
  void stepRope(float sway) {
    const float h = static_cast<float>(kStepS), g = gravity(), link = length / (kRopePoints - 1);
    // The first point belongs to pinAnchor() until the rope is cut; then it falls with the rest.
    const std::size_t first = cut ? 0 : 1;
    for (std::size_t i = first; i < chain.size(); ++i) {
      Point& p = chain[i];
      const float vx = (p.x - p.px) * static_cast<float>(kKeep), vy = (p.y - p.py) * static_cast<float>(kKeep);
      p.px = p.x;
      p.py = p.y;
      // Only the last point is swayed, and the links carry the motion up the rope.
      p.x += vx + (i + 1 == chain.size() ? sway * h * h : 0);
      p.y += vy + g * h * h;
    }
    // Mending one link stretches its neighbours, so the passes repeat to bring the whole rope near
    // its length.
    for (int pass = 0; pass < kRelaxPasses; ++pass) {
      for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        Point &a = chain[i], &b = chain[i + 1];
        // The floor keeps the division below defined when two points coincide.
        const float dx = b.x - a.x, dy = b.y - a.y, d = std::max(1e-4f, std::hypot(dx, dy));
        const float k = (d - link) / d;
        const bool pinned = i == 0 && !cut;
        // Both ends share the correction unless one is pinned. A link of 10 stretched to 12 gives
        // k = 1/6, so each end moves 1, or the free end moves 2.
        const float wa = pinned ? 0.0f : 0.5f, wb = pinned ? 1.0f : 0.5f;
        a.x += dx * k * wa;
        a.y += dy * k * wa;
        b.x -= dx * k * wb;
        b.y -= dy * k * wb;
      }
    }
  }

  // The anchor comes down over the fall, eased, pulling the rope and piñata in.
  void pinAnchor() {
    // A cut rope has no anchor to hold it.
    if (cut) return;
    const double u = show::clamp01(t / fall());
    // The full drop is the same length plus 1.2 sizes that start() lays the rope at, so the first
    // step does not jerk it.
    const float drop = static_cast<float>((length + size * 1.2f) * (1 - show::easeOutPow(u, 2)));
    chain[0].x = chain[0].px = window().x + window().width / 2;
    chain[0].y = chain[0].py = anchorY - drop;
  }

  void push(float by) {
    if (calm()) return;
    Point& end = chain.back();
    // Moving the old position back adds speed without a jump: 1.6 becomes about 190 units a second
    // to the right.
    end.px -= by;
  }

  // Throws bits outwards from near the given point. Without candy they are all paper strips; with
  // it, each run of four holds a coin, two strips and a candy.
  void burst(render::Point at, int count, bool candy) {
    if (calm()) return;
    static const char* strips[] = {"--art-pink", "--art-teal", "--art-yellow", "--art-orange", "--art-purple-light", "--art-green-light"};
    for (int i = 0; i < count; ++i) {
      Bit b;
      const float a = rand(0, 2 * kPi), speed = candy ? rand(180, 620) : rand(120, 320);
      b.x = at.x + rand(-size * 0.15f, size * 0.15f);
      b.y = at.y + rand(-size * 0.15f, size * 0.15f);
      b.vx = std::cos(a) * speed;
      b.vy = std::sin(a) * speed - rand(80, 240);
      b.rot = rand(0, 2 * kPi);
      b.spin = rand(-9, 9);
      // A float range can round up to its upper end, so the pick is wrapped with % 6 below to stay
      // inside the six colours.
      const int pick = static_cast<int>(rand(0, 6));
      b.kind = !candy ? Bits::strip : (i % 4 == 0 ? Bits::coin : (i % 2 ? Bits::strip : Bits::candy));
      b.size = b.kind == Bits::strip ? rand(8, 13) : rand(4, 6.5f);
      b.colour = b.kind == Bits::coin ? show::colour("--gold") : show::colour(strips[pick % 6]);
      confetti.push_back(b);
    }
  }

  // The whack's stick meets the piñata: it hurts, or on the third it breaks open.
  void hit() {
    ++hits;
    const Point& end = chain.back();
    const render::Point centre{end.x, end.y + size * 0.5f};
    // Odd hits push to the right, matching a stick that comes from the left.
    const float side = hits % 2 ? 1.0f : -1.0f;
    // The first two hits grow in strength: 14 then 20 strips, with pitch 1.12 then 1.24.
    if (hits < kWhacks) {
      play("drop-pinata-hit", 1 + 0.12 * hits);
      setFace(hits == 1 ? "ui-pinata-ouch" : "ui-pinata-woozy");
      starAt = t;
      starPos = {centre.x - side * size * 0.32f, centre.y - size * 0.12f};
      burst(centre, 8 + 6 * hits, false);
      push(side * 1.6f);
      shake(0.35 + 0.2 * hits);
      return;
    }
    play("drop-pinata-burst");
    play("drop-mariachi-end");
    if (stopLoop) stopLoop(0.3);
    // Cleared so that a later stop() does not end the same loop twice.
    stopLoop = nullptr;
    setFace("ui-pinata-out");
    burst(centre, static_cast<int>(look("DROP_PINATA_CONFETTI")), true);
    shake(0.9);
    brokeAt = t;
    // Frees the rope's top point, and place() now moves the piñata by its own speed instead of the
    // rope's end.
    cut = true;
    fallVx = side * 40.0f;
    fallVy = -160.0f;
  }

  void step(double dt) {
    t += dt;
    // The rope moves in fixed steps, so it sways alike at every frame rate.
    stepDebt += dt;
    const float sway = calm() || cut ? 0.0f : gravity() * 0.05f * std::sin(static_cast<float>(t) * 1.7f);
    // A frame of 1/60 s makes about two steps, and any remainder waits for the next frame.
    while (stepDebt >= kStepS) {
      stepDebt -= kStepS;
      pinAnchor();
      stepRope(sway);
      // Calm mode keeps only the anchor's descent: the rope is laid straight again from the drop
      // that pinAnchor() just set.
      if (calm() && !cut) layRope(static_cast<float>(anchorY - chain[0].y));
    }
    // Comparing the counts stops one swing from hitting twice. A tap during a wind-up restarts it,
    // and the hits owed then land on successive frames.
    if (swingAt && t - *swingAt >= kWindUpS && hits < whacks) hit();
    place(static_cast<float>(dt));
    draw(static_cast<float>(dt));
    // brokeAt is kept, so broken() stays true after the piñata has gone and until the next
    // start().
    if (brokeAt && t - *brokeAt >= kGoneAfterS) {
      on = false;
      root->visible = false;
      confetti.clear();
    }
  }

  // The piñata hangs from the rope's end and leans along the rope; once
  // broken it drops away on its own.
  void place(float dt) {
    // A picture that is missing or has no width yet stays hidden, while the rope and timing carry
    // on.
    const bool ready = pinata->texture && pinata->texture->width > 0;
    pinata->visible = ready;
    if (ready) pinata->setSize(size, size);
    if (!brokeAt) {
      const Point& end = chain.back();
      pinata->x = end.x;
      pinata->y = end.y;
      // It leans along the rope as a whole, so a kink near its end does not twist it.
      const Point& top = chain.front();
      // The floor of 1 keeps the lean under a quarter turn even if the end swings up level with
      // the top.
      pinata->rotation = -std::atan2(end.x - top.x, std::max(1.0f, end.y - top.y));
      return;
    }
    // From -160 the speed takes about 0.11 s to reach zero, so the piñata hops up a little before
    // it falls.
    fallVy += 1400 * dt;
    pinata->x += fallVx * dt;
    pinata->y += fallVy * dt;
    pinata->rotation += (fallVx > 0 ? 1.4f : -1.4f) * dt;
    pinata->alpha = static_cast<float>(1 - show::clamp01((t - *brokeAt) / kGoneAfterS));
  }

  void draw(float dt) {
    const std::uint32_t ink = show::colour("--ink");
    // The rope is gone after about 1 s, sooner than the piñata's 1.7 s.
    const float fade = brokeAt ? static_cast<float>(1 - show::clamp01((t - *brokeAt) / (kGoneAfterS * 0.6))) : 1.0f;
    rope->clear();
    if (fade > 0) {
      // A wide ink line goes down first and a narrower tan one over it, leaving an outline on both
      // sides.
      for (int pass = 0; pass < 2; ++pass) {
        rope->moveTo(chain[0].x, chain[0].y);
        for (std::size_t i = 1; i < chain.size(); ++i) rope->lineTo(chain[i].x, chain[i].y);
        rope->stroke({pass ? 3.0f : 6.0f, pass ? show::colour("--art-tan") : ink, fade});
      }
    }
    drawStick();
    drawStar();
    bits->clear();
    // The confetti is moved here as well as drawn, so draw() must run once per step with that
    // step's dt.
    for (Bit& b : confetti) {
      b.vy += 760 * dt;
      b.vx *= 1 - 0.9f * dt;
      b.x += b.vx * dt;
      b.y += b.vy * dt;
      b.rot += b.spin * dt;
      const float c = std::cos(b.rot), s = std::sin(b.rot);
      if (b.kind == Bits::strip) {
        // Half sizes of the strip: a size of 10 is 4 wide and 10 long, turned by the sine and
        // cosine above.
        const float hw = b.size * 0.2f, hh = b.size * 0.5f;
        bits->poly({b.x - c * hw + s * hh, b.y - s * hw - c * hh, b.x + c * hw + s * hh, b.y + s * hw - c * hh,
                    b.x + c * hw - s * hh, b.y + s * hw + c * hh, b.x - c * hw - s * hh, b.y - s * hw + c * hh})
            .fill(b.colour);
      } else {
        bits->circle(b.x, b.y, b.size).fill(b.colour);
        bits->circle(b.x, b.y, b.size).stroke({1.5f, b.kind == Bits::coin ? show::colour("--gold-deep") : ink, 0.8f});
      }
    }
    const render::Rect v = hooks.visible();
    // Bits are dropped once they are well below the screen, so they are no longer moved or drawn.
    std::erase_if(confetti, [&](const Bit& b) { return b.y > v.y + v.height + 40; });
  }

  // The stick winds up from its side, meets the piñata, and swings back.
  void drawStick() {
    // Cleared before the early returns, so a finished swing leaves no stick behind.
    stick->clear();
    if (!swingAt) return;
    const double since = t - *swingAt;
    if (since > kWindUpS + kSwingBackS) return;
    const float side = whacks % 2 ? -1.0f : 1.0f;  // first from the left
    const Point& end = chain.back();
    const float len = size * 0.95f;
    const render::Point grip{end.x + side * size * 0.8f, end.y + size * 1.0f};
    // The angle from pointing straight up: wound back away from the piñata, then across.
    const double u = since < kWindUpS ? since / kWindUpS : 1 - (since - kWindUpS) / kSwingBackS;
    const float rest = -side * 0.15f, strike = -side * 0.95f;
    // Squaring u makes the stick speed up into the blow. From the left it goes from 0.15 to 0.95
    // radians; halfway through the wind-up u is 0.5 and the angle 0.35. At 0.95 the tip is close
    // to the piñata's centre.
    const float a = rest + (strike - rest) * static_cast<float>(since < kWindUpS ? u * u : u);
    const float tipX = grip.x + std::sin(a) * len, tipY = grip.y - std::cos(a) * len;
    // Half the stick's thickness, taken across its length: 6 at the grip and 7.8 at the tip.
    const float nx = std::cos(a) * 6, ny = std::sin(a) * 6;
    const std::vector<float> rod = {grip.x - nx, grip.y - ny, tipX - nx * 1.3f, tipY - ny * 1.3f,
                                    tipX + nx * 1.3f, tipY + ny * 1.3f, grip.x + nx, grip.y + ny};
    stick->poly(rod).fill(show::colour("--art-brown"));
    stick->poly(rod).stroke({3, show::colour("--ink"), 1});
  }

  void drawStar() {
    sparks->clear();
    if (!starAt || calm()) return;
    const double u = (t - *starAt) / kStarS;
    if (u > 1) return;
    // The star grows from 0.6 to 1.3 times its base radius while it fades out.
    const float r = size * 0.16f * static_cast<float>(0.6 + 0.7 * u), fade = static_cast<float>(1 - u * u);
    std::vector<float> pts;
    for (int i = 0; i < 10; ++i) {
      // Ten corners alternate between the full and the 0.45 radius, making five points. Adding u
      // turns the star by one radian over its life.
      const float a = -kPi / 2 + kPi * static_cast<float>(i) / 5 + static_cast<float>(u);
      const float rr = i % 2 ? r * 0.45f : r;
      pts.push_back(starPos.x + std::cos(a) * rr);
      pts.push_back(starPos.y + std::sin(a) * rr);
    }
    sparks->poly(pts).fill(show::colour("--art-yellow-light"), fade);
    sparks->poly(pts).stroke({3, show::colour("--ink"), fade});
  }
};

PinataIntro::PinataIntro(render::Node& layer, BonusHooks hooks) : impl_(std::make_unique<Impl>(layer, std::move(hooks))) {}

PinataIntro::~PinataIntro() { stop(); }

double PinataIntro::fall() { return Impl::fall(); }

void PinataIntro::start() {
  Impl& m = *impl_;
  // Ends a loop still playing from an earlier start before a new one replaces it.
  stop();
  const render::Rect w = m.window(), v = m.hooks.visible();
  m.size = std::min(w.width, w.height) * static_cast<float>(look("DROP_PINATA_SIZE"));
  // The piñata comes to rest in the middle of the reel window, its rope tied above the screen.
  m.anchorY = v.y - 12;
  // The picture is anchored 6% from its top, so its centre hangs 0.44 sizes below the rope's end.
  // With the window's middle at 400, a size of 300 and the anchor at -12, the length is 280. The
  // floor of 40 keeps a usable rope in a very small window.
  m.length = std::max(40.0f, w.y + w.height / 2 - m.size * 0.44f - m.anchorY);
  m.t = m.stepDebt = 0;
  m.whacks = m.hits = 0;
  m.cut = false;
  m.swingAt = m.starAt = m.brokeAt = std::nullopt;
  m.confetti.clear();
  m.pinata->alpha = 1;
  m.setFace("ui-pinata");
  m.layRope(m.length + m.size * 1.2f);
  m.on = true;
  m.root->visible = true;
  if (m.hooks.loop) m.stopLoop = m.hooks.loop("drop-mariachi");
  else m.play("drop-mariachi");
  // A step of no time places and draws everything, so nothing stale shows before the first frame.
  m.step(0);
}

// Ends the music and hides the piñata but keeps the counts and brokeAt, which start() resets.
void PinataIntro::stop() {
  Impl& m = *impl_;
  if (m.stopLoop) m.stopLoop(0.2);
  m.stopLoop = nullptr;
  m.on = false;
  m.root->visible = false;
  m.confetti.clear();
}

bool PinataIntro::frame(double dt) {
  if (!impl_->on) return false;
  impl_->step(dt);
  return true;
}

bool PinataIntro::waiting() const {
  const Impl& m = *impl_;
  // The third tap ends the waiting at once, before its blow has landed.
  return m.on && m.fallen() && !m.brokeAt && m.whacks < kWhacks;
}

bool PinataIntro::broken() const { return impl_->brokeAt.has_value(); }

bool PinataIntro::whack() {
  Impl& m = *impl_;
  // Taps during the fall or after the third whack are refused, and false tells the caller so.
  if (!waiting()) return false;
  ++m.whacks;
  m.swingAt = m.t;
  return true;
}

std::optional<std::string> PinataIntro::prompt() const {
  if (!waiting()) return std::nullopt;
  static const char* words[] = {"TAP TO WHACK", "WHACK IT AGAIN!", "ONE MORE!"};
  // Chosen by hits rather than taps, so the words change when the blow lands.
  return words[std::clamp(impl_->hits, 0, kWhacks - 1)];
}

// Stops growing once the piñata has gone, because t no longer advances.
std::optional<double> PinataIntro::sinceBroken() const {
  const Impl& m = *impl_;
  return m.brokeAt ? std::optional<double>(m.t - *m.brokeAt) : std::nullopt;
}

std::string PinataIntro::state() const {
  const Impl& m = *impl_;
  // The whacks figure reports blows landed, not taps accepted.
  return std::string("{\"up\":") + (m.on ? "true" : "false") + ",\"waits\":" + (waiting() ? "true" : "false") +
         ",\"whacks\":" + std::to_string(m.hits) + ",\"face\":\"" + m.face + "\"}";
}

}  // namespace jamboree::view
