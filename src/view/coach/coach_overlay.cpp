/*
 * Guides a new player through the practice steps with a speech card on the top layer and, on the
 * effects layer, a dimming, a ring and a finger that traces a line. Nothing is pushed in: the step
 * and its speech are worked out from the game and UI stores at each call. refresh() rebuilds the
 * card's tree, while frame() types the speech on and redraws the effects. Taps and confirm keys
 * meet in one handler, which either completes the text or moves the flow on. With no speech there
 * is no step, and so no effects are drawn.
 */
#include "view/coach/coach_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "decl/css/tokens.hpp"
#include "decl/engine/keys.hpp"
#include "decl/engine/marks.hpp"
#include "platform/json_text.hpp"
#include "rules/coach/coach.hpp"
#include "screens/coach/coach_screen.hpp"
#include "screens/shared/host.hpp"
#include "view/coach/swipe_guide.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"

extern const char* const kCoachSheet;
extern const char* const kCoachGuideSheet;

namespace jamboree::view {

using rules::UiState;

struct CoachOverlay::Impl {
  Client& client;
  rules::GameSession& session;
  rules::GameFlow& flow;
  rules::CatalogPtr catalog;
  CoachHooks hooks;
  coach::GuideTuning tuning = coach::GuideTuning::fromSheet(kCoachGuideSheet);
  // The palette's ink (the dimming) and gold (the ring and the guide).
  std::uint32_t ink = css::token("--ink").rgb, gold = css::token("--gold").rgb;
  std::unique_ptr<decl::ScreenUi> ui;
  screens::CoachActions actions;
  // The effects layer's part: the dimming, the ring, the guide and its finger.
  std::shared_ptr<render::Node> root;
  std::shared_ptr<render::Graphics> dim, ring, path, trail;
  std::shared_ptr<render::Sprite> finger;
  // Empty while there is no speech, so the same speech coming back later counts as new and types
  // from the start.
  std::string typingKey;  // the speech being typed
  double typed = 0;       // seconds it has typed
  double time = 0;        // the ring's pulse
  double guideClock = 0;  // the finger's pass, restarted with each new spin
  // Seed and spin count of the spin the finger's pass belongs to; a change in either restarts
  // guideClock.
  std::pair<std::int32_t, int> guideFor{0, -1};
  std::vector<render::Point> guidePoints;
  coach::FingerPose pose;

  Impl(Client& c, rules::GameSession& s, rules::GameFlow& f, rules::CatalogPtr cat, CoachHooks h)
      : client(c), session(s), flow(f), catalog(std::move(cat)), hooks(std::move(h)) {}

  const rules::GameState& game() const { return *session.game().getState(); }
  // Needs a run to exist. step() and followGuide() reach it only after coachSpeech has returned a
  // speech; keep that order in new callers.
  const rules::Run& run() const { return *game().run; }
  const UiState& uiState() const { return *session.ui().getState(); }
  // Settings that are not there count as not calm.
  bool calm() const { return game().settings && game().settings->calm; }

  // Index into catalog->coach. The speech is tested first because the step's lookup dereferences
  // the run.
  std::optional<int> step() const {
    const UiState& u = uiState();
    if (!rules::coachSpeech(game(), u, *catalog)) return std::nullopt;
    return rules::currentStep(run(), u.coach, u.line, *catalog);
  }
  const rules::CoachStep* stepRecord() const {
    const auto s = step();
    return s ? &catalog->coach[static_cast<std::size_t>(*s)] : nullptr;
  }

  // line is the full speech and shown is how much of it the UI store says has been typed; the card
  // needs both.
  screens::CoachInput input() const {
    screens::CoachInput in;
    in.line = rules::coachSpeech(game(), uiState(), *catalog);
    in.shown = uiState().speech;
    if (const auto* s = stepRecord()) in.mark = s->mark;
    in.calm = calm();
    return in;
  }

  // A tap on the card, the catch panel or a confirm key: the whole text first, then the next step.
  void tapSpeech() {
    const auto line = rules::coachSpeech(game(), uiState(), *catalog);
    const auto s = step();
    if (!line || !s) return;
    // Finishing stores the full length under the speech's own key and returns, so one tap never
    // both completes the text and advances. A speech that does not wait can be completed by a tap
    // but not advanced by one.
    if (rules::speechTap(uiState().speech, *line, calm()) == rules::SpeechTap::finish) {
      const rules::Speech whole{line->key, rules::speechLength(line->text)};
      session.ui().setState(UiState::Patch{.speech = std::optional<rules::Speech>(whole)});
      return;
    }
    if (line->waits) flow.coachAdvance(*s);
  }

  // The speech types on by the clock; a new speech starts from nothing.
  bool type(double dt) {
    const auto line = rules::coachSpeech(game(), uiState(), *catalog);
    if (!line) {
      typingKey.clear();
      return false;
    }
    if (line->key != typingKey) {
      typingKey = line->key;
      typed = 0;
    }
    // Nothing types behind a scene change's cover.
    if (!client.screens().held()) typed += dt;
    // typed is the total time since this speech began, not the frame's dt.
    const rules::Speech next = rules::advanceSpeech(uiState().speech, *line, typed, calm());
    // Written only when it differs: every store change asks for a screen refresh, and a finished
    // speech would otherwise ask for one each frame.
    if (uiState().speech != next) session.ui().setState(UiState::Patch{.speech = std::optional<rules::Speech>(next)});
    return next.chars < rules::speechLength(line->text);
  }

  // What the step points at, in design pixels.
  std::optional<render::Rect> target(const rules::CoachStep& s) const {
    // No box means no ring, and a step that waits for a tap then dims the whole view without a
    // hole.
    if (s.mark == "center") return std::nullopt;
    if (s.mark == "charge") return hooks.chargeBox ? hooks.chargeBox() : std::nullopt;
    // The mark "reels" is looked up as "machine"; any other gets the prefix, so "bag" would become
    // "coach-bag".
    return decl::markRect(s.mark == "reels" ? "machine" : "coach-" + s.mark, client.stage());
  }

  // The slots of the line the guide traces (chosen again with each spin).
  void followGuide(const rules::CoachStep* s) {
    // Cleared before the test, so a step that does not wait for a line leaves no points and draw()
    // shows no guide.
    guidePoints.clear();
    if (!s || s->wait != "line") return;
    const std::pair<std::int32_t, int> now{run().seed, run().spins};
    if (now != guideFor) {
      guideFor = now;
      guideClock = 0;
    }
    // A cell the hook cannot place is left out, so fewer points than cells may result; draw() asks
    // for at least two.
    for (int cell : rules::guideLine(run(), *catalog))
      if (auto p = hooks.slot ? hooks.slot(cell) : std::nullopt) guidePoints.push_back(*p);
  }

  // Redraws all effects from nothing and returns true while the ring or the guide moves.
  bool draw(double dt) {
    const rules::CoachStep* s = stepRecord();
    time += dt;
    // Clearing comes before the early return, so the last step's effects vanish once there is no
    // step.
    dim->clear();
    ring->clear();
    path->clear();
    trail->clear();
    finger->visible = false;
    if (!s) return false;
    bool moving = false;
    const auto box = target(*s);
    // Only steps that wait for a tap dim the view; the others keep the board bright for the move
    // they ask for.
    if (s->wait == "tap") {
      const render::Rect v = client.design().visible();
      if (box) dimAround(v, coach::holeOf(*box));
      else dim->rect(v.x, v.y, v.width, v.height).fill(ink, coach::kDimAlpha);
    }
    if (box) {
      const coach::RingPose r = coach::ringAt(*box, time);
      ring->roundRect(r.box.x, r.box.y, r.box.width, r.box.height, r.radius)
          .stroke({coach::RingPose::width, gold, r.alpha, 0.5f});
      moving = true;
    }
    followGuide(s);
    if (guidePoints.size() >= 2) {
      guideClock += dt;
      drawGuide();
      moving = true;
    }
    return moving;
  }

  // The dimming over the viewport with a rounded hole: the bands round the
  // hole and, in its corners, the pieces between the square and the arc.
  void dimAround(const render::Rect& v, const render::Rect& h) {
    // The radius is held to half the shorter side so that neighbouring arcs cannot overlap: a hole
    // 20 by 60 gets at most 10.
    const float a = coach::kDimAlpha, r = std::min({coach::kHoleRadius, h.width / 2, h.height / 2});
    const float x0 = h.x, y0 = h.y, x1 = h.right(), y1 = h.bottom();
    auto band = [&](float x, float y, float w, float hh) {
      // A hole that touches or passes the view's edge gives a band of zero or negative size, which
      // is skipped.
      if (w > 0 && hh > 0) dim->rect(x, y, w, hh).fill(ink, a);
    };
    // The bands must not overlap, as the translucent ink would show darker there. In a view of 800
    // by 600 at the origin with a hole 300 by 100 at (100, 200), top and bottom are 800 by 200 and
    // 800 by 300, left and right 100 by 100 and 400 by 100.
    band(v.x, v.y, v.width, y0 - v.y);
    band(v.x, y1, v.width, v.bottom() - y1);
    band(v.x, y0, x0 - v.x, h.height);
    band(x1, y0, v.right() - x1, h.height);
    constexpr int kSteps = 8;
    constexpr float kPi = 3.14159265f;
    // Each corner: the square's corner, then the arc round the corner's centre.
    const struct {
      // The arc's centre, the square's corner and the angle where the quarter turn starts.
      float cx, cy, qx, qy, from;
    } corners[] = {{x0 + r, y0 + r, x0, y0, kPi}, {x1 - r, y0 + r, x1, y0, 1.5f * kPi},
                   {x1 - r, y1 - r, x1, y1, 0}, {x0 + r, y1 - r, x0, y1, 0.5f * kPi}};
    for (const auto& c : corners) {
      std::vector<float> xy{c.qx, c.qy};
      for (int i = 0; i <= kSteps; ++i) {
        // With the hole's corner at (100, 200) and r = 10, the top left arc has its centre at
        // (110, 210) and runs from (100, 210) at i = 0 to (110, 200) at i = 8.
        const float t = c.from + 0.5f * kPi * static_cast<float>(i) / kSteps;
        xy.push_back(c.cx + r * std::cos(t));
        xy.push_back(c.cy + r * std::sin(t));
      }
      dim->poly(xy).fill(ink, a);
    }
  }

  // A stroke with round caps: the line and a disc at each end.
  void roundStroke(render::Graphics& g, render::Point a, render::Point b, float width, float alpha) const {
    g.moveTo(a.x, a.y).lineTo(b.x, b.y).stroke({width, gold, alpha, 0.5f});
    g.circle(a.x, a.y, width / 2).fill(gold, alpha);
    g.circle(b.x, b.y, width / 2).fill(gold, alpha);
  }

  // Needs at least two points, which draw() checks.
  void drawGuide() {
    const auto& pts = guidePoints;
    const float w = tuning.pathWidth;
    path->moveTo(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) path->lineTo(pts[i].x, pts[i].y);
    path->stroke({w, gold, tuning.pathAlpha, 0.5f});
    // Discs as wide as the path round off its ends and bends.
    for (const auto& p : pts) path->circle(p.x, p.y, w / 2).fill(gold, tuning.pathAlpha);
    path->circle(pts.front().x, pts.front().y, tuning.startRadius).fill(gold, .7f);
    // Inner stops only: three points give one, two points give none.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) path->circle(pts[i].x, pts[i].y, tuning.stopRadius).fill(gold, .7f);
    path->circle(pts.back().x, pts.back().y, tuning.endRadius).stroke({w / 2, gold, .8f, 0.5f});

    // Finger and trail share this pose, so the trail follows the finger's distance and takes its
    // alpha.
    pose = coach::fingerAt(pts, guideClock);
    for (const coach::TrailPiece& piece : coach::cometTrail(pts, pose.travelled, pose.alpha))
      roundStroke(*trail, piece.from, piece.to, piece.width, piece.alpha);
    // Without a picture, or with one of zero width, the finger stays hidden as draw() left it; the
    // test also keeps the scale below from dividing by zero.
    if (finger->texture && finger->texture->width > 0) {
      finger->visible = pose.alpha > 0;
      finger->alpha = pose.alpha;
      finger->x = pose.at.x;
      finger->y = pose.at.y;
      finger->scaleX = finger->scaleY = coach::kFingerWidth / finger->texture->width;
    }
  }
};

CoachOverlay::CoachOverlay(Client& client, rules::GameSession& session, rules::GameFlow& flow, rules::CatalogPtr catalog,
                           decl::ScreenUis& screens, CoachHooks hooks)
    : impl_(std::make_unique<Impl>(client, session, flow, std::move(catalog), std::move(hooks))) {
  Impl& m = *impl_;
  decl::ScreenUiOptions uo = screens::screenUiOptions(client, true);
  // The picture hook, when set, replaces the card's usual texture lookup.
  if (m.hooks.picture) uo.ui.texture = m.hooks.picture;
  m.ui = std::make_unique<decl::ScreenUi>(screens, "coach", "kdl:src\\screens\\coach.kdl", kCoachSheet, client.layer(Layer::top), uo);
  // Capturing m by reference holds because Impl lives on the heap and keeps its address for the
  // overlay's life.
  m.actions.tapSpeech = [&m] { m.tapSpeech(); };
  m.actions.skip = [&m] { m.flow.skipPractice(); };

  m.root = client.layer(Layer::fx).make<render::Node>();
  m.root->label = "coach";
  // The effects take no pointer events, so they do not block what lies under them.
  m.root->eventMode = render::EventMode::none;
  m.dim = m.root->make<render::Graphics>();
  m.ring = m.root->make<render::Graphics>();
  m.path = m.root->make<render::Graphics>();
  m.trail = m.root->make<render::Graphics>();
  m.finger = m.root->make<render::Sprite>(m.hooks.picture ? m.hooks.picture("ui-finger") : nullptr);
  m.finger->anchorX = coach::kFingerAnchorX;
  m.finger->anchorY = coach::kFingerAnchorY;
  m.finger->visible = false;
}

// The root hangs in the client's layer, so it is taken out here while impl_ still exists.
CoachOverlay::~CoachOverlay() { impl_->root->removeFromParent(); }

void CoachOverlay::refresh() {
  Impl& m = *impl_;
  m.ui->show(screens::coachTree(m.input(), m.actions));
}

bool CoachOverlay::frame(double dt) {
  Impl& m = *impl_;
  // Both calls must run each frame. Putting type() first in the || below would skip drawing while
  // the speech types.
  const bool typing = m.type(dt);
  return m.draw(dt) || typing;
}

bool CoachOverlay::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (!decl::isConfirmKey(e)) return false;
  const auto line = rules::coachSpeech(m.game(), m.uiState(), *m.catalog);
  // Unlike a tap, a key does nothing for a speech that does not wait, and false is returned.
  if (!line || !line->waits) return false;
  // A held key's repeats return true but do not tap, so holding it cannot run through the steps.
  if (!e.repeat) m.tapSpeech();
  return true;
}

std::string CoachOverlay::state() const {
  const Impl& m = *impl_;
  const auto s = m.step();
  const screens::CoachInput in = m.input();
  // No step is written as a bare null, while wait, mark and speech fall back to empty strings.
  std::string out = "{\"step\":" + (s ? platform::jsonString(m.catalog->coach[static_cast<std::size_t>(*s)].id) : std::string("null"));
  out += ",\"progress\":" + std::to_string(m.uiState().coach);
  out += ",\"wait\":" + platform::jsonString(s ? m.catalog->coach[static_cast<std::size_t>(*s)].wait : "");
  out += ",\"mark\":" + platform::jsonString(in.mark);
  out += ",\"speech\":" + platform::jsonString(in.line ? in.line->key : "");
  out += ",\"typing\":" + std::string(screens::coachTyping(in) ? "true" : "false");
  out += ",\"hint\":" + platform::jsonString(screens::coachHint(in));
  out += ",\"guide\":[";
  // The guide's points and the finger are kept in design pixels; the stage's world transform turns
  // them into the coordinates reported here.
  const auto& w = m.client.stage().worldTransform();
  for (std::size_t i = 0; i < m.guidePoints.size(); ++i) {
    const auto p = w.apply(m.guidePoints[i].x, m.guidePoints[i].y);
    out += (i ? "," : "") + std::string("{\"x\":") + std::to_string(p.x) + ",\"y\":" + std::to_string(p.y) + "}";
  }
  const auto f = w.apply(m.pose.at.x, m.pose.at.y);
  out += "],\"guideClock\":" + std::to_string(m.guideClock);
  out += ",\"finger\":{\"x\":" + std::to_string(f.x) + ",\"y\":" + std::to_string(f.y) + ",\"alpha\":" + std::to_string(m.pose.alpha) + "}";
  return out + "}";
}

}  // namespace jamboree::view
