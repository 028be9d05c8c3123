/*
 * Draws the slot machine with its reels, line, badges and fight effects, and turns presses and
 * swipes into a picked line. sync stores the run and UI state and sets the strips; frame then
 * moves the clocks on, places the machine and redraws, returning whether something still moves.
 * During a reveal, calls such as beginBatch, chargeLit and outlawActed hold back or release what
 * the run already says, through the optional shown values. Cells are numbered reel * rows + row
 * throughout. Cabinet nodes use the machine's own units; texts, orbs, bursts and chips lie outside
 * that scaling.
 */
#include "view/fight/machine_view.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"
#include "rules/bonus/bonus.hpp"
#include "rules/fight/fight.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/line/path.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/rig.hpp"
#include "view/atlas.hpp"
#include "view/bonus/jump_tumble.hpp"
#include "view/look.hpp"
#include "view/fight/badge_art.hpp"
#include "view/fight/charge_lamps.hpp"
#include "view/fight/kiss_flights.hpp"
#include "view/fight/orb_flight.hpp"
#include "view/render/events.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

// In unscaled machine units. kPitch has to stay kCell + kGap (106 + 4): the body's size is built
// from cell and gap, while cells are placed by pitch. The corner of the cell at reel r, row w is
// kPad + r * kPitch, kPad + w * kPitch.
constexpr float kCell = 106, kGap = 4, kPad = 15, kPitch = 110, kSymbol = 70;

}  // namespace

// One reel: its clipped window and the sprites of its strip positions.
struct MachineView::Reel {
  std::shared_ptr<render::Node> window;
  std::vector<std::shared_ptr<render::Sprite>> sprites;  // rows + 1
  // Entry 0 is what lies just above the window once the reel rests, and entries 1 to rows are the
  // resting column from the top row down. In a spin, fillers and the symbols that showed before
  // follow after these.
  std::vector<std::string> strip;                        // symbol ids ("" blank)
  // top is the strip index at the window's upper edge, with a fraction while the reel turns. It
  // runs down from `from` to `to`, so the symbols travel downwards, and comes to rest at 1. A
  // negative t is a wait before the start.
  double top = 1, from = 1, to = 1, t = 0, dur = 0;
  bool moving = false, tease = false, kick = true;
  bool scroll = false;  // a nudge's or reroll's scroll: it lands without the stop sounds
  bool fall = false;    // a tumble: it falls in without a tick, gathering speed
  // Set to 1 when the reel stops and drained by frame at 3.8 a second, so the rebound lasts about
  // 0.26 s.
  double bounce = 0;
  // A jump's tumble: how many cells each row's symbol falls into place (the
  // strip then holds the new column at rest), while `fall` is set.
  std::vector<int> drops;
  int triggers = 0;  // bonus-trigger symbols it lands this spin
};

// A text that frame raises, or zooms if it is a banner, and then removes. t stands still until
// delay has run out, so life does not include the wait.
struct MachineView::Floater {
  std::shared_ptr<render::Text> text;
  float x = 0, y = 0, rise = 34;
  double t = 0, life = 1.1, delay = 0;
  bool banner = false;
};

// The order in which the nodes are made is the order in which they are drawn: fury frame, body,
// reels, then the overlay with curses, held frames, line, flashes, badges and tags. Lamps and
// chips go to the effects layer instead, so the machine's scale and shake do not reach them.
MachineView::MachineView(render::Node& machineLayer, render::Node& fxLayer, const rules::Catalog& catalog,
                         MachineHooks hooks)
    : fx_(fxLayer), catalog_(catalog), hooks_(std::move(hooks)) {
  // The spin timings are read once here, whereas the sizes and rates used in place and frame are
  // looked up each time.
  timings_.kick = look("REEL_KICK_S");
  timings_.spin = look("REEL_SPIN_S");
  timings_.stagger = look("REEL_STAGGER_S");
  timings_.tease = look("TEASE_S");
  timings_.symbols = look("REEL_SYMBOLS");
  timings_.kickSize = look("REEL_KICK");
  root_ = std::make_shared<render::Node>();
  root_->label = "machine-view";
  // Hidden until place finds a spot for the machine.
  root_->visible = false;
  machineLayer.addChild(root_);
  cabinet_ = root_->make<render::Node>();
  furyG_ = cabinet_->make<render::Graphics>();  // behind the body
  furyG_->label = "fury-frame";
  body_ = cabinet_->make<render::Graphics>();
  // The body is drawn to a texture once and reused, so a change to it shows only after
  // invalidateCache, which drawCabinet calls when it is done.
  body_->cacheAsTexture = true;
  reelsNode_ = cabinet_->make<render::Node>();
  overlay_ = cabinet_->make<render::Node>();
  cursesNode_ = overlay_->make<render::Node>();
  cursesNode_->label = "curse-marks";
  holdG_ = overlay_->make<render::Graphics>();
  lineG_ = overlay_->make<render::Graphics>();
  linkTags_ = overlay_->make<render::Node>();
  linkTags_->label = "link-tags";
  flashG_ = overlay_->make<render::Graphics>();
  badgesNode_ = overlay_->make<render::Node>();
  badgesNode_->label = "cell-badges";
  tagsNode_ = overlay_->make<render::Node>();
  tagsNode_->label = "word-tags";
  // Pointer input over the whole screen while a gesture runs; a press only
  // starts one on the reels.
  input_ = root_->make<render::Node>();
  input_->eventMode = render::EventMode::statik;
  input_->hitArea.kind = render::HitArea::Kind::everywhere;
  input_->on("pointerdown", [this](render::InputEvent& e) {
    // Converted into the cabinet's own space, so the gesture code can compare with kPad and kPitch
    // directly, whatever the scale and the shake.
    auto p = e.local(*cabinet_);
    pointerDown(p.x, p.y);
  });
  input_->on("pointermove", [this](render::InputEvent& e) {
    auto p = e.local(*cabinet_);
    pointerMove(p.x, p.y);
  });
  input_->on("pointerup", [this](render::InputEvent&) { pointerUp(); });
  // A release away from the hit area has to end the gesture as well, or the next move would carry
  // it on.
  input_->on("pointerupoutside", [this](render::InputEvent&) { pointerUp(); });
  lampsG_ = fx_.make<render::Graphics>();
  lampsG_->label = "charge-lamps";
  lampsG_->visible = false;
  chipsG_ = fx_.make<render::Graphics>();
  chipsG_->label = "health-chips";
}

MachineView::~MachineView() {
  root_->removeFromParent();
  lampsG_->removeFromParent();
  chipsG_->removeFromParent();
  for (auto& r : risers_) r.sprite->removeFromParent();
  for (auto& f : floaters_) f->text->removeFromParent();
  for (auto& o : orbs_) o.g->removeFromParent();
  // Made on the first drawOrbs, so it may still be null.
  if (burstG_) burstG_->removeFromParent();
}

render::TextureRef MachineView::symbolPicture(const std::string& kind) {
  // Blank strip entries have no picture; drawReels hides the sprite for a null texture.
  if (kind.empty()) return nullptr;
  return hooks_.picture("symbol-" + kind);
}

// ---- Building --------------------------------------------------------------

void MachineView::rebuild(const rules::Run& run) {
  reelCount_ = run.reels;
  rows_ = run.rows;
  // Five reels of three rows give an area of 5 * 106 + 4 * 4 = 546 by 3 * 106 + 2 * 4 = 326, and
  // with the padding a body of 576 by 356.
  const float areaW = reelCount_ * kCell + (reelCount_ - 1) * kGap, areaH = rows_ * kCell + (rows_ - 1) * kGap;
  W_ = areaW + 2 * kPad;
  H_ = areaH + 2 * kPad;
  reels_.clear();
  reelsNode_->removeChildren();
  for (int n = 0; n < reelCount_; ++n) {
    auto r = std::make_unique<Reel>();
    r->window = reelsNode_->make<render::Node>();
    r->window->x = kPad + n * kPitch;
    r->window->y = kPad;
    r->window->clipped = true;
    r->window->clip = {0, 0, kCell, areaH};
    // One sprite more than there are rows, because a reel between two stops shows part of a symbol
    // at both ends of its window.
    for (int i = 0; i <= rows_; ++i) {
      auto s = r->window->make<render::Sprite>();
      s->anchorX = s->anchorY = 0.5f;
      r->sprites.push_back(s);
    }
    setStripFromGrid(*r, run, n);
    reels_.push_back(std::move(r));
  }
  // One dimming value per cell; drawLine goes by this size, and drawReels indexes it by cell
  // number, so it must follow the new shape.
  dim_.assign(static_cast<std::size_t>(reelCount_ * rows_), 0);
  // Comes after the loop, since drawCabinet hangs a fade on each reel's window, and being added
  // last the fade lies above the sprites.
  drawCabinet();
  // Makes the next place fit the scale afresh: the box may be unchanged, but W_ and H_ are not.
  placedOnce_ = false;
}

// Belongs to rebuild, where the windows are new. The body is cleared first, but the fades are
// added to the windows without taking earlier ones away, so a second call on the same reels would
// darken their edges twice.
void MachineView::drawCabinet() {
  auto& g = *body_;
  g.clear();
  const float areaW = W_ - 2 * kPad, areaH = H_ - 2 * kPad;
  // Soft shadow rings, the body, an ink frame and a gold frame.
  for (int i = 3; i >= 1; --i) g.roundRect(-3.0f * i, 4.0f * i - 2, W_ + 6.0f * i, H_ + 6.0f * i, 20 + 3.0f * i).fill(0x000000, 0.12f);
  g.roundRect(-9, -9, W_ + 18, H_ + 18, 27)
      .fill(render::FillStyle::linear(0, -9, 0, H_ + 9,
                                      {{0, colour("--frame-gold")}, {0.45f, colour("--cabinet-trim")}, {1, colour("--frame-gold-dark")}}));
  g.roundRect(-9, -9, W_ + 18, H_ + 18, 27).stroke({3, colour("--ink"), 1, 1});
  g.roundRect(0, 0, W_, H_, 20)
      .fill(render::FillStyle::linear(0, 0, 0, H_, {{0, colour("--cabinet")}, {1, colour("--cabinet-low")}}));
  g.roundRect(0, 0, W_, H_, 20).stroke({3, colour("--ink"), 1, 0.5f});
  g.roundRect(kPad - 5, kPad - 5, areaW + 10, areaH + 10, 10).fill(colour("--inset"));
  for (int n = 0; n < reelCount_; ++n) {
    const float x = kPad + n * kPitch;
    g.roundRect(x, kPad, kCell, areaH, 6)
        .fill(render::FillStyle::linear(x, 0, x + kCell, 0,
                                        {{0, colour("--reel-shade")}, {0.5f, colour("--reel-face")}, {1, colour("--reel-shade")}}));
  }
  // A faint glare across the top.
  g.roundRect(6, 4, W_ - 12, H_ * 0.16f, 16).fill(0xffffff, 0.07f);
  // Rivets in the corners.
  for (float cx : {9.0f, W_ - 9}) {
    for (float cy : {9.0f, H_ - 9}) g.circle(cx, cy, 3).fill(colour("--frame-gold")).circle(cx, cy, 3).stroke({1, colour("--ink")});
  }
  body_->invalidateCache();
  // The window fades live over the reels (drawn above the symbols).
  for (int n = 0; n < reelCount_; ++n) {
    // A node of its own, as the cached body lies below the reels and could not shade the symbols.
    auto f = std::make_shared<render::Graphics>();
    const float fade = kCell * 0.36f;
    f->rect(0, 0, kCell, fade).fill(render::FillStyle::linear(0, 0, 0, fade, {{0, colour("--reel-shade"), 0.6f}, {1, colour("--reel-shade"), 0}}));
    f->rect(0, areaH - fade, kCell, fade)
        .fill(render::FillStyle::linear(0, areaH - fade, 0, areaH, {{0, colour("--reel-shade"), 0}, {1, colour("--reel-shade"), 0.6f}}));
    f->label = "fade";
    reels_[static_cast<std::size_t>(n)]->window->addChild(f);
  }
}

void MachineView::setStripFromGrid(Reel& reel, const rules::Run& run, int n) {
  // One entry more than the rows: entry 0 stays blank and row w goes to entry w + 1, which matches
  // the resting top of 1.
  reel.strip.assign(static_cast<std::size_t>(run.rows + 1), "");
  for (int w = 0; w < run.rows; ++w) {
    const auto idx = static_cast<std::size_t>(n * run.rows + w);
    if (idx < run.grid.size() && run.grid[idx]) {
      const rules::SymbolDef* d = catalog_.symbol(run.grid[idx]->kind);
      // Dust is a symbol in the grid but shows as an empty cell.
      reel.strip[static_cast<std::size_t>(w + 1)] = d && d->dust ? "" : run.grid[idx]->kind;
    }
  }
  // The reel is put at rest at once. One that was still turning is cut short here, without stop
  // sounds and without adding its triggers to landed_.
  reel.top = reel.from = reel.to = 1;
  reel.moving = false;
}

void MachineView::showGrid(const rules::Run& run) {
  for (int n = 0; n < reelCount_; ++n) setStripFromGrid(*reels_[static_cast<std::size_t>(n)], run, n);
}

void MachineView::settleFiredGrid(const rules::Run& run) {
  // What shows now, before the grid is taken back: the lips' landings may already have emptied some cells.
  std::vector<bool> filled;
  for (int n = 0; n < reelCount_; ++n)
    for (int w = 0; w < rows_; ++w) {
      const Reel& r = *reels_[static_cast<std::size_t>(n)];
      // The strip entry in row w: a resting reel has top 1, so rows 0, 1 and 2 read entries 1, 2
      // and 3.
      const auto idx = static_cast<std::size_t>(std::lround(r.top)) + static_cast<std::size_t>(w);
      filled.push_back(idx < r.strip.size() && !r.strip[idx].empty());
    }
  showGrid(run);
  const bool calm = hooks_.calm && hooks_.calm();
  const KissedReels cleared = kissedReels(run.fight.hearts, rows_, filled);
  // Blanking edits the strips, so it has to follow showGrid, which has just filled them anew from
  // the run.
  for (int c : cleared.blank) blankCell(c);
  if (!calm)
    for (int c : cleared.puff)
      if (const auto p = slotPoint(c)) puffs_.push_back({*p, 0});
}

// ---- Placement -------------------------------------------------------------

void MachineView::place() {
  // The layout decides where the machine goes. Without its mark the machine is hidden, and
  // slotPoint, reelWindow and cellUnder then report nothing.
  auto box = hooks_.mark ? hooks_.mark("machine") : std::nullopt;
  root_->visible = box.has_value() && reelCount_ > 0;
  if (!root_->visible) return;
  // Holds, nudges and rerolls have buttons under the reels, so their height is set aside whenever
  // the rig grants at least one of them.
  const bool tabs = [&] {
    if (!run_) return false;
    const rules::Rig rig = rules::rigOf(*run_, catalog_);
    return rig.holds > 0 || rig.nudges > 0 || rig.rerolls > 0;
  }();
  const float tabsH = tabs ? look("HOLD_TAB_PX") : 0;
  const float S = 2 * 5;
  const float usable = box->width + 2 * static_cast<float>(look("MACHINE_SPREAD_PX"));
  // The tighter of width and height decides. A body 356 high without tabs needs 356 + 56 + 10 =
  // 422 units, so a box 844 high allows a scale of 2 if the width does too.
  const float k = std::min(usable / (W_ + S), box->height / (H_ + tabsH + 56 + S));
  // Shifts of a pixel or two keep the old box and scale, so that rounding in the layout does not
  // make the machine tremble. A rebuild clears placedOnce_ and so forces a new fit.
  const bool same = placedOnce_ && std::fabs(box->x - box_.x) <= 1 && std::fabs(box->y - box_.y) <= 2 &&
                    std::fabs(box->width - box_.width) <= 2 && std::fabs(box->height - box_.height) <= 2;
  if (!same) {
    box_ = *box;
    k_ = std::max(0.2f, k);
    placedOnce_ = true;
  }
  const float x = box_.x + box_.width / 2 - W_ * k_ / 2;
  const float y = box_.y + (5 - static_cast<float>(look("MACHINE_TUCK_PX"))) * k_ + (box_.height - (H_ + tabsH) * k_) * 0.25f;
  // A factor rather than a flag: 0 in calm mode, which cancels shake and jolt, and 1 otherwise.
  const double calm = hooks_.calm && hooks_.calm() ? 0 : 1;
  // The two axes swing at different rates, 91 and 77, so the shake wanders instead of running
  // along one line.
  const float sx = static_cast<float>(std::sin(91 * time_) * look("SHAKE_PX") * shake_ * calm);
  const float sy = static_cast<float>(std::cos(77 * time_) * look("SHAKE_PX") * shake_ * calm);
  const float jolt = static_cast<float>(spring_ * look("JOLT_PX") * calm);
  root_->x = x + sx;
  root_->y = y + sy + jolt;
  root_->scaleX = root_->scaleY = k_;
  screens::MachineLayout l;
  // Taken before shake and jolt are added. With them in, the layout would differ from frame to
  // frame and the placed hook would fire throughout a shake.
  l.x = x;
  l.y = y;
  l.w = W_ * k_;
  l.h = H_ * k_;
  // The hold buttons are given relative to the box, centred under their reels. Rounding keeps the
  // values equal from frame to frame, which the comparison below relies on.
  for (int n = 0; n < reelCount_; ++n) l.holdX.push_back(std::round(x + (kPad + n * kPitch + kCell / 2) * k_ - box_.x));
  l.holdY = std::round(y + (H_ + 12) * k_ - box_.y);
  l.holdW = std::round(kCell * k_ * 0.82f);
  l.kitX = std::round(x - box_.x);
  l.kitW = std::round(W_ * k_);
  // With tabs the kit moves 34 further down, below the hold buttons; without them it sits right
  // under the body.
  l.kitY = tabs ? l.holdY + 34 : std::round(y + (H_ + 8) * k_ - box_.y);
  if (!(l == layout_)) {
    layout_ = l;
    if (hooks_.placed) hooks_.placed(l);
  }
}

// The centre of a cell outside the cabinet's scaling, including the shake of the moment because it
// starts from root_'s position. The number is not checked against the reels, so callers pass cells
// of the current machine.
std::optional<render::Point> MachineView::slotPoint(int cell) const {
  if (!root_->visible || rows_ == 0) return std::nullopt;
  const int r = cell / rows_, w = cell % rows_;
  return render::Point{root_->x + (kPad + r * kPitch + kCell / 2) * k_, root_->y + (kPad + w * kPitch + kCell / 2) * k_};
}

std::optional<render::Rect> MachineView::reelWindow() const {
  if (!root_->visible || rows_ == 0) return std::nullopt;
  return render::Rect{root_->x + kPad * k_, root_->y + kPad * k_, (W_ - 2 * kPad) * k_, (H_ - 2 * kPad) * k_};
}

float MachineView::cellSize() const { return kCell * k_; }

int MachineView::cellUnder(float x, float y) const {
  if (!root_->visible || k_ <= 0) return -1;
  // The reverse of slotPoint: take off the machine's position, then divide by its scale. The -1 of
  // cellAt passes straight through.
  return cellAt((x - root_->x) / k_, (y - root_->y) / k_);
}

render::Point MachineView::markPoint(const std::string& name) const {
  if (hooks_.mark)
    if (auto r = hooks_.mark(name)) return {r->x + r->width / 2, r->y + r->height / 2};
  // With no such mark the effect starts from the middle of the machine's top edge.
  return {root_->x + W_ * k_ / 2, root_->y};
}

// ---- Sync ------------------------------------------------------------------

void MachineView::sync(const rules::RunPtr& run, const rules::UiState& ui) {
  // These comparisons need the old run_ and ui_, so they come before both are replaced further
  // down.
  const bool shape = !run_ || run->reels != reelCount_ || run->rows != rows_;
  const bool gridChanged = !run_ || run->grid != run_->grid;
  const bool historyChanged = ui.history != ui_.history;
  // False for the first run given, so a Wild Card event already in a loaded run does not flash
  // again.
  const bool fresh = run_ && run != run_;
  // Kept for beginBatch, which needs the figures from before the turn. A sync that changes nothing
  // but the UI leaves it alone.
  if (run != run_) prevRun_ = run_;
  // Outside a reveal nothing is held back, and the getters fall back on the run's own values.
  if (!ui.revealing) shownCharge_.reset(), shownFury_.reset(), shownHearts_.reset(), shownSnub_.reset();
  run_ = run;
  ui_ = ui;
  lamps_ = std::max(1, rules::chargeSize(*run, catalog_));
  // A machine first seen mid-reveal (a reload into a bonus game) is built at once.
  if (shape && (!ui.revealing || reelCount_ == 0)) rebuild(*run);
  else if ((gridChanged || historyChanged) && !ui.revealing && !spinning()) {
    // A nudge or a reroll scrolls its reel onto the new symbols; the rest of the grid simply shows.
    const auto moved = std::find_if(run->events.begin(), run->events.end(), [](const rules::Json& e) {
      const std::string type = e.value("type", "");
      return type == "nudged" || type == "rerolled";
    });
    // -1 means that no reel scrolls and every strip is set outright. That is also the choice on
    // entering or leaving the history, where an old nudge event must not play again.
    const int reel = moved != run->events.end() && !historyChanged && !ui.history ? moved->value("reel", -1) : -1;
    for (int n = 0; n < reelCount_; ++n)
      if (n != reel) setStripFromGrid(*reels_[static_cast<std::size_t>(n)], *run, n);
    // Done after the loop has left this reel out, because scrollReel starts from the symbols the
    // reel still shows.
    if (reel >= 0 && reel < reelCount_) scrollReel(*run, reel, moved->value("type", "") == "nudged");
  }
  // While the history reads a turn, the machine shows that turn's board and line.
  if (historyChanged && ui.history && !ui.history->all && !ui.revealing) {
    // No log for that fight, or a turn outside it, leaves the board as it is.
    const auto* log = rules::fightLog(*run, ui.history->fight);
    if (log && ui.history->turn >= 0 && ui.history->turn < static_cast<int>(log->size())) {
      const auto& plays = (*log)[static_cast<std::size_t>(ui.history->turn)].plays;
      if (!plays.empty()) {
        const auto& play = plays[static_cast<std::size_t>(std::clamp(ui.history->play, 0, static_cast<int>(plays.size()) - 1))];
        // A copy of the run with another grid, since showGrid reads whole runs; the real run stays
        // untouched.
        rules::Run board = *run;
        board.grid.assign(static_cast<std::size_t>(reelCount_ * rows_), std::nullopt);
        for (int c = 0; c < static_cast<int>(play.grid.size()) && play.rows > 0; ++c) {
          // The recorded play may have had other rows than the machine has now, so cells are
          // renumbered by reel and row. Cell 7 of a 3-row play is reel 2, row 1, which on 4 rows
          // is cell 9. Cells that no longer fit are dropped.
          const int r = c / play.rows, w = c % play.rows;
          if (r < reelCount_ && w < rows_) board.grid[static_cast<std::size_t>(r * rows_ + w)] = play.grid[static_cast<std::size_t>(c)];
        }
        showGrid(board);
        std::vector<int> path;
        for (int c : play.path) {
          const int r = c / std::max(1, play.rows), w = c % std::max(1, play.rows);
          if (r < reelCount_ && w < rows_) path.push_back(r * rows_ + w);
        }
        // The index of the last cell lights the whole path; with an empty path it is -1, which
        // lights nothing.
        lightLine(path, static_cast<int>(path.size()) - 1);
      }
    }
  } else if (historyChanged && !ui.history && !ui.revealing) {
    lightLine({}, -1);
  }
  if (!linePickable() && g_.on) {
    // An open symbol card must be closed before the gesture is forgotten, as the later release
    // would no longer know about it.
    if (g_.peeked && hooks_.peek) hooks_.peek(std::nullopt);
    g_ = Gesture{};
  }
  if (fresh && !ui.revealing) showPlacedWild(*run);
}

// A Wild Card slapped down: its cell (already redrawn with the grid) flashes
// and the machine and the street behind it jolt.
void MachineView::showPlacedWild(const rules::Run& run) {
  for (const rules::Json& e : run.events) {
    if (e.value("type", "") != "wild") continue;
    // An event without a slot gives -1, which flashCell ignores, so just the shake and the pulse
    // remain.
    flashCell(e.value("slot", -1), colour("--gold"));
    shake(0.3);
    pulse(0.3);
  }
}

bool MachineView::linePickable() const {
  // The one gate for taps, swipes and keys. A scrolling reel closes it too, since its symbols are
  // not yet where the grid has them.
  return run_ && run_->phase == "line" && !ui_.revealing && ui_.panel == "none" && !ui_.history && !scrolling();
}

// ---- Spinning --------------------------------------------------------------

double MachineView::spin(const rules::Run& run) {
  // sync puts off a change of shape during a reveal, so the spin that reveals it builds the new
  // machine here.
  if (run.reels != reelCount_ || run.rows != rows_) rebuild(run);
  std::vector<bool> held(static_cast<std::size_t>(run.reels), false);
  for (int r : run.held)
    if (r >= 0 && r < run.reels) held[static_cast<std::size_t>(r)] = true;
  // Bonus-trigger symbols per reel, for the tease.
  std::vector<int> triggers(static_cast<std::size_t>(run.reels), 0);
  for (int c = 0; c < static_cast<int>(run.grid.size()); ++c)
    if (run.grid[static_cast<std::size_t>(c)])
      if (const auto* d = catalog_.symbol(run.grid[static_cast<std::size_t>(c)]->kind); d && d->bonus)
        triggers[static_cast<std::size_t>(c / run.rows)]++;
  auto it = catalog_.herdTrigger.find(run.gunslinger);
  // Three trigger symbols start the bonus unless the catalogue has a count for this gunslinger.
  // The plan needs it to choose the reels that tease.
  const int triggerCount = it != catalog_.herdTrigger.end() ? it->second : 3;
  const SpinPlan plan = planSpin(held, triggers, triggerCount, run.rows, timings_);
  // Fillers from the bag, in a fixed order (presentation randomness only).
  std::vector<std::string> fill;
  for (const auto& s : run.bag) {
    const auto* d = catalog_.symbol(s.kind);
    fill.push_back(d && d->dust ? "" : s.kind);
  }
  if (fill.empty())
    for (const auto& d : catalog_.symbols) fill.push_back(d.id);
  // At least 1, so that the remainder below is defined for an empty list.
  const std::size_t fsize = std::max<std::size_t>(1, fill.size());
  int k = 0;
  // k runs on across all reels, so neighbours get different fillers, yet the same run and spin
  // count give the same ones again. With 2 spins and 10 symbols the first picks are 62, 69 and 76,
  // which are entries 2, 9 and 6.
  auto filler = [&] { return fill.empty() ? std::string() : fill[static_cast<std::size_t>(run.spins * 31 + 7 * k++) % fsize]; };
  for (int n = 0; n < run.reels; ++n) {
    Reel& reel = *reels_[static_cast<std::size_t>(n)];
    const ReelPlan& p = plan.reels[static_cast<std::size_t>(n)];
    if (!p.moving) {
      setStripFromGrid(reel, run, n);
      continue;
    }
    // What the window shows now goes to the end of the new strip, so the spin starts from the
    // present picture without a jump.
    const int fromTop = static_cast<int>(std::floor(reel.top));
    std::vector<std::string> shown;
    for (int w = 0; w < rows_; ++w) {
      const auto idx = static_cast<std::size_t>(fromTop + w);
      shown.push_back(idx < reel.strip.size() ? reel.strip[idx] : "");
    }
    // The strip is one filler, the new column, the remaining fillers and then the old symbols. The
    // reel runs through it from the back to entry 1.
    std::vector<std::string> strip{filler()};
    for (int w = 0; w < run.rows; ++w) {
      const auto& c = run.grid[static_cast<std::size_t>(n * run.rows + w)];
      const auto* d = c ? catalog_.symbol(c->kind) : nullptr;
      strip.push_back(!c || (d && d->dust) ? "" : c->kind);
    }
    for (int i = 0; i < std::max(0, p.strip - run.rows); ++i) strip.push_back(filler());
    for (auto& s : shown) strip.push_back(s);
    reel.strip = std::move(strip);
    // The index of the first old symbol. With 3 rows and a plan of 12 there are 1 + 3 + 9 = 13
    // entries before it, so the reel starts at 13, which is 12 + 1.
    reel.from = reel.top = std::max(p.strip, run.rows) + 1;
    reel.to = 1;
    reel.t = 0;
    reel.dur = p.dur;
    reel.moving = true;
    reel.tease = p.tease;
    // Selects the spin's own motion in frame; the flags after it undo what an earlier scroll or
    // tumble left set.
    reel.kick = true;
    reel.scroll = reel.fall = false;
    reel.triggers = triggers[static_cast<std::size_t>(n)];
  }
  // Counts the trigger symbols on reels that have stopped, for the stop sounds of this spin.
  landed_ = 0;
  if (hooks_.sound) hooks_.sound({"spin"});
  return plan.length;
}

// What reel `n` of the run's grid shows, from the top row down (dust and
// empty cells as blanks).
std::vector<std::string> MachineView::columnOf(const rules::Run& run, int n) const {
  std::vector<std::string> column;
  for (int w = 0; w < rows_; ++w) {
    // A cell beyond the grid's end counts as blank.
    const auto idx = static_cast<std::size_t>(n * rows_ + w);
    const rules::Cell& c = idx < run.grid.size() ? run.grid[idx] : rules::Cell{};
    const rules::SymbolDef* d = c ? catalog_.symbol(c->kind) : nullptr;
    column.push_back(!c || (d && d->dust) ? "" : c->kind);
  }
  return column;
}

double MachineView::scrollReel(const rules::Run& run, int n, bool nudge) {
  // Returns 0, as there is nothing to wait for, when the reel does not exist or the grid has other
  // rows than the window.
  if (n < 0 || n >= reelCount_ || run.rows != rows_) return 0;
  Reel& reel = *reels_[static_cast<std::size_t>(n)];
  // What the window shows now, from the top row down.
  std::vector<std::string> shown;
  const int fromTop = static_cast<int>(std::floor(reel.top));
  for (int w = 0; w < rows_; ++w) {
    const auto idx = static_cast<std::size_t>(fromTop + w);
    shown.push_back(idx < reel.strip.size() ? reel.strip[idx] : "");
  }
  // The strip joins the old and the new column so that the scroll ends with the new one at entry
  // 1; the nudge flag goes along to scrollOf.
  ReelScroll scroll = scrollOf(shown, columnOf(run, n), nudge);
  reel.strip = std::move(scroll.strip);
  reel.from = reel.top = scroll.from;
  reel.to = 1;
  reel.t = 0;
  reel.dur = scroll.dur;
  reel.moving = true;
  reel.kick = false;
  reel.tease = false;
  // While set, it keeps the stop sounds away and closes line picking until the reel has landed.
  reel.scroll = true;
  reel.fall = false;
  reel.triggers = 0;
  return reel.dur;
}

// Lets the symbols fall after cells are cleared and returns the seconds until the last reel is
// down. An empty `gone` yields an empty plan, and then each reel drops its whole new column in.
double MachineView::tumbleGrid(const rules::Run& run, const std::vector<int>& gone) {
  if (run.rows != rows_ || run.reels != reelCount_) {
    showGrid(run);
    return 0;
  }
  constexpr double kLead = 0.14;
  const double gap = look("TUMBLE_GAP_S"), fall = look("TUMBLE_FALL_S");
  double last = 0;
  const std::vector<CellFall> plan = gone.empty() ? std::vector<CellFall>{} : planTumble(reelCount_, rows_, gone);
  // A crumble still running would blank its cell when it ends, and by then a new symbol stands
  // there.
  std::erase_if(crumbles_, [&](const Crumble& c) { return std::find(gone.begin(), gone.end(), c.cell) != gone.end(); });
  for (int n = 0; n < reelCount_; ++n) {
    Reel& reel = *reels_[static_cast<std::size_t>(n)];
    reel.drops.clear();
    // A reel cleared whole drops its new column in from above, as a fresh grid does.
    const bool whole = std::all_of(plan.begin() + std::min<std::ptrdiff_t>(n * rows_, static_cast<std::ptrdiff_t>(plan.size())),
                                   plan.begin() + std::min<std::ptrdiff_t>((n + 1) * rows_, static_cast<std::ptrdiff_t>(plan.size())),
                                   [](const CellFall& c) { return c.fresh; });
    if (!plan.empty() && !whole) {
      // The new column stands at rest in the strip; each cell falls its own way into it.
      reel.strip.assign(1, "");
      for (int w = 0; w < rows_; ++w) {
        const auto cell = static_cast<std::size_t>(n * rows_ + w);
        const rules::Cell& c = cell < run.grid.size() ? run.grid[cell] : rules::Cell{};
        const rules::SymbolDef* d = c ? catalog_.symbol(c->kind) : nullptr;
        reel.strip.push_back(!c || (d && d->dust) ? "" : c->kind);
        // How many rows this symbol falls; 0 for one that stays put.
        reel.drops.push_back(plan[cell].drop);
      }
      // A blank below the column for the extra sprite.
      reel.strip.push_back("");
      // Start and end are the same, so the strip does not scroll. The movement comes from
      // drawReels, which lifts each sprite by its drop.
      reel.from = reel.top = reel.to = 1;
      // The negative time is the reel's wait: reel 0 starts after 0.14 s, and each further reel
      // one gap later.
      reel.t = -(kLead + n * gap);
      reel.dur = fall;
      reel.moving = true;
      reel.kick = reel.tease = false;
      reel.scroll = reel.fall = true;
      reel.triggers = 0;
      last = kLead + n * gap + fall;
      continue;
    }
    std::vector<std::string> shown;
    const int fromTop = static_cast<int>(std::floor(reel.top));
    for (int w = 0; w < rows_; ++w) {
      const auto idx = static_cast<std::size_t>(fromTop + w);
      // A cleared cell leaves the window as a blank, even if the strip still has its symbol
      // because the crumble had not finished.
      const bool shattered = std::find(gone.begin(), gone.end(), n * rows_ + w) != gone.end();
      shown.push_back(idx < reel.strip.size() && !shattered ? reel.strip[idx] : "");
    }
    ReelScroll scroll = scrollOf(shown, columnOf(run, n), false);
    reel.strip = std::move(scroll.strip);
    reel.from = reel.top = scroll.from;
    reel.to = 1;
    reel.t = -(kLead + n * gap);
    reel.dur = fall;
    reel.moving = true;
    reel.kick = reel.tease = false;
    reel.scroll = reel.fall = true;
    reel.triggers = 0;
    // Later reels start later, so what remains after the loop is the landing time of the last one.
    last = kLead + n * gap + fall;
  }
  return last;
}

// Brings the turning reels down quickly, one after another, and returns how much sooner the last
// of them lands, so a caller can shorten its wait.
double MachineView::slam() {
  double before = 0, after = 0;
  int k = 0;
  for (auto& r : reels_) {
    if (!r->moving) continue;
    // The longest time still to run; it has to be read before t and dur are replaced.
    before = std::max(before, r->dur - r->t);
    // The reel carries on from where it is now, so it does not leap.
    r->from = r->top;
    r->t = 0;
    // The first three moving reels get 0.12, 0.19 and 0.26 s. If 1.5 s were left, the slam saves
    // 1.24 s.
    r->dur = 0.12 + k * 0.07;
    r->kick = false;
    r->tease = false;
    after = std::max(after, r->dur);
    ++k;
  }
  if (k == 0) return 0;
  shake(0.4);
  pulse(0.25);
  return std::max(0.0, before - after);
}

bool MachineView::spinning() const {
  return std::any_of(reels_.begin(), reels_.end(), [](const auto& r) { return r->moving; });
}

bool MachineView::scrolling() const {
  // A plain spin does not count here, only nudges, rerolls and tumbles.
  return std::any_of(reels_.begin(), reels_.end(), [](const auto& r) { return r->moving && r->scroll; });
}

// ---- Effects ---------------------------------------------------------------

void MachineView::lightLine(const std::vector<int>& path, int upTo) {
  // upTo is the index of the last lit cell; an empty path or -1 turns the playback off. As long as
  // a path is set, badges and word tags stay hidden and the curse marks are told that a line is
  // firing.
  litPath_ = path;
  litUpTo_ = upTo;
}

void MachineView::flashCell(int cell, std::uint32_t c) {
  if (cell < 0 || cell >= reelCount_ * rows_) return;
  // The same 0.35 s by which drawFlashes divides to get the fade; change both together.
  flashes_.push_back({cell, c, 0.35});
}

// The stronger shake wins, they do not add up. frame drains it at 1.6 a second, so a strength of
// 0.4 lasts a quarter of a second.
void MachineView::shake(double strength) { shake_ = std::max(shake_, strength); }

void MachineView::jolt(double strength) {
  if (strength <= 0) return;
  // A new jolt takes over from a weaker one still ringing.
  if (std::fabs(spring_) < strength) {
    spring_ = strength;
    // The spring starts from rest at its full stretch; speed left from the old jolt would push it
    // beyond the asked strength.
    springSpeed_ = 0;
  }
}

// The position is in the effects layer, so pass slotPoint or markPoint results and not cabinet
// coordinates. The text stays where it was put even if the machine moves.
void MachineView::floatText(const std::string& text, float x, float y, std::uint32_t c, float size, double delay,
                            float rise, double life) {
  render::TextStyle st;
  st.fontFamily = "Bungee, Impact, sans-serif";
  st.fontSize = size;
  st.fill = c;
  st.stroke = colour("--ink");
  // The outline grows with the text but is at least 4 wide: size 30 gives 6, size 15 still gives
  // 4.
  st.strokeWidth = std::max(4.0f, size / 5);
  st.dropShadow = true;
  st.shadowColor = c;
  st.shadowBlur = size / 4;
  st.shadowDistance = size / 14;
  st.shadowAngle = static_cast<float>(M_PI / 2);
  st.shadowAlpha = 0.9f;
  auto f = std::make_unique<Floater>();
  f->text = std::make_shared<render::Text>(text, st);
  f->text->anchorX = f->text->anchorY = 0.5f;
  f->x = x;
  f->y = y;
  f->delay = delay;
  f->rise = rise;
  f->life = life;
  f->text->visible = delay <= 0;
  f->text->x = x;
  f->text->y = y;
  fx_.addChild(f->text);
  floaters_.push_back(std::move(f));
}

void MachineView::flyOrb(render::Point from, render::Point to, std::uint32_t c, double delay, std::function<void()> landed) {
  Orb o;
  o.g = fx_.make<render::Graphics>();
  o.g->label = "orb";
  o.from = from;
  o.to = to;
  o.colour = c;
  // Below zero the orb waits unseen. `landed` runs once, on arrival or through landOrbs; dropOrbs
  // throws it away.
  o.t = -delay;
  o.landed = std::move(landed);
  orbs_.push_back(std::move(o));
}

void MachineView::landOrbs() {
  // Taken off first: a landing changes the store, which comes back through sync.
  std::vector<Orb> flying = std::move(orbs_);
  // A vector that was moved from has no promised contents. It is emptied before the callbacks run,
  // as they may send new orbs.
  orbs_.clear();
  for (Orb& o : flying) {
    o.g->removeFromParent();
    if (o.landed) o.landed();
  }
}

// Takes the orbs away without running their landings, unlike landOrbs.
void MachineView::dropOrbs() {
  for (Orb& o : orbs_) o.g->removeFromParent();
  orbs_.clear();
}

bool MachineView::drawOrbs(double dt) {
  // A small burst where each orb landed: a ring that grows and fades in a quarter second.
  if (!burstG_) burstG_ = fx_.make<render::Graphics>();
  // burstG_ also carries the dust puffs, which drawLipFlights adds to it later in the same frame.
  // This is the one place where it is cleared, so drawOrbs has to run first, and it clears for
  // puffs even when there are no bursts.
  if (!bursts_.empty() || !puffs_.empty()) {
    burstG_->clear();
    std::erase_if(bursts_, [&](Burst& b) { return (b.t += dt / 0.25) >= 1; });
  }
  for (const Burst& b : bursts_) {
    const float u = static_cast<float>(b.t);
    burstG_->circle(b.at.x, b.at.y, (6 + 16 * u) * b.size).stroke({(3 * (1 - u) + 1) * b.size, b.colour, 1 - u});
    burstG_->circle(b.at.x, b.at.y, 5 * (1 - u) * b.size).fill(0xffffff, 0.8f * (1 - u));
  }
  if (orbs_.empty()) return !bursts_.empty();
  // The landings run after the loop: one may send a new orb or end up in sync, and a change to
  // orbs_ in mid-loop would break the iterator.
  std::vector<std::function<void()>> arrived;
  for (auto it = orbs_.begin(); it != orbs_.end();) {
    Orb& o = *it;
    o.t += dt;
    auto& g = *o.g;
    g.clear();
    const double u = o.t / kOrbFlightS;
    if (u >= 1) {
      g.removeFromParent();
      if (!(hooks_.calm && hooks_.calm())) bursts_.push_back({o.to, o.colour, 0});
      if (o.landed) arrived.push_back(std::move(o.landed));
      it = orbs_.erase(it);
      continue;
    }
    if (u >= 0) {
      // A short trail of sparks behind a glowing orb.
      for (int k = 3; k >= 1; --k) {
        // The sparks trail by 7, 14 and 21 percent of the flight, each smaller and fainter than
        // the one before it. Those that would lie before the start are left out.
        const double back = u - 0.07 * k;
        if (back < 0) continue;
        const render::Point p = orbPoint(o.from, o.to, back);
        g.circle(p.x, p.y, 6 - 1.3f * k).fill(o.colour, 0.55f - 0.15f * k);
      }
      const render::Point p = orbPoint(o.from, o.to, u);
      g.circle(p.x, p.y, 11).fill(o.colour, 0.3f);
      g.circle(p.x, p.y, 7).fill(o.colour).stroke({2, colour("--ink"), 1});
      g.circle(p.x - 1.5f, p.y - 1.5f, 2.5f).fill(0xffffff, 0.9f);
    }
    ++it;
  }
  for (auto& landed : arrived) landed();
  return true;
}

void MachineView::banner(const std::string& text, std::uint32_t c, double seconds) {
  render::TextStyle st;
  st.fontFamily = "Bungee, Impact, sans-serif";
  st.fontSize = 52;
  st.fill = c;
  st.stroke = colour("--ink");
  st.strokeWidth = 9;
  st.dropShadow = true;
  st.shadowColor = colour("--parchment");
  st.shadowBlur = 0;
  st.shadowDistance = 4;
  st.shadowAngle = static_cast<float>(M_PI / 2);
  auto f = std::make_unique<Floater>();
  f->text = std::make_shared<render::Text>(text, st);
  f->text->anchorX = f->text->anchorY = 0.5f;
  // The centre of the machine at this moment; the banner does not follow later moves.
  f->x = root_->x + W_ * k_ / 2;
  f->y = root_->y + H_ * k_ / 2;
  f->text->x = f->x;
  f->text->y = f->y;
  f->text->rotation = -0.18f;
  f->life = seconds;
  f->banner = true;
  fx_.addChild(f->text);
  floaters_.push_back(std::move(f));
  shake(0.35);
}

// ---- Frames ----------------------------------------------------------------

bool MachineView::frame(double dt) {
  // Steps the view by dt seconds and returns whether it needs another frame soon. The clock runs
  // on even when there is no machine to draw.
  time_ += dt;
  if (!run_ || reelCount_ == 0) return false;
  // Comes first, because the effects further down read positions and scale through slotPoint and
  // k_.
  place();
  bool busy = false;
  // Reels.
  int stoppedNow = -1;
  bool ticked = false;
  for (int n = 0; n < reelCount_; ++n) {
    Reel& r = *reels_[static_cast<std::size_t>(n)];
    if (r.moving) {
      busy = true;
      const double before = r.top;
      r.t += dt;
      // The lower bound keeps a duration of 0 from dividing by zero, and the clamp holds a reel
      // with negative t at its start.
      const double e = std::clamp(r.t / std::max(1e-6, r.dur), 0.0, 1.0);
      // A spin follows reelTop with its kick and tease. A tumble squares the progress, so half the
      // time covers a quarter of the way, and any other scroll eases with reelEase.
      if (r.kick) r.top = reelTop(r.from, r.to, r.t, r.dur, r.tease, timings_);
      else if (r.fall) r.top = r.from + (r.to - r.from) * e * e;
      else r.top = r.from + (r.to - r.from) * reelEase(e);
      // A click as the strip passes a symbol: once a frame at most, and not too close together.
      if (hooks_.sound && !r.fall && std::floor(before) != std::floor(r.top) && r.t > timings_.kick && !ticked &&
          time_ - lastTick_ >= 0.035) {
        hooks_.sound({"tick", r.tease ? 1.25 : 1.0});
        lastTick_ = time_;
        ticked = true;
      }
      if (r.t >= r.dur) {
        // Set exactly, so that no rounding error leaves the resting reel between two strip
        // entries.
        r.top = r.to;
        r.moving = false;
        r.bounce = 1;
        stoppedNow = n;
        if (hooks_.sound && !r.scroll) {
          // Whether the reel after this one is still turning in a tease, which the choice of stop
          // sounds takes into account.
          const bool nextTeasing = n + 1 < reelCount_ && reels_[static_cast<std::size_t>(n + 1)]->moving &&
                                   reels_[static_cast<std::size_t>(n + 1)]->tease;
          for (const SoundCue& c : reelStopCues({n, reelCount_, r.triggers, landed_, r.tease, nextTeasing}))
            hooks_.sound(c);
        }
        // Added after the cues, which are given the number landed on earlier reels separately from
        // this reel's own.
        landed_ += r.triggers;
        r.triggers = 0;
      }
    }
    if (r.bounce > 0) {
      busy = true;
      r.bounce = std::max(0.0, r.bounce - 3.8 * dt);
    }
  }
  (void)stoppedNow;
  // Crumbling cells sink away, then leave their slots empty.
  const double clearS = look("BUFFALO_CLEAR_S");
  for (Crumble& c : crumbles_) {
    c.t += dt;
    busy = true;
  }
  // The test has a side effect: it blanks the cell just before its crumble is dropped, so the
  // symbol does not reappear at full size.
  std::erase_if(crumbles_, [&](const Crumble& c) {
    if (c.t < clearS) return false;
    blankCell(c.cell);
    return true;
  });
  // Follows the blanking above. It uses dim_, lastLine_ and curses_ as the previous frame left
  // them, as drawLine and drawCurses run later.
  drawReels();
  // Line and dimming.
  busy = drawLine(dt) || busy;
  // Shake.
  if (shake_ > 0) {
    busy = true;
    shake_ = std::max(0.0, shake_ - 1.6 * dt);
  }
  // The jolt's spring, stepped in fixed steps (stiffness 1024, damping 2 × 0.32 × 32).
  if (spring_ != 0 || springSpeed_ != 0) {
    busy = true;
    constexpr double kStep = 1.0 / 240;
    // After a long pause at most 0.1 s is made up, which is 24 steps. The remainder below one step
    // waits for the next frame, so the swing does not depend on the frame rate.
    springLeft_ += std::min(dt, 0.1);
    while (springLeft_ >= kStep) {
      springLeft_ -= kStep;
      // The speed is updated first and the position then uses the new speed, which keeps a stiff
      // spring from gaining energy at this step size. It swings about five times a second.
      springSpeed_ += (-1024 * spring_ - 2 * 0.32 * 32 * springSpeed_) * kStep;
      spring_ += springSpeed_ * kStep;
    }
    // The swing would only creep towards zero, so it is cut off when tiny and frame can report
    // rest.
    if (std::fabs(spring_) < 1e-3 && std::fabs(springSpeed_) < 1e-2) spring_ = springSpeed_ = springLeft_ = 0;
  }
  // Floaters.
  for (auto it = floaters_.begin(); it != floaters_.end();) {
    Floater& f = **it;
    if (f.delay > 0) {
      f.delay -= dt;
      f.text->visible = f.delay <= 0;
      busy = true;
      ++it;
      continue;
    }
    f.t += dt;
    const double u = f.t / f.life;
    if (u >= 1) {
      f.text->removeFromParent();
      it = floaters_.erase(it);
      continue;
    }
    busy = true;
    if (f.banner) {
      // A banner shrinks from three times its size to its own during the first 12% of its life
      // while it fades in, and it fades out over the last 15%.
      const double zin = std::min(1.0, u / 0.12);
      const float s = static_cast<float>(3 - 2 * zin);
      f.text->scaleX = f.text->scaleY = s;
      f.text->alpha = static_cast<float>(zin * (u > 0.85 ? (1 - u) / 0.15 : 1));
    } else {
      // The rise is done after 45% of the life and slows towards its end: halfway through it,
      // three quarters of the height is reached.
      const double rise = std::min(1.0, u / 0.45);
      f.text->y = f.y - f.rise * static_cast<float>(1 - (1 - rise) * (1 - rise));
      // Pops up from 0.6 and would reach 1.29, but is held at 1.15 below; after 18% of the life it
      // drops to 1.
      const double pop = u < 0.18 ? 0.6 + 0.6 * std::sin(u / 0.18 * M_PI / 2) * 1.15 : 1;
      f.text->scaleX = f.text->scaleY = static_cast<float>(std::min(1.15, pop));
      f.text->alpha = static_cast<float>(u > 0.7 ? (1 - u) / 0.3 : 1);
    }
    ++it;
  }
  if (!flashes_.empty()) {
    busy = true;
    drawFlashes(dt);
  }
  // The call stands left of ||, so it is made even when busy is already true. It must also stay
  // ahead of drawLipFlights, which draws into the graphics that drawOrbs clears.
  busy = drawOrbs(dt) || busy;
  busy = drawLipFlights(dt) || busy;
  // Held reels pulse.
  holdG_->clear();
  // Held reels keep the view busy for as long as they are held, as their frame goes on pulsing.
  if (run_ && !run_->held.empty() && !ui_.revealing) {
    const float a = static_cast<float>(0.6 + 0.2 * std::sin(5 * time_));
    for (int r : run_->held) {
      if (r < 0 || r >= reelCount_) continue;
      holdG_->roundRect(kPad + r * kPitch - 3, kPad - 3, kCell + 6, H_ - 2 * kPad + 6, 9).stroke({4, colour("--gold"), a});
    }
    busy = true;
  }
  busy = drawCurses() || busy;
  drawBadges();
  drawWordTags();
  busy = drawChips(dt) || busy;
  longPress();
  busy = drawLamps(dt) || busy;
  busy = drawFury() || busy;
  snort(dt);
  return busy;
}

// ---- The charge lamps, the fury frame and the snorts ------------------------

int MachineView::chargeLamps() const { return lamps_; }

std::optional<render::Rect> MachineView::chargeBox() const {
  const auto ring = hooks_.mark ? hooks_.mark("charge-ring") : std::nullopt;
  if (!ring || !root_->visible) return std::nullopt;
  constexpr float kMargin = 12;
  // The upper half of the ring, from 12 above it down to its centre line, and 12 wider on both
  // sides.
  return render::Rect{ring->x - kMargin, ring->y - kMargin, ring->width + 2 * kMargin, ring->height / 2 + kMargin};
}

// The charge ring's centre and scale on screen (the HUD's mark is 87 wide at scale 1).
std::optional<MachineView::RingFrame> MachineView::chargeRing() const {
  const auto ring = hooks_.mark ? hooks_.mark("charge-ring") : std::nullopt;
  if (!ring) return std::nullopt;
  // A mark 174 wide gives a scale of 2.
  return RingFrame{ring->x + ring->width / 2, ring->y + ring->height / 2, ring->width / 87};
}

int MachineView::chargeShown() const {
  if (!run_) return 0;
  // The playback's figure goes before the run's, and both are kept within the lamps there are.
  return std::clamp(shownCharge_.value_or(run_->charge), 0, chargeLamps());
}

std::vector<double> MachineView::reelTops() const {
  std::vector<double> out;
  for (const auto& r : reels_) out.push_back(r->top);
  return out;
}

bool MachineView::furyFrameOn() const { return run_ && !ui_.history && shownFury_.value_or(run_->fight.fury); }

void MachineView::beginBatch() {
  // The new run may already have come in through sync, so the playback starts from the one before
  // it. Later calls such as chargeLit and furyShown bring the shown values up step by step.
  const rules::RunPtr before = prevRun_ ? prevRun_ : run_;
  if (!before) return;
  shownCharge_ = before->charge;
  shownFury_ = before->fight.fury;
  shownHearts_ = before->fight.hearts;
  shownSnub_ = before->fight.snubbing;
}

bool MachineView::chargeLit(int charge) {
  const int lamps = chargeLamps();
  if (static_cast<int>(flares_.size()) != lamps) flares_.assign(static_cast<std::size_t>(lamps), 0);
  shownCharge_ = std::clamp(charge, 0, lamps);
  // charge counts the lit lamps including the new one, so a charge of 3 flares the lamp at index
  // 2.
  const int lamp = std::clamp(charge - 1, 0, lamps - 1);
  flares_[static_cast<std::size_t>(lamp)] = 1;
  pulse(0.25);
  // A golden buffalo rises from the lamp.
  if (const auto ring = chargeRing()) {
    const LampArc arc = lampArcs(lamps)[static_cast<std::size_t>(lamp)];
    // The middle of the lamp's arc; the buffalo starts on the circle of radius 49 around the
    // ring's centre, scaled along with the ring.
    const double mid = (arc.start + arc.end) / 2;
    Riser r;
    r.x = ring->cx + static_cast<float>(std::cos(mid)) * 49 * ring->scale;
    r.y = ring->cy + static_cast<float>(std::sin(mid)) * 49 * ring->scale;
    r.size = kSymbol * k_;
    r.sprite = fx_.make<render::Sprite>();
    // Without a picture the texture is null, and drawLamps removes the riser on its next pass.
    r.sprite->texture = hooks_.picture ? hooks_.picture("symbol-golden-buffalo") : nullptr;
    r.sprite->anchorX = r.sprite->anchorY = 0.5f;
    r.sprite->blend = platform::Blend::add;
    r.sprite->alpha = 0;
    risers_.push_back(std::move(r));
  }
  // True once the meter is full.
  return charge >= lamps;
}

void MachineView::chargeCalled() {
  const int lamps = chargeLamps();
  // All lamps flare up together while the count falls back to none.
  flares_.assign(static_cast<std::size_t>(lamps), 1);
  shownCharge_ = 0;
  pulse(0.4);
}

void MachineView::furyShown() { shownFury_ = true; }

bool MachineView::drawLamps(double dt) {
  const int lamps = chargeLamps();
  // The run may have changed the number of lamps since the last frame, and each lamp needs its
  // flare.
  if (static_cast<int>(flares_.size()) != lamps) flares_.assign(static_cast<std::size_t>(lamps), 0);
  bool moving = false;
  for (double& f : flares_)
    if (f > 0) {
      f = std::max(0.0, f - 1.6 * dt);
      moving = true;
    }
  for (auto it = risers_.begin(); it != risers_.end();) {
    it->t += dt;
    // A riser lives 0.7 s. It climbs 34 and grows from 30 to 65 percent of a symbol's size, both
    // slowing towards the end.
    const double u = it->t / 0.7;
    if (u >= 1 || !it->sprite->texture) {
      it->sprite->removeFromParent();
      it = risers_.erase(it);
      continue;
    }
    moving = true;
    const double eased = 1 - (1 - u) * (1 - u);
    auto& s = *it->sprite;
    s.x = it->x;
    s.y = it->y - static_cast<float>(34 * eased);
    const float size = it->size * static_cast<float>(0.3 + 0.35 * eased);
    const float w = s.texture->width > 0 ? s.texture->width : 96;
    s.scaleX = s.scaleY = size / w;
    // Fades in over the first quarter and out over the rest.
    s.alpha = static_cast<float>(u < 0.25 ? u / 0.25 : (1 - u) / 0.75);
    ++it;
  }
  const auto ring = chargeRing();
  const bool over = run_->phase == "won" || run_->phase == "lost";
  // After a won or lost fight the lamps stay on just for a reveal, the history or a review; an
  // open panel hides them in any case.
  const bool show = ring && root_->visible && ui_.panel == "none" && (!over || ui_.revealing || ui_.history || ui_.review);
  lampsG_->visible = show;
  if (!show) {
    lampsDrawn_ = false;
    return moving;
  }
  LampsFrame f;
  f.cx = ring->cx;
  f.cy = ring->cy;
  f.scale = ring->scale;
  f.state.lamps = lamps;
  f.state.lit = ui_.history ? 0 : chargeShown();
  f.state.bonus = ui_.bonusMode.has_value() || rules::isBonusGamePhase(run_->phase);
  f.state.time = time_;
  f.flares = flares_;
  const bool animated = f.state.bonus || f.state.lit >= lamps || moving;
  const std::array<float, 5> key{f.cx, f.cy, f.scale, static_cast<float>(lamps), static_cast<float>(f.state.lit)};
  // A still ring whose place, scale and counts are unchanged keeps its old drawing.
  if (!animated && lampsDrawn_ && key == lampKey_) return false;
  view::drawLamps(*lampsG_, f);
  // While something moves, a blank key is stored. It will not match the next real one, so the
  // first still frame draws once more and leaves no half-faded flare.
  lampKey_ = animated ? std::array<float, 5>{} : key;
  lampsDrawn_ = true;
  return animated;
}

bool MachineView::drawFury() {
  auto& g = *furyG_;
  const bool on = furyFrameOn() && root_->visible;
  if (!on) {
    // Cleared once, as the frame goes out; after that the node is already hidden.
    if (furyG_->visible) g.clear();
    furyG_->visible = false;
    return false;
  }
  furyG_->visible = true;
  g.clear();
  const float topper = static_cast<float>(look("TOPPER_PX"));
  // From the widest ring inwards, growing stronger: the outermost has an opacity of 0.3, the
  // innermost 0.84. The outer four take one colour, the inner three the other.
  for (int e = 7; e >= 1; --e) {
    const float grow = 4.0f * e;
    g.roundRect(-grow, -grow - topper, W_ + 2 * grow, H_ + 2 * grow + topper, 24 + grow)
        .stroke({9, colour(e > 3 ? "--danger" : "--tease-hot"), 0.3f + (7 - e) * 0.09f});
  }
  // Sparks rise along both sides, shrinking and fading as they go.
  for (int k = 0; k < 14; ++k) {
    // Each spark's share of its climb. They are spaced a fourteenth apart and start over 1.3 times
    // a second.
    const double r = std::fmod(1.3 * time_ + k / 14.0, 1.0);
    const float x = (k % 2 ? -8.0f : W_ + 8) + static_cast<float>(5 * std::sin(8 * time_ + k));
    const float y = static_cast<float>((1 - r) * H_);
    const float radius = 9 * static_cast<float>((7 * (1 - r) + 2) / 9);
    g.circle(x, y, radius).fill(colour(k % 3 == 0 ? "--danger" : "--tease-hot"), static_cast<float>(1 - r));
  }
  // Two swings of different speed make an uneven flicker between 0.3 and 1.
  furyG_->alpha = static_cast<float>(0.65 + 0.2 * std::sin(23 * time_) + 0.15 * std::sin(37 * time_));
  return true;
}

void MachineView::snort(double dt) {
  // The herd snorts now and then while it waits (a bonus, or a full meter); the
  // timer only runs then, so a quiet machine keeps still.
  if (!root_->visible || !run_ || (hooks_.calm && hooks_.calm())) return;
  // When this is false the timer keeps its value, so the wait goes on later from where it stopped.
  const bool restless = ui_.bonusMode.has_value() || rules::isBonusGamePhase(run_->phase) || chargeShown() >= chargeLamps();
  if (!restless) return;
  snortIn_ -= dt;
  if (snortIn_ > 0) return;
  snortSeed_ = snortSeed_ * 1664525u + 1013904223u;  // presentation only, not the run's dice
  // The next snort follows after 1.2 to just under 3.7 s.
  snortIn_ = 1.2 + 2.5 * static_cast<double>(snortSeed_ >> 8) / static_cast<double>(1u << 24);
  if (hooks_.sound) hooks_.sound({"snort"});
}

// Sprite i takes strip entry floor(top) + i and stands (entry - top) rows below the window's upper
// edge. With top at 4.25, sprite 0 shows entry 4, shifted up by a quarter of the pitch, 27.5.
void MachineView::drawReels() {
  const float pickDim = static_cast<float>(look("PICK_DIM"));
  for (int n = 0; n < reelCount_; ++n) {
    Reel& r = *reels_[static_cast<std::size_t>(n)];
    const int first = static_cast<int>(std::floor(r.top));
    // One full swing as bounce drains from 1 to 0, at most 10 high and dying away; a bounce of 0
    // gives no offset.
    const double bounceY = std::sin(2 * M_PI * r.bounce) * r.bounce * 10;
    const bool cellFall = r.fall && !r.drops.empty();
    const double fallE = std::clamp(r.t / std::max(1e-6, r.dur), 0.0, 1.0);
    for (int i = 0; i <= rows_; ++i) {
      auto& s = r.sprites[static_cast<std::size_t>(i)];
      const int idx = first + i;
      const std::string kind = idx >= 0 && idx < static_cast<int>(r.strip.size()) ? r.strip[static_cast<std::size_t>(idx)] : "";
      auto tex = symbolPicture(kind);
      // A blind reel's symbols lie face down under their card backs.
      const int shownRow = static_cast<int>(std::lround(idx - r.top));
      // Backs cover resting cells only. A turning reel shows its symbols even if it is blind.
      const bool faceDown = !r.moving && shownRow >= 0 && shownRow < rows_ &&
                            std::find(curses_.blind.begin(), curses_.blind.end(), n * rows_ + shownRow) != curses_.blind.end();
      s->visible = tex != nullptr && !faceDown;
      if (!s->visible) continue;
      if (s->texture != tex) s->texture = tex;
      const float size = tex->width > 0 ? tex->width : 96;
      // Scales a picture of any width to 94% of kSymbol, 65.8 units; one 96 wide gets about 0.69.
      const float k = kSymbol * 0.94f / 96 * (96 / size);
      s->x = kCell / 2;
      s->y = static_cast<float>((idx - r.top) * kPitch + kCell / 2 - kCell * 0.07 * 0 + bounceY);
      s->rotation = 0;
      float scale = k;
      if (cellFall && i < rows_) {
        // Each cell falls its own drop (eased in); only the fallen ones bounce.
        const int drop = r.drops[static_cast<std::size_t>(i)];
        // A drop of 2 rows at half time has covered a quarter of its way and stands 1.5 rows above
        // its place. At rest the lift is zero, so drops left from a past tumble no longer move
        // anything.
        const double y = (i - drop * (1 - (r.moving ? fallE * fallE : 1))) * kPitch + kCell / 2;
        s->y = static_cast<float>(y + (drop > 0 ? bounceY : 0));
      }
      if (!r.moving) {
        const int at = n * rows_ + static_cast<int>(std::lround(idx - r.top));
        for (const Crumble& c : crumbles_)
          if (c.cell == at) {
            // A crumbling symbol shrinks to 45%, sinks faster and faster and tilts left or right
            // depending on whether its cell number is even or odd.
            const double u = std::clamp(c.t / std::max(1e-6, look("BUFFALO_CLEAR_S")), 0.0, 1.0);
            scale *= static_cast<float>(1 - 0.55 * u);
            s->rotation = static_cast<float>(((at % 2) ? 0.35 : -0.35) * u);
            s->y += static_cast<float>(kCell * 0.3 * u * u);
          }
      }
      // Cells on the line stand 4% larger; others dim while a line is picked or fired.
      const int row = static_cast<int>(std::lround(idx - r.top));
      const int cell = n * rows_ + row;
      const bool onLine = !r.moving && row >= 0 && row < rows_ &&
                          (std::find(lastLine_.begin(), lastLine_.end(), cell) != lastLine_.end());
      if (onLine) scale *= 1.04f;
      s->scaleX = s->scaleY = scale;
      // Dimming belongs to resting cells; the check also keeps the extra sprite below the last row
      // from reading dim_ beyond its own reel.
      float d = (!r.moving && row >= 0 && row < rows_) ? dim_[static_cast<std::size_t>(cell)] : 0;
      // Full dimming leaves exactly PICK_DIM of the opacity, and none leaves 1.
      s->alpha = 1 - d * (1 - pickDim);
      if (!r.moving)
        for (const Crumble& c : crumbles_)
          if (c.cell == n * rows_ + row) s->alpha *= static_cast<float>(1 - std::clamp(c.t / look("BUFFALO_CLEAR_S"), 0.0, 1.0));
      s->tint = d > 0.2f ? 0x9a9a9a : 0xffffff;
    }
  }
}

bool MachineView::drawLine(double dt) {
  // The line shown: the playback's lit part while firing, else the picked line.
  std::vector<int> line;
  bool firing = false;
  if (!litPath_.empty() && litUpTo_ >= 0) {
    firing = true;
    // upTo is inclusive and may lie beyond the end: 2 lights the first three cells, and a larger
    // value than the path has lights all of it.
    line.assign(litPath_.begin(), litPath_.begin() + std::min<long>(litUpTo_ + 1, static_cast<long>(litPath_.size())));
  } else if (run_ && run_->phase == "line" && !ui_.revealing) {
    line = ui_.line;
  }
  // The line's graphics are redrawn just when its cells change, while the dimming below moves on
  // with each frame.
  const bool changed = line != lastLine_;
  lastLine_ = line;
  // Dimming towards PICK_DIM for cells off the line (candidates dim less).
  const float rate = static_cast<float>(look("PICK_DIM_RATE"));
  bool dimming = false;
  const bool anyLine = !line.empty() || firing;
  for (int c = 0; c < static_cast<int>(dim_.size()); ++c) {
    // During playback the cells still to come stay bright as well, although they have no outline
    // yet.
    const bool on = std::find(line.begin(), line.end(), c) != line.end() ||
                    (firing && std::find(litPath_.begin(), litPath_.end(), c) != litPath_.end());
    float goal = anyLine && !on ? 1.0f : 0.0f;
    if (goal > 0 && !firing && run_) {
      const auto next = rules::extendPath(line, c, {run_->reels, run_->rows}, false);
      // One cell longer means the cell could be added next, so it dims less than half as far and
      // stays inviting.
      if (next.size() == line.size() + 1) goal = 0.45f;
    }
    float& d = dim_[static_cast<std::size_t>(c)];
    const float step = static_cast<float>(dt) * rate * 0.5f;
    const float was = d;
    // min and max stop the step at the goal, so the value cannot swing around it.
    d = d < goal ? std::min(goal, d + step) : std::max(goal, d - step);
    dimming = dimming || d != was;
  }
  if (!changed) return dimming;
  auto& g = *lineG_;
  g.clear();
  linkTags_->removeChildren();
  if (line.empty()) return true;
  auto centre = [&](int cell) {
    const int r = cell / rows_, w = cell % rows_;
    return render::Point{kPad + r * kPitch + kCell / 2, kPad + w * kPitch + kCell / 2};
  };
  const std::uint32_t lineColour = colour("--line");
  for (int cell : line) {
    auto p = centre(cell);
    g.roundRect(p.x - kCell / 2 + 3, p.y - kCell / 2 + 3, kCell - 6, kCell - 6, 10).fill(lineColour, 0.16f);
    g.roundRect(p.x - kCell / 2 + 3, p.y - kCell / 2 + 3, kCell - 6, kCell - 6, 10).stroke({4, lineColour, 0.95f});
  }
  // Candidates that would extend the line get a thin outline.
  if (!firing && run_)
    for (int c = 0; c < reelCount_ * rows_; ++c) {
      // extendPath may also shorten or restart a line, so only a result one longer marks a
      // candidate.
      const auto next = rules::extendPath(line, c, {run_->reels, run_->rows}, false);
      if (next.size() != line.size() + 1 || std::find(line.begin(), line.end(), c) != line.end()) continue;
      auto p = centre(c);
      g.roundRect(p.x - kCell / 2 + 6, p.y - kCell / 2 + 6, kCell - 12, kCell - 12, 9).stroke({2, lineColour, 0.6f});
    }
  if (line.size() >= 2) {
    std::vector<render::Point> pts;
    for (int cell : line) pts.push_back(centre(cell));
    auto poly = [&](float width, std::uint32_t c, float a) {
      g.moveTo(pts[0].x, pts[0].y);
      for (std::size_t i = 1; i < pts.size(); ++i) g.lineTo(pts[i].x, pts[i].y);
      g.stroke({width, c, a});
    };
    // From the widest stroke to the narrowest, so each leaves a rim of the one below: glow, ink
    // edge, colour and a white core.
    poly(22, lineColour, 0.25f);
    poly(13, colour("--ink"), 1);
    poly(8, lineColour, 1);
    poly(2.5f, 0xffffff, 0.9f);
    // Drawn over the plain line and before the dots, which then lie on top of the link bars.
    if (!firing && run_) drawLinks(g, line);
  }
  for (int cell : line) {
    auto p = centre(cell);
    g.circle(p.x, p.y + kCell * 0.36f, 7).fill(colour("--ink")).circle(p.x, p.y + kCell * 0.36f, 5).fill(lineColour);
  }
  return true;
}

// A picked line's links that carry its chain show a thick bar in the suit's
// colour; one that passes on a boost says by how much.
void MachineView::drawLinks(render::Graphics& g, const std::vector<int>& line) {
  // Entry i belongs to the step from line[i] to line[i + 1], hence the double bound in the loop.
  const std::vector<rules::LinkState> links = rules::linkStates(*run_, line, catalog_);
  const rules::Grid grid = rules::visibleGrid(*run_);
  auto centre = [&](int cell) {
    return render::Point{kPad + (cell / rows_) * kPitch + kCell / 2, kPad + (cell % rows_) * kPitch + kCell / 2};
  };
  auto suitAt = [&](int cell) -> std::string {
    const auto i = static_cast<std::size_t>(cell);
    const rules::SymbolDef* d = i < grid.size() && grid[i] ? catalog_.symbol(grid[i]->kind) : nullptr;
    return d && !d->dust ? d->suit : std::string();
  };
  for (std::size_t i = 0; i < links.size() && i + 1 < line.size(); ++i) {
    const rules::LinkState& link = links[i];
    const render::Point a = centre(line[i]), b = centre(line[i + 1]);
    if (link.state == "carries") {
      // The link's own suit comes first, then that of the symbol it leads to, then that of the one
      // it leaves. With none, or no paint for it, the bar takes the line's colour.
      std::string suit = link.suit.empty() ? suitAt(line[i + 1]) : link.suit;
      if (suit.empty()) suit = suitAt(line[i]);
      const std::string paint = hooks_.suitPaint && !suit.empty() ? hooks_.suitPaint(suit) : std::string();
      const std::uint32_t c = paint.empty() ? colour("--line") : colour(paint);
      g.moveTo(a.x, a.y).lineTo(b.x, b.y).stroke({17, colour("--ink"), 1});
      g.moveTo(a.x, a.y).lineTo(b.x, b.y).stroke({12, c, 1});
      g.moveTo(a.x, a.y - 2.5f).lineTo(b.x, b.y - 2.5f).stroke({2.5f, 0xffffff, 0.55f});
    }
    if (link.boost > 1)
      if (auto tag = wordTagStack(*linkTags_, {{"boost", "\u00d7" + shortestNumber(link.boost), "--tile-luck"}}, true)) {
        tag->x = (a.x + b.x) / 2;
        tag->y = (a.y + b.y) / 2 - 8;
      }
  }
}

// ---- Curse marks --------------------------------------------------------------

void MachineView::outlawActed(render::Point from) {
  // Has to be compared before the next line drops the held-back value, after which the snub marks
  // follow the run.
  const bool snubs = run_ && !run_->fight.snubbing.empty() && shownSnub_ != run_->fight.snubbing;
  shownSnub_.reset();
  if (snubs)
    for (std::size_t c = 0; c < run_->grid.size(); ++c)
      if (run_->grid[c] && run_->grid[c]->kind == run_->fight.snubbing)
        if (const auto p = slotPoint(static_cast<int>(c))) bursts_.push_back({*p, colour("--suit-sin"), 0, 2.5f});
  // Without held-back hearts no turn is being played back, and no lips fly.
  if (!run_ || !shownHearts_) return;
  // The kisses kept from before stay; the new ones show as their lips land.
  std::vector<int> kept;
  for (int c : *shownHearts_)
    if (std::find(run_->fight.hearts.begin(), run_->fight.hearts.end(), c) != run_->fight.hearts.end()) kept.push_back(c);
  std::vector<bool> filled;
  for (int n = 0; n < reelCount_; ++n)
    for (int w = 0; w < rows_; ++w) {
      const Reel& r = *reels_[static_cast<std::size_t>(n)];
      // What counts is what the strip shows, not the grid, so a cell already blanked is not listed
      // to vanish.
      const auto idx = static_cast<std::size_t>(std::lround(r.top)) + static_cast<std::size_t>(w);
      filled.push_back(idx < r.strip.size() && !r.strip[idx].empty());
    }
  for (KissFlight& f : kissFlights(kept, run_->fight.hearts, rows_, filled)) {
    LipFlight l;
    l.sprite = fx_.make<render::Sprite>(hooks_.picture ? hooks_.picture("ui-lips") : nullptr);
    l.sprite->anchorX = l.sprite->anchorY = 0.5f;
    l.sprite->visible = false;
    l.from = from;
    l.cell = f.cell;
    l.vanish = std::move(f.vanish);
    // Negative until this kiss's turn comes, so the lips leave one after another.
    l.t = -f.delay;
    lipFlights_.push_back(std::move(l));
  }
  // From here each landing in drawLipFlights adds its own cell, until sync drops the list after
  // the reveal.
  shownHearts_ = kept;
}

void MachineView::crumbleCells(const std::vector<int>& cells) {
  const bool calm = hooks_.calm && hooks_.calm();
  for (int cell : cells) {
    if (cell < 0 || cell >= reelCount_ * rows_) continue;
    // Calm mode skips the sinking and the dust; the cell is empty at once.
    if (calm) {
      blankCell(cell);
      continue;
    }
    // The symbol stays in the strip while it sinks; frame blanks it after BUFFALO_CLEAR_S.
    crumbles_.push_back({cell, 0});
    if (const auto p = slotPoint(cell)) puffs_.push_back({*p, 0});
  }
}

// A symbol gone from the reel it stands on: the strip shows it blank. True
// when a symbol was showing there.
bool MachineView::blankCell(int cell) {
  if (rows_ <= 0 || cell < 0 || cell / rows_ >= reelCount_) return false;
  Reel& r = *reels_[static_cast<std::size_t>(cell / rows_)];
  const auto idx = static_cast<std::size_t>(std::lround(r.top)) + static_cast<std::size_t>(cell % rows_);
  if (idx >= r.strip.size() || r.strip[idx].empty()) return false;
  // Just the strip changes, not the run, so the next setStripFromGrid brings back whatever the
  // grid holds.
  r.strip[idx].clear();
  return true;
}

bool MachineView::drawLipFlights(double dt) {
  const bool calm = hooks_.calm && hooks_.calm();
  if (!puffs_.empty()) {
    // Dust puffs: three soft discs that spread, rise and fade in half a second.
    std::erase_if(puffs_, [&](Puff& p) { return (p.t += dt / 0.5) >= 1; });
    for (const Puff& p : puffs_) {
      const float u = static_cast<float>(p.t);
      for (int k = 0; k < 3; ++k) {
        const float dx = (k - 1) * (10 + 14 * u), dy = -18 * u - (k == 1 ? 6 * u : 0);
        burstG_->circle(p.at.x + dx, p.at.y + 20 + dy, 9 + 10 * u).fill(colour("--dust"), 0.55f * (1 - u));
      }
    }
  }
  if (lipFlights_.empty()) return !puffs_.empty();
  for (auto it = lipFlights_.begin(); it != lipFlights_.end();) {
    LipFlight& l = *it;
    l.t += dt;
    // Looked up anew each frame, so the lips still meet their cell when the machine shakes or is
    // moved.
    const auto to = slotPoint(l.cell);
    const double u = l.t / kKissFlightS;
    // If the machine is hidden there is no target, and the kiss lands at once: it is still marked
    // and its cells still go blank, just without burst or dust.
    if (u >= 1 || !to) {
      l.sprite->removeFromParent();
      if (shownHearts_) shownHearts_->push_back(l.cell);
      if (hooks_.sound) hooks_.sound({"heal", 1.4});
      if (to && !calm) bursts_.push_back({*to, colour("--art-pink"), 0, 1.6f});
      // A symbol already gone (the line's final beat came first) makes no second puff.
      for (int c : l.vanish) {
        if (!blankCell(c)) continue;
        if (const auto p = slotPoint(c); p && !calm) puffs_.push_back({*p, 0});
      }
      it = lipFlights_.erase(it);
      continue;
    }
    l.sprite->visible = u >= 0;
    if (u >= 0) {
      const render::Point p = arcPoint(l.from, *to, u, kKissArcPx);
      const float size = l.sprite->texture && l.sprite->texture->width > 0 ? l.sprite->texture->width : 64;
      l.sprite->x = p.x;
      l.sprite->y = p.y;
      // The lips grow on their way from 60% to their full size.
      l.sprite->scaleX = l.sprite->scaleY = static_cast<float>(kSymbol * look("HEART_FILL") / size * scale() * (0.6 + 0.4 * u));
    }
    ++it;
  }
  return true;
}

// Gathers what the marks depend on, lets curseMarks choose the cells and rebuilds the nodes only
// if that choice changed. The swelling of the lips is applied every frame on the kept sprites.
bool MachineView::drawCurses() {
  CurseMarks want;
  if (run_) {
    CurseInput in;
    in.phase = run_->phase;
    in.revealing = ui_.revealing;
    in.firing = !litPath_.empty();
    in.history = ui_.history.has_value();
    in.reels = reelCount_;
    in.rows = rows_;
    for (const auto& r : reels_) in.moving.push_back(r->moving);
    for (const rules::Cell& c : run_->grid) in.kinds.push_back(c ? c->kind : std::string());
    // While a turn is played back, the hearts and the snub come from the held-back values, so
    // marks do not appear before their beat.
    in.hearts = shownHearts_ ? *shownHearts_ : run_->fight.hearts;
    in.blind = run_->fight.blind;
    in.snubbing = shownSnub_ ? *shownSnub_ : run_->fight.snubbing;
    want = curseMarks(in);
  }
  auto centre = [&](int cell) {
    return render::Point{kPad + (cell / rows_) * kPitch + kCell / 2, kPad + (cell % rows_) * kPitch + kCell / 2};
  };
  if (!(want == curses_)) {
    curses_ = want;
    cursesNode_->removeChildren();
    // Cleared together with the nodes, or the swell loop would go on scaling lips that are no
    // longer drawn.
    lipSprites_.clear();
    // Made before the sprites, so veils and no-entry signs lie under the card backs and lips.
    cursesG_ = cursesNode_->make<render::Graphics>();
    auto& g = *cursesG_;
    for (int c : want.veiled) {
      const auto p = centre(c);
      g.roundRect(p.x - kCell / 2, p.y - kCell / 2, kCell, kCell, 6).fill(colour("--cabinet-low"), static_cast<float>(look("HEART_VEIL")));
    }
    for (int c : want.blind) {
      const auto p = centre(c);
      auto back = cursesNode_->make<render::Sprite>(hooks_.picture ? hooks_.picture("ui-card-back") : nullptr);
      back->anchorX = back->anchorY = 0.5f;
      back->x = p.x;
      back->y = p.y;
      const float size = back->texture && back->texture->width > 0 ? back->texture->width : 96;
      back->scaleX = back->scaleY = kSymbol * 0.96f / size;
    }
    // A no-entry sign over each snubbed symbol.
    const std::uint32_t sin = colour("--suit-sin");
    for (int c : want.snubbed) {
      const auto p = centre(c);
      const float r = kSymbol * 0.42f, w = kSymbol * 0.07f;
      g.circle(p.x, p.y, r).fill(colour("--cabinet-low"), 0.35f);
      g.circle(p.x, p.y, r).stroke({w, sin, 0.9f});
      const float d = r * static_cast<float>(M_SQRT1_2);
      g.moveTo(p.x - d, p.y - d).lineTo(p.x + d, p.y + d).stroke({w, sin, 0.9f});
    }
    for (int c : want.lips) {
      auto lip = cursesNode_->make<render::Sprite>(hooks_.picture ? hooks_.picture("ui-lips") : nullptr);
      lip->anchorX = lip->anchorY = 0.5f;
      const auto p = centre(c);
      lip->x = p.x;
      lip->y = p.y;
      lipSprites_.push_back(lip);
    }
  }
  // The lips swell now and then.
  const bool calm = hooks_.calm && hooks_.calm();
  // The sixth power keeps the swell near zero apart from a short peak of 8%, and the cut at zero
  // leaves one peak per turn of the sine, about every 1.26 s.
  const double swell = calm ? 0 : std::pow(std::max(0.0, std::sin(5 * time_)), 6) * 0.08;
  for (auto& lip : lipSprites_) {
    const float size = lip->texture && lip->texture->width > 0 ? lip->texture->width : 64;
    lip->scaleX = lip->scaleY = static_cast<float>(kSymbol * look("HEART_FILL") / size * (1 + swell));
  }
  return !lipSprites_.empty() && !calm;
}

// The marks now drawn, as JSON text. Cells 3 and 7 come out as [3,7], and a list without cells as
// [].
std::string MachineView::cursesState() const {
  auto list = [](const std::vector<int>& cells) {
    std::string out = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + std::to_string(cells[i]);
    return out + "]";
  };
  return "{\"lips\":" + list(curses_.lips) + ",\"veiled\":" + list(curses_.veiled) + ",\"blind\":" + list(curses_.blind) +
         ",\"snubbed\":" + list(curses_.snubbed) + "}";
}

// ---- Cell badges -------------------------------------------------------------

void MachineView::drawBadges() {
  std::vector<CellBadges> want;
  const bool moving = std::any_of(reels_.begin(), reels_.end(), [](const auto& r) { return r->moving; });
  const bool showing = run_ && run_->phase == "line" && !ui_.revealing && !ui_.history && !moving && litPath_.empty();
  // Scored again only when the run, the line or whether they show changes.
  if (showing == badgesShowing_ && run_ == badgesRun_ && ui_.line == badgesLine_) return;
  // Remembered before the work starts, so an unchanged state leaves at the check above next time.
  badgesShowing_ = showing;
  badgesRun_ = run_;
  badgesLine_ = ui_.line;
  // The ranges depend on the run and not on the picked line, so they are worked out once per run
  // and reused while the line changes.
  if (showing && rangesRun_ != run_) {
    rangesRun_ = run_;
    ranges_ = rules::cellRanges(*run_, catalog_);
  }
  std::vector<std::pair<int, int>> arrows;
  if (showing) {
    const bool rearguard = rules::scoreContextOf(*run_, catalog_).mods.rearguardPct > 0;
    const std::vector<BadgeCell> cells = badgeCellsOf(*run_, ui_.line, ranges_, catalog_);
    want = cellBadges(cells, ui_.line, reelCount_, rows_, rearguard);
    for (std::size_t c = 0; c < want.size() && c < cells.size(); ++c)
      if (std::any_of(want[c].badges.begin(), want[c].badges.end(), [](const CellBadge& b) { return b.kind == "bloom"; }))
        for (int to : cells[c].grows) arrows.emplace_back(static_cast<int>(c), to);
  }
  // A new line can lead to the same badges, and then the nodes stay.
  if (want == badgesShown_ && arrows == bloomArrows_) return;
  badgesShown_ = want;
  bloomArrows_ = arrows;
  badgesNode_->removeChildren();
  // A bloom's small arrows, each from the cell's edge towards a cell it would grow.
  if (!arrows.empty() && rows_ > 0) {
    auto g = badgesNode_->make<render::Graphics>();
    for (const auto& [from, to] : arrows) {
      const float cx = kPad + (from / rows_) * kPitch + kCell / 2, cy = kPad + (from % rows_) * kPitch + kCell / 2;
      // The direction is given as a step in reels and rows: with 3 rows, from cell 4 to cell 8 is
      // one reel right and one row down.
      bloomArrow(*g, cx, cy, to / rows_ - from / rows_, to % rows_ - from % rows_,
                 want[static_cast<std::size_t>(from)].faded ? 0.35f : 1);
    }
  }
  for (int c = 0; c < static_cast<int>(want.size()) && rows_ > 0; ++c)
    if (auto row = badgeRow(*badgesNode_, want[static_cast<std::size_t>(c)])) {
      row->x = kPad + (c / rows_) * kPitch + kCell / 2;
      row->y = kPad + (c % rows_) * kPitch + kCell / 2;
    }
}

// The line's cells and its candidates wear their symbols' word tags while the badges show.
void MachineView::drawWordTags() {
  const bool moving = std::any_of(reels_.begin(), reels_.end(), [](const auto& r) { return r->moving; });
  const bool showing = run_ && run_->phase == "line" && !ui_.revealing && !ui_.history && !moving && litPath_.empty();
  if (showing == tagsShowing_ && run_ == tagsRun_ && ui_.line == tagsLine_) return;
  tagsShowing_ = showing;
  tagsRun_ = run_;
  tagsLine_ = ui_.line;
  std::vector<std::vector<WordTag>> want;
  if (showing) want = lineWordTags(*run_, ui_.line, catalog_, hooks_.suitTile);
  // A list with nothing but empty stacks counts as no list, so it compares equal to the hidden
  // state and nothing is rebuilt.
  if (std::all_of(want.begin(), want.end(), [](const auto& t) { return t.empty(); })) want.clear();
  if (want == tagsShown_) return;
  tagsShown_ = want;
  tagsNode_->removeChildren();
  for (int c = 0; c < static_cast<int>(want.size()) && rows_ > 0; ++c)
    if (auto stack = wordTagStack(*tagsNode_, want[static_cast<std::size_t>(c)])) {
      // The stack hangs in the cell's upper right corner, 4 units in from both edges.
      stack->x = kPad + (c / rows_) * kPitch + kCell - 4;
      stack->y = kPad + (c % rows_) * kPitch + 4;
    }
}

// ---- The health bar's chips ----------------------------------------------------

void MachineView::chipHealth(int before, int after, int maxHp) {
  const auto bar = hooks_.mark ? hooks_.mark("hp") : std::nullopt;
  // Healing or an unchanged value breaks nothing off, and without the bar's mark there is no place
  // to start from.
  if (!bar || after >= before) return;
  // Stepped before each use, and shared with breakGuard, so successive breaks fly differently.
  chipSeed_ = chipSeed_ * 1664525u + 1013904223u;
  const double m = std::max(1, maxHp);
  // The piece takes the colour the bar had before the loss, not the one it changes to.
  chips_.push_back({healthChip(*bar, before, after, maxHp, chipSeed_), colour(hpToken(before / m)), 0});
}

void MachineView::breakGuard(render::Point at, bool gone) {
  chipSeed_ = chipSeed_ * 1664525u + 1013904223u;
  for (const GuardShard& shard : guardShards(gone, chipSeed_)) shards_.push_back({shard, at, 0});
  // The shards fly either way; the flash and the shake are for a guard that is gone.
  if (!gone) return;
  guardFlashes_.push_back({at, 0});
  shake(0.35);
}

void MachineView::drawShards(render::Graphics& g, double dt) {
  // Ageing and removal in one step, before drawing, so a shard past its life is not drawn again.
  std::erase_if(shards_, [&](FlyingShard& f) { return (f.t += dt) >= f.shard.life; });
  std::erase_if(guardFlashes_, [&](GuardGone& f) { return (f.t += dt) >= kGuardFlashS; });
  const std::uint32_t desert = colour("--suit-desert"), ink = colour("--ink");
  // Every third shard lightened: the desert colour taken 45% of the way to white.
  std::uint32_t light = 0;
  for (int shift : {16, 8, 0}) {
    const std::uint32_t c = (desert >> shift) & 0xff;
    // Worked out per channel in whole numbers: 100 becomes 100 + 155 * 45 / 100 = 169.
    light |= (c + (255 - c) * 45 / 100) << shift;
  }
  for (const GuardGone& f : guardFlashes_) {
    const GuardFlash flash = guardFlash(f.t);
    g.circle(f.at.x, f.at.y, 6 * flash.scale).fill(0xffffff, 0.8f * flash.alpha);
  }
  for (const FlyingShard& f : shards_) {
    const render::Point p = shardOffset(f.shard, f.t);
    const float a = shardAlpha(f.shard, f.t), r = f.shard.size / 2;
    const float x = f.from.x + p.x, y = f.from.y + p.y;
    // A small splinter: a triangle turned by where it flies.
    g.poly({x - r, y + r, x + r, y + r * 0.6f, x - r * 0.2f, y - r}).fill(f.shard.light ? light : desert, a).stroke({1, ink, a});
  }
}

bool MachineView::drawChips(double dt) {
  if (chips_.empty() && shards_.empty() && guardFlashes_.empty()) return false;
  auto& g = *chipsG_;
  // Cleared here and not in drawShards, as shards and chips share the same graphics.
  g.clear();
  drawShards(g, dt);
  std::erase_if(chips_, [&](FlyingChip& c) { return (c.t += dt) >= kChipLifeS; });
  const std::uint32_t ink = colour("--ink");
  for (const FlyingChip& c : chips_) {
    const ChipPose p = chipPose(c.chip, c.t);
    const render::Rect& r = c.chip.piece;
    const float cx = r.x + r.width / 2 + p.dx, cy = r.y + r.height / 2 + p.dy;
    // The corners are turned about the piece's own centre, which has already been moved by the
    // pose.
    const float ca = std::cos(p.angle), sa = std::sin(p.angle);
    std::vector<float> pts;
    for (const auto& [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
      const float lx = x * r.width / 2, ly = y * r.height / 2;
      pts.push_back(cx + lx * ca - ly * sa);
      pts.push_back(cy + lx * sa + ly * ca);
    }
    g.poly(pts).fill(c.colour, p.alpha).stroke({1.5f, ink, p.alpha});
    if (p.white > 0) g.poly(pts).fill(0xffffff, p.white * p.alpha);
    for (std::size_t i = 0; i < c.chip.bits.size(); ++i) {
      const float s = c.chip.bits[i].size;
      // The bits start at the middle of the piece's right end, where the old health stopped, and
      // fly as upright squares without turning.
      g.rect(r.right() - s / 2 + p.bits[i].x, r.y + r.height / 2 - s / 2 + p.bits[i].y, s, s).fill(c.colour, p.alpha);
    }
  }
  if (chips_.empty() && shards_.empty() && guardFlashes_.empty()) g.clear();
  return true;
}

void MachineView::drawFlashes(double dt) {
  // frame calls this only while flashes are left. The call that drops the last one has already
  // cleared the drawing, so nothing stays behind.
  flashG_->clear();
  for (auto it = flashes_.begin(); it != flashes_.end();) {
    it->left -= dt;
    if (it->left <= 0) {
      it = flashes_.erase(it);
      continue;
    }
    const int r = it->cell / rows_, w = it->cell % rows_;
    const float x = kPad + r * kPitch, y = kPad + w * kPitch;
    const float a = static_cast<float>(it->left / 0.35);
    flashG_->roundRect(x + 2, y + 2, kCell - 4, kCell - 4, 10).fill(it->colour, 0.45f * a);
    flashG_->roundRect(x + 2, y + 2, kCell - 4, kCell - 4, 10).stroke({5, it->colour, a});
    ++it;
  }
}

// ---- Gestures --------------------------------------------------------------

int MachineView::cellAt(float x, float y) const {
  // Half a cell plus 4 units, so 57 from the centre. With centres 110 apart, neighbours overlap by
  // 4 and the gap between them has no dead strip; in the overlap the lower cell number wins.
  const float reach = 0.5f + 4.0f / 106;
  for (int r = 0; r < reelCount_; ++r)
    for (int w = 0; w < rows_; ++w) {
      const float cx = kPad + r * kPitch + kCell / 2, cy = kPad + w * kPitch + kCell / 2;
      if (std::fabs(x - cx) <= reach * kCell && std::fabs(y - cy) <= reach * kCell) return r * rows_ + w;
    }
  return -1;
}

void MachineView::pointerDown(float x, float y) {
  if (!linePickable()) return;
  if (x < 0 || y < 0 || x > W_ || y > H_) return;
  // A Wild Card in hand goes where the press lands.
  if (ui_.arming) {
    // A press on the frame passes -1, so the hook has to deal with no cell.
    if (hooks_.wild) hooks_.wild(cellAt(x, y));
    return;
  }
  // The press alone does not change the line. Whether it is a tap, a swipe or a long press shows
  // later, in pointerUp, pointerMove and longPress.
  g_ = Gesture{};
  g_.on = true;
  g_.sx = g_.lx = x;
  g_.sy = g_.ly = y;
  g_.tapped = cellAt(x, y);
  g_.downAt = time_;
}

// A press held still on a symbol opens its card; the release closes it.
void MachineView::longPress() {
  // Checked from frame, as a finger held still sends no events. It takes 0.45 s without a swipe,
  // on a cell, and happens once per press.
  if (!g_.on || g_.swiped || g_.peeked || g_.tapped < 0 || time_ - g_.downAt < 0.45 || !run_) return;
  const int reel = g_.tapped / std::max(1, rows_);
  // fight.blind lists reels, unlike the cell numbers in curses_.blind. A face-down symbol must not
  // be given away by its card.
  if (std::find(run_->fight.blind.begin(), run_->fight.blind.end(), reel) != run_->fight.blind.end()) return;
  if (g_.tapped >= static_cast<int>(run_->grid.size())) return;
  const rules::Cell& cell = run_->grid[static_cast<std::size_t>(g_.tapped)];
  if (!cell || !hooks_.peek) return;
  // From now on moves are ignored, and the release closes the card instead of picking the cell.
  g_.peeked = true;
  if (hooks_.sound) hooks_.sound({"tap", 1.0});
  hooks_.peek("symbol:" + cell->kind + ":" + std::to_string(cell->tierNumber()));
}

// Finds the cell a swipe means at x, y, coming from px, py, or -1 between the reels or outside the
// rows. Near the line's last reel it steadies the row, so a slanting stroke does not flicker
// between two cells. settledNow tells that the stroke has just passed that reel's centre.
int MachineView::resolve(float x, float y, float px, float py, bool& settledNow) {
  settledNow = false;
  const std::vector<int>& line = ui_.line;
  // The nearest reel, within 45% of a cell of its centre.
  int reel = -1;
  float best = 1e9f;
  for (int r = 0; r < reelCount_; ++r) {
    const float d = std::fabs(x - (kPad + r * kPitch + kCell / 2));
    if (d < best) {
      best = d;
      reel = r;
    }
  }
  // 45% of a cell is 47.7 on either side, which leaves a neutral strip of about 15 between
  // neighbouring reels.
  if (reel < 0 || best > 0.45f * kCell) return -1;
  // 0 at the centre of the top row, 1 at the next one.
  const float frow = (y - kPad - kCell / 2) / kPitch;
  // Once a line has begun, the stroke may stray a further 0.6 of a row above or below the reels
  // and still count for the outer rows.
  const float widen = line.empty() ? 0 : 0.6f;
  if (frow < -0.5f - widen || frow > rows_ - 0.5f + widen) return -1;
  int row = std::clamp(static_cast<int>(std::lround(frow)), 0, rows_ - 1);
  if (line.empty()) return reel * rows_ + row;
  const int last = line.back(), lastReel = last / rows_, lastRow = last % rows_;
  const float centreX = kPad + reel * kPitch + kCell / 2;
  // The two points lie on different sides of the reel's centre, or one lies on it. The demand that
  // x has changed also keeps the division below defined.
  const bool crossed = (px - centreX) * (x - centreX) <= 0 && px != x;
  if (reel == lastReel) {
    // Once settled, this reel's row stays fixed however the stroke goes on within it.
    if (g_.settled == last) row = lastRow;
    else if (crossed) {
      // The share of the step at which the centre was passed; the height there decides the row.
      // From 10 before to 10 behind the centre it is 0.5, so the height midway counts.
      const float t = (centreX - px) / (x - px);
      const float cy = py + (y - py) * t;
      row = std::clamp(static_cast<int>(std::lround((cy - kPad - kCell / 2) / kPitch)), 0, rows_ - 1);
    } else if (reel > 0 && reel < reelCount_ - 1 && std::fabs(frow - lastRow) <= 0.68f) {
      // A middle reel gives up its row only beyond 0.68 of a row, not at the 0.5 where rounding
      // would switch. The first and last reel follow the pointer directly.
      row = lastRow;
    }
  }
  // The previous reel's cell limits the row to one step from it.
  int prevRow = -1;
  if (reel == lastReel && line.size() >= 2) prevRow = line[line.size() - 2] % rows_;
  else if (std::abs(reel - lastReel) == 1) prevRow = lastRow;
  // After row 0 this allows -1 to 1; the next line brings the result back into the machine.
  if (prevRow >= 0) row = std::clamp(row, prevRow - 1, prevRow + 1);
  row = std::clamp(row, 0, rows_ - 1);
  if (reel == lastReel && crossed) settledNow = true;
  return reel * rows_ + row;
}

void MachineView::offer(int cell) {
  std::vector<int> line = ui_.line;
  const rules::MachineSize size{reelCount_, rows_};
  if (!g_.crossed) {
    g_.crossed = true;
    if (cell == g_.tapped) g_.settled = cell;
    if (line.empty() || line.back() != cell) line = {cell};
  } else if (line.empty()) {
    line = {cell};
  } else {
    auto next = rules::extendPath(line, cell, size, true);
    // A swipe keeps the cell it was started from. If the new path would lose it, a return to the
    // first reel starts again from that cell, and any other move leaves the line as it was.
    if (g_.anchor >= 0 && (next.empty() || next.front() != g_.anchor)) {
      if (cell / rows_ == 0) next = {g_.anchor};
      else next = line;
    }
    line = next;
  }
  if (line != ui_.line && hooks_.setLine) {
    hooks_.setLine(line);
    // Updated here at once, as the next step of the same stroke builds on it before sync brings
    // the store's answer.
    ui_.line = line;
  }
}

void MachineView::pointerMove(float x, float y) {
  if (!g_.on) return;
  // The line may have been closed to picking between two moves, for instance by a reveal, and then
  // the gesture ends.
  if (!linePickable()) {
    g_ = Gesture{};
    return;
  }
  // Under 8 units of movement it is still a tap, so an unsteady finger does not start a swipe.
  if (g_.peeked || (!g_.swiped && std::hypot(x - g_.sx, y - g_.sy) < 8)) return;
  if (!g_.swiped) {
    g_.swiped = true;
    // A swipe starts a line only when it begins on the first reel.
    if (g_.sx <= kPad + kCell + kGap / 2) {
      g_.crossed = true;
      // A press in the first reel's strip that hit no cell starts with an empty line, which the
      // steps below then fill.
      const std::vector<int> start = g_.tapped >= 0 && g_.tapped / rows_ == 0 ? std::vector<int>{g_.tapped} : std::vector<int>{};
      // The pressed cell counts as settled, so the swipe leaving the first reel cannot change its
      // row.
      if (!start.empty()) g_.settled = g_.anchor = g_.tapped;
      if (start != ui_.line && hooks_.setLine) {
        hooks_.setLine(start);
        ui_.line = start;
      }
    } else {
      // A swipe begun further right picks nothing: crossed stays false, so later moves stop early,
      // and as it counts as swiped its release is no tap either.
      g_.lx = x;
      g_.ly = y;
      return;
    }
  }
  if (!g_.crossed) return;
  // Walk the segment in steps of at most a fifth of a cell.
  const float dx = x - g_.lx, dy = y - g_.ly;
  // 21.2 is a fifth of 106. A move of 100 takes 5 steps, so a quick stroke does not jump over a
  // reel.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(dx, dy) / 21.2f)));
  float px = g_.lx, py = g_.ly;
  for (int i = 1; i <= steps; ++i) {
    const float qx = g_.lx + dx * i / steps, qy = g_.ly + dy * i / steps;
    bool settled = false;
    const int cell = resolve(qx, qy, px, py, settled);
    if (cell >= 0) {
      offer(cell);
      // Read back from the line after offer, which may have refused the cell.
      if (settled && !ui_.line.empty()) g_.settled = ui_.line.back();
    }
    px = qx;
    py = qy;
  }
  g_.lx = x;
  g_.ly = y;
}

void MachineView::pointerUp() {
  if (!g_.on) return;
  if (g_.peeked) {
    if (hooks_.peek) hooks_.peek(std::nullopt);
  } else if (!g_.swiped && g_.tapped >= 0 && linePickable()) {
    // A tap uses the other mode of extendPath than a swipe does; the same mode finds the
    // candidates in drawLine, so the outlines show what a tap will add.
    auto next = rules::extendPath(ui_.line, g_.tapped, {reelCount_, rows_}, false);
    if (next != ui_.line && hooks_.setLine) {
      hooks_.setLine(next);
      ui_.line = next;
    }
  }
  // Reset after a tap, a swipe and a closed card alike, so that the next press starts clean.
  g_ = Gesture{};
}

void MachineView::stepLine(const std::string& key) {
  if (!linePickable()) return;
  // Keys go through the same gate and the same hook as the pointer, and a key that changes nothing
  // is not reported.
  auto next = rules::stepPath(ui_.line, key, {reelCount_, rows_});
  if (next != ui_.line && hooks_.setLine) {
    hooks_.setLine(next);
    ui_.line = next;
  }
}

}  // namespace jamboree::view
