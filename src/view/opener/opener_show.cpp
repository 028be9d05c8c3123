/*
 * Plays the opening of one box as a machine of stages, from the fall through the taps and the
 * burst to the cards and the way out. Construction builds the nodes; after that frame drives the
 * picture, while pointer and key tap the box, hurry the cards or press a button. Two clocks run: t
 * starts over with each stage, and ct starts at the burst and carries the cards' schedule to the
 * end. Takes reach the owner through the hooks, except the last one, which the owner reads from
 * the outcome once the show has ended.
 */
#include "view/opener/opener_show.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "decl/css/tokens.hpp"
#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "view/render/events.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::view::opener {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180;

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

float clamp01(double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); }
// Fast at first, slow at the end: p = 0.5 is already 0.875 of the way.
float easeOut(float p) { return 1 - (1 - p) * (1 - p) * (1 - p); }
// Slow at both ends and even about the middle: 0.25 gives 0.0625 and 0.5 gives 0.5.
float easeInOut(float p) { return p < 0.5f ? 4 * p * p * p : 1 - std::pow(-2 * p + 2, 3.f) / 2; }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

render::TextStyle headline(float size, std::uint32_t fill) {
  render::TextStyle st;
  st.fontFamily = "Bungee, Impact, sans-serif";
  st.fontSize = size;
  st.fill = fill;
  st.stroke = colour("--ink");
  // A sixth of the size, but at least 3: size 12 gets 3 rather than 2, size 24 gets 4.
  st.strokeWidth = std::max(3.f, size / 6);
  st.padding = 4;
  return st;
}

render::TextStyle body(float size, std::uint32_t fill, int weight = 700) {
  render::TextStyle st;
  st.fontSize = size;
  st.fontWeight = weight;
  st.fill = fill;
  return st;
}

std::shared_ptr<render::Text> text(render::Node& parent, const std::string& s, const render::TextStyle& st, float ax = 0.5f,
                                   float ay = 0.5f) {
  auto t = std::make_shared<render::Text>(s, st);
  t->anchorX = ax;
  t->anchorY = ay;
  parent.addChild(t);
  return t;
}

// The sounds of each box.
struct BoxSounds {
  std::string fall, land, chime, last, hold, burst;
};
BoxSounds soundsOf(const std::string& box) {
  if (box == "potion") return {"potion-fall", "potion-land", "potion-swig", "potion-swig-last", "potion-cork", "potion-burst"};
  if (box == "safe") return {"safe-fall", "safe-land", "safe-chime", "safe-spin-last", "safe-bolts", "safe-burst"};
  if (box == "strongbox")
    return {"strongbox-fall", "strongbox-land", "strongbox-chime", "strongbox-tap-last", "strongbox-hold", "strongbox-burst"};
  // The fallback too: a box name that matches none of the above sounds like a saddlebag.
  return {"saddlebag-fall", "saddlebag-land", "saddlebag-chime", "saddlebag-tap-last", "saddlebag-hold", "saddlebag-burst"};
}

// Entered in this order, with none left out and no way back. The names from stageName go into the
// state's JSON.
enum class Stage { in, wait, hold, prizes, collect, out, ended };
const char* stageName(Stage s) {
  switch (s) {
    case Stage::in: return "in";
    case Stage::wait: return "wait";
    case Stage::hold: return "hold";
    case Stage::prizes: return "prizes";
    case Stage::collect: return "collect";
    case Stage::out: return "out";
    case Stage::ended: return "ended";
  }
  return "";
}

// Velocities are in pixels per second and gravity in pixels per second squared, with y growing
// downwards. grow is the scale gained per second, life and age are seconds.
struct Particle {
  std::shared_ptr<render::Graphics> g;
  float vx = 0, vy = 0, gravity = 0, spin = 0, grow = 0;
  double life = 0, age = 0;
};

// The times ending in At are read on the ct clock, and -1 means not scheduled. placeCard works out
// the position afresh from them on each call; only faceUp and taken are remembered.
struct Card {
  std::shared_ptr<render::Node> node;
  std::shared_ptr<render::Node> back, front;
  std::shared_ptr<render::Graphics> outline;
  CardSpot spot;
  double flyAt = 0, turnAt = -1, dropAt = -1;
  double climaxAt = -1;  // when it comes forward
  bool faceUp = false, taken = false;
};

// The box's numbers from its sheet, read once when its show is built (the
// show reads them every frame).
struct BoxNumbers {
  // In: the dark, the fall and the landing.
  double dark, darkIn, fallAfter, boxW, fallFrom, fall, boxY, landSquash, landJolt, landZoom, landDust, landStars,
      hitStop, settle;
  // Wait: the taps, one value per tap in each list (the last one past its end).
  double taps, tapGap;
  std::vector<double> tapSquash, tapRock, tapJolt, tapSparks, tapLight, tapPitch, rattle;
  // Hold and burst.
  double rumble, rumbleStill, flash, flashS, burstSparks, boxDim;
  // The cards.
  double cardW, cardGap, cardEdge, flyAfter, fly, flyGap, flyArc, fanY, fanTurn, fanDrop, turnGap, turn, climaxY,
      climaxScale, climaxIn, climaxShow, climaxOut, climaxGap, revealPitch;
  // Collect and out.
  double buttonAfter, drop, dropGap, black, lift;
};

// The sheet throws on a missing name, so that shows up when the show is built and not halfway
// through it. BoxNumbers has no default values, so a number added there must be read here too.
BoxNumbers readNumbers(const OpenerSheet& sheet, const std::string& box) {
  auto one = [&](std::string_view name) { return sheet.number(name, box); };
  auto list = [&](std::string_view name) { return sheet.list(name, box); };
  BoxNumbers n;
  n.dark = one("--dark");
  n.darkIn = one("--dark-in");
  n.fallAfter = one("--fall-after");
  n.boxW = one("--box-w");
  n.fallFrom = one("--fall-from");
  n.fall = one("--fall");
  n.boxY = one("--box-y");
  n.landSquash = one("--land-squash");
  n.landJolt = one("--land-jolt");
  n.landZoom = one("--land-zoom");
  n.landDust = one("--land-dust");
  n.landStars = one("--land-stars");
  n.hitStop = one("--hit-stop");
  n.settle = one("--settle");
  n.taps = one("--taps");
  n.tapGap = one("--tap-gap");
  n.tapSquash = list("--tap-squash");
  n.tapRock = list("--tap-rock");
  n.tapJolt = list("--tap-jolt");
  n.tapSparks = list("--tap-sparks");
  n.tapLight = list("--tap-light");
  n.tapPitch = list("--tap-pitch");
  n.rattle = list("--rattle");
  n.rumble = one("--rumble");
  n.rumbleStill = one("--rumble-still");
  n.flash = one("--flash");
  n.flashS = one("--flash-s");
  n.burstSparks = one("--burst-sparks");
  n.boxDim = one("--box-dim");
  n.cardW = one("--card-w");
  n.cardGap = one("--card-gap");
  n.cardEdge = one("--card-edge");
  n.flyAfter = one("--fly-after");
  n.fly = one("--fly");
  n.flyGap = one("--fly-gap");
  n.flyArc = one("--fly-arc");
  n.fanY = one("--fan-y");
  n.fanTurn = one("--fan-turn");
  n.fanDrop = one("--fan-drop");
  n.turnGap = one("--turn-gap");
  n.turn = one("--turn");
  n.climaxY = one("--climax-y");
  n.climaxScale = one("--climax-scale");
  n.climaxIn = one("--climax-in");
  n.climaxShow = one("--climax-show");
  n.climaxOut = one("--climax-out");
  n.climaxGap = one("--climax-gap");
  n.revealPitch = one("--reveal-pitch");
  n.buttonAfter = one("--button-after");
  n.drop = one("--drop");
  n.dropGap = one("--drop-gap");
  n.black = one("--black");
  n.lift = one("--lift");
  return n;
}

}  // namespace

struct OpenerShow::Impl {
  Opening o;
  BoxNumbers num;
  ShowHooks hooks;
  ShowScreen screen;
  bool calm;
  BoxSounds sounds;
  // The seed is fixed, so each show starts from the same random sequence.
  std::mt19937 rng{0x5eed};  // the show's own randomness (never the run's)

  render::Node& layer;
  std::shared_ptr<render::Node> root, under, shake, cardLayer, fxLayer, buttons, help;
  std::shared_ptr<render::Graphics> dark, light, ring, flash, black, buttonPlate, leavePlate;
  std::shared_ptr<render::Sprite> box;
  std::shared_ptr<render::Text> prompt, buttonText, leaveText;
  std::vector<Card> cards;
  std::vector<Particle> particles;

  Stage stage = Stage::in;
  double t = 0;        // seconds in the stage
  double ct = 0;       // seconds since the burst: the cards' own clock
  double freeze = 0;   // hit-stop left
  // Measured on t within the wait stage; -1 means the box has not been tapped yet.
  double lastTap = -1;
  int taps = 0;
  bool landed = false;
  // Impulses: landing, taps and the burst set them, and animate lets them die away. rockSpeed is
  // the exception, being the rate of the swing and not its size.
  float squash = 0, rock = 0, rockSpeed = 18, jolt = 0, zoom = 0, lightLevel = 0, flashLevel = 0;
  double rattleClock = 0, ringAge = -1;
  double collectAt = 0, outEnd = 0;
  FaceUpOrder order;
  std::optional<int> picked;
  int cursor = -1;  // keys: a card, or cards.size() for the button, +1 for the leave button
  int taken = 0;
  std::optional<int> lastTake;
  std::string helpKey;

  float boxW() const { return static_cast<float>(num.boxW); }
  float boxX() const { return screen.width / 2; }
  float boxCentreY() const { return static_cast<float>(num.boxY) * screen.height; }
  // A tap's value of a list (the last one past its end).
  static double nth(const std::vector<double>& list, int i) {
    // With three values, tap 0 reads the first and tap 5 the third; a negative index reads the
    // first. The list must hold at least one value, or size() - 1 wraps round.
    return list[std::min(static_cast<std::size_t>(std::max(0, i)), list.size() - 1)];
  }
  void play(const std::string& id, double pitch = 1, double delay = 0) const {
    if (hooks.play) hooks.play(id, pitch, delay);
  }
  float rand01() { return std::uniform_real_distribution<float>(0, 1)(rng); }

  // num and sounds read o.box, not op, which has been moved from by then. Members are initialised
  // in declaration order, so o must stay declared ahead of both.
  Impl(render::Node& l, Opening op, const OpenerSheet& s, ShowHooks h, ShowScreen sc, bool c)
      : o(std::move(op)), num(readNumbers(s, o.box)), hooks(std::move(h)), screen(sc), calm(c), sounds(soundsOf(o.box)), layer(l) {}

  // ------------------------------------------------------------ building
  void build() {
    root = std::make_shared<render::Node>();
    root->label = "opener";
    root->eventMode = render::EventMode::statik;
    // The root takes presses anywhere on screen, and the handler stops them there, so a tap during
    // a show does not travel on to other nodes.
    root->hitArea.kind = render::HitArea::Kind::everywhere;
    root->on("pointerdown", [this](render::InputEvent& e) {
      const render::Point p = e.local(*root);
      pointer(p.x, p.y);
      e.stopPropagation();
    });
    layer.addChild(root);
    // The dark, the flash and the black cover the visible rectangle, which need not start at 0 or
    // match the width and height used for the layout.
    const render::Rect v = screen.visible;
    dark = root->make<render::Graphics>();
    dark->rect(v.x, v.y, v.width, v.height).fill(colour("--ink"));
    dark->alpha = o.darkOnEntry ? static_cast<float>(num.dark) : 0;
    // Made between the dark and the shaken part: what the owner adds here lies over the dark and
    // behind the box, and stays still when the screen jolts.
    under = root->make<render::Node>();
    shake = root->make<render::Node>();
    light = shake->make<render::Graphics>();
    ring = shake->make<render::Graphics>();
    box = shake->make<render::Sprite>(hooks.picture ? hooks.picture("box-" + o.box) : nullptr);
    // Anchored at the middle of its bottom edge, so the box squashes against the ground and rocks
    // about its foot.
    box->anchorX = 0.5f;
    box->anchorY = 1;
    box->visible = false;
    prompt = text(*shake, "TAP TO OPEN", headline(22, colour("--gold")));
    prompt->visible = false;
    fxLayer = shake->make<render::Node>();
    cardLayer = shake->make<render::Node>();
    // Needed for the zIndex that placeCard sets, which lifts a climax card above its neighbours.
    cardLayer->sortableChildren = true;
    buttons = root->make<render::Node>();
    buttons->visible = false;
    buttonPlate = buttons->make<render::Graphics>();
    buttonText = text(*buttons, "", headline(20, colour("--ink")));
    buttonText->setStyle([] {
      auto st = headline(20, colour("--ink"));
      st.strokeWidth = 0;
      return st;
    }());
    leavePlate = buttons->make<render::Graphics>();
    leaveText = text(*buttons, o.leave.value_or(""), headline(16, colour("--parchment")));
    help = root->make<render::Node>();
    help->visible = false;
    flash = root->make<render::Graphics>();
    flash->rect(v.x, v.y, v.width, v.height).fill(0xffffff);
    flash->alpha = 0;
    black = root->make<render::Graphics>();
    black->rect(v.x, v.y, v.width, v.height).fill(0x000000);
    black->alpha = 0;

    const float W = screen.width;
    FanSpec spec;
    spec.cardW = static_cast<float>(num.cardW);
    spec.cardH = spec.cardW * 1.4f;
    spec.gap = static_cast<float>(num.cardGap);
    spec.edge = static_cast<float>(num.cardEdge);
    spec.centreY = static_cast<float>(num.fanY);
    spec.turnDeg = static_cast<float>(num.fanTurn);
    spec.dropPx = static_cast<float>(num.fanDrop);
    const auto spots = fanLayout(static_cast<int>(o.prizes.size()), W, screen.height, spec);
    for (std::size_t i = 0; i < o.prizes.size(); ++i) cards.push_back(makeCard(o.prizes[i], spots[i], spec));
    order = faceUpOrder(o.prizes, o.together);
  }

  float cardW() const { return static_cast<float>(num.cardW); }
  float cardH() const { return cardW() * 1.4f; }

  // Draws everything about the card's centre, so that scaling x in placeCard narrows it towards
  // its own middle. Back and face are both built now and only their visibility changes later.
  Card makeCard(const Prize& p, const CardSpot& spot, const FanSpec& spec) {
    Card c;
    c.spot = spot;
    c.node = cardLayer->make<render::Node>();
    c.node->visible = false;
    const float w = spec.cardW, h = spec.cardH;
    // The back: tooled leather with a gold star.
    auto back = c.node->make<render::Graphics>();
    back->roundRect(-w / 2, -h / 2, w, h, 10).fill(0x3b2316).stroke({3, colour("--frame-gold-dark"), 1, 0});
    back->roundRect(-w / 2 + 8, -h / 2 + 8, w - 16, h - 16, 6).stroke({1.5f, colour("--gold"), 0.55f});
    std::vector<float> star;
    for (int k = 0; k < 10; ++k) {
      // Ten corners, 36 degrees apart from the top, alternate between an outer radius of 24 and an
      // inner one of 10: the first is (0, -24), the second about (5.9, -8.1).
      const float r = k % 2 == 0 ? 24.f : 10.f, a = -kPi / 2 + k * kPi / 5;
      star.push_back(r * std::cos(a));
      star.push_back(r * std::sin(a));
    }
    back->poly(star).fill(colour("--gold")).stroke({2, colour("--ink")});
    c.back = back;
    // The face: parchment in the rarity's rim, the picture, the name and the tag.
    auto front = c.node->make<render::Node>();
    auto face = front->make<render::Graphics>();
    face->roundRect(-w / 2, -h / 2, w, h, 10).fill(colour("--parchment")).stroke({4, p.shine, 1, 0});
    face->roundRect(-w / 2 + 6, -h / 2 + 6, w - 12, h * 0.5f, 7).fill(p.shine, 0.28f);
    auto pic = front->make<render::Sprite>(hooks.picture ? hooks.picture(p.card.picture) : nullptr);
    pic->anchorX = pic->anchorY = 0.5f;
    pic->setSize(w * 0.56f, w * 0.56f);
    // The middle of the tinted panel, which starts 6 below the top edge and is half the card high:
    // for h = 140 that is -70 + 6 + 35 = -29.
    pic->y = -h / 2 + 6 + h * 0.25f;
    auto name = text(*front, content::upperCase(p.card.title.empty() ? p.card.name : p.card.title), [&] {
      auto st = body(14, colour("--ink"));
      st.fontFamily = "Bungee, Impact, sans-serif";
      st.fontWeight = 400;
      st.fontSize = 12;
      st.wordWrap = true;
      st.wordWrapWidth = w - 12;
      st.align = render::TextAlign::center;
      return st;
    }());
    name->y = h * 0.14f;
    auto tag = text(*front, p.card.tag, [&] {
      auto st = body(10, colour("--ink"));
      st.wordWrap = true;
      st.wordWrapWidth = w - 10;
      st.align = render::TextAlign::center;
      return st;
    }());
    tag->y = h / 2 - 16;
    tag->alpha = 0.75f;
    front->visible = false;
    c.front = front;
    c.outline = c.node->make<render::Graphics>();
    c.outline->roundRect(-w / 2 - 4, -h / 2 - 4, w + 8, h + 8, 13).stroke({9, colour("--gold"), 0.3f});
    c.outline->roundRect(-w / 2 - 2, -h / 2 - 2, w + 4, h + 4, 12).stroke({4, colour("--gold")});
    c.outline->visible = false;
    return c;
  }

  // ------------------------------------------------------------ particles
  void burst(float x, float y, int count, std::uint32_t c, float speed, float size, float gravity, double life) {
    for (int i = 0; i < count; ++i) {
      Particle p;
      p.g = fxLayer->make<render::Graphics>();
      const float s = size * (0.6f + 0.8f * rand01());
      p.g->circle(0, 0, s).fill(c);
      p.g->x = x;
      p.g->y = y;
      const float a = rand01() * 2 * kPi, v = speed * (0.35f + 0.65f * rand01());
      p.vx = std::cos(a) * v;
      p.vy = std::sin(a) * v - speed * 0.3f;
      p.gravity = gravity;
      p.life = life * (0.7 + 0.6 * rand01());
      particles.push_back(std::move(p));
    }
  }
  // Starts the stars spread over the box's width and throws them up at 220 to 340 against a
  // gravity of 620, so they climb about 39 to 93 pixels before falling back.
  void stars(float x, float y, int count) {
    for (int i = 0; i < count; ++i) {
      Particle p;
      p.g = fxLayer->make<render::Graphics>();
      std::vector<float> pts;
      for (int k = 0; k < 10; ++k) {
        const float r = k % 2 == 0 ? 9.f : 3.5f, a = -kPi / 2 + k * kPi / 5;
        pts.push_back(r * std::cos(a));
        pts.push_back(r * std::sin(a));
      }
      p.g->poly(pts).fill(colour("--gold")).stroke({1.5f, colour("--ink")});
      p.g->x = x + (rand01() - 0.5f) * boxW();
      p.g->y = y;
      p.vx = (rand01() - 0.5f) * 160;
      p.vy = -220 - 120 * rand01();
      p.gravity = 620;
      p.spin = (rand01() - 0.5f) * 10;
      p.life = 0.7;
      particles.push_back(std::move(p));
    }
  }
  void dust(float x, float y, int count) {
    for (int i = 0; i < count; ++i) {
      Particle p;
      p.g = fxLayer->make<render::Graphics>();
      p.g->circle(0, 0, 9 + 7 * rand01()).fill(0xb49a78, 0.7f);
      // Even puffs go left and odd ones right, each starting 0.3 to 0.45 box widths from the
      // middle and drifting further out.
      const float side = i % 2 == 0 ? -1.f : 1.f;
      p.g->x = x + side * boxW() * (0.3f + 0.15f * rand01());
      p.g->y = y - 4;
      p.vx = side * (90 + 90 * rand01());
      p.vy = -30 - 30 * rand01();
      p.grow = 1.4f;
      p.life = 0.6;
      particles.push_back(std::move(p));
    }
  }
  void stepParticles(double dt) {
    const float s = static_cast<float>(dt);
    for (auto& p : particles) {
      p.age += dt;
      // The velocity changes before the position, so gravity already counts in a particle's first
      // step.
      p.vy += p.gravity * s;
      p.g->x += p.vx * s;
      p.g->y += p.vy * s;
      p.g->rotation += p.spin * s;
      p.g->scaleX = p.g->scaleY = 1 + p.grow * static_cast<float>(p.age);
      p.g->alpha = clamp01(1 - p.age / p.life);
    }
    // Spent particles leave the stage at once.
    for (auto& p : particles)
      if (p.age >= p.life) p.g->removeFromParent();
    // Must come after the loop above: fxLayer holds the nodes as well, so erasing a particle alone
    // would leave its drawing on the stage.
    particles.erase(std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.life; }),
                    particles.end());
  }

  // ------------------------------------------------------------ stages
  void to(Stage s) {
    stage = s;
    // Stage timings are compared with t, so a stage must be entered through here and not by
    // setting stage alone.
    t = 0;
  }

  void land() {
    landed = true;
    squash = static_cast<float>(num.landSquash);
    // Calm leaves out the jolt and the zoom but keeps the squash, the dust and the stars.
    if (!calm) {
      jolt = static_cast<float>(num.landJolt);
      zoom = static_cast<float>(num.landZoom);
    }
    const float ground = boxCentreY() + boxW() / 2;
    dust(boxX(), ground, static_cast<int>(num.landDust));
    stars(boxX(), ground - boxW() * 0.5f, static_cast<int>(num.landStars));
    // Takes hold from the next frame. The current one still goes on to animate, so the picture
    // that stands still is the squashed box.
    freeze = num.hitStop;
    play(sounds.land);
  }

  void tapBox() {
    if (stage != Stage::wait) return;
    // A refused tap does not restart the gap. With a gap of 0.2 s, taps at 1.0, 1.1 and 1.25 count
    // as two: the second is too soon, the third is 0.25 after the first.
    if (lastTap >= 0 && t - lastTap < num.tapGap) return;
    lastTap = t;
    // i counts from 0 and picks this tap's entry in each list, while taps is already the number
    // made.
    const int i = taps++;
    squash = static_cast<float>(nth(num.tapSquash, i));
    if (!calm) {
      rock = static_cast<float>(nth(num.tapRock, i)) * kDeg;
      jolt = static_cast<float>(nth(num.tapJolt, i));
    }
    rattleClock = 0;
    burst(boxX(), boxCentreY() - boxW() * 0.1f, static_cast<int>(nth(num.tapSparks, i)), bestShine(), 260, 3, 500, 0.6);
    lightLevel = static_cast<float>(nth(num.tapLight, i));
    play(sounds.chime, nth(num.tapPitch, i));
    if (taps >= static_cast<int>(num.taps)) {
      play(sounds.last);
      prompt->visible = false;
      // The last tap still gives its own squash, sparks and chime above before the stage changes.
      to(Stage::hold);
      play(sounds.hold);
    }
  }

  // The highest rank wins, and the first of equals. There must be at least one prize, since
  // front() of an empty list is undefined.
  std::uint32_t bestShine() const {
    const Prize* best = &o.prizes.front();
    for (const auto& p : o.prizes)
      if (p.rank > best->rank) best = &p;
    return best->shine;
  }

  // Fires the burst and then fixes the cards' whole timetable in advance, counted from ct = 0.
  // frame and placeCard only compare the clock with it afterwards.
  void openUp() {
    // The burst: a hit-stop, a flash, a bloom of light, a shock ring and sparks.
    freeze = num.hitStop;
    flashLevel = static_cast<float>(num.flash);
    ringAge = 0;
    lightLevel = 1.4f;
    burst(boxX(), boxCentreY() - boxW() * 0.2f, static_cast<int>(num.burstSparks), bestShine(), 520, 3.5f, 380, 0.9);
    // taps - 1 is the index of the last tap, so the burst jolts as hard as that tap did.
    if (!calm) jolt = static_cast<float>(nth(num.tapJolt, taps - 1));
    play(sounds.burst);
    // The schedule of the cards.
    const double flyAfter = num.flyAfter, fly = num.fly, gap = num.flyGap;
    for (std::size_t i = 0; i < cards.size(); ++i) cards[i].flyAt = flyAfter + static_cast<double>(i) * gap;
    // When the last card reaches its place. Say the first flies at 0.3, the gap is 0.1 and the
    // flight 0.5: three cards leave at 0.3, 0.4 and 0.5, and the last lands at 1.0.
    const double landedAt = flyAfter + static_cast<double>(cards.size() - 1) * gap + fly;
    double end = landedAt;
    for (std::size_t k = 0; k < order.plain.size(); ++k) {
      // Plain cards turn together or one after another. Going on with landing at 1.0, a turn gap
      // of 0.2 and a turn of 0.4, two plain cards turn at 1.0 and 1.2, so end becomes 1.6.
      const double at = o.together ? landedAt : landedAt + static_cast<double>(k) * num.turnGap;
      cards[static_cast<std::size_t>(order.plain[k])].turnAt = at;
      end = std::max(end, at + num.turn);
    }
    // Climax cards follow one at a time, each after the one before has gone back. With 0.3 in, 0.4
    // turn, 0.8 show and 0.3 out, each takes 1.8: one starting at 1.6 turns at 1.9 and is done at
    // 3.4.
    const double each = num.climaxIn + num.turn + num.climaxShow + num.climaxOut;
    for (std::size_t k = 0; k < order.climax.size(); ++k) {
      Card& c = cards[static_cast<std::size_t>(order.climax[k])];
      c.climaxAt = end + static_cast<double>(k) * (each + num.climaxGap);
      c.turnAt = c.climaxAt + num.climaxIn;
    }
    if (!order.climax.empty()) end = cards[static_cast<std::size_t>(order.climax.back())].climaxAt + each;
    // The button comes after the last card of either kind has finished.
    collectAt = end + num.buttonAfter;
    ct = 0;
    to(Stage::prizes);
  }

  // A tap while the cards turn shows them all at once.
  void showAll() {
    for (auto& c : cards) {
      // Moves the start of a flight far enough back that it counts as over, so the card is on its
      // spot in the next frame.
      c.flyAt = std::min(c.flyAt, ct - num.fly);
      // Calls off the coming forward, and with it the extra sound, pause and sparks that placeCard
      // gives a climax card.
      c.climaxAt = -1;
      // Cards still waiting start to turn now. One whose turn has begun keeps its time, so it does
      // not turn twice.
      if (c.turnAt < 0 || c.turnAt > ct) c.turnAt = ct;
    }
    collectAt = ct + num.turn + num.buttonAfter;
  }

  // Computes the card's place from the clock, starting at its resting spot and laying the flight,
  // the climax and the drop over it in that order. Each step blends from what the one before left,
  // so a card taken early still falls from where it is shown.
  void placeCard(Card& c, int index) {
    const double fly = num.fly;
    const float mouthY = boxCentreY() - boxW() * 0.2f;
    float x = c.spot.x, y = c.spot.y, s = c.spot.scale, rot = c.spot.rotation;
    const double since = ct - c.flyAt;
    c.node->visible = since >= 0;
    if (since >= 0 && since < fly) {
      const float p = easeOut(clamp01(since / fly));
      x = lerp(boxX(), c.spot.x, p);
      // The arc lifts the card most at p = 0.5 and by nothing at either end, so it leaves the
      // box's mouth and meets its spot exactly.
      y = lerp(mouthY, c.spot.y, p) - static_cast<float>(num.flyArc) * std::sin(kPi * p);
      s = lerp(0.3f, c.spot.scale, p);
      // One full spin that runs out as the card arrives; cards with even and odd index spin
      // opposite ways.
      rot = lerp(0, c.spot.rotation, p) + (1 - p) * kPi * 2 * (index % 2 == 0 ? 1 : -1);
    }
    // Climax cards come forward, turn, are shown and go back.
    c.node->zIndex = index;
    if (c.climaxAt >= 0 && ct >= c.climaxAt) {
      // The turn is counted into the time in front. With 0.3 in, 0.8 show, 0.4 turn and 0.3 out, p
      // rises until 0.3, stays at 1 until 1.5 and is back to 0 at 1.8.
      const double in = num.climaxIn, show = num.climaxShow + num.turn, out = num.climaxOut;
      const double u = ct - c.climaxAt;
      float p = 0;
      if (u < in) p = easeInOut(clamp01(u / in));
      else if (u < in + show) p = 1;
      else p = 1 - easeInOut(clamp01((u - in - show) / out));
      const float cy = static_cast<float>(num.climaxY) * screen.height;
      x = lerp(x, screen.width / 2, p);
      y = lerp(y, cy, p);
      s = lerp(s, c.spot.scale * static_cast<float>(num.climaxScale), p);
      rot = lerp(rot, 0, p);
      if (p > 0) c.node->zIndex = 100;
    }
    // Taken cards drop into the bag (the box), untaken ones fade.
    float alpha = 1;
    if (c.dropAt >= 0 && ct >= c.dropAt) {
      const float p = clamp01((ct - c.dropAt) / num.drop);
      // Squared, so the card starts slowly and gathers speed; it fades by the same measure.
      const float q = p * p;
      x = lerp(x, boxX(), q);
      y = lerp(y, boxCentreY() + boxW() * 0.3f, q);
      s = lerp(s, 0.2f * c.spot.scale, q);
      alpha = 1 - q;
    }
    // Replaces the alpha for cards nobody took. Their fade is timed by the stage's own clock, as
    // they have no dropAt.
    if (stage == Stage::out && !c.taken) alpha = 1 - clamp01(t / num.drop);
    // The turn: the card narrows to an edge and opens on its face.
    float turn = 1;
    if (c.turnAt >= 0 && ct >= c.turnAt) {
      const float f = clamp01((ct - c.turnAt) / num.turn);
      // The width goes 1, 0, 1 as f goes 0, 0.5, 1, and the sides are swapped from 0.5 on, where
      // the card is only an edge. A long frame that jumps over the middle still swaps, because f
      // stays at 1.
      turn = std::fabs(std::cos(kPi * f));
      if (f >= 0.5f && !c.faceUp) {
        c.faceUp = true;
        const Prize& p = o.prizes[static_cast<std::size_t>(index)];
        // The pitch grows as a power of the rank and stops growing at rank 4: with a factor of
        // 1.1, rank 2 gives 1.21 and rank 4 or more about 1.46.
        play("opener-reveal", std::pow(num.revealPitch, std::min(p.rank, 4)));
        if (c.climaxAt >= 0) {
          play("prize-epic");
          freeze = num.hitStop;
          burst(x, y, 24, p.shine, 300, 3, 200, 0.7);
        }
      }
    }
    c.back->visible = !c.faceUp;
    c.front->visible = c.faceUp;
    c.outline->visible = picked == index && stage == Stage::collect;
    c.node->x = x;
    c.node->y = y;
    // Kept just above zero so that the node's transform can still be inverted at the middle of the
    // turn.
    c.node->scaleX = s * std::max(turn, 0.02f);
    c.node->scaleY = s;
    c.node->rotation = rot;
    c.node->alpha = alpha;
  }

  // ------------------------------------------------------------ collect
  void layoutButtons() {
    const float bw = 250, bh = 54;
    const float fanBottom = screen.height * static_cast<float>(num.fanY) +
                            (cardH() / 2 + static_cast<float>(num.fanDrop)) * (cards.empty() ? 1 : cards[0].spot.scale);
    // Sits 28 below the fan, unless that is too low. On a screen 800 high with a leave button it
    // goes no lower than 686, so the second button runs from 752 to 794.
    const float y = std::min(screen.height - bh - (o.leave ? 60.f : 16.f), fanBottom + 28);
    // While choosing with nothing picked the button is drawn dull, and a press on it ends in
    // takePicked, which does nothing.
    const bool live = !choosing(o) || picked.has_value();
    buttonPlate->clear();
    const bool focused = cursor == static_cast<int>(cards.size());
    if (focused) buttonPlate->roundRect(screen.width / 2 - bw / 2 - 5, y - 5, bw + 10, bh + 10, 16).stroke({3, colour("--parchment")});
    buttonPlate->roundRect(screen.width / 2 - bw / 2, y, bw, bh, 12)
        .fill(live ? colour("--gold") : 0x6b5a3a)
        .stroke({3, colour("--ink"), 1, 0});
    buttonPlate->roundRect(screen.width / 2 - bw / 2 + 5, y + 4, bw - 10, bh * 0.42f, 8).fill(0xffffff, live ? 0.22f : 0.08f);
    buttonText->setText(buttonWords(o, taken, picked.has_value()));
    buttonText->x = screen.width / 2;
    buttonText->y = y + bh / 2 + 1;
    buttonText->alpha = live ? 1 : 0.75f;
    buttonRect = {screen.width / 2 - bw / 2, y, bw, bh};
    leavePlate->clear();
    leavePlate->visible = leaveText->visible = o.leave.has_value();
    if (o.leave) {
      const float lw = 150, lh = 42, ly = y + bh + 12;
      if (cursor == static_cast<int>(cards.size()) + 1)
        leavePlate->roundRect(screen.width / 2 - lw / 2 - 5, ly - 5, lw + 10, lh + 10, 14).stroke({3, colour("--parchment")});
      leavePlate->roundRect(screen.width / 2 - lw / 2, ly, lw, lh, 10).fill(0x2a1a12).stroke({2.5f, colour("--frame-gold-dark"), 1, 0});
      leaveText->x = screen.width / 2;
      leaveText->y = ly + lh / 2 + 1;
      leaveRect = {screen.width / 2 - lw / 2, ly, lw, lh};
    }
  }
  render::Rect buttonRect, leaveRect;

  void showHelp() {
    // Built anew each time, so nothing of the previous prize is left on the plate.
    help->removeChildren();
    help->visible = picked.has_value() && stage == Stage::collect;
    if (!help->visible) return;
    const Card& c = cards[static_cast<std::size_t>(*picked)];
    const Prize& p = o.prizes[static_cast<std::size_t>(*picked)];
    const bool wide = screen.width >= 700;
    const float w = wide ? 360 : screen.width - 32, h = 150;
    float x = 16, y = std::max(16.f, screen.visible.y + 16);
    if (wide) {
      const float ch = cardH() * c.spot.scale;
      const float top = c.spot.y - ch / 2;
      x = std::clamp(c.spot.x - w / 2, 16.f, screen.width - 16 - w);
      // Above the card when the card's top is at 190 or further down, otherwise below it. A top of
      // 250 puts the plate at 90; a top of 150 puts it 10 under the card. The clamp then keeps it
      // 16 from the screen's edges.
      y = top - 10 - h >= 180 - h ? top - 10 - h : c.spot.y + ch / 2 + 10;
      y = std::clamp(y, 16.f, screen.height - 16 - h);
    }
    help->x = x;
    help->y = y;
    auto plate = help->make<render::Graphics>();
    plate->roundRect(0, 0, w, h, 12).fill(0x1f130d, 0.96f).stroke({3, p.shine, 1, 0});
    auto label = text(*help, "SELECTED", headline(12, colour("--gold")), 0, 0);
    label->x = 14;
    label->y = 10;
    if (p.card.family == "symbol" && hooks.held) {
      const int n = hooks.held(p.key);
      if (n > 0) {
        auto hold = text(*help, "YOU HOLD " + std::to_string(n), headline(12, colour("--parchment")), 1, 0);
        hold->x = w - 14;
        hold->y = 10;
      }
    }
    auto name = text(*help, content::upperCase(p.card.title.empty() ? p.card.name : p.card.title), headline(20, colour("--parchment")), 0, 0);
    name->x = 14;
    name->y = 30;
    auto tag = text(*help, p.card.tag, body(12, p.shine), 0, 0);
    tag->x = 14;
    tag->y = 60;
    auto words = text(*help, p.card.text, [&] {
      auto st = body(15, colour("--parchment"), 500);
      st.wordWrap = true;
      st.wordWrapWidth = w - 28;
      return st;
    }(), 0, 0);
    words->x = 14;
    words->y = 80;
    helpKey = p.key;
  }

  // With no limit set in the opening, every card may be taken.
  int takesLeft() const { return o.take.value_or(static_cast<int>(cards.size())) - taken; }

  void setPick(std::optional<int> i) {
    // An unchanged pick is neither reported nor sounded.
    if (picked == i) return;
    picked = i;
    if (hooks.pick) hooks.pick(i);
    play("card-tap");
    layoutButtons();
    showHelp();
  }

  void takePicked() {
    if (!picked) return;
    const int i = *picked;
    Card& c = cards[static_cast<std::size_t>(i)];
    c.taken = true;
    taken++;
    picked.reset();
    if (hooks.pick) hooks.pick(std::nullopt);
    play("prize-collect");
    // The last take is not sent through the hook but kept for the outcome. Applied now it could
    // change the run so that the box no longer applies, and the owner would drop the show before
    // it had played out.
    if (takesLeft() <= 0 || taken >= static_cast<int>(cards.size())) {
      lastTake = i;
      goOut();
      return;
    }
    // Only a take that leaves more to choose gets its drop time here; the last card gets it in
    // goOut.
    c.dropAt = ct;
    // The owner must not destroy the show inside this call, since the lines below still use it.
    // The overlay leaves such a drop to a microtask.
    if (hooks.take) hooks.take(i);
    cursor = -1;
    layoutButtons();
    showHelp();
  }

  void collectAll() {
    std::optional<int> last;
    for (std::size_t i = 0; i < cards.size(); ++i) {
      if (cards[i].taken) continue;
      cards[i].taken = true;
      taken++;
      // Each card is reported only when a further one is found, which holds the last one back: of
      // three cards, 0 and 1 go to the hook and 2 becomes lastTake. With no limit set, none is
      // reported and lastTake stays empty.
      if (last && hooks.take && o.take) hooks.take(*last);
      last = static_cast<int>(i);
    }
    if (o.take) lastTake = last;
    play("prize-collect");
    goOut();
  }

  // Sends the taken cards that are not yet falling into the box one after another. Cards taken
  // earlier keep their own drop time and are not counted.
  void goOut() {
    buttons->visible = false;
    help->visible = false;
    to(Stage::out);
    double k = 0;
    for (auto& c : cards)
      if (c.taken && c.dropAt < 0) {
        c.dropAt = ct + k * num.dropGap;
        k++;
      }
    // The end of the last drop, on the stage's clock: three cards with a gap of 0.1 and a drop of
    // 0.4 end at 0.6. With nothing left to drop, it is the length of one drop, the time the other
    // cards take to fade.
    outEnd = std::max(0.0, (k - 1) * num.dropGap) + num.drop;
    play("bag", 1, 0.3);
  }

  // Leaves without a further take: the remaining cards fade, no last take is set, and leaving
  // tells the owner which way the show ended.
  void skip() {
    help->visible = false;
    buttons->visible = false;
    to(Stage::out);
    outEnd = num.drop;
    leaving = true;
  }
  bool leaving = false;

  // Targets use the cursor's numbering: the number of cards for the main button, one more for the
  // leave button.
  void press(int target) {
    const int n = static_cast<int>(cards.size());
    if (target == n) {
      if (!choosing(o)) collectAll();
      else takePicked();
    } else if (target == n + 1 && o.leave) {
      skip();
    }
  }

  // ------------------------------------------------------------ input
  void pointer(float x, float y) {
    if (stage == Stage::wait) {
      // The whole screen taps the box: a miss of the box still opens it.
      tapBox();
      return;
    }
    if (stage == Stage::prizes) {
      showAll();
      return;
    }
    if (stage != Stage::collect) return;
    // The buttons are tested before the cards, so where they overlap the button wins.
    if (buttonRect.contains(x, y)) return press(static_cast<int>(cards.size()));
    if (o.leave && leaveRect.contains(x, y)) return press(static_cast<int>(cards.size()) + 1);
    if (choosing(o)) {
      // Each card converts the point into its own space, so the test follows its tilt and size.
      // The loop runs backwards because a card with a higher index lies on top.
      const render::Point world = root->worldTransform().apply(x, y);
      for (int i = static_cast<int>(cards.size()) - 1; i >= 0; --i) {
        const Card& c = cards[static_cast<std::size_t>(i)];
        if (c.taken || !c.faceUp) continue;
        const render::Point p = c.node->toLocal(world.x, world.y);
        if (std::fabs(p.x) <= cardW() / 2 && std::fabs(p.y) <= cardH() / 2) {
          cursor = i;
          // A second tap on the picked card lets it go again.
          setPick(picked == i ? std::nullopt : std::optional<int>(i));
          return;
        }
      }
      return;
    }
    // With nothing to choose, a tap anywhere collects, but only after a moment, so that a late tap
    // meant to hurry the cards does not take them at once.
    if (t >= num.buttonAfter) collectAll();
  }

  void key(const platform::KeyEvent& e) {
    if (e.ctrl || e.meta || e.alt) return;
    const int n = static_cast<int>(cards.size());
    const bool confirm = decl::isConfirmKey(e);
    if (stage == Stage::wait && confirm && !e.repeat) return tapBox();
    if (stage == Stage::prizes && confirm) return showAll();
    if (stage != Stage::collect) return;
    const bool left = e.key == "ArrowLeft", right = e.key == "ArrowRight";
    if (left || right) {
      // The stops: the face-up cards still there (when choosing), then the buttons.
      std::vector<int> stops;
      if (choosing(o))
        for (int i = 0; i < n; ++i)
          if (!cards[static_cast<std::size_t>(i)].taken) stops.push_back(i);
      stops.push_back(n);
      if (o.leave) stops.push_back(n + 1);
      auto at = std::find(stops.begin(), stops.end(), cursor);
      // A cursor on none of the stops starts just outside the row, so right goes to the first stop
      // and left to the last. With card 1 of three taken and a leave button, the stops are 0, 2, 3
      // and 4; the clamp stops at either end without wrapping.
      int idx = at == stops.end() ? (right ? -1 : static_cast<int>(stops.size())) : static_cast<int>(at - stops.begin());
      idx = std::clamp(idx + (right ? 1 : -1), 0, static_cast<int>(stops.size()) - 1);
      cursor = stops[static_cast<std::size_t>(idx)];
      if (cursor < n) setPick(cursor);
      // Needed even after setPick, which returns early on an unchanged pick and is not called at
      // all for a button, while the focus outline follows the cursor.
      layoutButtons();
      return;
    }
    if (!confirm || e.repeat) return;
    if (cursor >= 0 && cursor < n) return press(n);  // the picked card is taken
    if (cursor >= n) return press(cursor);
    // With no cursor set, confirm still works if there is something to collect or a card picked by
    // pointer.
    if (!choosing(o) || picked) press(n);
  }

  // ------------------------------------------------------------ the frame
  bool frame(double dt) {
    if (stage == Stage::ended) return false;
    if (freeze > 0) {
      // A hit-stop holds everything: neither clock moves and nothing is animated. What is left of
      // dt when the pause runs out is not carried over.
      freeze -= dt;
      return true;
    }
    t += dt;
    if (stage == Stage::prizes || stage == Stage::collect || stage == Stage::out) ct += dt;
    const double darkTo = num.dark;
    switch (stage) {
      case Stage::in: {
        dark->alpha = o.darkOnEntry ? static_cast<float>(darkTo)
                                    : static_cast<float>(darkTo) * clamp01(t / std::max(1e-6, num.darkIn));
        const double tf = t - num.fallAfter, fall = num.fall;
        if (tf >= 0 && !box->visible) {
          box->visible = true;
          play(sounds.fall);
        }
        // Landing is checked before settling, so one long frame can do both without skipping the
        // landing.
        if (tf >= fall && !landed) land();
        if (landed && tf >= fall + num.settle) {
          to(Stage::wait);
          prompt->visible = true;
        }
        break;
      }
      case Stage::wait: {
        prompt->alpha = calm ? 1 : 0.7f + 0.3f * static_cast<float>(std::sin(t * 5));
        // The box rattles at the pace set by the last tap; before the first tap, or with a period
        // of 0, it keeps still.
        const double period = taps > 0 ? nth(num.rattle, taps - 1) : 0;
        rattleClock += dt;
        if (period > 0 && rattleClock >= period && !calm) {
          rattleClock = 0;
          rock = 3 * kDeg;
          play(sounds.chime, 0.8, 0);
        }
        break;
      }
      case Stage::hold: {
        const double rumble = num.rumble, still = num.rumbleStill;
        const float p = clamp01(t / rumble);
        // The shaking grows until shortly before the end and then stops, leaving a still moment
        // ahead of the burst. rock is set on each frame here, so its fading in animate does not
        // add up.
        if (t < rumble - still && !calm) {
          rock = 4 * kDeg * (0.5f + p);
          rockSpeed = 60;
        } else {
          rock = 0;
        }
        // Goes half of the way from the usual dark to full: 0.7 ends at 0.85.
        dark->alpha = static_cast<float>(darkTo) + (1 - static_cast<float>(darkTo)) * 0.5f * p;
        if (t >= rumble) openUp();
        break;
      }
      case Stage::prizes:
        // Closes a share of the gap on each frame; the clamp keeps a frame longer than a tenth of
        // a second from overshooting.
        box->alpha = lerp(box->alpha, static_cast<float>(num.boxDim), clamp01(dt * 10));
        dark->alpha = lerp(dark->alpha, static_cast<float>(darkTo), clamp01(dt * 8));
        if (ct >= collectAt) {
          to(Stage::collect);
          buttons->visible = true;
          layoutButtons();
        }
        break;
      case Stage::collect: break;
      case Stage::out: {
        const double linger = o.lingerS;
        // The way out in order: the cards drop until outEnd, the box fades in 0.2 s, and after any
        // linger the screen goes black or the dark lifts. With outEnd 0.6, no linger and a fade of
        // 0.5, the show ends at 1.1.
        if (t >= outEnd) {
          box->alpha = static_cast<float>(num.boxDim) * (1 - clamp01((t - outEnd) / 0.2));
        }
        const double fade = o.outBlack ? num.black : num.lift;
        const double from = outEnd + linger;
        if (t >= from) {
          const float p = clamp01((t - from) / fade);
          if (o.outBlack) black->alpha = p;
          else dark->alpha = static_cast<float>(darkTo) * (1 - p);
        }
        if (t >= from + fade) finish();
        break;
      }
      case Stage::ended: return false;
    }
    // finish may have been called just above; the last picture then stays as it is.
    if (stage == Stage::ended) return false;
    animate(dt);
    return true;
  }

  void animate(double dt) {
    const float s = static_cast<float>(dt);
    // The box: its fall, squash, rock and glow.
    const float w = boxW();
    float y = boxCentreY() + w / 2;
    if (stage == Stage::in && !landed) {
      const float tf = static_cast<float>(t - num.fallAfter), fall = static_cast<float>(num.fall);
      const float p = clamp01(tf / fall);
      // Gathers speed like a real fall: at half the time the box is still three quarters of the
      // height up.
      y -= static_cast<float>(num.fallFrom) * (1 - p * p);
    }
    // Exponential fading depends on the time passed and not on the number of frames: after 0.1 s
    // about 41% of the squash is left at any frame rate.
    squash *= std::exp(-9 * s);
    jolt *= std::exp(-12 * s);
    zoom *= std::exp(-10 * s);
    rock *= std::exp(-5 * s);
    // Fades in a straight line, by 0.18 in each flashS seconds: a flash of 0.18 lasts flashS, one
    // of 0.36 twice that.
    flashLevel = std::max(0.f, flashLevel - s / static_cast<float>(std::max(0.01, num.flashS)) * 0.18f);
    // The swing runs only while the box waits or rumbles; in the other stages the phase of 0 makes
    // the rotation 0 too.
    const double phase = (stage == Stage::wait || stage == Stage::hold) ? t : 0;
    box->x = boxX();
    box->y = y;
    // Sets the scale afresh, so the squash below multiplies a clean value. Without it the squash
    // would build up from frame to frame. A squash of 0.2 makes the box 1.2 times as wide and 0.8
    // as high.
    box->setSize(w, w);
    box->scaleX *= 1 + squash;
    box->scaleY *= 1 - squash;
    box->rotation = rock * static_cast<float>(std::sin(phase * rockSpeed));
    prompt->x = boxX();
    prompt->y = boxCentreY() + w / 2 + 34;
    // The light leaking from the box, in the best prize's colour.
    light->clear();
    if (lightLevel > 0.01f) {
      const std::uint32_t c = bestShine();
      // Strength is capped at 1, so the burst's 1.4 shines in full for about 0.22 s before it
      // starts to dim. Before the burst the light stays at the level of the last tap.
      light->circle(boxX(), boxCentreY(), w * 0.85f).fill(c, 0.18f * std::min(lightLevel, 1.f));
      light->circle(boxX(), boxCentreY(), w * 0.6f).fill(c, 0.28f * std::min(lightLevel, 1.f));
      if (stage == Stage::prizes || stage == Stage::collect || stage == Stage::out) lightLevel *= std::exp(-1.5f * s);
    }
    ring->clear();
    if (ringAge >= 0) {
      ringAge += dt;
      // The ring grows from 0.3 to 1.9 box widths in 0.45 s while it thins and fades; after that
      // nothing is drawn.
      const float p = clamp01(ringAge / 0.45);
      if (p < 1) ring->circle(boxX(), boxCentreY(), w * (0.3f + 1.6f * p)).stroke({6 * (1 - p), 0xffffff, 1 - p});
    }
    flash->alpha = flashLevel;
    // The screen's jolt and punch.
    shake->x = jolt > 0.2f ? jolt * (rand01() * 2 - 1) : 0;
    shake->y = jolt > 0.2f ? jolt * (rand01() * 2 - 1) : 0;
    const float z = 1 + zoom;
    shake->scaleX = shake->scaleY = z;
    // Moves the zoom's fixed point from the corner to the middle of the box: at z = 1.1 and a
    // width of 400 the shift is -20, and x = 200 stays at 200.
    shake->x += (1 - z) * screen.width / 2;
    shake->y += (1 - z) * boxCentreY();
    // Cards are placed only from the burst on. Before that flyAt and ct are both 0, and placeCard
    // would show them.
    for (std::size_t i = 0; i < cards.size(); ++i)
      if (stage == Stage::prizes || stage == Stage::collect || stage == Stage::out) placeCard(cards[i], static_cast<int>(i));
    // Runs after the cards, so sparks thrown by a turning climax card take their first step in the
    // same frame.
    stepParticles(dt);
  }

  // The owner reads the outcome once the frame is over (it may drop the show).
  void finish() { stage = Stage::ended; }

  // ------------------------------------------------------------ state
  std::string rectJson(const render::Node& n, render::Rect r) const {
    // Goes through the node's world transform, so the figures are in the stage's coordinates and
    // not the layout's.
    const render::Rect b = n.worldTransform().applyRect(r);
    return "{\"x\":" + std::to_string(b.x) + ",\"y\":" + std::to_string(b.y) + ",\"w\":" + std::to_string(b.width) +
           ",\"h\":" + std::to_string(b.height) + "}";
  }

  std::string state() const {
    std::string out = "{\"use\":" + platform::jsonString(o.use) + ",\"box\":" + platform::jsonString(o.box) +
                      ",\"stage\":" + platform::jsonString(stageName(stage)) + ",\"taps\":" + std::to_string(taps) +
                      ",\"time\":" + std::to_string(t);
    const float w = boxW();
    out += ",\"boxAt\":" + rectJson(*root, {boxX() - w / 2, boxCentreY() - w / 2, w, w});
    out += ",\"button\":";
    if (stage == Stage::collect && buttons->visible)
      out += "{\"words\":" + platform::jsonString(buttonText->text()) + ",\"at\":" + rectJson(*root, buttonRect) + "}";
    else
      out += "null";
    out += ",\"leave\":";
    if (stage == Stage::collect && o.leave) out += "{\"words\":" + platform::jsonString(*o.leave) + ",\"at\":" + rectJson(*root, leaveRect) + "}";
    else out += "null";
    out += ",\"picked\":" + (picked ? std::to_string(*picked) : std::string("null"));
    out += ",\"help\":" + platform::jsonString(help->visible ? helpKey : "");
    out += ",\"cards\":[";
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const Card& c = cards[i];
      const float cw = cardW() * c.spot.scale, ch = cardH() * c.spot.scale;
      // The box reported for a card is its resting spot, wherever the card is at the moment; width
      // is its current narrowing, 1 when it lies flat at its resting size.
      out += (i ? "," : "") + std::string("{\"key\":") + platform::jsonString(o.prizes[i].key) +
             ",\"faceUp\":" + (c.faceUp ? "true" : "false") + ",\"taken\":" + (c.taken ? "true" : "false") +
             ",\"width\":" + std::to_string(c.node->scaleX / std::max(1e-6f, c.spot.scale)) +
             ",\"at\":" + rectJson(*root, {c.spot.x - cw / 2, c.spot.y - ch / 2, cw, ch}) + "}";
    }
    return out + "]}";
  }
};

OpenerShow::OpenerShow(render::Node& layer, Opening opening, const OpenerSheet& sheet, ShowHooks hooks, ShowScreen screen,
                       bool calm)
    : impl_(std::make_unique<Impl>(layer, std::move(opening), sheet, std::move(hooks), screen, calm)) {
  // The numbers are copied out of the sheet while Impl is built, so the sheet need not outlive the
  // constructor.
  impl_->build();
}

OpenerShow::~OpenerShow() {
  // The layer also holds the root, so without this the nodes would stay on the stage, and the
  // root's pointer handler would keep calling a destroyed Impl.
  if (impl_->root) impl_->root->removeFromParent();
}

bool OpenerShow::frame(double dt) { return impl_->frame(dt); }
void OpenerShow::key(const platform::KeyEvent& e) { impl_->key(e); }
bool OpenerShow::ended() const { return impl_->stage == Stage::ended; }
const Opening& OpenerShow::opening() const { return impl_->o; }
render::Node& OpenerShow::under() { return *impl_->under; }
OpenerShow::Outcome OpenerShow::outcome() const { return {impl_->leaving, impl_->lastTake}; }
std::string OpenerShow::state() const { return impl_->state(); }

}  // namespace jamboree::view::opener
