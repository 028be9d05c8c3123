/*
 * Builds and animates the title screen: a painted town with arch, wordmark and neon sign, and in
 * front of it a horse and dust. The constructor makes the nodes once, back to front, and
 * paintTown() fills the cached backdrop. frame() then places everything when the view changes and
 * moves the living parts. Apart from the clouds, which add up small steps, the motion is worked
 * out afresh from the time, through hash() or a seeded Scatter, so the same time gives the same
 * picture.
 */
#include "view/title/title_scene.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"
#include "view/render/filter.hpp"

namespace jamboree::view {

namespace {

// The painting: the town in the middle 390 of a 2190-wide strip, 844 high.
constexpr float kWidth = 2190, kHeight = 844, kMid = kWidth / 2;
constexpr float kHorizon = 470, kGate = 480;  // the gate's foot
constexpr float kArchTop = 150;               // the arch's top edge
constexpr float kPi = 3.14159265f;

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

// floor rounds down, so negative input also lands in 0..1: -0.25 gives 0.75.
double fract(double x) { return x - std::floor(x); }
// A scrambled but repeatable value in 0..1: the same x gives the same result, so callers need not
// remember earlier choices.
double hash(double x) { return fract(std::sin(127.1 * x + 311.7) * 43758.5453); }

// A fixed little generator for the painting's scatter (the same town every time).
struct Scatter {
  std::uint32_t s;
  // The state wraps at 32 bits. Converting a state near the top to float can round the result to
  // exactly 1, so code that turns it into an index must allow for that. Each draw depends on those
  // before it: adding one changes all that follow from the same Scatter.
  float next() {
    s = 1664525u * s + 1013904223u;
    return static_cast<float>(s) / 4294967296.0f;
  }
  float in(float a, float b) { return a + (b - a) * next(); }
};

}  // namespace

// The hum keeps glow between 0.9 and 1. Time is cut into windows of 2.4 s, and a window whose hash
// is under 0.4 gets one stutter of half a second.
NeonLight neonAt(double t) {
  NeonLight l;
  l.glow = 1 - 0.1 * (0.5 + 0.5 * std::sin(37 * t) * std::sin(11 * t));
  const double window = std::floor(t / 2.4);
  if (hash(window) < 0.4) {
    // The start is at most 1.9 s into the window, so the stutter ends before the next one begins.
    // A second hash of 0.5 puts it from 0.95 to 1.45 s.
    const double at = window * 2.4 + hash(window + 0.5) * (2.4 - 0.5);
    if (t >= at && t < at + 0.5) l = {0.08, 0.4};
  }
  return l;
}

bool bulbLit(int index, double t) {
  // These four bulbs stay dark for good.
  if (index == 3 || index == 4 || index == 11 || index == 16) return false;
  // One bulb in three is lit, and the pattern moves to the next lower index every quarter second:
  // 6, 9 and 12 at t = 0, then 5, 8 and 14, with 11 being dark.
  return (index + static_cast<long>(std::floor(4 * t))) % 3 == 0;
}

// Scales the painting to cover the whole view, then places it. For 2190 x 600 the scale is 1 and
// centring gives y = -122; keeping the gate at 0.56 of the height asks for 336 - 480 = -144, which
// wins. The lower limit of 600 - 844 = -244 keeps the painting's foot from rising above the bottom
// edge.
TitleFit fitTitle(float w, float h) {
  TitleFit f;
  f.scale = std::max(w / kWidth, h / kHeight);
  f.x = (w - kWidth * f.scale) / 2;
  const float centred = (h - kHeight * f.scale) / 2;
  // Raised no higher than needed to keep the gate at 0.56 of the screen's height.
  f.y = std::max(h - kHeight * f.scale, std::min(centred, 0.56f * h - kGate * f.scale));
  return f;
}

// Children are added back to front, so the order of the addChild calls decides what covers what.
TitleScene::TitleScene(render::Node& layer, Pictures pictures) {
  root_ = std::make_shared<render::Node>();
  root_->label = "title-scene";
  root_->eventMode = render::EventMode::none;
  layer.addChild(root_);
  painting_ = std::make_shared<render::Node>();
  root_->addChild(painting_);

  town_ = std::make_shared<render::Graphics>();
  // The town takes hundreds of shapes but does not move, so it is kept as one texture instead of
  // being drawn every frame.
  town_->cacheAsTexture = true;
  painting_->addChild(town_);
  paintTown();

  // The wings' own signs on a wide screen.
  wingLeft_ = std::make_shared<render::Sprite>(pictures("ui-title-left"));
  wingRight_ = std::make_shared<render::Sprite>(pictures("ui-title-right"));
  // The signs stand at x 535 and 1655 with their feet at 804. A 390 x 844 view shows only x 900 to
  // 1290, so they appear on wider screens alone.
  for (auto& [s, x] : {std::pair{wingLeft_, kMid - 560.0f}, std::pair{wingRight_, kMid + 560.0f}}) {
    s->anchorX = 0.5f;
    s->anchorY = 1;
    s->setSize(264, 384);
    s->x = x;
    s->y = kHeight - 40;
    painting_->addChild(s);
  }

  sky_ = std::make_shared<render::Node>();
  painting_->addChild(sky_);
  // The clouds have a generator of their own, so changing them leaves the stars and buildings as
  // they are.
  Scatter r{4711};
  for (int i = 0; i < 9; ++i) {
    auto c = std::make_shared<render::Graphics>();
    const float w = r.in(110, 230);
    for (int k = 0; k < 4; ++k) {
      // Four puffs spread from 0.15 to 0.85 of the cloud's width, overlapping into one shape.
      const float u = k / 3.0f;
      c->ellipse(w * (0.15f + 0.7f * u), r.in(-6, 6), w * r.in(0.16f, 0.26f), r.in(11, 19)).fill(colour("--art-storm-light"), 0.5f);
    }
    c->ellipse(w * 0.5f, 6, w * 0.45f, 9).fill(colour("--sky-mid"), 0.45f);
    c->x = r.in(0, kWidth);
    c->y = r.in(40, 330);
    // The field only carries the speed here: frame() divides it by 100, giving 160 to 500 painting
    // units a second.
    c->zIndex = static_cast<int>(r.in(160, 500) * 100);  // its speed, hundredths of a pixel a second
    sky_->addChild(c);
    clouds_.push_back(c);
  }
  bolt_ = std::make_shared<render::Graphics>();
  sky_->addChild(bolt_);

  // The arch and the wordmark it carries.
  arch_ = std::make_shared<render::Sprite>(pictures("ui-title-arch"));
  arch_->setSize(360, 120);
  arch_->x = kMid - 180;
  arch_->y = kArchTop;
  painting_->addChild(arch_);
  render::TextStyle word;
  word.fontFamily = "Bungee, Impact, sans-serif";
  word.fontSize = 39;
  word.letterSpacing = 1;
  word.strokeWidth = 5;
  word.stroke = colour("--ink");
  // Deep gold below, gold above it, a light band over the top fifth.
  const std::pair<const char*, float> layers[] = {{"--gold-deep", 40}, {"--gold", 2}, {"--art-gold-light", -9}};
  // The word is drawn three times on the same spot. The first copy is whole and brings the outline
  // and shadow; the other two are cut off lower down to make bands of colour.
  bool first = true;
  for (const auto& [fill, cut] : layers) {
    render::TextStyle s = word;
    s.fill = colour(fill);
    if (first) {
      s.dropShadow = true;
      s.shadowColor = 0x000000;
      s.shadowAlpha = 0.55f;
      s.shadowBlur = 6;
      s.shadowDistance = 4;
      s.shadowAngle = kPi / 2;
    } else {
      // The outline comes from the first copy alone, or the upper ones would paint it again over
      // the gold.
      s.strokeWidth = 0;
    }
    auto holder = std::make_shared<render::Node>();
    holder->x = kMid;
    holder->y = kArchTop + 82;
    holder->clipped = !first;
    // The clip starts 40 above the word's middle. Its height of 40 + cut ends the gold 2 below the
    // middle and the light band 9 above it.
    holder->clip = {-200, -40, 400, 40 + cut};
    auto t = std::make_shared<render::Text>("CINDERWICK", s);
    t->anchorX = 0.5f;
    t->anchorY = 0.5f;
    holder->addChild(t);
    painting_->addChild(holder);
    wordmark_.push_back(t);
    first = false;
  }

  // The neon sign under the arch.
  neon_ = std::make_shared<render::Graphics>();
  painting_->addChild(neon_);
  render::TextStyle tube;
  tube.fontFamily = "Yellowtail, cursive";
  tube.fontSize = 36;
  tube.fill = colour("--art-pink-light");
  tube.strokeWidth = 2;
  tube.stroke = colour("--sign-rose");
  render::TextStyle glow = tube;
  // The glow is the same word with a thick rose outline, blurred and placed behind the sharp tube.
  glow.fill = colour("--sign-rose");
  glow.strokeWidth = 10;
  tubeGlow_ = std::make_shared<render::Text>("Jamboree", glow);
  tubeGlow_->filters.push_back(std::make_shared<render::BlurFilter>(6));
  tube_ = std::make_shared<render::Text>("Jamboree", tube);
  for (auto& t : {tubeGlow_, tube_}) {
    t->anchorX = 0.5f;
    t->anchorY = 0.5f;
    t->x = kMid;
    // This is y 278, the middle of the plate that paintNeon() draws from 258 to 298; move them
    // together.
    t->y = kArchTop + 101 + 7 + 20;
    painting_->addChild(t);
  }

  // In front, in screen units: the horse and the dust.
  front_ = std::make_shared<render::Node>();
  // A child of the root and not of the painting, so the painting's scale does not reach it;
  // frame() places it by the view.
  root_->addChild(front_);
  horse_ = std::make_shared<render::Node>();
  {
    // A saddled bay standing side-on, nose to the right, in a 300 x 210 box.
    auto picture = std::make_shared<render::Graphics>();
    // The parts overlap, so their order matters: far legs and tail go under the body, near legs
    // and saddle over it.
    auto& g = *picture;
    const std::uint32_t coat = colour("--art-bay"), dark = colour("--art-bay-dark"), ink = colour("--ink");
    const render::StrokeStyle edge{3, ink, 1};
    // Far legs, a shade darker.
    for (float lx : {92.0f, 196.0f}) g.roundRect(lx, 110, 15, 96, 6).fill(dark).stroke(edge);
    // Tail.
    g.moveTo(62, 72).bezierCurveTo(28, 78, 20, 130, 36, 168).bezierCurveTo(44, 140, 52, 112, 70, 94).closePath().fill(colour("--art-char")).stroke(edge);
    // Body, neck and head.
    g.ellipse(140, 98, 82, 42).fill(coat).stroke(edge);
    g.poly({196, 80, 214, 26, 236, 10, 250, 22, 228, 74, 214, 112}).fill(coat).stroke(edge);
    g.poly({226, 12, 270, 30, 286, 52, 274, 62, 240, 50}).fill(coat).stroke(edge);
    g.poly({228, 8, 232, -6, 240, 8}).fill(coat).stroke(edge);
    g.circle(255, 30, 3).fill(ink);
    // Mane.
    g.poly({212, 30, 232, 8, 222, 44, 206, 78, 200, 60}).fill(colour("--art-char"));
    // Near legs.
    for (float lx : {76.0f, 180.0f}) {
      g.roundRect(lx, 112, 17, 94, 6).fill(coat).stroke(edge);
      g.roundRect(lx - 2, 196, 21, 12, 3).fill(colour("--art-char")).stroke(edge);
    }
    // Saddle and blanket.
    g.roundRect(104, 56, 72, 34, 8).fill(colour("--art-red-dark")).stroke(edge);
    g.moveTo(98, 62).quadraticCurveTo(140, 40, 182, 62).lineTo(176, 74).quadraticCurveTo(140, 58, 104, 74).closePath()
        .fill(colour("--art-leather")).stroke(edge);
    g.roundRect(150, 40, 10, 20, 3).fill(colour("--art-leather-light")).stroke(edge);
    horse_->addChild(picture);
  }
  front_->addChild(horse_);
  motes_ = std::make_shared<render::Graphics>();
  front_->addChild(motes_);
}

// The layer holds the root as a child too, so the scene must detach it to disappear.
TitleScene::~TitleScene() { root_->removeFromParent(); }

void TitleScene::show(bool on) { root_->visible = on; }

// Paints from the sky forward to the street, each part covering the ones behind it. The seeds are
// fixed, so a repaint gives the same town.
void TitleScene::paintTown() {
  auto& g = *town_;
  g.clear();
  // Sky from night overhead to the last of the sun.
  g.rect(0, 0, kWidth, kHorizon + 2)
      .fill(render::FillStyle::linear(0, 0, 0, kHorizon,
                                      {{0, colour("--sky-top")}, {0.4f, colour("--sky-mid")}, {0.78f, colour("--sky-low")},
                                       {1, colour("--sky-horizon")}}));
  Scatter r{1890};
  for (int i = 0; i < 90; ++i) {
    // Stars keep to the upper 55 percent of the sky, clear of the glow at the horizon.
    const float x = r.in(0, kWidth), y = r.in(0, kHorizon * 0.55f);
    g.circle(x, y, r.next() < 0.2f ? 1.7f : 1.0f).fill(colour("--sky-star"), r.in(0.35f, 0.9f));
  }
  // The sun behind the gate.
  g.circle(kMid, kHorizon - 6, 150).fill(colour("--sun"), 0.12f);
  g.circle(kMid, kHorizon - 6, 90).fill(colour("--sun"), 0.22f);
  g.circle(kMid, kHorizon - 6, 44).fill(colour("--sky-horizon"), 0.95f);
  // Mesas far and near.
  auto ridge = [&](float base, float scale, std::uint32_t c, float alpha, float shift) {
    // The outline starts and ends 4 below the base, so no gap opens where the ridge meets the
    // ground.
    std::vector<float> pts{0, base + 4};
    for (float x = 0; x <= kWidth + 60; x += 60) {
      const float u = (x + shift) / 60;
      const float h = (std::sin(u * 0.7f) * 0.5f + std::sin(u * 1.9f + 1) * 0.25f + 0.75f) * scale;
      // Two steps in every six become a flat top at 1.15 times the scale; the others follow the
      // sines, between 0 and 1.5 times. The shift moves this pattern sideways so that the two
      // ridges do not line up.
      const bool flat = static_cast<int>(u) % 6 < 2;
      pts.push_back(x);
      pts.push_back(base - (flat ? scale * 1.15f : h));
    }
    pts.push_back(kWidth + 60);
    pts.push_back(base + 4);
    g.poly(pts).fill(c, alpha);
  };
  ridge(kHorizon, 70, colour("--art-mesa-dark"), 0.8f, 0);
  ridge(kHorizon + 2, 34, colour("--sky-ridge"), 1, 140);
  // The ground and the street running out through the gate.
  g.rect(0, kHorizon, kWidth, kHeight - kHorizon)
      .fill(render::FillStyle::linear(0, kHorizon, 0, kHeight,
                                      {{0, colour("--art-dusk-light")}, {0.3f, colour("--art-butte")}, {1, colour("--art-dusk-dark")}}));
  // The street widens from 68 at the horizon to 760 at the bottom edge, which gives the depth the
  // buildings follow.
  g.poly({kMid - 34, kHorizon, kMid + 34, kHorizon, kMid + 380, kHeight, kMid - 380, kHeight})
      .fill(render::FillStyle::linear(0, kHorizon, 0, kHeight,
                                      {{0, colour("--art-trail-light")}, {0.5f, colour("--art-trail")}, {1, colour("--art-trail-dark")}}));
  for (float side : {-1.0f, 1.0f})
    g.moveTo(kMid + side * 10, kHorizon + 2).lineTo(kMid + side * 150, kHeight).stroke({4, colour("--art-trail-dark"), 0.45f});

  // False-fronted buildings down both sides of the street, far to near.
  const std::uint32_t walls[] = {colour("--art-timber"), colour("--art-char"), colour("--plaque"), colour("--art-timber-dark"),
                                 colour("--art-leather")};
  Scatter b{1877};
  const std::uint32_t ink = colour("--ink");
  const render::StrokeStyle edge{2.5f, ink, 1};
  for (float t : {0.04f, 0.1f, 0.18f, 0.28f, 0.4f, 0.55f, 0.72f}) {
    for (float side : {-1.0f, 1.0f}) {
      // t is the depth, 0 at the horizon and 1 at the bottom edge, and it sets position and size
      // together. At 0.4 the foot is at 619.6, the street edge 184 from the middle, and the
      // building 156 wide and 134 high.
      const float base = kHorizon + (kHeight - kHorizon) * t;
      const float streetEdge = kMid + side * (40 + 360 * t);
      const float w = 36 + 300 * t, h = 34 + 250 * t;
      // x0 is the left edge on both sides, so a building on the left also steps back by its own
      // width.
      const float x0 = side < 0 ? streetEdge - 6 - w : streetEdge + 6;
      // The remainder matters when next() returns exactly 1: the index 5 would lie past the end
      // and becomes 0.
      const std::uint32_t wall = walls[static_cast<int>(b.next() * 5) % 5];
      const float front = h * b.in(0.12f, 0.28f);
      // The false front, stepped at the top.
      g.poly({x0, base, x0, base - h, x0 + w * 0.2f, base - h, x0 + w * 0.2f, base - h - front, x0 + w * 0.8f, base - h - front,
              x0 + w * 0.8f, base - h, x0 + w, base - h, x0 + w, base})
          .fill(wall)
          .stroke(edge);
      g.rect(x0 + w * 0.2f, base - h - front, w * 0.6f, front * 0.22f).fill(colour("--art-gold-dark"), 0.55f);
      // Windows, most of them lit for the evening.
      const int cols = w > 150 ? 3 : 2;
      for (int row = 0; row < 2; ++row)
        for (int c = 0; c < cols; ++c) {
          const float ww = w * 0.16f, wh = h * 0.16f;
          // The columns share the middle 72 percent of the front, and each window is centred in
          // its share. At a width of 156 with three columns, a share is 37.4, the window 25, and
          // the first one starts 28 from the left edge.
          const float wx = x0 + w * (0.14f + c * (0.72f / cols)) + (w * 0.72f / cols - ww) / 2;
          // The lower row ends 0.40 of the height above the foot, just clear of the porch roof at
          // 0.36.
          const float wy = base - h + h * (0.14f + row * 0.3f);
          // Each window uses one draw, so another number of rows or columns also changes the walls
          // of the buildings after it.
          const bool lit = b.next() < 0.7f;
          g.rect(wx, wy, ww, wh).fill(lit ? colour("--bulb") : colour("--art-black-dark"), lit ? 0.95f : 1).stroke({1.5f, ink, 1});
          if (lit) g.rect(wx - 3, wy - 3, ww + 6, wh + 6).fill(colour("--sun"), 0.18f);
        }
      // The porch roof and its posts, and the door.
      const float porch = base - h * 0.36f;
      g.poly({x0 - 4, porch, x0 + w + 4, porch, x0 + w, porch + h * 0.06f, x0, porch + h * 0.06f}).fill(colour("--art-brown-dark")).stroke(edge);
      for (float px : {x0 + 3, x0 + w - 7}) g.rect(px, porch + h * 0.06f, 4 + t * 4, base - porch - h * 0.06f).fill(colour("--art-brown-dark"));
      // The door is 0.28 of the height, so it fits under the porch roof, whose lower edge is at
      // 0.30.
      g.rect(x0 + w * 0.42f, base - h * 0.28f, w * 0.16f, h * 0.28f).fill(colour("--art-black-dark")).stroke({1.5f, ink, 1});
    }
  }
  // The gate's posts under the arch, with their lamps.
  for (float side : {-1.0f, 1.0f}) {
    const float x = kMid + side * 166 - 9;
    // The post begins at y 260, ten above the arch's lower edge at 270, so the arch covers the
    // joint.
    g.rect(x, kArchTop + 110, 18, kGate - kArchTop - 110).fill(colour("--art-leather")).stroke({3, ink, 1});
    g.rect(x - 4, kGate - 10, 26, 12).fill(colour("--art-leather-dark")).stroke({2.5f, ink, 1});
    g.circle(x + 9, kArchTop + 150, 16).fill(colour("--sun"), 0.25f);
    g.circle(x + 9, kArchTop + 150, 6).fill(colour("--bulb")).stroke({2, ink, 1});
  }
  // A dark foreground so the ground row reads against it.
  g.rect(0, kHeight - 260, kWidth, 260)
      .fill(render::FillStyle::linear(0, kHeight - 260, 0, kHeight, {{0, 0x000000, 0}, {1, 0x000000, 0.55f}}));
  // Without this the cached texture would go on showing the earlier painting.
  g.invalidateCache();
}

// Redraws the sign only when the quarter second changes. The key is the same floor(4 * t) that
// bulbLit() uses, so no change of the bulbs is missed; a new effect with a faster rhythm would
// need its own key.
void TitleScene::paintNeon(double t) {
  const int key = static_cast<int>(std::floor(4 * t));
  if (key == litKey_) return;
  litKey_ = key;
  auto& g = *neon_;
  g.clear();
  const std::uint32_t ink = colour("--ink");
  const float top = kArchTop + 101, plateY = top + 7, plateX = kMid - 75;
  // The chains.
  for (float cx : {kMid - 47, kMid + 47}) {
    for (int i = 0; i < 3; ++i) g.ellipse(cx, top - 2 + i * 3.5f, 2, 2.6f).stroke({1.6f, colour("--art-silver-dark"), 1});
  }
  g.roundRect(plateX, plateY, 150, 40, 9).fill(colour("--panel-deep")).stroke({3, ink, 1});
  g.roundRect(plateX + 5, plateY + 5, 140, 30, 6).stroke({1.5f, colour("--sign-rose"), 0.35f});
  // Twenty bulbs round the rim: six along each long side, four down each short one.
  for (int i = 0; i < 20; ++i) {
    // The bulbs are numbered clockwise from the top left. Since the lit pattern moves to lower
    // numbers, the lights run anticlockwise.
    float x, y;
    // Six bulbs 24.4 apart reach from 14 to 136 along the 150 wide plate, leaving the same margin
    // at both ends.
    if (i < 6) x = plateX + 14 + i * 24.4f, y = plateY;
    else if (i < 10) x = plateX + 150, y = plateY + 4 + (i - 6) * 10.7f;
    else if (i < 16) x = plateX + 136 - (i - 10) * 24.4f, y = plateY + 40;
    else x = plateX, y = plateY + 36 - (i - 16) * 10.7f;
    if (bulbLit(i, t)) {
      g.circle(x, y, 5.5f).fill(colour("--bulb"), 0.3f);
      g.circle(x, y, 2.6f).fill(colour("--bulb")).stroke({1, ink, 1});
    } else {
      g.circle(x, y, 2.6f).fill(colour("--bulb-off")).stroke({1, ink, 1});
    }
  }
}

// Takes the time in seconds and the visible area. Placement comes first, because the dust below
// reads the stored view.
void TitleScene::frame(double t, const render::Rect& v) {
  // The layout is worked out again only when the view has changed.
  if (v.x != placed_.x || v.y != placed_.y || v.width != placed_.width || v.height != placed_.height) {
    placed_ = v;
    const TitleFit f = fitTitle(v.width, v.height);
    // fitTitle() assumes a view that starts at 0, so the view's own corner is added here.
    painting_->x = v.x + f.x;
    painting_->y = v.y + f.y;
    painting_->scaleX = painting_->scaleY = f.scale;
    // The horse at the foot of the screen.
    const float w = std::min(300.0f, 0.6f * v.width);
    // The drawing is 300 wide, so a 390 wide view gives a horse of 234 at scale 0.78, set 159
    // above the bottom edge.
    horse_->scaleX = horse_->scaleY = w / 300;
    horse_->x = v.x + (v.width - w) / 2;
    horse_->y = v.y + v.height - 204 * (w / 300);
  }
  // The first frame moves nothing. The limit of 0.25 s keeps the clouds from leaping after a
  // stall, and time running backwards counts as no step.
  const double dt = last_ < 0 ? 0 : std::clamp(t - last_, 0.0, 0.25);
  last_ = t;
  // Clouds drift right, wrapping round.
  for (auto& c : clouds_) {
    c->x += static_cast<float>(dt * c->zIndex / 100.0);
    // A cloud passing 2210 comes back at -240, about the width of the largest one, so it drifts in
    // from the left edge instead of popping up.
    if (c->x > kWidth + 20) c->x -= kWidth + 260;
  }
  // Lightning every 3.2 s, on alternate sides of the town.
  {
    const double window = std::floor(t / 3.2), into = t - window * 3.2;
    auto& g = *bolt_;
    g.clear();
    // Gives three flashes of 0.06 s, starting 0, 0.09 and 0.18 s into the window.
    if (into < 0.26 && std::fmod(into, 0.09) < 0.06) {
      // Even windows strike on the left, odd ones on the right.
      const float side = static_cast<long>(window) % 2 == 0 ? -1.0f : 1.0f;
      float x = kMid + side * (230 + static_cast<float>(hash(window) * 160)), y = 50;
      std::vector<float> pts{x, y};
      // The seed comes from the window's number, so the bolt keeps one shape through all its
      // flashes and the next window gets another.
      Scatter r{static_cast<std::uint32_t>(window) * 7919u + 17u};
      // The last point falls between 400 and 448, so the bolt ends above the horizon at 470.
      while (y < kHorizon - 70) {
        x += r.in(-26, 26);
        y += r.in(26, 48);
        pts.push_back(x);
        pts.push_back(y);
      }
      // The path is left open and stroked three times, from a wide faint halo to a thin bright
      // core.
      g.poly(pts, false).stroke({10, colour("--art-crimson"), 0.25f});
      g.poly(pts, false).stroke({3, colour("--art-crimson"), 1});
      g.poly(pts, false).stroke({1.2f, colour("--art-pink-light"), 0.9f});
    }
  }
  // The neon hums, and now and then stutters.
  paintNeon(t);
  const NeonLight light = neonAt(t);
  tubeGlow_->alpha = static_cast<float>(0.55 * light.glow);
  tube_->alpha = static_cast<float>(light.tube);
  // The horse breathes.
  horse_->pivotY = static_cast<float>(3 * std::sin(2 * kPi * t / 5.5));
  // Dust motes drift across the screen.
  auto& m = *motes_;
  // The motes have no stored positions: each one's place follows from its index and the time.
  m.clear();
  for (int i = 0; i < 16; ++i) {
    const double speed = 6 + hash(i) * 10;
    // The path is 20 wider than the view and starts 10 before it, so a mote wraps while out of
    // sight.
    const float x = placed_.x + static_cast<float>(std::fmod(hash(i + 0.3) * placed_.width + t * speed, placed_.width + 20)) - 10;
    // Heights lie between 0.45 and 0.95 of the view, with a slow bob of 8 units up and down.
    const float y = placed_.y + static_cast<float>(placed_.height * (0.45 + 0.5 * hash(i + 0.7)) + 8 * std::sin(t * 0.7 + i));
    m.circle(x, y, i % 4 == 0 ? 2.2f : 1.4f).fill(colour("--dust"), 0.35f);
  }
}

}  // namespace jamboree::view
