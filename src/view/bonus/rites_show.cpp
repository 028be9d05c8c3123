/*
 * Plays a rites plan against a clock and draws the result over the reels. The owner calls sync
 * with the run, asks hold for the length, then calls play, and from there frame drives everything:
 * it advances the clock, fires what is due, redraws the scene from the clock alone and reports
 * progress to the HUD. The board itself is changed through hooks, first cell by cell and then as a
 * whole when the plan reaches its finish. Calm mode keeps the timing and the board changes but
 * drops shakes, bursts and most movement.
 */
#include "view/bonus/rites_show.hpp"

#include <algorithm>
#include <cmath>

#include "platform/json_text.hpp"
#include "view/bonus/show_parts.hpp"
#include "view/look.hpp"
#include "view/render/events.hpp"

namespace jamboree::view {

using rules::Json;
using show::clamp01;
using show::colour;
using show::easeOut;
using show::kPi;

// Overwrites every field of RitesTimes with the tuned value. A field added to the struct needs a
// line here too, or it silently keeps its default.
RitesTimes ritesTimes() {
  RitesTimes t;
  t.dead = look("RITES_DEAD_S");
  t.flicker = look("RITES_FLICKER_S");
  t.snuff = look("RITES_SNUFF_S");
  t.ignite = look("RITES_IGNITE_S");
  t.igniteShort = look("RITES_IGNITE_SHORT_S");
  t.card = look("RITES_CARD_S");
  t.cardShort = look("RITES_CARD_SHORT_S");
  t.cylinder = look("RITES_CYL_S");
  t.aim = look("RITES_AIM_S");
  t.aimMin = look("RITES_AIM_MIN_S");
  t.shotPause = look("RITES_SHOT_PAUSE_S");
  t.burn = look("RITES_BURN_S");
  t.shadow = look("RITES_SHADOW_S");
  t.dive = look("RITES_DIVE_S");
  t.land = look("RITES_LAND_S");
  t.peck = look("RITES_PECK_S");
  t.takeoff = look("RITES_TAKEOFF_S");
  t.build = look("RITES_BUILD_S");
  t.buildShort = look("RITES_BUILD_SHORT_S");
  t.valueFirst = look("RITES_VALUE_FIRST_S");
  t.valueGap = look("RITES_VALUE_GAP_S");
  t.finish = look("RITES_FINISH_S");
  t.pitchStep = look("RITES_PITCH_STEP");
  return t;
}

namespace {

constexpr int kMotes = 16, kCandles = 3;
// kDuskIn counts seconds of the plan's clock; kHurry multiplies the frame time once the player
// taps.
constexpr double kDuskIn = 0.3, kHurry = 4;
constexpr double kCalmBeam = 0.6;  // the beam's (and its pulse's) share in calm mode

// The gate for hold and play: an event of another type costs no time and starts nothing.
bool isRites(const Json& e) {
  const std::string type = e.value("type", "");
  return type == "last-rites" || type == "last-rites-snuffed";
}

// Presentation randomness for the motes and cracks (never the run's dice).
struct Scatter {
  std::uint32_t s;
  float unit() {
    // A linear congruential generator that relies on unsigned wrap-around. The low 8 bits, its
    // weakest, are dropped, and the 24 left fit a float exactly, so the result stays below 1.
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

}  // namespace

// Everything the show owns: its nodes, the plan under way and the position in it. The tap handler
// holds a pointer to this object, so it has to stay at one address.
struct RitesShow::Impl {
  BonusHooks hooks;
  Told told;
  RitesTimes times;
  // Starts as null, which is also what progress gives while idle, so an idle show has nothing to
  // tell.
  Json toldLast;  // what the HUD was last told
  std::shared_ptr<render::Node> root, input;
  std::shared_ptr<render::Graphics> dusk, beam, candles, act, over;
  std::shared_ptr<render::Graphics> cardBack;
  std::shared_ptr<render::Text> cardTitle, cardLine;
  std::unique_ptr<show::Bits> bits;
  int rows = 3, reels = 3;
  // How many rites this run has shown (its later ones use the short times).
  std::string runKey;
  int seen = 0;
  // The show under way.
  bool on = false, fast = false;
  // `before` stays as the event gave it, for comparison, while `shown` starts equal to it and
  // takes on the new faces one by one.
  Json event, before, shown;
  RitesPlan plan;
  // Seconds of the plan, not of the wall: frame divides the elapsed time by the pace before adding
  // it.
  double clock = 0;
  // The first entry of each plan list that has not happened yet. They only move forward during a
  // show, so nothing fires twice.
  std::size_t nextCue = 0, nextChange = 0, nextValue = 0;
  bool finished = false;
  std::vector<int> targets;
  struct Mote {
    float x, y, r, speed, phase;
  };
  // Positions are fractions of the reel window, the radius is in design pixels, the speed in
  // pixels a second and the phase in radians.
  std::vector<Mote> motes;
  // Each line is a flat run of x, y pairs as fractions of the reel window: 7 points, so 14
  // numbers.
  std::vector<std::vector<float>> cracks;
  // The nuggets' values, each standing on its nugget from its reel's turn
  // until the board is handed over.
  struct Value {
    std::shared_ptr<render::Text> text;
    int cell = 0;
    double at = 0;
  };
  std::vector<Value> values;

  Impl(render::Node& layer, BonusHooks h, Told tl, RitesTimes t) : hooks(std::move(h)), told(std::move(tl)), times(t) {
    root = layer.make<render::Node>();
    root->visible = false;
    dusk = root->make<render::Graphics>();
    beam = root->make<render::Graphics>();
    candles = root->make<render::Graphics>();
    act = root->make<render::Graphics>();
    cardBack = root->make<render::Graphics>();
    cardTitle = show::words(*root, "", 30, colour("--gold"));
    cardLine = show::words(*root, "", 14, colour("--parchment"));
    over = root->make<render::Graphics>();
    bits = std::make_unique<show::Bits>(*root);
    // While the rites play, a tap anywhere hurries them.
    input = layer.make<render::Node>();
    // The tap area is a sibling of `root`, with its own event mode: it takes taps from start until
    // clear, and none while idle, when it would otherwise cover the whole screen.
    input->hitArea.kind = render::HitArea::Kind::everywhere;
    input->eventMode = render::EventMode::none;
    input->on("tap", [this](render::InputEvent&) { hurry(); });
  }

  void hurry() {
    // Idle or already hurried: ignored, so the sound plays once a show however often the player
    // taps.
    if (!on || fast) return;
    fast = true;
    sound("select");
  }

  bool calm() const { return hooks.calm && hooks.calm(); }
  // Floored at 0.1 because frame divides by it; hold multiplies by the same figure, so the
  // promised length matches the played one.
  double pace() const { return hooks.pace ? std::max(0.1, hooks.pace()) : 1.0; }
  void sound(const std::string& id, double pitch = 1) const {
    if (hooks.sound) hooks.sound(id, pitch, 0);
  }
  // Sizes are drawn for a cell of 106 pixels: a cell of 53 gives 0.5. Without the hook the design
  // size stands.
  float unitScale() const { return hooks.cellSize ? hooks.cellSize() / 106.0f : 1.0f; }

  // Resets everything a former show may have left, since a new event can arrive while one is still
  // playing, then builds the plan and the random shapes once so that they hold still from frame to
  // frame.
  void start(const Json& e) {
    event = e;
    before = e.value("before", Json::array());
    shown = before;
    targets.clear();
    for (const Json& c : e.value("targets", Json::array()))
      if (c.is_number_integer()) targets.push_back(c.get<int>());
    // The plan has to be made before `seen` goes up: the first show sees 0 and gets the full
    // times, the next sees 1 and gets the short ones. hold reads the same count beforehand.
    plan = ritesPlan(e, rows, reels, seen > 0, times);
    ++seen;
    on = true;
    fast = false;
    finished = false;
    clock = 0;
    nextCue = nextChange = nextValue = 0;
    dropValues();
    root->visible = true;
    input->eventMode = render::EventMode::statik;
    bits->clear();
    // Seeded from the show's number alone, so the nth show of any run has the same motes and
    // cracks.
    Scatter sc{static_cast<std::uint32_t>(seen * 2654435761u) ^ 0x5bd1e995u};
    motes.clear();
    for (int i = 0; i < kMotes; ++i)
      motes.push_back({0.1f + 0.8f * sc.unit(), 0.6f * sc.unit(), 1.5f + 2 * sc.unit(), 18 + 30 * sc.unit(), sc.unit() * 6.28f});
    // The gold's cracks: a few jagged lines across the board.
    cracks.clear();
    for (int i = 0; i < 5; ++i) {
      std::vector<float> line;
      float x = sc.unit(), y = 0;
      const int steps = 6;
      for (int k = 0; k <= steps; ++k) {
        // The stored point is clamped but the walking x is not, so a line that wanders out runs
        // along the edge until it wanders back. Each step shifts x by at most 0.125 and y by a
        // sixth.
        line.push_back(std::clamp(x, 0.0f, 1.0f));
        line.push_back(y);
        x += (sc.unit() - 0.5f) * 0.25f;
        y += 1.0f / steps;
      }
      cracks.push_back(line);
    }
    const RitesCard card = ritesCard(plan.outcome);
    cardTitle->setText(card.title);
    cardLine->setText(card.line);
    // A snuffed show has no colour and keeps the old style; its card stays hidden anyway, as
    // cardAt is -1.
    if (!card.colour.empty()) {
      render::TextStyle st = cardTitle->style();
      st.fill = colour(card.colour.c_str());
      cardTitle->setStyle(st);
    }
    // The music ducks while the dead hand is mourned.
    if (hooks.duck) hooks.duck(0.9, plan.end * pace());
    if (hooks.log) hooks.log({"BATTLE", "RITES", plan.outcome == "snuffed" ? "SNUFFED" : plan.outcome});
  }

  void dropValues() {
    // The labels are taken off their parent first, because emptying the list lets go of this
    // show's handles and nothing more.
    for (Value& v : values) v.text->removeFromParent();
    values.clear();
  }

  // Puts the show back to idle. The plan, the clock and the indexes stay as they were, so state
  // can still report them, and the board keeps whatever grid was shown last.
  void clear() {
    dropValues();
    on = fast = false;
    root->visible = false;
    input->eventMode = render::EventMode::none;
    dusk->clear();
    beam->clear();
    candles->clear();
    act->clear();
    over->clear();
    cardBack->clear();
    cardTitle->visible = cardLine->visible = false;
    bits->clear();
  }

  // The board as the rules left it so far: each changed cell takes its new face.
  void change(int cell) {
    const Json after = event.value("after", Json::array());
    // A cell outside either grid is ignored, so an event without a usable board still plays its
    // sounds and pictures.
    if (!shown.is_array() || cell < 0 || static_cast<std::size_t>(cell) >= shown.size() ||
        static_cast<std::size_t>(cell) >= after.size())
      return;
    shown[static_cast<std::size_t>(cell)] = after[static_cast<std::size_t>(cell)];
    if (hooks.showGrid) hooks.showGrid(shown);
  }

  // Hands over the complete new board, which also settles cells that no single change covered,
  // then flashes every cell that differs from the old one.
  void finish() {
    // Set before the early return below; otherwise step would come back here on every frame until
    // the end.
    finished = true;
    const Json after = event.value("after", Json::array());
    if (!after.is_array()) return;
    shown = after;
    if (hooks.showGrid) hooks.showGrid(after);
    for (std::size_t c = 0; c < after.size() && c < before.size(); ++c)
      if (after[c] != before[c] && hooks.flashCell) hooks.flashCell(static_cast<int>(c), colour("--gold"));
    if (!calm())
      for (int c : targets)
        if (hooks.cell)
          if (const auto p = hooks.cell(c)) bits->burst(p->x, p->y, 10, 240, colour("--art-yellow-light"), 2.5f, 0.5);
  }

  // Makes the labels for one reel when its turn comes. Cells that are not objects, or whose
  // coinValue is missing or not above 0, get none.
  void goldValues(int reel) {
    const Json after = event.value("after", Json::array());
    for (int row = 0; row < rows; ++row) {
      const int cell = reel * rows + row;
      if (static_cast<std::size_t>(cell) >= after.size() || !after[static_cast<std::size_t>(cell)].is_object()) continue;
      const int v = after[static_cast<std::size_t>(cell)].value("coinValue", 0);
      if (v <= 0) continue;
      // Stamped with the clock of this frame rather than the planned moment, so the pop starts
      // from its beginning even after a slow frame.
      Value shownValue{show::words(*root, "+" + std::to_string(v), 20, colour("--gold")), cell, clock};
      // Hidden until drawValues finds its cell's position.
      shownValue.text->visible = false;
      values.push_back(std::move(shownValue));
    }
  }

  void step() {
    const bool calmNow = calm();
    // A loop rather than a test, here and for the two lists below, so one long frame catches up on
    // everything due instead of falling behind.
    while (nextCue < plan.cues.size() && clock >= plan.cues[nextCue].at) {
      const RitesCue& c = plan.cues[nextCue++];
      sound(c.sound, c.pitch);
      // The beam lights the street; softer in calm mode, as the beam is.
      if (c.sound == "rites-ignite" && hooks.pulse) hooks.pulse(calmNow ? 0.4 * kCalmBeam : 0.4);
      if (c.sound == "rites-bang" && hooks.shake && !calmNow) hooks.shake(0.35);
      if (c.sound == "rites-boom") {
        if (hooks.shake && !calmNow) hooks.shake(0.7);
        if (!calmNow && hooks.reels)
          if (const auto r = hooks.reels())
            bits->burst(r->x + r->width / 2, r->y + r->height / 2, 40, 420, colour("--gold"), 3.5f, 0.8);
      }
    }
    while (nextChange < plan.changes.size() && clock >= plan.changes[nextChange].at) {
      const int cell = plan.changes[nextChange++].cell;
      change(cell);
      if (hooks.flashCell) hooks.flashCell(cell, colour(plan.outcome == "gold" ? "--gold" : "--art-yellow-light"));
      if (!calmNow && plan.outcome == "shots" && hooks.cell)
        if (const auto p = hooks.cell(cell)) bits->burst(p->x, p->y, 14, 260, colour("--art-orange"), 2.5f, 0.45);
    }
    while (nextValue < plan.valuesAt.size() && clock >= plan.valuesAt[nextValue]) goldValues(static_cast<int>(nextValue++));
    // Last, so that a frame which passes both the final change and the finish applies them in that
    // order. A snuffed show has finishAt at -1; without the check it would hand over a board at
    // once.
    if (!finished && plan.finishAt >= 0 && clock >= plan.finishAt) finish();
  }

  // ---- drawing ----------------------------------------------------------------

  double duskAlpha() const {
    const double in = clamp01(clock / kDuskIn);
    // The dusk lifts as the candles snuff out, or as the new board shows.
    const double outAt = plan.snuffAt >= 0 ? plan.snuffAt : plan.finishAt;
    // Lifts over 0.4 s: 0.2 s after the candles go out, half of the dusk is left.
    const double out = outAt >= 0 && clock >= outAt ? 1 - clamp01((clock - outAt) / 0.4) : 1;
    return in * out;
  }

  void drawDusk(float side) {
    dusk->clear();
    const double a = duskAlpha();
    // Returning after the clear above also wipes the last of the dusk once it has faded.
    if (a <= 0 || !hooks.cell) return;
    const float s = side - 4;
    for (int c = 0; c < rows * reels; ++c) {
      // The cells the rites aim at stay lit from the start, picking them out from the darkened
      // rest.
      if (std::find(targets.begin(), targets.end(), c) != targets.end()) continue;
      // A cell the rites have changed stands in the light.
      if (shown.is_array() && static_cast<std::size_t>(c) < shown.size() && static_cast<std::size_t>(c) < before.size() &&
          shown[static_cast<std::size_t>(c)] != before[static_cast<std::size_t>(c)])
        continue;
      const auto p = hooks.cell(c);
      if (!p) continue;
      dusk->roundRect(p->x - s / 2, p->y - s / 2, s, s, 10).fill(colour("--ink"), static_cast<float>(look("RITES_DUSK") * a));
    }
  }

  void drawCandles(const render::Rect& r, float k) {
    candles->clear();
    const double end = plan.snuffAt >= 0 ? plan.snuffAt + times.snuff : plan.finishAt + 0.4;
    if (clock > end) return;
    const bool calmNow = calm();
    // They stand on the cabinet's top edge, kept on screen when the machine sits high.
    k = std::min(k, 1.2f);
    const float h = 26 * k, w = 8 * k;
    // Screen y grows downwards, so the larger value is the lower place. At k = 1 the candles' feet
    // stay at least 50 pixels below the visible top, leaving room for 26 of wax and 24 of wick and
    // flame.
    const float base = std::max(r.y - 4 * k, hooks.visible().y + h + 24 * k);
    // Three candles divide the width in four, standing at 1/4, 1/2 and 3/4.
    for (int i = 0; i < kCandles; ++i) {
      const float x = r.x + r.width * (i + 1) / (kCandles + 1.0f);
      candles->roundRect(x - w / 2, base - h, w, h, 2 * k).fill(colour("--parchment"), 0.95f);
      candles->rect(x - 0.8f * k, base - h - 5 * k, 1.6f * k, 5 * k).fill(colour("--ink"), 1);
      // The flame: steady while mourning, flickering, then out (snuffed) or blazing (the beam).
      double flame = 1;
      if (clock >= plan.flickerAt) {
        const double u = (clock - plan.flickerAt) / std::max(0.01, times.flicker);
        // The offset of 2.1 for each candle keeps the three from flickering in step; the
        // brightness moves between 0.55 and 1. Calm mode holds it at 0.8.
        flame = calmNow ? 0.8 : 0.55 + 0.45 * std::fabs(std::sin(clock * 37 + i * 2.1));
        // A plan has either a snuffAt or an igniteAt, never both, so at most one of these two
        // lines applies: the flame dies within 0.15 s or jumps to 1.35.
        if (u >= 1 && plan.snuffAt >= 0) flame = std::max(0.0, 1 - (clock - plan.snuffAt) / 0.15);
        if (u >= 1 && plan.igniteAt >= 0) flame = 1.35;
      }
      if (flame > 0) {
        // The strength stretches the flame's height and leaves its width alone.
        const float fh = static_cast<float>(12 * k * flame), fw = 5 * k;
        candles->ellipse(x, base - h - 5 * k - fh / 2, fw * 1.8f, fh * 0.9f).fill(colour("--art-orange"), 0.35f);
        candles->ellipse(x, base - h - 5 * k - fh / 2, fw, fh / 2).fill(colour("--art-yellow-light"), 0.95f);
      } else if (clock - plan.snuffAt < times.snuff && !calmNow) {
        // A wisp of smoke where the flame was.
        const double u = (clock - plan.snuffAt) / times.snuff;
        candles->circle(x + static_cast<float>(std::sin(u * 6) * 3 * k), base - h - static_cast<float>(8 + 24 * u) * k, 4 * k)
            .fill(0xb8b0a8, static_cast<float>(0.5 * (1 - u)));
      }
    }
  }

  // Lasts exactly from the ignition to the card, so the short times shorten it too.
  void drawBeam(const render::Rect& r, float k) {
    beam->clear();
    if (plan.igniteAt < 0 || clock < plan.igniteAt) return;
    const double len = plan.cardAt - plan.igniteAt, u = (clock - plan.igniteAt) / len;
    if (u >= 1) return;
    double a = clamp01((clock - plan.igniteAt) / 0.15);
    // The last 40% fades out: at u = 0.8 half of the light is left.
    if (u > 0.6) a *= 1 - (u - 0.6) / 0.4;
    if (calm()) a *= kCalmBeam;
    const float cx = r.x + r.width / 2, top = r.y - 61 * k, bottom = r.y + r.height;
    static const float topHalf[] = {17, 14, 11, 8};
    static const float bottomHalf[] = {0.99f, 0.83f, 0.67f, 0.51f};
    // Four faint shapes, each narrower than the last, lie over one another, so the light adds up
    // towards the middle.
    for (int i = 0; i < 4; ++i) {
      const float t = topHalf[i] * k, b = bottomHalf[i] * r.width / 2;
      const std::uint32_t c = i < 2 ? colour("--art-yellow-light") : 0xffffff;
      beam->poly({cx - t, top, cx + t, top, cx + b, bottom, cx - b, bottom}).fill(c, static_cast<float>(0.09 * a));
    }
    if (calm()) return;
    for (const Mote& m : motes) {
      // The remainder makes a mote that has sunk 60% of the window's height start again at the
      // top.
      const float y = r.y + std::fmod(m.y * r.height + m.speed * static_cast<float>(clock - plan.igniteAt), r.height * 0.6f);
      const float x = r.x + m.x * r.width + 6 * k * std::sin(static_cast<float>(clock) * 2 + m.phase);
      beam->circle(x, y, m.r * k).fill(0xffffff, static_cast<float>(0.7 * a));
    }
  }

  void drawCard(const render::Rect& r) {
    cardBack->clear();
    // Stays 0.2 s into the act, which is its fade-out. A negative cardAt, as in a snuffed show,
    // keeps it hidden.
    const bool up = plan.cardAt >= 0 && clock >= plan.cardAt && clock < plan.actAt + 0.2;
    cardTitle->visible = cardLine->visible = up;
    if (!up) return;
    const double in = easeOut((clock - plan.cardAt) / 0.18);
    const double out = clock > plan.actAt ? 1 - clamp01((clock - plan.actAt) / 0.2) : 1;
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    const float w = std::min(r.width * 0.96f, 300.0f), h = 86;
    const float s = static_cast<float>(calm() ? 1 : 0.8 + 0.2 * in);
    // The smaller of the two fades wins, so fading in and out need no separate case.
    const float a = static_cast<float>(std::min(in, out));
    const RitesCard card = ritesCard(plan.outcome);
    cardBack->roundRect(cx - w / 2 * s, cy - h / 2 * s, w * s, h * s, 14).fill(colour("--cabinet"), 0.94f * a);
    cardBack->roundRect(cx - w / 2 * s, cy - h / 2 * s, w * s, h * s, 14).stroke({3, colour(card.colour.c_str()), a});
    cardTitle->x = cardLine->x = cx;
    cardTitle->y = cy - 14 * s;
    cardLine->y = cy + 22 * s;
    cardTitle->scaleX = cardTitle->scaleY = cardLine->scaleX = cardLine->scaleY = s;
    cardTitle->alpha = cardLine->alpha = a;
  }

  // Drawn for the spin and 0.25 s more, so its fade lies over the beginning of the first shot's
  // aim.
  void drawCylinder(const render::Rect& r, float side) {
    const double t = clock - plan.actAt;
    if (t < 0 || t > times.cylinder + 0.25) return;
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2, R = side * 0.5f;
    // It spins fast and slows to a stop, then fades.
    const double u = clamp01(t / times.cylinder);
    // The speed falls evenly to nothing at u = 1: half the time covers 5.25 radians of the 7 in
    // all, and the cylinder stops without a jerk.
    const float turn = static_cast<float>(calm() ? 0 : 14 * (u - u * u / 2));
    const float a = static_cast<float>(t > times.cylinder ? 1 - (t - times.cylinder) / 0.25 : 1);
    act->circle(cx, cy, R).fill(0x5a5f66, a);
    act->circle(cx, cy, R).stroke({3, 0x2b2e33, a});
    for (int i = 0; i < 6; ++i) {
      const float ang = turn + i * kPi / 3;
      act->circle(cx + std::cos(ang) * R * 0.58f, cy + std::sin(ang) * R * 0.58f, R * 0.2f).fill(0x1c1d20, a);
    }
    act->circle(cx, cy, R * 0.14f).fill(0x8d939b, a);
  }

  // Works out every shot afresh from the clock: nothing before aimAt, the crosshair until fireAt,
  // then the burn, with the hole staying until the board is handed over.
  void drawShots(float side) {
    for (const RitesShot& s : plan.shots) {
      const auto p = hooks.cell ? hooks.cell(s.cell) : std::nullopt;
      if (!p) continue;
      if (clock >= s.aimAt && clock < s.fireAt) {
        // The crosshair settles onto the cell.
        const double u = easeOut((clock - s.aimAt) / std::max(0.01, s.fireAt - times.shotPause - s.aimAt));
        // The ring closes from 0.62 to 0.42 of a cell.
        const float R = side * static_cast<float>(0.62 - 0.2 * u);
        act->circle(p->x, p->y, R).stroke({3, colour("--danger"), 0.95f});
        act->moveTo(p->x - R * 1.25f, p->y).lineTo(p->x - R * 0.45f, p->y).stroke({3, colour("--danger"), 0.95f});
        act->moveTo(p->x + R * 0.45f, p->y).lineTo(p->x + R * 1.25f, p->y).stroke({3, colour("--danger"), 0.95f});
        act->moveTo(p->x, p->y - R * 1.25f).lineTo(p->x, p->y - R * 0.45f).stroke({3, colour("--danger"), 0.95f});
        act->moveTo(p->x, p->y + R * 0.45f).lineTo(p->x, p->y + R * 1.25f).stroke({3, colour("--danger"), 0.95f});
      }
      if (clock >= s.fireAt && !finished) {
        // The flash, the burn, and the bullet hole left in the glass.
        const double u = (clock - s.fireAt) / std::max(0.01, s.burnEnd - s.fireAt);
        if (u < 1) {
          over->circle(p->x, p->y, side * static_cast<float>(0.2 + 0.35 * u)).fill(colour("--art-orange"), static_cast<float>(0.6 * (1 - u)));
          if (u < 0.3) over->circle(p->x, p->y, side * 0.18f).fill(0xffffff, static_cast<float>(1 - u / 0.3));
        }
        // The hole sits up and to the right of the middle, off the symbol's centre.
        const float hx = p->x + side * 0.28f, hy = p->y - side * 0.28f;
        over->circle(hx, hy, side * 0.07f).fill(0x1c1d20, 0.95f);
        over->circle(hx, hy, side * 0.1f).stroke({2, colour("--art-orange"), 0.8f});
      }
    }
  }

  // A vulture, facing right: broad fingered wings beating by `flap` (0 to 1),
  // a hunched dark body, a pale ruff and a bare red head with a hooked beak.
  void bird(float x, float y, float w, double flap, float alpha) {
    // Sine repeats, so `flap` may run past 1 and its fraction alone counts. At 0.25 the wings are
    // at their highest, 0.3 of the width up, which is the pose for perching and calm mode.
    const float lift = static_cast<float>(std::sin(flap * 2 * kPi)) * w * 0.3f;
    const std::uint32_t dark = colour("--art-purple-dark"), rim = colour("--art-purple");
    for (const float side : {-1.0f, 1.0f}) {
      // Mirrors one outline by the sign of `side`, so a change to the wing's shape reaches both
      // wings.
      auto X = [&](float u) { return x + side * u * w; };
      act->poly({X(0.06f), y - 0.04f * w, X(0.6f), y - lift - 0.22f * w, X(0.68f), y - lift * 0.75f - 0.04f * w,
                 X(0.55f), y - lift * 0.6f + 0.0f * w, X(0.58f), y - lift * 0.45f + 0.08f * w, X(0.43f),
                 y - lift * 0.3f + 0.07f * w, X(0.42f), y - lift * 0.2f + 0.16f * w, X(0.28f), y + 0.1f * w, X(0.08f),
                 y + 0.08f * w})
          .fill(dark, alpha);
      act->moveTo(X(0.06f), y - 0.04f * w).lineTo(X(0.6f), y - lift - 0.22f * w).stroke({1.5f, rim, alpha * 0.9f});
    }
    act->poly({x - 0.16f * w, y + 0.12f * w, x - 0.3f * w, y + 0.24f * w, x - 0.08f * w, y + 0.2f * w}).fill(dark, alpha);
    act->ellipse(x, y + 0.06f * w, 0.2f * w, 0.15f * w).fill(dark, alpha);
    act->ellipse(x + 0.13f * w, y - 0.05f * w, 0.1f * w, 0.065f * w).fill(0xe8dccb, alpha);
    act->circle(x + 0.21f * w, y - 0.12f * w, 0.07f * w).fill(0xd9735f, alpha);
    act->poly({x + 0.26f * w, y - 0.15f * w, x + 0.36f * w, y - 0.1f * w, x + 0.31f * w, y - 0.05f * w,
               x + 0.27f * w, y - 0.09f * w})
        .fill(0xe8dccb, alpha);
    act->circle(x + 0.225f * w, y - 0.135f * w, 0.016f * w).fill(colour("--ink"), alpha);
  }

  void drawVultures(const render::Rect& r, float side) {
    // The shadow sweeps across the board before they come.
    const double st = clock - plan.actAt, shadowLen = plan.birds.empty() ? 0 : plan.birds.front().diveAt - plan.actAt;
    // With no birds the length is 0 and this test fails, which also keeps the division below from
    // dividing by zero.
    if (st >= 0 && st < shadowLen) {
      const double u = st / shadowLen;
      act->ellipse(r.x - r.width * 0.3f + static_cast<float>(u) * r.width * 1.6f, r.y + r.height * 0.4f, r.width * 0.28f,
                   r.height * 0.16f)
          .fill(colour("--ink"), 0.35f);
    }
    for (const RitesBird& b : plan.birds) {
      if (clock < b.diveAt || clock >= b.goneAt) continue;
      const auto p = hooks.cell ? hooks.cell(b.target) : std::nullopt;
      if (!p) continue;
      const float size = side * 0.95f, perchY = p->y - side * 0.3f;
      float x = p->x, y = perchY;
      // Three wing beats a second of the plan's clock.
      double flap = clock * 3;
      if (clock < b.landAt) {
        const double u = easeOut((clock - b.diveAt) / (b.landAt - b.diveAt));
        // From high to the left of its perch, swooping down in an arc.
        const float x0 = p->x - 1.6f * side, y0 = r.y - 2.4f * side;
        x = static_cast<float>(x0 + (p->x - x0) * u);
        // The sine term is nothing at both ends and pushes the bird down in between, bending the
        // path without moving its start or its perch.
        y = static_cast<float>(y0 + (perchY - y0) * u + std::sin(u * kPi) * side * 0.4);
      } else if (clock < b.takeoffAt) {
        flap = 0.25;
        // Pecking: a bob down towards the reel, once a peck.
        const double pk = std::fmod(std::max(0.0, clock - b.peckAt), times.peck) / times.peck;
        if (clock >= b.peckAt && !calm()) y += static_cast<float>(std::sin(pk * kPi) * side * 0.12);
      } else {
        const double u = (clock - b.takeoffAt) / (b.goneAt - b.takeoffAt);
        // Sideways evenly and upwards by the square, so it slides off the perch before it climbs.
        x += static_cast<float>(u * side * 2);
        y -= static_cast<float>(u * u * side * 3);
      }
      if (calm()) flap = 0.25;
      bird(x, y, size, flap, 1);
    }
  }

  void drawGold(const render::Rect& r) {
    const double t = clock - plan.actAt;
    if (t < 0 || finished) return;
    // Has to be the build time the plan used, or the cracks would be complete before or after the
    // boom.
    const double build = (plan.shortTimes ? times.buildShort : times.build);
    const double u = clamp01(t / build);
    for (const auto& line : cracks) {
      const std::size_t points = line.size() / 2;
      // Whole segments are revealed: with 7 points, u = 0.5 gives 3 of the 6. At least one shows
      // from the first frame.
      const std::size_t upTo = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(u * (points - 1))));
      act->moveTo(r.x + line[0] * r.width, r.y + line[1] * r.height);
      for (std::size_t i = 1; i <= upTo && i < points; ++i) act->lineTo(r.x + line[2 * i] * r.width, r.y + line[2 * i + 1] * r.height);
      act->stroke({3, colour("--gold"), static_cast<float>(0.9 * (t < build ? 1 : std::max(0.0, 1 - (t - build) / 0.3)))});
    }
    // Called every frame of the build, growing from 0.15 to 0.35 towards the boom.
    if (t < build && !calm() && hooks.shake) hooks.shake(0.15 + 0.2 * u);
  }

  // A value pops up from its nugget's middle to its top and stays; it fades
  // once the board is handed over.
  void drawValues(float side) {
    const bool still = calm();
    for (Value& v : values) {
      const auto p = hooks.cell ? hooks.cell(v.cell) : std::nullopt;
      v.text->visible = p.has_value();
      if (!p) continue;
      const double u = still ? 1 : clamp01((clock - v.at) / 0.25);
      // Quick at first, then easing: half of the time brings it 0.75 of the way up.
      const double rise = 1 - (1 - u) * (1 - u);
      v.text->x = p->x;
      v.text->y = p->y - side * static_cast<float>(0.06 + 0.26 * rise);
      const float pop = still ? 1.0f : static_cast<float>(1 + 0.4 * (1 - u));
      v.text->scaleX = v.text->scaleY = pop;
      // The 0.3 s fade fits in the 0.35 s the plan leaves after finishAt, so the labels are gone
      // before clear removes them.
      const double gone = finished ? clamp01((clock - plan.finishAt) / 0.3) : 0;
      v.text->alpha = static_cast<float>(std::min(1.0, u * 3) * (1 - gone));
    }
  }

  void draw() {
    const float side = hooks.cellSize ? hooks.cellSize() : 106;
    const auto r = hooks.reels ? hooks.reels() : std::nullopt;
    // `act` and `over` are shared by the outcomes' painters, which add to them without clearing,
    // so both are emptied once here. The dusk, candles, beam and card sheets are emptied by their
    // own painters.
    act->clear();
    over->clear();
    drawValues(side);
    drawDusk(side);
    if (!r) return;
    const float k = unitScale();
    drawCandles(*r, k);
    drawBeam(*r, k);
    drawCard(*r);
    if (plan.actAt >= 0 && clock >= plan.actAt) {
      if (plan.outcome == "shots") {
        drawCylinder(*r, side);
        drawShots(side);
      } else if (plan.outcome == "vultures") {
        drawVultures(*r, side);
      } else if (plan.outcome == "gold") {
        drawGold(*r);
      }
    }
  }

  // What the HUD says of the rites as they stand.
  Json progress() const {
    // Null is how the HUD learns that no rites are playing.
    if (!on) return nullptr;
    const std::string s = stage();
    // Any stage not named here is the outcome's own, "shots" for one, and counts as "act".
    const char* hud = s == "dusk" || s == "flicker" ? "rolling"
                      : s == "snuff"                 ? "snuffed"
                      : s == "ignite" || s == "card" ? "intro"
                      : s == "finish"                ? "settling"
                                                     : "act";
    // Counts what has happened so far: shots fired, birds landed or reels valued. Birds of one
    // wave land together, so their count can jump by more than one.
    int current = 0, total = 0;
    if (plan.outcome == "shots") {
      total = static_cast<int>(plan.shots.size());
      for (const RitesShot& shot : plan.shots) current += clock >= shot.fireAt ? 1 : 0;
    } else if (plan.outcome == "vultures") {
      total = static_cast<int>(plan.birds.size());
      for (const RitesBird& b : plan.birds) current += clock >= b.landAt ? 1 : 0;
    } else if (plan.outcome == "gold") {
      total = reels;
      current = static_cast<int>(nextValue);
    }
    return Json{{"stage", hud}, {"mode", plan.outcome}, {"current", current}, {"total", total}};
  }

  void tell() {
    Json now = progress();
    // The HUD is told when something changed and not on each frame, although this runs on each
    // frame of a show.
    if (now == toldLast) return;
    toldLast = now;
    if (told) told(now);
  }

  // The order matters: the clock moves first, then step fires what is due, then draw paints the
  // state that left. The end is checked after both, so even a single huge frame hands over the
  // final board before clearing.
  bool frame(double dt) {
    if (!on) return bits->step(dt);
    // At a pace of 2 the clock runs at half speed and the show takes twice as long.
    clock += dt / pace();
    step();
    draw();
    const bool flying = bits->step(dt);
    if (clock >= plan.end) {
      clear();
      tell();
      return flying;
    }
    tell();
    return true;
  }

  std::string stage() const {
    if (!on) return "idle";
    // Snuffed shows are handled first, as their later moments are -1 and would make the tests
    // below answer "finish".
    if (plan.snuffAt >= 0) return clock < plan.flickerAt ? "dusk" : clock < plan.snuffAt ? "flicker" : "snuff";
    if (clock < plan.flickerAt) return "dusk";
    if (clock < plan.igniteAt) return "flicker";
    if (clock < plan.cardAt) return "ignite";
    if (clock < plan.actAt) return "card";
    if (clock < plan.finishAt) return plan.outcome;
    return "finish";
  }
};

RitesShow::RitesShow(render::Node& layer, BonusHooks hooks, Told told, RitesTimes times)
    : impl_(std::make_unique<Impl>(layer, std::move(hooks), std::move(told), times)) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to destroy it.
RitesShow::~RitesShow() = default;

// Has to come before hold and play: the plan needs the board's size, and until then a 3 by 3 board
// is assumed.
void RitesShow::sync(const rules::Run& run) {
  Impl& m = *impl_;
  m.rows = run.rows;
  m.reels = run.reels;
  // A new run has not seen the rites yet.
  const std::string key = std::to_string(run.seed) + ":" + std::to_string(run.origin);
  // Syncing again with the same run leaves the count alone, so its later rites keep their short
  // times.
  if (key != m.runKey) {
    m.runKey = key;
    m.seen = 0;
  }
}

double RitesShow::hold(const rules::Json& event) const {
  if (!isRites(event)) return 0;
  const Impl& m = *impl_;
  // Builds the same plan play will and keeps just its end, in real seconds. Ask before play, which
  // raises `seen` and so switches later answers to the short times. A hurried show ends sooner
  // than this.
  return ritesPlan(event, m.rows, m.reels, m.seen > 0, m.times).end * m.pace();
}

void RitesShow::play(const rules::Json& event) {
  if (isRites(event)) impl_->start(event);
}

// Hurrying scales the time itself, so the cues, drawing and flying pieces all run four times as
// fast and nothing is skipped.
bool RitesShow::frame(double dt) { return impl_->frame(impl_->fast ? dt * kHurry : dt); }

bool RitesShow::playing() const { return impl_->on; }

void RitesShow::hurry() { impl_->hurry(); }

bool RitesShow::hurried() const { return impl_->on && impl_->fast; }

void RitesShow::clear() {
  impl_->clear();
  // Told after clearing, when progress is null, so the HUD drops the rites at once instead of
  // waiting for a frame.
  impl_->tell();
}

// After a show ends, "t" and "changed" still hold its last figures, while "outcome" turns empty
// and "short" false.
std::string RitesShow::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"stage\":" + platform::jsonString(m.stage());
  out += ",\"outcome\":" + platform::jsonString(m.on ? m.plan.outcome : std::string());
  out += ",\"short\":" + std::string(m.on && m.plan.shortTimes ? "true" : "false");
  out += ",\"fast\":" + std::string(m.fast ? "true" : "false");
  out += ",\"seen\":" + std::to_string(m.seen);
  out += ",\"t\":" + std::to_string(m.clock);
  out += ",\"changed\":" + std::to_string(m.nextChange);
  out += ",\"values\":" + std::to_string(m.values.size());
  return out + "}";
}

}  // namespace jamboree::view
