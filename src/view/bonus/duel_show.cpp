/*
 * Runs the quick draw as a small state machine that waits for the rules between a shot and its
 * result. sync() copies the round and flags from the stores; frame() opens the duel, moves it from
 * aim to fired to result, and then aims again or fades out. A tap or confirm key reaches fire(),
 * which measures the marker against the zone and hands the offset to the rules; the result shows
 * once a sync brings a higher draw count. The bar and faces are redrawn only when the layout
 * changes, the zone and marker on each open frame.
 */
#include "view/bonus/duel_show.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "rules/tuning.hpp"
#include "view/bonus/duel_aim.hpp"
#include "view/bonus/overlay_kit.hpp"
#include "view/bonus/overlay_sheets.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {

namespace {

using overlay::colour;

// A duel goes aim, fired, result and back to aim until the round is over, then through ending to
// closed. fired is the wait for the rules' answer; a refused draw goes from it straight back to
// aim.
enum class Stage { closed, aim, fired, result, ending };

const char* stageName(Stage s) {
  switch (s) {
    case Stage::closed: return "closed";
    case Stage::aim: return "aim";
    case Stage::fired: return "fired";
    case Stage::result: return "result";
    case Stage::ending: return "ending";
  }
  return "closed";
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// A figure the rules took, to the last bit (the tests hand it to the rules again).
std::string exact(double v) {
  // Seventeen significant digits let a double read back as the same value, where num() would turn
  // 0.123456789 into 0.1235.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

// Holds the stores' last word next to the show's own state. hooks.fight and hooks.picture are
// called without a test and must be set; calm, pace, visible, reels, sound, shake and log may be
// left empty.
struct DuelShow::Impl {
  BonusHooks hooks;
  const DuelLook& sheet = shippedDuelLook();
  std::shared_ptr<render::Node> root;
  std::unique_ptr<overlay::StreetDark> dark;
  std::shared_ptr<render::Graphics> faceDiscs, bar, zone, marker;
  std::shared_ptr<render::Sprite> hero, outlaw;
  std::shared_ptr<render::Text> call, result;

  // What the stores say.
  bool wanted = false, keep = false, panelOpen = false;
  std::optional<rules::DuelRound> round;
  std::string lastHit;  // the latest draw's side, as the rules called it
  int rows = 3;
  std::string heroPicture, outlawPicture;

  Stage stage = Stage::closed;
  double t = 0, aimT = 0;  // seconds in this stage, and in this aim
  DuelMarker sweep;
  // Both are shares of the bar's width. A shot is judged by zoneTarget; zoneShown glides towards
  // it and is what gets drawn.
  double zoneTarget = 0, zoneShown = 0;
  // The draw count when this aim began. A higher count in round means the rules have taken the
  // shot.
  int aimDraws = 0;
  bool missed = false;
  render::Rect barRect{}, laidFor{};
  std::optional<render::Rect> laidReels;
  bool overMachine = false, facesShown = false;
  struct Shot {
    double marker;
    std::optional<double> offset;
    std::string hit;
  };
  std::vector<Shot> shots;

  Impl(render::Node& fx, BonusHooks h) : hooks(std::move(h)) {
    root = fx.make<render::Node>();
    root->label = "duel";
    root->visible = false;
    dark = std::make_unique<overlay::StreetDark>(*root);
    faceDiscs = root->make<render::Graphics>();
    hero = root->make<render::Sprite>();
    outlaw = root->make<render::Sprite>();
    hero->anchorX = hero->anchorY = outlaw->anchorX = outlaw->anchorY = 0.5f;
    bar = root->make<render::Graphics>();
    zone = root->make<render::Graphics>();
    marker = root->make<render::Graphics>();
    call = overlay::words(*root, "", overlay::kTitleFont, sheet.callPx, colour("--gold"), 6);
    result = overlay::words(*root, "", overlay::kTitleFont, sheet.resultPx, colour("--parchment"), 5);
  }

  bool calm() const { return hooks.calm && hooks.calm(); }
  double pace() const { return hooks.pace ? hooks.pace() : 1.0; }
  render::Rect screen() const { return hooks.visible ? hooks.visible() : render::Rect{0, 0, 390, 844}; }
  void sound(const std::string& id, double pitch = 1) const {
    if (hooks.sound) hooks.sound(id, pitch, 0);
  }
  double zoneX() const { return round && round->zoneX ? *round->zoneX : 1.0; }

  // ---- Layout ---------------------------------------------------------------

  void layout() {
    // Works out the bar's rectangle and places the bar, faces and words by it. It is called on
    // each open frame and returns early while the screen and the reels are where they were.
    const render::Rect v = screen();
    const auto reels = hooks.reels ? hooks.reels() : std::nullopt;
    if (reels == laidReels && v.x == laidFor.x && v.y == laidFor.y && v.width == laidFor.width && v.height == laidFor.height &&
        barRect.width > 0)
      return;
    laidReels = reels;
    laidFor = v;
    overMachine = reels.has_value() && reels->width > 0;
    const float inset = sheet.insetPx;
    if (overMachine) {
      // The machine's middle row, or its middle two when the rows are even.
      const float rowH = reels->height / static_cast<float>(std::max(1, rows));
      // Three rows give first 1 and span 1, the second row; four give first 1 and span 2, rows two
      // and three. max(1, rows) above guards the division.
      const int first = rows % 2 == 1 ? rows / 2 : rows / 2 - 1;
      const int span = rows % 2 == 1 ? 1 : 2;
      barRect = {reels->x + inset, reels->y + rowH * static_cast<float>(first) + inset, reels->width - 2 * inset,
                 rowH * static_cast<float>(span) - 2 * inset};
    } else {
      barRect = {v.x + sheet.marginPx, v.y + v.height * 0.35f, v.width - 2 * sheet.marginPx, v.height * 0.25f};
    }
    drawBar();
    placeFaces();
    call->x = result->x = barRect.x + barRect.width / 2;
    call->y = barRect.y - 10 - sheet.callPx / 2;
    result->y = barRect.y + barRect.height + 10 + sheet.resultPx / 2;
  }

  void drawBar() {
    const render::Rect& b = barRect;
    bar->clear();
    bar->roundRect(b.x - 4, b.y - 4, b.width + 8, b.height + 8, sheet.radiusPx + 4).fill(colour("--frame-gold-dark"));
    bar->roundRect(b.x - 2, b.y - 2, b.width + 4, b.height + 4, sheet.radiusPx + 2).fill(colour("--cabinet-trim"));
    bar->roundRect(b.x, b.y, b.width, b.height, sheet.radiusPx)
        .fill(render::FillStyle::linear(0, b.y, 0, b.y + b.height,
                                        {{0, colour("--cabinet")}, {1, colour("--cabinet-low")}}));
    // Nine ticks mark the bar's tenths.
    for (int i = 1; i < 10; ++i) {
      const float x = b.x + b.width * static_cast<float>(i) / 10;
      const float h = i == 5 ? b.height * 0.5f : b.height * 0.28f;
      bar->rect(x - 1, b.y + 3, 2, h / 2).fill(colour("--parchment"), 0.5f);
      bar->rect(x - 1, b.y + b.height - 3 - h / 2, 2, h / 2).fill(colour("--parchment"), 0.5f);
    }
  }

  void placeFaces() {
    const render::Rect v = screen();
    const float face = sheet.facePx;
    // Faces go above the bar if they fit with 4 px to the screen's edge, otherwise below,
    // otherwise they are left out; the bar does not move to make room.
    const float above = barRect.y - 10 - face / 2, below = barRect.y + barRect.height + 10 + face / 2;
    float y = 0;
    facesShown = true;
    if (above - face / 2 >= v.y + 4)
      y = above;
    else if (below + face / 2 <= v.y + v.height - 4)
      y = below;
    else
      facesShown = false;
    faceDiscs->clear();
    hero->visible = facesShown && !heroPicture.empty();
    outlaw->visible = facesShown && !outlawPicture.empty();
    if (!facesShown) return;
    const float lx = barRect.x + face / 2, rx = barRect.x + barRect.width - face / 2;
    for (float x : {lx, rx}) {
      if ((x == lx && !hero->visible) || (x == rx && !outlaw->visible)) continue;
      faceDiscs->circle(x, y, face / 2 + 3).fill(colour("--frame-gold-dark"));
      faceDiscs->circle(x, y, face / 2).fill(colour("--cabinet"));
    }
    if (hero->visible) {
      hero->texture = hooks.picture(heroPicture);
      hero->setSize(face, face);
      // fabs keeps the mirroring the same on a repeated layout, whichever sign the scale holds
      // after setSize.
      hero->scaleX = -std::fabs(hero->scaleX);  // faces the outlaw across the bar
      hero->x = lx;
      hero->y = y;
    }
    if (outlaw->visible) {
      outlaw->texture = hooks.picture(outlawPicture);
      outlaw->setSize(face, face);
      outlaw->x = rx;
      outlaw->y = y;
    }
  }

  // ---- Drawing the zone and the marker -------------------------------------

  void drawZone() {
    const render::Rect& b = barRect;
    const float w = static_cast<float>(zoneShown) * b.width, cx = b.x + b.width / 2;
    // The band is the same share of the zone that duelShot() accepts as centre: the offset there
    // counts half-zones, so a limit of p percent reaches p percent of each half.
    const float band = w * static_cast<float>(rules::tuning.DUEL_CENTRE_PCT) / 100;
    const float top = b.y + 3, h = b.height - 6;
    zone->clear();
    zone->rect(cx - w / 2, top, w / 2, h).fill(colour("--suit-cowboy"));
    zone->rect(cx, top, w / 2, h).fill(colour("--suit-desert"));
    zone->rect(cx - band / 2, top, band, h).fill(colour("--gold"));
    zone->rect(cx - w / 2, top, w, h).stroke({2, colour("--ink"), 0.6f});
    zone->alpha = missed ? 0.3f : 1.0f;
  }

  void drawMarker() {
    const render::Rect& b = barRect;
    const float mw = sheet.markerWPx, x = b.x + static_cast<float>(sweep.at) * b.width;
    marker->clear();
    marker->roundRect(x - mw / 2, b.y - 6, mw, b.height + 12, 4).fill(colour("--parchment"));
    marker->roundRect(x - mw / 2, b.y - 6, mw, b.height + 12, 4).stroke({2.5f, colour("--ink")});
    marker->rect(x - 1, b.y - 2, 2, b.height + 4).fill(colour("--ink"), 0.7f);
  }

  void setCall(const std::string& text, std::uint32_t fill, double scale) {
    render::TextStyle st = call->style();
    st.fill = fill;
    call->setStyle(st);
    call->setText(text);
    call->scaleX = call->scaleY = static_cast<float>(scale);
  }

  // ---- Stages ---------------------------------------------------------------

  void open() {
    // Zeroing barRect defeats the early return in layout(), so a duel opened on an unchanged
    // screen is still laid out. zoneShown starts at its target here, so the first zone appears at
    // full width without gliding.
    root->visible = true;
    root->alpha = 1;
    laidFor = {};
    barRect = {};
    layout();
    dark->show(screen(), sheet.dark, sheet.fadeS, calm());
    zoneShown = duelZone(round ? round->draws : 0, zoneX());
    startAim();
    if (hooks.log) hooks.log({"DUEL", "OPEN", std::to_string(round ? round->draws : 0)});
  }

  void close() {
    // hide() alone would start a fade; the huge step then carries it to its end, since frame()
    // stops stepping the dark once the stage is closed.
    stage = Stage::closed;
    root->visible = false;
    dark->hide();
    dark->frame(1e9);
  }

  void startAim() {
    stage = Stage::aim;
    t = aimT = 0;
    missed = false;
    sweep = DuelMarker{};
    aimDraws = round ? round->draws : 0;
    zoneTarget = duelZone(aimDraws, zoneX());
    setCall("DRAW!", colour("--gold"), 1);
    result->setText("");
    sound(sheet.aimSound);
  }

  void fire() {
    // Measures the shot, records it and asks the rules. With the marker at 0.4 and a zone of 0.4
    // the offset is (0.4 - 0.5) / 0.2 = -0.5, half-way out on the attack side; outside the zone it
    // is empty.
    const DuelShot shot = duelShot(sweep.at, zoneTarget);
    shots.push_back({sweep.at, shot.offset,
                     shot.hit == DuelHit::both ? "both" : shot.hit == DuelHit::shoot ? "shoot" : shot.hit == DuelHit::guard ? "guard" : "miss"});
    // The stage is changed and lastHit cleared before the action, so an answer that arrives during
    // the call is not wiped out.
    stage = Stage::fired;
    t = 0;
    lastHit.clear();
    hooks.fight().duelDrawAction(shot.offset);
  }

  void showResult() {
    stage = Stage::result;
    t = 0;
    // The rules' word on the side wins over the local measure, which only fills in when no
    // duel-draw event was read.
    const std::string hit = lastHit.empty() ? shots.back().hit : lastHit;
    const std::string m = overlay::figure(round && round->x ? *round->x : 0);
    missed = hit == "miss";
    if (missed) {
      setCall("MISSED", colour("--art-red"), sheet.callPop);
      result->setText("TOO SLOW!");
      sound(sheet.slowSound);
    } else {
      setCall("BANG!", colour("--gold"), sheet.callPop);
      result->setText((hit == "both" ? "BOTH \u00d7" : hit == "shoot" ? "ATTACK \u00d7" : "GUARD \u00d7") + m);
      sound(sheet.cleanSound);
      if (!calm() && hooks.shake) hooks.shake(0.3);
    }
    render::TextStyle st = result->style();
    st.fill = missed ? colour("--art-red-light") : hit == "both" ? colour("--gold") : hit == "shoot" ? colour("--suit-cowboy")
                                                                                                  : colour("--suit-desert");
    result->setStyle(st);
  }

  bool frame(double dt) {
    // wanted opens a duel, keep holds it open: once the round is over wanted is false, yet the
    // last result still has to be shown.
    if (stage == Stage::closed) {
      if (!wanted) return false;
      open();
    }
    // Leaving the quick draw closes at once, except in ending, where the end action may already
    // have moved the run on and the fade must still finish.
    if (!keep && stage != Stage::ending) {
      close();
      return false;
    }
    t += dt;
    dark->frame(dt);
    layout();
    // Covers a part of the remaining gap; the cap of 1 stops a long frame from overshooting the
    // target.
    zoneShown += (zoneTarget - zoneShown) * std::min(1.0, sheet.zoneEase * dt);
    switch (stage) {
      case Stage::aim: {
        aimT += dt;
        const double speed = duelSpeed(aimDraws, aimT);
        // Bounces sound higher as the marker quickens: speed 2 gives pitch 1.1. Several bounces in
        // one long frame make one sound.
        if (sweep.move(speed * dt) > 0) sound(sheet.bounceSound, 1 + speed * 0.05);
        break;
      }
      case Stage::fired:
        // The marker stands still until the answer. If the count has not risen after refusedS, the
        // draw is taken as refused and the player aims again.
        if (round && round->draws > aimDraws)
          showResult();
        else if (t > sheet.refusedS)
          startAim();
        break;
      case Stage::result:
        if (t >= sheet.resultHoldS * pace()) {
          if (round && round->over) {
            // The stage turns to ending before the rules are told, so that a sync they set off
            // cannot make the keep test above cut the fade.
            stage = Stage::ending;
            t = 0;
            dark->hide();
            hooks.fight().duelEndAction();
          } else {
            startAim();
          }
        }
        break;
      case Stage::ending: {
        // Calm mode has no fade, and the test on fade below also keeps it from dividing by zero.
        // With a fade of 0.4 s, alpha is 0.75 after 0.1 s.
        const double fade = calm() ? 0 : sheet.fadeS;
        root->alpha = static_cast<float>(fade > 0 ? std::max(0.0, 1 - t / fade) : 0);
        if (t >= fade) {
          close();
          return false;
        }
        break;
      }
      case Stage::closed: break;
    }
    drawZone();
    drawMarker();
    return true;
  }
};

DuelShow::DuelShow(render::Node& fx, BonusHooks hooks) : impl_(std::make_unique<Impl>(fx, std::move(hooks))) {}

DuelShow::~DuelShow() = default;

void DuelShow::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  const bool here = ui.screen == "run" && run.phase == "quick-draw";
  // keep needs only the right screen and phase; wanted also needs an unfinished round and
  // ui.revealing to be off.
  m.keep = here;
  m.wanted = here && run.duelRound && !run.duelRound->over && !ui.revealing;
  m.panelOpen = ui.panel != "none";
  m.round = run.duelRound;
  m.rows = run.rows;
  for (const auto& e : run.events)
    if (e.value("type", "") == "duel-draw") m.lastHit = e.value("hit", "");
  const content::Content& content = content::gameContent();
  // An unknown gunslinger or an outlaw index out of range gives an empty name, and placeFaces()
  // then leaves that face out.
  const auto* g = content.gunslingers.find(run.gunslinger);
  m.heroPicture = g ? g->portrait : std::string();
  m.outlawPicture = run.fight.outlaw >= 0 && run.fight.outlaw < static_cast<int>(content.outlaws.size())
                        ? "outlaw-" + content.outlaws[static_cast<std::size_t>(run.fight.outlaw)]->id
                        : std::string();
}

bool DuelShow::frame(double dt) { return impl_->frame(dt); }

bool DuelShow::showing() const {
  // Ending is left out, so the duel stops taking taps as soon as its fade begins.
  const Stage s = impl_->stage;
  return s == Stage::aim || s == Stage::fired || s == Stage::result;
}

bool DuelShow::press(float, float) {
  Impl& m = *impl_;
  if (!showing()) return false;
  // A tap while a panel is open, or between draws, is swallowed without a shot.
  if (m.stage == Stage::aim && !m.panelOpen) m.fire();
  return true;
}

bool DuelShow::key(const platform::KeyEvent& e) {
  if (!decl::isConfirmKey(e)) return false;
  // A held key's repeats are claimed but fire nothing: one press, one draw.
  if (!e.repeat) press(0, 0);
  return true;
}

std::optional<std::string> DuelShow::prompt() const {
  if (impl_->stage == Stage::aim) return std::string("TAP IN THE ZONE");
  return std::nullopt;
}

std::string DuelShow::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"stage\":" + platform::jsonString(stageName(m.stage));
  out += ",\"draws\":" + std::to_string(m.round ? m.round->draws : 0);
  out += ",\"zone\":" + num(m.zoneTarget) + ",\"zoneShown\":" + num(m.zoneShown);
  out += ",\"marker\":" + num(m.sweep.at) + ",\"speed\":" + num(m.stage == Stage::aim ? duelSpeed(m.aimDraws, m.aimT) : 0);
  out += ",\"call\":" + platform::jsonString(m.call->text()) + ",\"result\":" + platform::jsonString(m.result->text());
  out += ",\"overMachine\":" + std::string(m.overMachine ? "true" : "false");
  out += ",\"faces\":" + std::string(m.facesShown ? "true" : "false");
  out += ",\"dark\":" + num(m.dark->level());
  // The screen in design pixels, for the tests to find a design point in the page.
  const render::Rect v = m.screen();
  out += ",\"screen\":{\"x\":" + num(v.x) + ",\"y\":" + num(v.y) + ",\"width\":" + num(v.width) + ",\"height\":" + num(v.height) + "}";
  const render::Rect& b = m.barRect;
  out += ",\"bar\":{\"x\":" + num(b.x) + ",\"y\":" + num(b.y) + ",\"width\":" + num(b.width) + ",\"height\":" + num(b.height) + "}";
  out += ",\"shots\":[";
  for (std::size_t i = 0; i < m.shots.size(); ++i) {
    const auto& s = m.shots[i];
    out += std::string(i ? "," : "") + "{\"marker\":" + num(s.marker) +
           ",\"offset\":" + (s.offset ? exact(*s.offset) : std::string("null")) + ",\"hit\":" + platform::jsonString(s.hit) + "}";
  }
  return out + "]}";
}

}  // namespace jamboree::view
