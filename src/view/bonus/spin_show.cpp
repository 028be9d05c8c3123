/*
 * Plays a bonus round on a wheel: it asks the rules for each spin and turns the wheel onto the
 * wedge they chose, so chance here only picks the spot inside that wedge. sync copies the round
 * out of the run and starts a spin when a new landing turns up; frame opens the show, moves its
 * stage on by time and draws it. Taps and confirm keys reach askSpin only while showing() holds.
 * All stages share the clock t, and enter records in stageAt when the current one began.
 */
#include "view/bonus/spin_show.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "screens/hud/hud_screen.hpp"
#include "view/bonus/show_words.hpp"
#include "view/bonus/spin_wheel.hpp"
#include "view/render/graphics.hpp"
#include "view/wheel/wheel_sheet.hpp"

namespace jamboree::view {

using show::clamp01;
using show::colour;

namespace {

constexpr float kPi = 3.14159265358979f;
// Times are in seconds of the show's own clock. kDark is the opacity the backdrop reaches after
// kDarkS, and kAskS is how long the rules get to react before the show moves on without them or
// asks again.
constexpr double kDark = 0.72, kDarkS = 0.4, kLandedHoldS = 1.4, kOutS = 0.5, kAskS = 1.0;

// The usual course is idle, rolling, waiting, asked, spinning, landed, clearing and back to
// waiting, or from landed to ending and idle. Calm mode skips rolling, and a round picked up on a
// landing starts at landed.
enum class Stage { idle, rolling, waiting, asked, spinning, landed, clearing, ending };

const char* stageName(Stage s) {
  switch (s) {
    case Stage::idle: return "idle";
    case Stage::rolling: return "rolling";
    case Stage::waiting: return "waiting";
    case Stage::asked: return "asked";
    case Stage::spinning: return "spinning";
    case Stage::landed: return "landed";
    case Stage::clearing: return "clearing";
    case Stage::ending: return "ending";
  }
  return "idle";
}

// A point at `deg` clockwise from the top, `r` from the centre.
render::Point polar(float deg, float r) {
  // Screen y grows downwards, hence the minus: 0 degrees gives (0, -r), the top, and 90 gives (r,
  // 0), the right.
  const float a = deg * kPi / 180;
  return {std::sin(a) * r, -std::cos(a) * r};
}

std::uint32_t wedgePaint(const std::string& suit) {
  if (suit == "cowboy") return colour("--suit-cowboy");
  if (suit == "desert") return colour("--suit-desert");
  if (suit == "gold") return colour("--suit-gold");
  if (suit == "wild") return colour("--suit-wild");
  if (suit == "sin") return colour("--suit-sin");
  return colour("--plaque");
}


}  // namespace

struct SpinShow::Impl {
  render::Node& fx;
  BonusHooks hooks;
  // Must stay declared before baseTimings and look, whose initialisers read it.
  const WheelSheet& sheet = WheelSheet::shipped();
  const WheelTimings baseTimings = sheet.timings();
  const WheelLook look = sheet.look();
  const BuffaloSpinLook spinLook;
  // The fixed seed makes the spots inside the wedges repeat from one show object to the next;
  // which wedge is hit never depends on it.
  std::mt19937 random{0xc0ffee};

  // What the stores say.
  std::string phase;
  // A copy renewed by every sync. It already holds the result while the wheel is still turning, so
  // draw shows before and multBefore until the landing.
  std::optional<rules::SpinRound> round;
  std::optional<std::string> spinStage;
  bool revealing = false, panelOpen = false;

  Stage stage = Stage::idle;
  // t counts paced seconds since open, and stageAt is the value of t at which the current stage
  // began.
  double t = 0, stageAt = 0;
  std::vector<std::string> wedges;
  double rotation = 0, pointerKick = 0;
  WheelSpin plan;
  WheelTimings timings;
  std::vector<PegTick> ticks;
  std::size_t nextTick = 0;
  // landings counts the landings sounded since open and sets the next one's pitch; seenSpins is
  // the last spin count taken from the round, which tells a new landing from one already handled.
  int landings = 0, seenSpins = 0;
  std::optional<int> landed;
  rules::Amounts before;  // the totals before the landing being shown
  int multBefore = 1;
  std::string headline;
  std::uint32_t headlineFill = 0;

  std::shared_ptr<render::Node> root, wheelNode, face;
  std::shared_ptr<render::Graphics> dark, shade, pointer;
  std::shared_ptr<render::Text> kicker, line1, line2, count, mult, totals, spinWord, headlineText;

  Impl(render::Node& layer, BonusHooks h) : fx(layer), hooks(std::move(h)) {}

  bool calm() const { return hooks.calm && hooks.calm(); }
  void sound(const std::string& id, double pitch = 1) const {
    if (hooks.sound) hooks.sound(id, pitch, 0);
  }
  bool wanted() const { return phase == "buffalo-spin" && round.has_value(); }
  render::Rect view() const { return hooks.visible ? hooks.visible() : render::Rect{0, 0, 390, 844}; }
  float radius() const {
    const render::Rect v = view();
    return static_cast<float>(std::min(look.sizePx / 2, (v.width - 2 * look.marginPx) / 2));
  }
  // Over the reels' middle (beside the HUD's column on a wide screen), at the look's height.
  render::Point centre() const {
    const render::Rect v = view();
    const auto reels = hooks.reels ? hooks.reels() : std::nullopt;
    const float x = reels ? reels->x + reels->width / 2 : v.x + v.width / 2;
    return {x, static_cast<float>(v.y + v.height * look.centre)};
  }
  std::vector<bool> paying() const { return payingWedges(wedges); }
  // At least 1, since wedge angles are worked out as 360 divided by this.
  int wedgeCount() const { return std::max(1, static_cast<int>(wedges.size())); }

  // ---- Building --------------------------------------------------------------

  void build() {
    // Needs wedges filled first, as buildFace paints from them. An old tree is taken down here, so
    // building again leaves just one on the layer.
    teardown();
    root = fx.make<render::Node>();
    root->label = "buffalo-spin";
    dark = root->make<render::Graphics>();
    wheelNode = root->make<render::Node>();
    face = wheelNode->make<render::Node>();
    buildFace();
    // A child of face, so the shading turns with the wheel and can use the same wedge angles.
    shade = face->make<render::Graphics>();
    pointer = root->make<render::Graphics>();
    const std::uint32_t gold = colour("--gold"), parchment = colour("--parchment"), dim = colour("--dim");
    kicker = show::words(*root, "WILDS RAISE THE STAKES", show::kBodyFont, 14, 700, dim, 0, 2);
    line1 = show::words(*root, "CROUPIER\u2019S", show::kTitleFont, 18, 400, parchment, 4);
    line2 = show::words(*root, "SPIN", show::kTitleFont, 30, 400, gold, 6);
    count = show::words(*root, "", show::kTitleFont, 16, 400, gold, 4);
    mult = show::words(*root, "", show::kTitleFont, 22, 400, colour("--suit-wild"), 5);
    totals = show::words(*root, "", show::kBodyFont, 16, 700, parchment, 3);
    spinWord = show::words(*root, "SPIN", show::kTitleFont, 24, 400, gold, 6);
    headlineText = show::words(*root, "", show::kTitleFont, 24, 400, gold, 6);
  }

  void teardown() {
    if (root) root->removeFromParent();
    root.reset();
  }

  // The wedges painted by suit: paying ones on parchment with their suit's inlay, sin and blank dark.
  void buildFace() {
    const float r = radius();
    const int n = wedgeCount();
    const float w = 360.0f / static_cast<float>(n);
    auto g = face->make<render::Graphics>();
    g->circle(0, 0, r + 14).fill(colour("--ink"));
    // About one arc point for every 4 degrees and at least two steps: 24 wedges of 15 degrees get
    // 3 steps, 8 wedges of 45 get 11.
    const int steps = std::max(2, static_cast<int>(w / 4));
    // Appends the arc's points for wedge i; reverse walks it backwards, so that an outer and an
    // inner arc join into one ring piece whose outline does not cross itself.
    auto arcPoints = [&](int i, float rad, bool reverse, std::vector<float>& pts) {
      for (int k = 0; k <= steps; ++k) {
        const int kk = reverse ? steps - k : k;
        const render::Point p = polar(static_cast<float>(i) * w + w * static_cast<float>(kk) / static_cast<float>(steps), rad);
        pts.push_back(p.x);
        pts.push_back(p.y);
      }
    };
    for (int i = 0; i < n; ++i) {
      const std::string& suit = wedges.empty() ? std::string("sin") : wedges[static_cast<std::size_t>(i)];
      const bool pays = wedgePays(suit);
      std::vector<float> pts{0, 0};
      arcPoints(i, r, false, pts);
      g->poly(pts).fill(pays ? colour("--parchment") : colour("--slate-deep"));
      // The suit's band round the outside.
      std::vector<float> band;
      arcPoints(i, r, false, band);
      arcPoints(i, r * 0.86f, true, band);
      g->poly(band).fill(wedgePaint(suit), pays ? 0.95f : 0.55f);
    }
    for (int i = 0; i < n; ++i) {
      const render::Point p = polar(static_cast<float>(i) * w, r);
      g->moveTo(0, 0).lineTo(p.x, p.y).stroke({n > 24 ? 1.0f : 2.0f, colour("--ink"), 0.9f});
    }
    // The inlays, out along each wedge's middle, as big as the wedge allows.
    const float icon = std::clamp(2 * kPi * r * 0.7f / static_cast<float>(n) * 0.8f, 8.0f, 34.0f);
    for (int i = 0; i < n; ++i) {
      const std::string& suit = wedges.empty() ? std::string("sin") : wedges[static_cast<std::size_t>(i)];
      if (suit == "blank") continue;
      auto spoke = face->make<render::Node>();
      // The spoke turns about the wheel's centre, so moving the picture straight up inside it puts
      // it on the wedge's middle line, its top facing outwards.
      spoke->rotation = (static_cast<float>(i) + 0.5f) * w * kPi / 180;
      auto pic = spoke->make<render::Sprite>(hooks.picture ? hooks.picture("medal-" + suit) : nullptr);
      pic->anchorX = pic->anchorY = 0.5f;
      pic->setSize(icon, icon);
      pic->y = -r * 0.68f;
      pic->alpha = wedgePays(suit) ? 1.0f : 0.7f;
    }
    // The brass rim, its pegs and the hub.
    auto rim = face->make<render::Graphics>();
    rim->circle(0, 0, r + 6).stroke({10, colour("--cabinet-trim"), 1});
    rim->circle(0, 0, r + 11).stroke({2, colour("--frame-gold-dark"), 1});
    rim->circle(0, 0, r + 1).stroke({2, colour("--ink"), 0.8f});
    const int pegs = pegsPerWedge(n);
    for (int i = 0; i < n * pegs; ++i) {
      const render::Point p = polar(static_cast<float>(i) * w / static_cast<float>(pegs), r + 4);
      rim->circle(p.x, p.y, 3.6f).fill(colour("--ink"));
      rim->circle(p.x, p.y, 2.6f).fill(colour("--frame-gold"));
    }
    rim->circle(0, 0, r * 0.2f).fill(colour("--cabinet-trim"));
    rim->circle(0, 0, r * 0.2f).stroke({3, colour("--ink"), 1});
    auto hub = face->make<render::Sprite>(hooks.picture ? hooks.picture("ui-coin") : nullptr);
    hub->anchorX = hub->anchorY = 0.5f;
    hub->setSize(r * 0.3f, r * 0.3f);
  }

  // ---- The course of the round ----------------------------------------------

  void enter(Stage s) {
    stage = s;
    stageAt = t;
  }

  // Starts the show from a fresh state. seenSpins takes the present count, so that a landing
  // already in the round is shown standing and not spun again.
  void open() {
    wedges = round->wedges;
    if (wedges.empty()) wedges = {"sin"};
    t = 0;
    rotation = 0;
    pointerKick = 0;
    landings = 0;
    seenSpins = round->spins;
    landed.reset();
    headline.clear();
    build();
    before = round->totals;
    multBefore = round->multiplier;
    if (round->landed) {
      // Picked up after a landing: the wheel stands on it and the round goes on from there.
      landed = std::clamp(*round->landed, 0, wedgeCount() - 1);
      WheelTimings still = baseTimings;
      still.turns = 0;
      still.mayTease = false;
      // A plan without turns or tease is made just for its stop angle, the one that puts the
      // landed wedge under the pointer.
      rotation = planWheelSpin(0, *landed, paying(), 0.5, still).stop;
      showLanding(false);
      return;
    }
    enter(calm() ? Stage::waiting : Stage::rolling);
    sound("spin-ball-roll", 0.8);
  }

  void askSpin() {
    if (stage != Stage::waiting || spinStage != "wheel" || !hooks.fight) return;
    // The stage and the old figures are set before the rules are called. A landing that came back
    // during the call would otherwise be spoilt: the figures would already be the new ones, and
    // spinning would turn back to asked.
    enter(Stage::asked);
    before = round->totals;
    multBefore = round->multiplier;
    hooks.fight().setSpinStage(std::string("spin"));
    hooks.fight().buffaloSpinAction();
  }

  void beginSpin(int at) {
    // An index outside the wheel is pulled to its nearest end, so it can index wedges; 30 on a
    // wheel of 24 becomes 23.
    landed = std::clamp(at, 0, wedgeCount() - 1);
    // The landing has been counted by now, so 0 remaining means this spin is the last one.
    const bool last = round && round->remaining <= 0;
    timings = buffaloTimings(buffaloMayTease(wedges, *landed, last), baseTimings, spinLook);
    std::uniform_real_distribution<double> landAt(look.landMin, look.landMax);
    plan = planWheelSpin(rotation, *landed, paying(), landAt(random), timings);
    ticks = pegTicks(plan, wedgeCount(), look.tickGapS, timings);
    nextTick = 0;
    headline.clear();
    sound("spin-ball-roll");
    enter(Stage::spinning);
  }

  // The wheel has stopped: the landing's sound, its headline and the figures.
  void showLanding(bool withSound) {
    const std::string& suit = wedges[static_cast<std::size_t>(*landed)];
    // withSound is false for a landing picked up on opening, which shows its words but makes no
    // sound, does not shake the screen and does not count towards the pitch.
    if (withSound) {
      sound("spin-ball-drop");
      sound(landingSound(suit), landingPitch(landings));
      ++landings;
    }
    const rules::Amounts now = round ? round->totals : rules::Amounts{};
    const rules::Amounts gain{now.shoot - before.shoot, now.guard - before.guard, now.pays - before.pays};
    if (suit == "wild") {
      headline = "WILD! \u00d7" + std::to_string(round ? round->multiplier : multBefore + 1);
      headlineFill = colour("--suit-wild");
      if (withSound && hooks.shake && !calm()) hooks.shake(0.4);
    } else if (gain.shoot > 0 || gain.guard > 0 || gain.pays > 0) {
      headline = show::payLine(gain);
      headlineFill = colour("--gold");
    } else {
      headline = "NOTHING";
      headlineFill = colour("--parchment");
    }
    enter(Stage::landed);
  }

  // After a landing: the rules clear it for the next spin, or end the round when none remain.
  void afterLanding() {
    if (!hooks.fight) return;
    if (round && round->remaining > 0) {
      enter(Stage::clearing);
      hooks.fight().buffaloSpinAction();
      // showing and askSpin accept input just while this stage is wheel, so without it the next
      // spin could not be asked for.
      hooks.fight().setSpinStage(std::string("wheel"));
    } else {
      enter(Stage::ending);
      hooks.fight().buffaloSpinAction();
    }
  }

  void step(double dt) {
    // A larger pace slows the show: at pace 2 a frame of 0.016 s moves t by 0.008. The floor of
    // 0.05 rules out dividing by zero and limits the speed-up to twenty times.
    const double pace = hooks.pace ? std::max(0.05, hooks.pace()) : 1.0;
    t += dt / pace;
    switch (stage) {
      case Stage::rolling:
        if (t - stageAt >= spinLook.rollS) {
          enter(Stage::waiting);
          sound("wheel-stop", 0.9);
        }
        break;
      case Stage::asked:
        // A spin the rules refused: the wheel waits for the player again.
        if (t - stageAt >= kAskS) {
          enter(Stage::waiting);
          if (hooks.fight) hooks.fight().setSpinStage(std::string("wheel"));
        }
        break;
      case Stage::spinning: {
        const double u = t - stageAt;
        rotation = wheelRotation(plan, u, timings);
        // A loop, because a long frame can pass several pegs; each still gets its sound, and the
        // kick is set back to full each time.
        while (nextTick < ticks.size() && ticks[nextTick].time <= u) {
          pointerKick = look.kickDeg;
          sound("wheel-peg", ticks[nextTick].pitch);
          ++nextTick;
        }
        if (u >= plan.length + look.stopBeatS) showLanding(true);
        break;
      }
      case Stage::landed:
        if (t - stageAt >= kLandedHoldS) afterLanding();
        break;
      case Stage::clearing:
        // The landing cleared: the next spin waits. (A refusal is asked again.)
        if (round && !round->landed) enter(Stage::waiting);
        else if (t - stageAt >= kAskS) afterLanding();
        break;
      case Stage::ending:
        // Still spinning once faded: the rules did not end it yet; ask again.
        if (t - stageAt >= kAskS && wanted() && hooks.fight) {
          stageAt = t;
          hooks.fight().buffaloSpinAction();
        }
        break;
      case Stage::waiting:
      case Stage::idle: break;
    }
    pointerKick *= std::exp(-dt * 14);
  }

  // ---- Drawing ---------------------------------------------------------------

  void draw() {
    if (!root) return;
    const render::Rect v = view();
    const render::Point c = centre();
    const float r = radius();
    const bool still = calm();
    const double out = stage == Stage::ending ? clamp01((t - stageAt) / kOutS) : 0;
    root->alpha = static_cast<float>(1 - out);

    dark->clear();
    dark->rect(v.x, v.y, v.width, v.height).fill(0x000000, static_cast<float>(kDark * clamp01(t / kDarkS)));

    // The wheel rolls in from the left, turning and bouncing; then stands and spins.
    float x = c.x, y = c.y;
    if (stage == Stage::rolling && !still) {
      const WheelRoll roll = wheelRollIn(t - stageAt, spinLook);
      // At left 1 the centre lies at v.x - r - 20, and as the wheel's outer edge is at r + 14 it
      // starts 6 pixels out of view.
      x = c.x - static_cast<float>(roll.left) * (c.x - v.x + r + 20);
      y = c.y - static_cast<float>(roll.lift);
      // The roll ends at a turn of 0, the same as rotation after open, so the change from one to
      // the other shows no jump.
      face->rotation = static_cast<float>(roll.rotation * kPi / 180);
    } else {
      face->rotation = static_cast<float>(rotation * kPi / 180);
    }
    wheelNode->x = x;
    wheelNode->y = y;

    // Round the landed wedge the others are shaded; it flashes three times.
    shade->clear();
    if ((stage == Stage::landed || stage == Stage::clearing || stage == Stage::ending) && landed) {
      const float w = 360.0f / static_cast<float>(wedgeCount());
      const double since = t - stageAt;
      for (int i = 0; i < wedgeCount(); ++i) {
        const bool mine = i == *landed;
        // Lit during 0 to 0.1, 0.2 to 0.3 and 0.4 to 0.5 seconds after the landing.
        const bool lit = mine && stage == Stage::landed && since < 0.6 && std::fmod(since, 0.2) < 0.1;
        if (mine && !lit) continue;
        std::vector<float> pts{0, 0};
        for (int s = 0; s <= 8; ++s) {
          const render::Point p = polar(static_cast<float>(i) * w + w * static_cast<float>(s) / 8, r);
          pts.push_back(p.x);
          pts.push_back(p.y);
        }
        shade->poly(pts).fill(lit ? 0xffffff : 0x000000, lit ? 0.55f : 0.45f);
      }
    }

    // The red spring pointer at the top, kicked by every peg.
    pointer->clear();
    pointer->visible = stage != Stage::rolling || still;
    {
      const float px = c.x, py = c.y - r - 20;
      const float a = static_cast<float>(-pointerKick * kPi / 180);
      auto rot = [&](float dx, float dy) {
        return render::Point{px + dx * std::cos(a) - dy * std::sin(a), py + dx * std::sin(a) + dy * std::cos(a)};
      };
      // With the pin 20 above the wheel's edge and 36 down to the tip, the tip reaches 16 into the
      // wheel.
      const render::Point p0 = rot(-11, 0), p1 = rot(11, 0), tip = rot(0, 36);
      pointer->poly({p0.x, p0.y, p1.x, p1.y, tip.x, tip.y}).fill(colour("--art-red"));
      pointer->poly({p0.x, p0.y, p1.x, p1.y, tip.x, tip.y}).stroke({2.5f, colour("--ink"), 1});
      pointer->circle(px, py, 7).fill(colour("--cabinet-trim"));
      pointer->circle(px, py, 7).stroke({2, colour("--ink"), 1});
    }

    // The words above; the spins left, the multiplier and the totals under it.
    const float wordsA = static_cast<float>(clamp01(t / 0.5));
    for (auto& n : {kicker, line1, line2, count, mult, totals, spinWord, headlineText}) n->x = c.x;
    kicker->y = c.y - r - 96;
    line1->y = c.y - r - 72;
    line2->y = c.y - r - 44;
    for (auto& n : {kicker, line1, line2}) n->alpha = wordsA;
    const int left = round ? round->remaining : 0;
    show::say(*count, std::to_string(left) + (left == 1 ? " SPIN LEFT" : " SPINS LEFT"), colour("--gold"));
    // In the remaining stages the figures from before the spin stay up, so a result does not show
    // while the wheel still turns towards it.
    const bool shown = stage == Stage::landed || stage == Stage::clearing || stage == Stage::ending || stage == Stage::waiting;
    const int m = shown && round ? round->multiplier : multBefore;
    show::say(*mult, "\u00d7" + std::to_string(m), colour("--suit-wild"));
    show::say(*totals, show::payLine(shown && round ? round->totals : before), colour("--parchment"));
    count->y = c.y + r + 30;
    count->x = c.x - 44;
    mult->x = c.x + 70;
    mult->y = count->y;
    totals->y = c.y + r + 58;
    spinWord->y = c.y + r + 96;
    spinWord->visible = stage == Stage::waiting && spinStage == "wheel";
    // Pulses between 0.3 and 1, once in about 1.26 s; steady in calm mode.
    spinWord->alpha = still ? 1 : static_cast<float>(0.65 + 0.35 * std::sin(t * 5));
    headlineText->visible = !headline.empty() && (stage == Stage::landed || stage == Stage::clearing || stage == Stage::ending);
    if (headlineText->visible) {
      show::say(*headlineText, headline, headlineFill);
      headlineText->y = c.y + r + 96;
      const double slam = clamp01((t - stageAt) / 0.18);
      const float s = still || stage != Stage::landed ? 1 : static_cast<float>(1.8 - 0.8 * show::easeOutPow(slam, 2));
      // Allows 17.28 pixels for each byte of text at size 24: on a 390 wide view 20 bytes still
      // fit at full size, and 25 shrink to 0.83.
      const float fit = std::min(1.0f, (v.width - 30) / (24 * 0.72f * static_cast<float>(headline.size())));
      headlineText->scaleX = headlineText->scaleY = s * fit;
    }
  }
};

SpinShow::SpinShow(render::Node& fx, BonusHooks hooks) : impl_(std::make_unique<Impl>(fx, std::move(hooks))) {}

// The nodes hang on a layer that was handed in by reference, so they are taken off it here.
SpinShow::~SpinShow() { impl_->teardown(); }

void SpinShow::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  m.phase = run.phase;
  m.round = run.spinRound;
  m.spinStage = ui.spinStage;
  m.revealing = ui.revealing;
  m.panelOpen = ui.panel != "none";
  if (!m.wanted()) {
    // An ending show is left alone so that it can finish its fade; frame takes it down. In any
    // other stage the show goes at once.
    if (m.stage != Stage::idle && m.stage != Stage::ending) {
      m.teardown();
      m.stage = Stage::idle;
    }
    return;
  }
  if (m.stage == Stage::idle) return;  // opened from frame, once no reveal plays
  // A new landing from the rules starts the spin onto it.
  if (m.round->landed && m.round->spins > m.seenSpins) {
    m.seenSpins = m.round->spins;
    // Waiting is accepted as well, because a landing may come after kAskS has already put the
    // stage back.
    if (m.stage == Stage::asked || m.stage == Stage::waiting) m.beginSpin(*m.round->landed);
  }
}

// Returns false while there is nothing to show, and opens by itself once the bonus is wanted and
// no reveal is playing.
bool SpinShow::frame(double dt) {
  Impl& m = *impl_;
  if (m.stage == Stage::idle) {
    if (!m.wanted() || m.revealing) return false;
    m.open();
  }
  m.step(dt);
  if (m.stage == Stage::ending && !m.wanted() && m.t - m.stageAt >= kOutS) {
    m.teardown();
    m.stage = Stage::idle;
    return false;
  }
  m.draw();
  return true;
}

// A panel over the fight keeps the wheel's taps and keys from spinning it.
bool SpinShow::showing() const {
  return impl_->stage == Stage::waiting && impl_->spinStage == "wheel" && !impl_->panelOpen;
}

bool SpinShow::press(float x, float y) {
  Impl& m = *impl_;
  if (!showing()) return false;
  // Only a tap on the wheel spins it.
  const render::Point c = m.centre();
  const float dx = x - c.x, dy = y - c.y, reach = m.radius() + 24;
  if (dx * dx + dy * dy > reach * reach) return false;
  m.askSpin();
  return true;
}

bool SpinShow::key(const platform::KeyEvent& e) {
  if (!showing() || !decl::isConfirmKey(e)) return false;
  // A held key is taken but asks for nothing, so its repeats do not start spins.
  if (!e.repeat) impl_->askSpin();
  return true;
}

std::optional<std::string> SpinShow::prompt() const {
  return showing() ? std::optional<std::string>("TAP THE WHEEL") : std::nullopt;
}

std::string SpinShow::state() const {
  const Impl& m = *impl_;
  const int n = m.wedgeCount();
  std::string out = "{\"stage\":" + platform::jsonString(stageName(m.stage));
  out += ",\"wedges\":" + std::to_string(m.wedges.size());
  out += ",\"landed\":" + (m.landed ? std::to_string(*m.landed) : std::string("null"));
  out += ",\"underPointer\":" + std::to_string(m.wedges.empty() ? -1 : wedgeUnderPointer(m.rotation, n));
  out += ",\"landings\":" + std::to_string(m.landings);
  out += ",\"remaining\":" + std::to_string(m.round ? m.round->remaining : 0);
  out += ",\"multiplier\":" + std::to_string(m.round ? m.round->multiplier : 1);
  out += ",\"headline\":" + platform::jsonString(m.headline);
  const render::Point c = m.centre();
  out += ",\"centre\":[" + std::to_string(c.x) + "," + std::to_string(c.y) + "]";
  out += ",\"time\":" + std::to_string(m.t) + "}";
  return out;
}

}  // namespace jamboree::view
