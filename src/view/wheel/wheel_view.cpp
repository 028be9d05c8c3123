/*
 * Runs the bust wheel's show in the scene graph, from the dark coming down to the collect call.
 * sync() watches the run: it starts the show, hands over the landed wedge when the run holds one
 * and takes the scene down once the run leaves the wheel phase. frame() moves the clock and the
 * stage, then draws from them, so positions come from the time since a stage began. The result is
 * never chosen here: a press only calls the spin hook, and the spin is planned backwards from the
 * landed wedge. Everything is kept in one Impl behind the view.
 */
#include "view/wheel/wheel_view.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "decl/css/tokens.hpp"
#include "platform/json_text.hpp"
#include "rules/bust/wheel.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"
#include "view/bonus/show_words.hpp"
#include "view/wheel/wheel_motion.hpp"
#include "view/wheel/wheel_sheet.hpp"

namespace jamboree::view {

namespace {

constexpr float kPi = 3.14159265358979f;
using show::clamp01;
using show::colour;
using show::kBodyFont;
using show::kTitleFont;
// Cubic at both ends, the halves meeting at 0.5: u = 0.25 gives 0.0625 and u = 0.75 gives 0.9375.
// Input outside 0..1 is held, so callers may pass a time that has run over.
double easeInOut(double u) {
  u = clamp01(u);
  return u < 0.5 ? 4 * u * u * u : 1 - std::pow(-2 * u + 2, 3) / 2;
}

// A point at `deg` clockwise from the top, `r` from the centre.
render::Point polar(float deg, float r) {
  // Screen y grows downwards, hence the minus on the cosine: 0 degrees gives (0, -r) and 90
  // degrees gives (r, 0). The face uses the same clockwise angles as wheel_motion, so the wedge
  // drawn under the pointer is the one the maths names.
  const float a = deg * kPi / 180;
  return {std::sin(a) * r, -std::cos(a) * r};
}

using show::words;

// A show goes through these in order. It rests in done, not idle, until sync() sees the run leave
// the wheel phase; going straight to idle would start the same wheel again.
enum class Stage { idle, in, waiting, spinning, stopped, out, done };

const char* stageName(Stage s) {
  switch (s) {
    case Stage::idle: return "idle";
    case Stage::in: return "in";
    case Stage::waiting: return "waiting";
    case Stage::spinning: return "spinning";
    case Stage::stopped: return "stopped";
    case Stage::out: return "out";
    case Stage::done: return "done";
  }
  // Reached only by a value outside the enum, since every stage returns above.
  return "idle";
}

// When each part of the show's coming in begins, in seconds since it began.
struct Timeline {
  // Each moment is built on the one before, so lengthening an early part pushes back all that
  // follow.
  double beamAt = 0, dropAt = 0, landAt = 0, coinsAt = 0;
  double coinsDone = 0;  // the last of `lucky` coins has landed
};

Timeline timeline(const WheelLook& l, int lucky) {
  Timeline tl;
  tl.beamAt = l.darkS + l.beatS;
  tl.dropAt = tl.beamAt + l.dropAfterS;
  tl.landAt = tl.dropAt + l.dropS;
  tl.coinsAt = tl.landAt + 0.2;
  tl.coinsDone = tl.coinsAt + (std::max(1, lucky) - 1) * l.coinGapS + l.coinAirS;
  return tl;
}

// Along a wedge's middle, as shares of the radius: the word's centre and the
// picture's, by the rim.
constexpr float kWordAt = 0.47f, kIconAt = 0.82f;

// A wedge's picture: as wide as the wedge allows by the rim, within the band
// between the word and the rim.
float iconSize(float r, int wedges) {
  // At r = 170 a wheel of 24 wedges allows 22.6 px, while 12 wedges would allow 45.3 and are held
  // to r * 0.17 = 28.9.
  return std::clamp(2 * kPi * r * kIconAt / wedges * 0.62f, 10.0f, std::min(30.0f, r * 0.17f));
}

// Positions are in the scene's coordinates, not the wheel's, so particles don't turn or move with
// it. Speeds are pixels a second, age and life are seconds.
struct Particle {
  float x, y, vx, vy, life, age = 0, size;
  std::uint32_t colour;
  bool coin = false;
};

}  // namespace

// The members' order matters: timings and look are read through sheet as the object is built, so
// sheet must stay above them. The layer is held by reference and has to outlive the view, and each
// hook may be left empty.
struct WheelView::Impl {
  render::Node& fx;
  WheelHooks hooks;
  const WheelSheet& sheet = WheelSheet::shipped();
  const WheelTimings timings = sheet.timings();
  const WheelLook look = sheet.look();
  // A fixed seed: in one build, every new view draws the same motes, landing spots and sparkles as
  // long as the calls to frand() come in the same order.
  std::mt19937 random{20261214};

  Stage stage = Stage::idle;
  rules::Wheel wheel;
  std::vector<bool> lucky;
  double t = 0;  // seconds since the show began
  Timeline line;
  // Readings of t, each written as its stage begins and meaningless before that; start() doesn't
  // reset them.
  double spinStart = 0, stopShown = 0, outStart = 0;
  WheelSpin spin;
  std::vector<PegTick> ticks;
  // The first tick that has not sounded yet.
  std::size_t nextTick = 0;
  double rotation = 0;  // degrees
  double pointerKick = 0;
  // How many purse coins already lie on the face; draw() uses it to sound and place each one once.
  int coinsLanded = 0;
  // Known as soon as the spin begins, well before the wheel stops, so drawing must check the stage
  // too or it gives the result away.
  bool saved = false;
  // Keeps the spin hook to one call a show.
  bool spinAsked = false;

  // Only root tells whether a scene stands: teardown() drops it, while the other pointers keep
  // their old nodes until build() replaces them.
  std::shared_ptr<render::Node> root, input, wheelNode, face, coinsOnWheel;
  std::shared_ptr<render::Graphics> dark, beam, motes, shade, pointer, flash, sparks;
  std::shared_ptr<render::Node> flying;
  std::shared_ptr<render::Text> kicker, line1, line2, odds, terms, prompt, headline;
  std::shared_ptr<render::Graphics> plate;
  std::vector<Particle> particles;
  // x is a share of the beam's half width (-1..1), y a share of its height from the bottom and
  // speed is beam heights a second, so 0.05 takes 20 s for one climb.
  struct Mote {
    float x, y, speed, size, phase;
  };
  std::vector<Mote> moteList;

  Impl(render::Node& layer, WheelHooks h) : fx(layer), hooks(std::move(h)) {}

  bool calm() const { return hooks.calm && hooks.calm(); }
  render::Rect view() const { return hooks.visible ? hooks.visible() : render::Rect{0, 0, 390, 844}; }
  // Half the sheet's size, or less where the view is narrow: with a size of 340 and margins of 16,
  // a view 390 wide gives 170 and one 320 wide gives 144.
  float radius() const {
    const render::Rect v = view();
    return static_cast<float>(std::min(look.sizePx / 2, (v.width - 2 * look.marginPx) / 2));
  }
  render::Point centre() const {
    const render::Rect v = view();
    return {v.x + v.width / 2, static_cast<float>(v.y + v.height * look.centre)};
  }
  void sound(const std::string& id, double pitch = 1) const {
    if (hooks.sound) hooks.sound(id, pitch, 0);
  }
  double frand(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }

  // ---- Building ------------------------------------------------------------

  void build() {
    // Takes down any earlier scene first, so that two never hang on the layer.
    teardown();
    root = fx.make<render::Node>();
    root->label = "wheel";
    // The parts are made from back to front: the dark, the light, the wheel, the pointer, the
    // coins, the words, then the sparks and the flash.
    dark = root->make<render::Graphics>();
    beam = root->make<render::Graphics>();
    motes = root->make<render::Graphics>();
    wheelNode = root->make<render::Node>();
    face = wheelNode->make<render::Node>();
    buildFace();
    // A child of the face, so landed coins turn with it. The shade below hangs on wheelNode
    // instead and has to add the rotation itself.
    coinsOnWheel = face->make<render::Node>();
    shade = wheelNode->make<render::Graphics>();
    pointer = root->make<render::Graphics>();
    flying = root->make<render::Node>();
    const std::uint32_t gold = colour("--gold"), parchment = colour("--parchment"), dim = colour("--dim");
    kicker = words(*root, "OUT OF COINS · ONE LAST CHANCE", kBodyFont, 14, 700, dim, 0, 2);
    line1 = words(*root, "THE WHEEL OF", kTitleFont, 18, 400, parchment, 4);
    line2 = words(*root, "SECOND CHANCES", kTitleFont, 30, 400, gold, 6);
    odds = words(*root,
                 std::to_string(wheel.coins) + " COINS · " + std::to_string(wheel.lucky) + " CHANCES IN " +
                     std::to_string(wheel.wedges),
                 kTitleFont, 16, 400, gold, 4);
    terms = words(*root, "LAND ON SAVED: YOUR " + std::to_string(wheel.coins) + " COINS BUY ONE FREE SPIN", kBodyFont, 15, 700,
                  parchment, 3);
    prompt = words(*root, "TAP TO SPIN", kTitleFont, 24, 400, gold, 6);
    plate = root->make<render::Graphics>();
    // Empty until the stop, when draw() sets its words and colour.
    headline = words(*root, "", kTitleFont, 34, 400, gold, 7);
    sparks = root->make<render::Graphics>();
    flash = root->make<render::Graphics>();
    // The show takes every tap while it is up.
    input = root->make<render::Node>();
    input->eventMode = render::EventMode::statik;
    input->hitArea.kind = render::HitArea::Kind::everywhere;
    input->cursor = "pointer";
    // The handler keeps a bare pointer to this object, one reason the view's destructor must take
    // the node off the layer.
    input->on("tap", [this](render::InputEvent&) { pressed(); });
    moteList.clear();
    for (int i = 0; i < look.motes; ++i)
      moteList.push_back({static_cast<float>(frand(-1, 1)), static_cast<float>(frand(0, 1)), static_cast<float>(frand(0.03, 0.09)),
                          static_cast<float>(frand(1, 2.6)), static_cast<float>(frand(0, 6.28))});
  }

  // Does nothing to the stage: sync() sets it to idle itself. Calling this with no scene up is
  // fine.
  void teardown() {
    if (root) root->removeFromParent();
    root.reset();
    particles.clear();
  }

  // The wedges, their words and pictures, the brass rim with its pegs, the hub.
  void buildFace() {
    // Drawn once per show, about its own centre and at rotation 0; draw() then only turns the
    // node. It reads wheel and lucky, which start() must have filled.
    const float r = radius();
    const int n = wheel.wedges;
    const float w = 360.0f / n;
    auto g = face->make<render::Graphics>();
    g->circle(0, 0, r + 14).fill(colour("--ink"));
    for (int i = 0; i < n; ++i) {
      std::vector<float> pts{0, 0};
      // About one straight piece for every 4 degrees of arc, two at least: a 30 degree wedge gets
      // 7 and a 15 degree one gets 3.
      const int steps = std::max(2, static_cast<int>(w / 4));
      for (int k = 0; k <= steps; ++k) {
        const render::Point p = polar(i * w + w * k / steps, r);
        pts.push_back(p.x);
        pts.push_back(p.y);
      }
      const bool good = lucky[static_cast<std::size_t>(i)];
      g->poly(pts).fill(good ? colour("--gold") : colour("--slate-deep"));
      // A lighter band at the outside of each wedge.
      std::vector<float> band;
      for (int k = 0; k <= steps; ++k) {
        const render::Point p = polar(i * w + w * k / steps, r);
        band.push_back(p.x);
        band.push_back(p.y);
      }
      // The inner arc is walked backwards so the outline closes as a ring section; walked
      // forwards, its sides would cross.
      for (int k = steps; k >= 0; --k) {
        const render::Point p = polar(i * w + w * k / steps, r * 0.9f);
        band.push_back(p.x);
        band.push_back(p.y);
      }
      g->poly(band).fill(good ? colour("--bulb") : colour("--plaque"), 0.55f);
    }
    // A loop of its own, after all the fills, since a neighbour's fill would cover half of a line
    // drawn earlier.
    for (int i = 0; i < n; ++i) {
      const render::Point p = polar(i * w, r);
      g->moveTo(0, 0).lineTo(p.x, p.y).stroke({2, colour("--ink"), 0.9f});
    }
    // The words and pictures, running out along each wedge's middle: the word
    // between the hub and the picture, never reaching it; by the rim a skull
    // on a BUSTED wedge and, on a SAVED one, the socket the purse's coin lands in.
    const float arc = 2 * kPi * r * 0.58f / n;
    // The word may reach from its centre to 3 px short of the picture, and as far the other way.
    // At r = 170 with 12 wedges that is 119 - 28.9 - 6 = 84 px, enough for BUSTED at 19.5, which
    // the upper bound cuts to 17. With 24 wedges the arc decides, at 10.8.
    const float icon = iconSize(r, n);
    for (int i = 0; i < n; ++i) {
      const bool good = lucky[static_cast<std::size_t>(i)];
      const std::string text = good ? "SAVED" : "BUSTED";
      // Bungee's capitals run about 0.72 of their size.
      const float fit = (kIconAt - kWordAt) * r * 2 - icon - 6;
      const float size = std::clamp(std::min(arc * 0.42f, fit / (0.72f * text.size())), 8.0f, 17.0f);
      auto spoke = face->make<render::Node>();
      // Turns the spoke so that its own "up" runs along the wedge's middle; the word and picture
      // then need only a negative y to move outwards.
      spoke->rotation = (i + 0.5f) * w * kPi / 180;
      auto label = words(*spoke, text, kTitleFont, size, 400, good ? colour("--ink") : colour("--parchment"));
      label->y = -r * kWordAt;
      label->rotation = -kPi / 2;
      if (good) {
        // The socket the purse's coin lands in: a coin on gold needs the dark round it.
        const render::Point at = polar((i + 0.5f) * w, r * kIconAt);
        // Drawn on the face rather than the spoke, hence polar(). draw() lands the coin at this
        // same angle and radius, so change both together.
        g->circle(at.x, at.y, icon * 0.62f).fill(colour("--ink"), 0.32f);
        g->circle(at.x, at.y, icon * 0.62f).stroke({1.5f, colour("--gold-deep"), 0.8f});
        continue;
      }
      auto pic = spoke->make<render::Sprite>(hooks.picture ? hooks.picture("ui-skull") : nullptr);
      pic->anchorX = pic->anchorY = 0.5f;
      pic->setSize(icon, icon);
      pic->y = -r * kIconAt;
    }
    // The brass rim and its pegs: one where two wedges meet, more on a roomy wedge.
    auto rim = face->make<render::Graphics>();
    rim->circle(0, 0, r + 6).stroke({10, colour("--cabinet-trim"), 1});
    rim->circle(0, 0, r + 11).stroke({2, colour("--frame-gold-dark"), 1});
    rim->circle(0, 0, r + 1).stroke({2, colour("--ink"), 0.8f});
    // The same count that pegTicks() uses, so a tick sounds for a peg that can be seen. 12 wedges
    // get 3 each, 36 pegs 10 degrees apart; 24 wedges get 1 each, 15 degrees apart.
    const int pegs = pegsPerWedge(n);
    for (int i = 0; i < n * pegs; ++i) {
      const render::Point p = polar(i * w / pegs, r + 4);
      rim->circle(p.x, p.y, 4.2f).fill(colour("--ink"));
      rim->circle(p.x, p.y, 3).fill(colour("--frame-gold"));
    }
    // The hub comes last and covers the point where the wedges and their dividing lines meet.
    rim->circle(0, 0, r * 0.17f).fill(colour("--cabinet-trim"));
    rim->circle(0, 0, r * 0.17f).stroke({3, colour("--ink"), 1});
    rim->circle(0, 0, r * 0.07f).fill(colour("--frame-gold-dark"));
  }

  // ---- The show's course -----------------------------------------------------

  void start(const rules::Wheel& w) {
    wheel = w;
    // A stored run's wheel is drawn within the rules' bounds whatever it holds.
    wheel.wedges = std::clamp(w.wedges, 2, 24);
    // At least one wedge of each outcome. The lower bound of 2 wedges above keeps this range from
    // turning upside down.
    wheel.lucky = std::clamp(w.lucky, 1, wheel.wedges - 1);
    // The second modulo is for negatives, as % keeps the sign: with 12 wedges, -1 becomes 11 and
    // 14 becomes 2.
    if (wheel.landed) wheel.landed = ((*wheel.landed % wheel.wedges) + wheel.wedges) % wheel.wedges;
    lucky.clear();
    // Asked of the wheel after its numbers are bounded, so the list has exactly one entry for each
    // wedge drawn.
    for (int i = 0; i < wheel.wedges; ++i) lucky.push_back(rules::isLucky(wheel, i));
    t = 0;
    rotation = 0;
    pointerKick = 0;
    coinsLanded = 0;
    spinAsked = false;
    saved = false;
    nextTick = 0;
    build();
    stage = Stage::in;
    line = timeline(look, wheel.lucky);
  }

  // Shared by the tap and by press(). Presses before the coins are down, or after the first one
  // that counts, are ignored; the landed wedge comes back through sync().
  void pressed() {
    if (stage != Stage::waiting || spinAsked) return;
    // Set before the hook runs, so a press arriving from inside it can't ask twice.
    spinAsked = true;
    if (hooks.spin) hooks.spin();
  }

  // landed must already lie in 0..wedges - 1; both callers pass a wrapped value.
  void beginSpin(int landed) {
    stage = Stage::spinning;
    spinStart = t;
    spin = planWheelSpin(rotation, landed, lucky, frand(look.landMin, look.landMax), timings);
    // Ticks are worked out ahead from the same plan and timings that step() turns the wheel by;
    // different timings here would pull sound and pegs apart.
    ticks = pegTicks(spin, wheel.wedges, look.tickGapS, timings);
    nextTick = 0;
    saved = lucky[static_cast<std::size_t>(landed)];
    sound("wheel-spin");
  }

  // The checks run in stage order, so one call can go from the last coin landing straight into a
  // spin. Each later stage counts from the t at which it was entered, so a long frame doesn't eat
  // into its time.
  void step(double dt) {
    t += dt;
    if (stage == Stage::in && t >= line.coinsDone) stage = Stage::waiting;
    // A wheel already spun (a run picked up mid-spin) goes on at once.
    if (stage == Stage::waiting && wheel.landed) beginSpin(*wheel.landed);
    if (stage == Stage::spinning) {
      const double u = t - spinStart;
      // Past the spin's length this holds at the stop, so the wheel stands still through the beat
      // before the result.
      rotation = wheelRotation(spin, u, timings);
      // A long frame can owe several ticks, and all of them sound. The kick is set rather than
      // added, so they can't pile up.
      while (nextTick < ticks.size() && ticks[nextTick].time <= u) {
        pointerKick = look.kickDeg;
        sound("wheel-peg", ticks[nextTick].pitch);
        ++nextTick;
      }
      if (u >= spin.length + look.stopBeatS) {
        stage = Stage::stopped;
        stopShown = t;
        sound("wheel-stop");
        sound(saved ? "wheel-win" : "wheel-lose");
        if (saved) burst();
      }
    }
    if (stage == Stage::stopped && t - stopShown >= (saved ? look.outSavedS : look.outBustedS)) {
      stage = Stage::out;
      outStart = t;
    }
    if (stage == Stage::out && t - outStart >= look.riseS) {
      // The stage changes before the hook is called, so collect comes once a show. The scene is
      // only hidden here; sync() removes it later.
      stage = Stage::done;
      if (root) root->visible = false;
      if (hooks.collect) hooks.collect();
    }
    // Exponential, so the pointer settles alike at any frame rate: the kick halves about every
    // 0.05 s.
    pointerKick *= std::exp(-dt * 14);
    for (Particle& p : particles) {
      p.age += static_cast<float>(dt);
      p.x += p.vx * static_cast<float>(dt);
      p.y += p.vy * static_cast<float>(dt);
      // Gravity, with y growing downwards. A coin thrown up at 500 px a second tops out after 500
      // / 420 = 1.19 s, within its life of 1.6 s.
      p.vy += 420 * static_cast<float>(dt);
    }
    particles.erase(std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.life; }),
                    particles.end());
  }

  // A save's sparkles and fountain of coins from the wheel's centre.
  void burst() {
    const render::Point c = centre();
    for (int i = 0; i < look.sparkles; ++i) {
      // Any direction at 120 to 360 px a second, with 120 more upwards added below so the burst
      // lifts before it falls.
      const double a = frand(0, 2 * kPi), s = frand(120, 360);
      particles.push_back({c.x, c.y, static_cast<float>(std::cos(a) * s), static_cast<float>(std::sin(a) * s - 120),
                           static_cast<float>(frand(0.6, 1.2)), 0, static_cast<float>(frand(2, 4.5)), colour("--bulb"), false});
    }
    for (int i = 0; i < look.fountain; ++i)
      particles.push_back({c.x, c.y - radius() * 0.2f, static_cast<float>(frand(-160, 160)), static_cast<float>(frand(-620, -380)),
                           1.6f, 0, 9, colour("--gold"), true});
  }

  // ---- Drawing ---------------------------------------------------------------

  void draw() {
    // Repaints from t and the stage each frame. The purse's coins are the exception: their landing
    // sounds and lasting sprites are made here, so they need draw() and not just step().
    if (!root || stage == Stage::idle || stage == Stage::done) return;
    const render::Rect v = view();
    const render::Point c = centre();
    const float r = radius();
    const bool still = calm();
    const double beamAt = line.beamAt, dropAt = line.dropAt, landAt = line.landAt;
    // Stays 0 until the way out, then reaches 1 just as step() ends the show, both using riseS.
    const double outU = stage == Stage::out ? clamp01((t - outStart) / look.riseS) : 0;

    // The dark.
    dark->clear();
    dark->rect(v.x, v.y, v.width, v.height).fill(0x000000, static_cast<float>(look.dark * clamp01(t / look.darkS)));

    // The beam with its rays and motes: open, then fading to a rest; a bust shuts it off.
    double light = clamp01((t - beamAt) / look.beamS);
    // This factor goes from 1 down to lightRest once the beam is open. With a rest of 0.4 it is
    // 0.7 halfway through the fade.
    light *= 1 - (1 - look.lightRest) * clamp01((t - beamAt - look.beamS) / look.lightFadeS);
    if (stage == Stage::out && !saved) light *= 1 - outU;
    beam->clear();
    motes->clear();
    if (light > 0) {
      // No clamp is needed here, as easeOut() holds its input to 0..1.
      const float open = static_cast<float>(easeOut((t - beamAt) / look.beamS, 3));
      const float top = r * 0.35f * open, bottom = (r + 40) * open;
      beam->poly({c.x - top, v.y, c.x + top, v.y, c.x + bottom, c.y + r, c.x - bottom, c.y + r})
          .fill(render::FillStyle::linear(0, v.y, 0, c.y + r,
                                          {{0, colour("--bulb"), 0.55f * static_cast<float>(light)},
                                           {1, colour("--gold"), 0.12f * static_cast<float>(light)}}));
      const int rays = look.rays;
      for (int i = 0; i < rays; ++i) {
        const double side = i % 2 ? 1 : -1;
        // Rays come in left and right pairs, and i / 2 is a whole-number division giving the pair.
        // Six rays make pairs 0, 1 and 2, at the least angle, the middle and the greatest. The max
        // keeps a single pair from dividing by zero.
        const double spread = look.rayMinDeg + (look.rayMaxDeg - look.rayMinDeg) * (i / 2) / std::max(1, rays / 2 - 1);
        const double sway = still ? 0 : 0.6 * std::sin(t * 0.7 + i);
        const float a = static_cast<float>((side * spread + sway) * kPi / 180);
        const float len = (c.y + r - v.y) * 1.1f;
        const float x1 = c.x + std::sin(a) * len, y1 = v.y + std::cos(a) * len;
        beam->poly({c.x - 3, v.y, c.x + 3, v.y, x1 + 14 * open, y1, x1 - 14 * open, y1}).fill(colour("--bulb"), 0.12f * static_cast<float>(light));
      }
      for (const Mote& m : moteList) {
        const float rise = still ? 0 : static_cast<float>(std::fmod(t * m.speed, 1.0));
        // The height wraps to stay within the beam: a start of 0.7 plus a rise of 0.5 makes 1.2,
        // drawn at 0.2 from the bottom.
        const float yy = c.y + r - (m.y + rise - (m.y + rise > 1 ? 1 : 0)) * (c.y + r - v.y);
        const float xx = c.x + m.x * bottom * 0.8f * (yy - v.y) / std::max(1.0f, c.y + r - v.y) +
                         (still ? 0 : 4 * std::sin(static_cast<float>(t) + m.phase));
        motes->circle(xx, yy, m.size).fill(colour("--bulb"), 0.6f * static_cast<float>(light));
      }
    }

    // The wheel: down the beam, rocking, a sink on landing; out it rises or drops.
    const double drop = clamp01((t - dropAt) / look.dropS);
    // At drop 0 the centre is r + 40 above the view's top edge, so the whole wheel starts out of
    // sight; at 1 it is exactly at c.y.
    float y = c.y - static_cast<float>((1 - easeInOut(drop)) * (c.y - v.y + r + 40));
    float tilt = 0;
    if (!still) {
      // Three half swings that shrink to nothing as the drop ends, so the wheel hangs straight
      // when it lands.
      tilt = static_cast<float>(look.rockDeg * std::sin(drop * kPi * 3) * (1 - drop));
      const double spring = (t - landAt) / look.springS;
      // Zero at both ends of the spring, so the sink begins and ends without a jump.
      if (spring >= 0 && spring < 1) y += static_cast<float>(look.sinkPx * std::sin(spring * kPi) * (1 - spring));
    }
    // A save rises the way it came. A bust falls with growing speed until the wheel's top is 40 px
    // below the view.
    if (stage == Stage::out) y += saved ? -static_cast<float>(easeInOut(outU) * (c.y - v.y + r + 40))
                                       : static_cast<float>(outU * outU * (v.y + v.height - c.y + r + 40));
    wheelNode->visible = t >= dropAt;
    wheelNode->x = c.x;
    wheelNode->y = y;
    wheelNode->rotation = tilt * kPi / 180;
    // The spin goes on the face and the tilt on its parent, so the rocking never disturbs the
    // angle the pointer reads.
    face->rotation = static_cast<float>(rotation * kPi / 180);

    // The coins from the purse onto the lucky wedges, each landing a step higher.
    flying->removeChildren();
    const double coinsAt = line.coinsAt;
    const float w = 360.0f / wheel.wedges;
    const std::optional<render::Rect> purse = hooks.mark ? hooks.mark("coins") : std::nullopt;
    const render::Point from = purse ? render::Point{purse->x + purse->width / 2, purse->y + purse->height / 2}
                                     : render::Point{c.x, v.y + v.height - 70};
    // Counts lucky wedges only, giving each coin its turn to launch.
    int k = 0;
    for (int i = 0; i < wheel.wedges; ++i) {
      if (!lucky[static_cast<std::size_t>(i)]) continue;
      const double launch = coinsAt + k * look.coinGapS;
      const double u = (t - launch) / look.coinAirS;
      const render::Point spot = polar((i + 0.5f) * w, r * kIconAt);
      if (u >= 1) {
        // A coin lands once and rides the wheel's face from then on.
        if (k >= coinsLanded) {
          // Coins launch in order and fly equally long, so they land in order and a plain count
          // tells which are down. A long frame can land several.
          coinsLanded = k + 1;
          sound("coin-plop", 1 + look.coinStep * k);
          auto coin = coinsOnWheel->make<render::Sprite>(hooks.picture ? hooks.picture("ui-coin") : nullptr);
          coin->anchorX = coin->anchorY = 0.5f;
          const float size = iconSize(r, wheel.wedges);
          coin->setSize(size, size);
          coin->x = spot.x;
          coin->y = spot.y;
        }
      } else if (u > 0) {
        const float ease = static_cast<float>(easeOut(u, 2));
        // Flying coins belong to root, so the wheel's place is added; y follows the sink on
        // landing. No rotation is needed, as the wheel doesn't turn before the last coin is due.
        const render::Point to{c.x + spot.x, y + spot.y};
        auto coin = flying->make<render::Sprite>(hooks.picture ? hooks.picture("ui-coin") : nullptr);
        coin->anchorX = coin->anchorY = 0.5f;
        coin->setSize(22, 22);
        coin->x = from.x + (to.x - from.x) * ease;
        // The arc is zero at launch and at landing, so the coin meets its spot exactly.
        coin->y = from.y + (to.y - from.y) * ease - static_cast<float>(look.coinArcPx * std::sin(u * kPi));
      }
      ++k;
    }
    // A save sends the coins to the spin button.
    if (stage == Stage::out && saved) {
      coinsOnWheel->visible = false;
      const std::optional<render::Rect> button = hooks.mark ? hooks.mark("coach-spin") : std::nullopt;
      const render::Point to = button ? render::Point{button->x + button->width / 2, button->y + button->height / 2}
                                      : render::Point{c.x, v.y + v.height - 90};
      const double u = clamp01((t - outStart) / look.coinsHomeS);
      // The coins on the face are hidden and up to 12 loose ones fly instead, from a ring at half
      // the radius; 5 of them start 72 degrees apart.
      for (int i = 0; i < std::min(wheel.lucky, 12); ++i) {
        auto coin = flying->make<render::Sprite>(hooks.picture ? hooks.picture("ui-coin") : nullptr);
        coin->anchorX = coin->anchorY = 0.5f;
        coin->setSize(20, 20);
        const render::Point spot = polar(i * 360.0f / std::max(1, std::min(wheel.lucky, 12)), r * 0.5f);
        const float e = static_cast<float>(easeInOut(u));
        coin->x = c.x + spot.x + (to.x - c.x - spot.x) * e;
        coin->y = c.y + spot.y + (to.y - c.y - spot.y) * e;
        coin->alpha = static_cast<float>(1 - u * 0.3);
      }
    } else {
      coinsOnWheel->visible = true;
    }

    // Round the landed wedge the others are shaded; it flashes three times.
    shade->clear();
    if ((stage == Stage::stopped || stage == Stage::out) && wheel.landed) {
      const int landed = *wheel.landed;
      const float shadeA = static_cast<float>(saved ? look.shadeSaved : look.shadeBusted);
      for (int i = 0; i < wheel.wedges; ++i) {
        const bool mine = i == landed;
        const double since = t - stopShown;
        // Lit from 0 to 0.1 s, 0.2 to 0.3 and 0.4 to 0.5, then dark for good.
        const bool lit = mine && since < 0.6 && std::fmod(since, 0.2) < 0.1;
        if (!mine || lit) {
          std::vector<float> pts{0, 0};
          // The shade doesn't turn with the face, so the wheel's rotation is added to match the
          // wedges.
          const float start = static_cast<float>(i * w + rotation);
          for (int s = 0; s <= 8; ++s) {
            const render::Point p = polar(start + w * s / 8, r);
            pts.push_back(p.x);
            pts.push_back(p.y);
          }
          shade->poly(pts).fill(lit ? 0xffffff : 0x000000, lit ? 0.55f : shadeA);
        }
      }
    }

    // The red spring pointer at the top, kicked by every peg.
    pointer->clear();
    pointer->visible = wheelNode->visible;
    {
      const float px = c.x, py = y - r - 20;
      // The minus sends the tip to the right, the way the clockwise wheel pushes it: a kick of 20
      // degrees moves it 36 * sin(20) = 12 px.
      const float a = static_cast<float>(-pointerKick * kPi / 180);
      auto rot = [&](float x, float yy) {
        return render::Point{px + x * std::cos(a) - yy * std::sin(a), py + x * std::sin(a) + yy * std::cos(a)};
      };
      for (int i = 0; i < 4; ++i)
        pointer->moveTo(px - 7, py - 8 - i * 5.0f).lineTo(px + 7, py - 10.5f - i * 5.0f).stroke({2.5f, colour("--frame-gold-dark"), 1});
      const render::Point p0 = rot(-11, 0), p1 = rot(11, 0), tip = rot(0, 36);
      pointer->poly({p0.x, p0.y, p1.x, p1.y, tip.x, tip.y}).fill(colour("--art-red"));
      pointer->poly({p0.x, p0.y, p1.x, p1.y, tip.x, tip.y}).stroke({2.5f, colour("--ink"), 1});
      pointer->circle(px, py, 7).fill(colour("--cabinet-trim"));
      pointer->circle(px, py, 7).stroke({2, colour("--ink"), 1});
    }

    // The words above and under the wheel; the prompt while it waits; the headline.
    const bool landedIn = t >= landAt;
    // Fades in over 0.3 s from the landing, and out with the wheel.
    const float wordsA = static_cast<float>(clamp01((t - landAt) / 0.3)) * (stage == Stage::out ? static_cast<float>(1 - outU) : 1);
    kicker->x = line1->x = line2->x = odds->x = terms->x = prompt->x = headline->x = c.x;
    kicker->y = c.y - r - 96;
    line1->y = c.y - r - 72;
    line2->y = c.y - r - 42;
    odds->y = c.y + r + 34;
    terms->y = c.y + r + 60;
    prompt->y = c.y + r + 108;
    for (auto& n : {kicker, line1, line2, odds, terms}) {
      n->visible = landedIn;
      n->alpha = wordsA;
    }
    // Gone from the press on, while the answer is awaited. A run that already holds its landed
    // wedge never shows it, as step() passes through waiting within one call.
    prompt->visible = stage == Stage::waiting && !spinAsked;
    prompt->alpha = still ? 1 : static_cast<float>(0.65 + 0.35 * std::sin(t * 5));
    const bool headed = stage == Stage::stopped || stage == Stage::out;
    headline->visible = plate->visible = headed;
    plate->clear();
    if (headed) {
      headline->setText(saved ? "SECOND CHANCE!" : "BUSTED");
      render::TextStyle st = headline->style();
      st.fill = saved ? colour("--gold") : colour("--danger");
      headline->setStyle(st);
      headline->y = c.y + r + 92;
      // The headline shrinks from 2.2 to 1 in 0.18 s. Halfway it is at 2.2 - 1.2 * 0.75 = 1.3 and
      // already fully opaque.
      const double slam = clamp01((t - stopShown) / 0.18);
      const float s = still ? 1 : static_cast<float>(2.2 - 1.2 * easeOut(slam, 2));
      headline->scaleX = headline->scaleY = s;
      headline->alpha = static_cast<float>(std::min(1.0, slam * 2)) * static_cast<float>(1 - outU);
      if (saved) {
        plate->roundRect(c.x - 160 * s, headline->y - 30 * s, 320 * s, 60 * s, 14 * s).fill(colour("--plaque"), 0.95f);
        plate->roundRect(c.x - 160 * s, headline->y - 30 * s, 320 * s, 60 * s, 14 * s).stroke({4, colour("--gold"), 1});
        plate->alpha = headline->alpha;
      }
    }

    // Sparkles, the fountain of coins, and a save's white flash (none when calm).
    sparks->clear();
    for (const Particle& p : particles) {
      // Stays above 0, because step() has removed every particle whose age reached its life.
      const float a = 1 - p.age / p.life;
      if (p.coin) {
        sparks->circle(p.x, p.y, p.size).fill(colour("--gold-deep"), a);
        sparks->circle(p.x, p.y, p.size * 0.7f).fill(colour("--gold"), a);
      } else {
        sparks->circle(p.x, p.y, p.size).fill(p.colour, a);
      }
    }
    flash->clear();
    if (saved && stage == Stage::stopped && !still) {
      const double since = t - stopShown;
      if (since < 0.3) flash->rect(v.x, v.y, v.width, v.height).fill(0xffffff, static_cast<float>(0.7 * (1 - since / 0.3)));
    }

    // Slower than a turn a second, the scene closes in on the pointer.
    float zoom = 1;
    if (stage == Stage::spinning && !still) {
      const double u = t - spinStart, dt = 1.0 / 60;
      // Speed is measured over the next sixtieth of a second, and taken as a size because a
      // tease's fall back turns the other way.
      const double speed = std::abs(wheelRotation(spin, u + dt, timings) - wheelRotation(spin, u, timings)) / dt;
      // The windS test keeps the slow wind-back from counting as the finish. Zoom is 1 at 360
      // degrees a second and closeIn at rest, so nothing jumps: with closeIn 1.2, a speed of 90
      // gives 1.15.
      if (u > timings.windS && speed < 360) zoom = static_cast<float>(1 + (look.closeIn - 1) * (1 - speed / 360));
    } else if (stage == Stage::stopped && !still) {
      // Starts from closeIn, where the standing wheel left it, and eases out over half a second.
      zoom = static_cast<float>(1 + (look.closeIn - 1) * std::max(0.0, 1 - (t - stopShown) / 0.5));
    }
    // Pivot and position are the same point, the wheel's top, so it stays put while the rest
    // scales, and at zoom 1 scene and layer coordinates agree.
    root->pivotX = c.x;
    root->pivotY = c.y - r;
    root->x = c.x;
    root->y = c.y - r;
    root->scaleX = root->scaleY = zoom;
  }
};

WheelView::WheelView(render::Node& fx, WheelHooks hooks) : impl_(std::make_unique<Impl>(fx, std::move(hooks))) {}

// The layer holds the scene too, so without this the nodes and their tap handler would outlive the
// Impl they point to.
WheelView::~WheelView() { impl_->teardown(); }

// Can be called again with an unchanged run: a show starts only from idle, and a landed wedge is
// taken only once. While revealing is true the start is put off to a later call.
void WheelView::sync(const rules::Run& run, bool revealing) {
  Impl& m = *impl_;
  const bool wanted = run.phase == "wheel" && run.wheel.has_value();
  if (!wanted) {
    if (m.stage != Stage::idle) {
      m.teardown();
      m.stage = Stage::idle;
    }
    return;
  }
  if (m.stage == Stage::idle && !revealing) m.start(*run.wheel);
  if (m.stage == Stage::idle) return;
  const bool newlyLanded = run.wheel->landed && !m.wheel.landed;
  if (!newlyLanded) return;
  m.wheel.landed = ((*run.wheel->landed % m.wheel.wedges) + m.wheel.wedges) % m.wheel.wedges;
  // A landed wedge that comes during the opening is just stored above; step() begins the spin when
  // the coins are down.
  if (m.stage == Stage::waiting) m.beginSpin(*m.wheel.landed);
}

// Advances before drawing, so the picture matches the new time. The result tells whether the show
// is still running, and turns false on the frame that ends it.
bool WheelView::frame(double dt) {
  Impl& m = *impl_;
  if (m.stage == Stage::idle || m.stage == Stage::done) return false;
  m.step(dt);
  m.draw();
  return m.stage != Stage::done;
}

// True means the show was up and took the press, even when pressed() had no use for it.
bool WheelView::press() {
  Impl& m = *impl_;
  if (m.stage == Stage::idle || m.stage == Stage::done) return false;
  m.pressed();
  return true;
}

bool WheelView::showing() const { return impl_->stage != Stage::idle && impl_->stage != Stage::done; }

std::string WheelView::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"stage\":" + platform::jsonString(stageName(m.stage));
  out += ",\"wedges\":" + std::to_string(m.wheel.wedges) + ",\"lucky\":" + std::to_string(m.wheel.lucky);
  out += ",\"landed\":" + (m.wheel.landed ? std::to_string(*m.wheel.landed) : std::string("null"));
  // Read from the actual rotation rather than from landed, so the two can be compared once the
  // wheel rests; -1 stands for a wheel without wedges.
  out += ",\"underPointer\":" + std::to_string(m.wheel.wedges > 0 ? wedgeUnderPointer(m.rotation, m.wheel.wedges) : -1);
  out += ",\"saved\":" + std::string(m.saved ? "true" : "false");
  out += ",\"time\":" + std::to_string(m.t) + "}";
  return out;
}

}  // namespace jamboree::view
