/*
 * Plays the drop game on screen: it opens a board from the stored round, turns taps and keys into
 * releases, and reports each landing to the fight, which answers with what to show. sync only
 * copies store state into flags; frame acts on them, opening the show, running the physics,
 * handling landings and then fading out. Layout fixes the scale and origin through which both
 * drawing and pointer input convert between board units and screen pixels. The board exists only
 * from open to close, so anything that reads it has to run between the two.
 */
#include "view/bonus/drop_show.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "decl/engine/focus.hpp"
#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "rules/tuning.hpp"
#include "view/bonus/drop_board.hpp"
#include "view/bonus/overlay_kit.hpp"
#include "view/bonus/overlay_sheets.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {

namespace {

using overlay::colour;

// closed has no board; play takes input and lasts until the last ball is in and its result has
// been held; ending fades out and goes back to closed.
enum class Stage { closed, play, ending };

const char* stageName(Stage s) {
  switch (s) {
    case Stage::closed: return "closed";
    case Stage::play: return "play";
    case Stage::ending: return "ending";
  }
  return "closed";
}

// Fixed notation keeps exponents out of the state JSON: 6 is written as 6.0000.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// "empty" has no case here and takes the trim colour, as an unknown kind would. Buckets, glows and
// legend chips share this choice, so they match.
std::uint32_t kindColour(const std::string& kind) {
  if (kind == "attack") return colour("--suit-cowboy");
  if (kind == "guard") return colour("--suit-desert");
  if (kind == "coins") return colour("--gold");
  if (kind == "multiplier") return colour("--suit-wild");
  if (kind == "reducer") return colour("--suit-sin");
  return colour("--cabinet-trim");
}

std::string kindIcon(const std::string& kind) {
  if (kind == "attack") return "symbol-six-shooter";
  if (kind == "guard") return "ui-shield";
  if (kind == "coins") return "ui-coin";
  if (kind == "multiplier") return "symbol-multiplier";
  if (kind == "reducer") return "symbol-devils-due";
  return "symbol-dust";
}

// What a bucket's label says: "+1×", "−1×", the value it pays, or nothing.
std::string bucketLabel(const rules::DropBucket& b) {
  if (b.kind == "multiplier") return "+" + overlay::halves(b.value) + "\u00d7";
  if (b.kind == "reducer") return "\u2212" + overlay::halves(b.value) + "\u00d7";
  if (b.kind == "empty") return "";
  return overlay::figure(b.value);
}

// Words fitted to a width, never larger than their own size.
void fitWidth(render::Text& t, float width, float size) {
  // The width is estimated at 0.62 of the size per character, not measured. Five characters at
  // size 14 come to 43.4, so a width of 30 scales them to about 0.69; words that fit keep scale 1.
  const float guess = size * 0.62f * static_cast<float>(t.text().size());
  const float k = guess > width && guess > 0 ? width / guess : 1;
  t.scaleX = t.scaleY = k;
}

}  // namespace

// Positions on the board are in peg spacings and go through px and py to reach the screen. The
// other hooks have a fallback or are tested before use, but hooks.fight is called untested and
// must be set.
struct DropShow::Impl {
  BonusHooks hooks;
  const DropLook& sheet = shippedDropLook();
  std::shared_ptr<render::Node> root, labels, legendNode, popsNode;
  std::unique_ptr<overlay::StreetDark> dark;
  std::shared_ptr<render::Graphics> panel, pegs, buckets, glow, balls, aimMark, legendArt;
  std::vector<std::shared_ptr<render::Node>> built;  // the bucket and legend words and icons
  std::mt19937 random{20261214};

  // What the stores say.
  bool wanted = false, keep = false, panelOpen = false;
  // A copy of the store's round, renewed by each sync. The open board doesn't follow it; open
  // reads it once for the buckets and the balls left.
  std::optional<rules::DropRound> round;
  std::int32_t seed = 0;

  Stage stage = Stage::closed;
  // Set exactly while the stage isn't closed.
  std::unique_ptr<DropBoard> board;
  std::vector<rules::DropBucket> bucketList;
  // t counts seconds within the present stage, sinceTick those since the last peg sound, and
  // allInFor how long all the balls have been down.
  double t = 0, sinceTick = 1, allInFor = 0;
  // In board units, so the aim keeps its place among the pegs when the layout changes.
  double aimX = 6;
  // Pixels per peg spacing, and the screen position of the board's own origin.
  float scale = 20, ox = 0, oy = 0;
  // laidFor and laidReels remember what the last layout was worked out from, so layout can tell
  // when it must run again.
  render::Rect area{}, laidFor{};
  std::optional<render::Rect> laidReels;
  bool overMachine = false;
  std::map<int, double> landedAt;  // ball id -> seconds since it landed
  std::vector<double> glows;       // per bucket, seconds left of its glow
  struct Pop {
    std::shared_ptr<render::Text> text;
    double age = 0;
  };
  std::vector<Pop> pops;
  std::vector<std::string> popped;  // every result popped, for the tests
  std::vector<std::string> legendWords;

  // Children are made in the order shade, panel, pegs, buckets, glow, words, aim, balls, pops.
  // Where children paint in that order, balls pass over the board and results stay readable on
  // top.
  Impl(render::Node& fx, BonusHooks h) : hooks(std::move(h)) {
    root = fx.make<render::Node>();
    root->label = "drop";
    root->visible = false;
    dark = std::make_unique<overlay::StreetDark>(*root);
    panel = root->make<render::Graphics>();
    pegs = root->make<render::Graphics>();
    buckets = root->make<render::Graphics>();
    glow = root->make<render::Graphics>();
    labels = root->make<render::Node>();
    legendArt = root->make<render::Graphics>();
    legendNode = root->make<render::Node>();
    aimMark = root->make<render::Graphics>();
    balls = root->make<render::Graphics>();
    popsNode = root->make<render::Node>();
  }

  bool calm() const { return hooks.calm && hooks.calm(); }
  double pace() const { return hooks.pace ? hooks.pace() : 1.0; }
  render::Rect screen() const { return hooks.visible ? hooks.visible() : render::Rect{0, 0, 390, 844}; }
  void sound(const std::string& id, double pitch = 1) const {
    if (hooks.sound) hooks.sound(id, pitch, 0);
  }
  // Used for sound pitches only. It draws from its own generator, not the board's, so sounds can't
  // change how balls launch.
  double frand(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }
  float px(double x) const { return ox + static_cast<float>(x) * scale; }
  float py(double y) const { return oy + static_cast<float>(y) * scale; }
  // Reads the board, so it may be called only while the show is open.
  float bucketTop() const { return py(board->landY()) - 2; }

  // ---- Layout ---------------------------------------------------------------

  void layout() {
    // Called every frame, but the drawing below runs only when the reels or the visible screen
    // have changed. An area without width also forces it, which is how open gets a fresh layout.
    const render::Rect v = screen();
    const auto reels = hooks.reels ? hooks.reels() : std::nullopt;
    if (reels == laidReels && v.x == laidFor.x && v.y == laidFor.y && v.width == laidFor.width && v.height == laidFor.height &&
        area.width > 0)
      return;
    laidReels = reels;
    laidFor = v;
    // Without reels to cover, the board takes a band of the screen from 30% of its height, 45%
    // tall: on 844 pixels it starts at 253 and is about 380 high.
    overMachine = reels.has_value() && reels->width > 0;
    if (overMachine)
      area = {reels->x + sheet.insetPx, reels->y + sheet.insetPx, reels->width - 2 * sheet.insetPx,
              reels->height - 2 * sheet.insetPx};
    else
      area = {v.x + sheet.marginPx, v.y + v.height * 0.3f, v.width - 2 * sheet.marginPx, v.height * 0.45f};
    // The board from a ball's start (with a little headroom) to the buckets' floor.
    const double top = board->startY() - 0.45, bottom = board->landY();
    const float pad = 8;
    // The tighter of width and height decides. An area 376 wide less two pads of 8 leaves 360, or
    // 30 pixels a spacing on a board 12 wide. The bucket height comes off first because it is in
    // pixels and doesn't scale.
    scale = std::min((area.width - 2 * pad) / static_cast<float>(board->width()),
                     (area.height - 2 * pad - sheet.bucketHPx) / static_cast<float>(bottom - top));
    ox = area.x + area.width / 2 - static_cast<float>(board->width()) * scale / 2;
    const float used = static_cast<float>(bottom - top) * scale + sheet.bucketHPx;
    // top is negative, so subtracting it moves row 0 down and leaves room for the start point
    // above.
    oy = area.y + (area.height - used) / 2 - static_cast<float>(top) * scale;
    drawBoard();
    // Has to come before drawLegend: it empties the list of built nodes, which holds the legend's
    // words and icons too, and drawLegend then adds its own again.
    drawBuckets();
    drawLegend();
  }

  void drawBoard() {
    const float l = px(0) - 6, r = px(board->width()) + 6, top = py(board->startY() - 0.45) - 4,
                bottom = bucketTop() + sheet.bucketHPx + 6;
    panel->clear();
    // Three nested rounded boxes, each 2 pixels smaller on every side, leave two thin rings as the
    // frame.
    panel->roundRect(l - 4, top - 4, r - l + 8, bottom - top + 8, 16).fill(colour("--frame-gold-dark"));
    panel->roundRect(l - 2, top - 2, r - l + 4, bottom - top + 4, 14).fill(colour("--cabinet-trim"));
    panel->roundRect(l, top, r - l, bottom - top, 12)
        .fill(render::FillStyle::linear(0, top, 0, bottom, {{0, colour("--cabinet")}, {1, colour("--cabinet-low")}}));
    pegs->clear();
    for (const DropPeg& p : board->pegs()) {
      const float x = px(p.x), y = py(p.y), pr = static_cast<float>(p.r) * scale;
      if (p.bumper) {
        // Half-rounds on the side walls, bulging into the board.
        const bool left = p.x < board->width() / 2;
        // With y growing downwards, an arc from -90 to 90 degrees bulges right, as the left wall
        // needs; the right wall starts at 90 and bulges left.
        const float a0 = left ? -static_cast<float>(M_PI) / 2 : static_cast<float>(M_PI) / 2;
        pegs->arc(x, y, pr, a0, a0 + static_cast<float>(M_PI)).closePath().fill(colour("--suit-wild"));
        pegs->arc(x, y, pr, a0, a0 + static_cast<float>(M_PI)).closePath().stroke({1.5f, colour("--ink")});
      } else {
        pegs->circle(x, y + 1, pr + 1).fill(colour("--ink"), 0.5f);
        pegs->circle(x, y, pr).fill(colour("--frame-gold"));
      }
    }
  }

  void drawBuckets() {
    for (auto& n : built) n->removeFromParent();
    built.clear();
    buckets->clear();
    const float top = bucketTop(), h = sheet.bucketHPx;
    double left = 0;
    const auto& edges = board->bucketEdges();
    for (std::size_t i = 0; i < bucketList.size() && i < edges.size(); ++i) {
      const rules::DropBucket& b = bucketList[i];
      const float x0 = px(left), x1 = px(edges[i]), w = x1 - x0;
      const std::uint32_t c = kindColour(b.kind);
      buckets->rect(x0, top, w, h).fill(c, b.kind == "empty" ? 0.12f : 0.22f);
      buckets->rect(x0, top, w, sheet.capPx).fill(c);
      // Dividers stand between buckets, so the first has none on its left.
      if (i > 0) buckets->rect(x0 - 1, top - 6, 2, h + 6).fill(colour("--frame-gold"));
      // The icon shrinks with a narrow bucket and is left out once it would be 6 pixels or less.
      const float icon = std::min(sheet.iconPx, w - 4);
      if (icon > 6 && hooks.picture) {
        auto s = labels->make<render::Sprite>(hooks.picture(kindIcon(b.kind)));
        s->anchorX = s->anchorY = 0.5f;
        s->setSize(icon, icon);
        s->x = x0 + w / 2;
        s->y = top + sheet.capPx + 3 + icon / 2;
        s->alpha = b.kind == "empty" ? 0.5f : 1;
        built.push_back(s);
      }
      if (const std::string label = bucketLabel(b); !label.empty()) {
        auto t = overlay::words(*labels, label, overlay::kTitleFont, sheet.labelPx, colour("--parchment"), 3);
        t->x = x0 + w / 2;
        t->y = top + h - sheet.labelPx / 2 - 4;
        fitWidth(*t, w - 2, sheet.labelPx);
        built.push_back(t);
      }
      left = edges[i];
    }
  }

  // One chip per kind: its icon, its value and its share of the board.
  void drawLegend() {
    legendArt->clear();
    legendWords.clear();
    std::vector<std::string> kinds;
    std::map<std::string, double> share;
    std::map<std::string, const rules::DropBucket*> first;
    double total = 0;
    for (const auto& b : bucketList) total += b.w;
    // Kinds keep the order in which they first appear. Their shares add up over all their buckets,
    // while the value shown is the first bucket's: widths 1, 2, 1 with coins at both ends give
    // coins 50%.
    for (const auto& b : bucketList) {
      if (!first.count(b.kind)) {
        kinds.push_back(b.kind);
        first[b.kind] = &b;
      }
      share[b.kind] += total > 0 ? b.w / total * 100 : 0;
    }
    struct Chip {
      std::string kind, text;
      float w;
    };
    std::vector<Chip> chips;
    for (const auto& k : kinds) {
      const std::string value = k == "empty" ? "EMPTY" : bucketLabel(*first[k]);
      // Each share is rounded by itself, so the chips need not add up to 100: three equal kinds
      // show 33% each.
      const std::string text = value + " \u00b7 " + std::to_string(static_cast<int>(std::lround(share[k]))) + "%";
      legendWords.push_back(text);
      const float tw = sheet.legendPx * 0.56f * static_cast<float>(text.size());
      chips.push_back({k, text, sheet.legendPadPx * 2 + sheet.legendIconPx + 4 + tw});
    }
    // Chips flow in centred rows under the board.
    const float maxW = std::max(area.width, px(board->width()) - px(0)) - 2 * sheet.legendSidePx;
    std::vector<std::vector<Chip>> rows(1);
    float rowW = 0;
    for (const Chip& c : chips) {
      // The first chip of a row is placed even if it is too wide by itself; otherwise an oversized
      // chip would leave an empty row above it.
      if (!rows.back().empty() && rowW + sheet.legendGapPx + c.w > maxW) {
        rows.emplace_back();
        rowW = 0;
      }
      rowW += (rows.back().empty() ? 0 : sheet.legendGapPx) + c.w;
      rows.back().push_back(c);
    }
    float y = bucketTop() + sheet.bucketHPx + 14;
    const float cx = px(board->width() / 2);
    for (const auto& row : rows) {
      float w = 0;
      for (const Chip& c : row) w += c.w;
      // Gaps lie between chips only, so three chips have two; counting one more would push the row
      // off centre.
      w += sheet.legendGapPx * static_cast<float>(row.size() - 1);
      float x = cx - w / 2;
      for (const Chip& c : row) {
        legendArt->roundRect(x, y, c.w, sheet.legendHPx, sheet.legendHPx / 2).fill(colour("--cabinet-low"), 0.92f);
        legendArt->roundRect(x, y, c.w, sheet.legendHPx, sheet.legendHPx / 2).stroke({2, kindColour(c.kind)});
        if (hooks.picture) {
          auto s = legendNode->make<render::Sprite>(hooks.picture(kindIcon(c.kind)));
          s->anchorX = s->anchorY = 0.5f;
          s->setSize(sheet.legendIconPx, sheet.legendIconPx);
          s->x = x + sheet.legendPadPx + sheet.legendIconPx / 2;
          s->y = y + sheet.legendHPx / 2;
          built.push_back(s);
        }
        auto t = overlay::words(*legendNode, c.text, overlay::kBodyFont, sheet.legendPx, colour("--parchment"));
        t->anchorX = 0;
        t->x = x + sheet.legendPadPx + sheet.legendIconPx + 4;
        t->y = y + sheet.legendHPx / 2;
        built.push_back(t);
        x += c.w + sheet.legendGapPx;
      }
      y += sheet.legendHPx + sheet.legendGapYPx;
    }
  }

  // ---- Moving parts ---------------------------------------------------------

  void drawBalls() {
    balls->clear();
    const float r = static_cast<float>(rules::tuning.DROP_BALL_R) * scale;
    for (const DropBall& b : board->balls()) {
      float a = 1;
      if (b.landed) {
        // A landed ball stays in the board's list and fades over restS. One without a recorded
        // landing time counts as fully faded and isn't drawn.
        const double since = landedAt.count(b.id) ? landedAt[b.id] : sheet.restS;
        a = static_cast<float>(std::max(0.0, 1 - since / sheet.restS));
        if (a <= 0) continue;
      }
      const float x = px(b.x), y = py(b.y);
      balls->circle(x, y + 1.5f, r + 1).fill(colour("--ink"), 0.45f * a);
      balls->circle(x, y, r).fill(colour("--parchment"), a);
      balls->circle(x - r * 0.3f, y - r * 0.3f, r * 0.35f).fill(0xffffff, 0.8f * a);
      balls->circle(x, y, r).stroke({1.5f, colour("--gold-deep"), a});
    }
  }

  void drawAim() {
    aimMark->clear();
    // The mark stands for the next ball, so it goes as soon as the last one is released, though
    // others may still be falling.
    if (board->ballsLeft() <= 0) return;
    const float r = static_cast<float>(rules::tuning.DROP_BALL_R) * scale, x = px(aimX), y = py(board->startY());
    aimMark->circle(x, y, r).fill(colour("--gold"), 0.85f);
    aimMark->circle(x, y, r).stroke({1.5f, colour("--ink")});
    aimMark->poly({x - 5, y + r + 3, x + 5, y + r + 3, x, y + r + 9}).fill(colour("--gold"));
  }

  void drawGlows() {
    glow->clear();
    const auto& edges = board->bucketEdges();
    double left = 0;
    for (std::size_t i = 0; i < edges.size() && i < glows.size(); ++i) {
      if (glows[i] > 0) {
        // The time left over the full time runs from 1 down to 0, so the glow fades evenly.
        const float a = static_cast<float>(glows[i] / sheet.glowS);
        glow->rect(px(left), bucketTop(), px(edges[i]) - px(left), sheet.bucketHPx).fill(kindColour(bucketList[i].kind), 0.55f * a);
        glow->rect(px(left), bucketTop(), px(edges[i]) - px(left), sheet.bucketHPx).stroke({2, 0xffffff, a});
      }
      left = edges[i];
    }
  }

  // Starts the ball's fade and the bucket's glow, then hands the bucket to the fight. The words
  // and sound come from the event it returns, not from the bucket list, so they show what was
  // really paid; without an event there are neither.
  void land(const DropLanding& l) {
    landedAt[l.ball] = 0;
    if (l.bucket >= 0 && static_cast<std::size_t>(l.bucket) < glows.size()) glows[static_cast<std::size_t>(l.bucket)] = sheet.glowS;
    const auto event = hooks.fight().dropBallAction(l.bucket);
    if (!event) return;
    const std::string kind = event->value("kind", "");
    std::string text;
    if (kind == "empty") {
      text = "NOTHING";
      sound(sheet.emptySound);
    } else if (kind == "multiplier" || kind == "reducer") {
      text = "NOW \u00d7" + overlay::halves(event->value("multiplier", 1.0));
      sound(kind == "multiplier" ? sheet.multSound : sheet.reduceSound);
    } else {
      text = "+" + overlay::figure(event->value("paid", 0.0));
      sound(sheet.landSound);
    }
    popped.push_back(text);
    const auto& edges = board->bucketEdges();
    // Edges hold right sides only, so a bucket's left side is the edge before it, or 0 for the
    // first.
    const double left = l.bucket > 0 ? edges[static_cast<std::size_t>(l.bucket) - 1] : 0;
    auto t = overlay::words(*popsNode, text, overlay::kTitleFont, sheet.popPx,
                            kind == "reducer" ? colour("--art-red-light") : kind == "empty" ? colour("--dim") : colour("--gold"), 4);
    // Centred over the bucket, but kept 30 pixels inside the board so that words over an outer
    // bucket don't hang far past the side.
    t->x = std::clamp(px((left + edges[static_cast<std::size_t>(l.bucket)]) / 2), px(0) + 30, px(board->width()) - 30);
    t->y = bucketTop() - 14;
    pops.push_back({t, 0});
  }

  void drop() {
    if (stage != Stage::play || panelOpen || !board) return;
    // Tests whether there is an id, not its value, so the first ball, id 0, counts. A refusal by
    // the cooldown makes no sound and leaves the fight's count alone.
    if (!board->release(aimX)) return;
    sound(sheet.dropSound, frand(0.9, 1.1));
    hooks.fight().setBallsLeft(board->ballsLeft());
  }

  // ---- Stages ---------------------------------------------------------------

  void open() {
    // Needs round to be set, which wanted guarantees. Only landed balls are gone for good: 10
    // balls with 4 landed open a board of 6, seeded by the 4, and a ball still in the air at an
    // earlier close can be dropped again.
    const int landed = static_cast<int>(round->landed.size());
    std::vector<double> widths;
    for (const auto& b : round->buckets) widths.push_back(b.w);
    bucketList = round->buckets;
    board = std::make_unique<DropBoard>(widths, round->balls - landed, dropSeed(seed, landed), sheet.cooldownS);
    glows.assign(bucketList.size(), 0);
    landedAt.clear();
    for (auto& p : pops) p.text->removeFromParent();
    pops.clear();
    aimX = board->width() / 2;
    allInFor = 0;
    stage = Stage::play;
    t = 0;
    root->visible = true;
    root->alpha = 1;
    // Clearing these makes layout run in full even if the screen hasn't changed, because the board
    // and its buckets are new.
    laidFor = {};
    area = {};
    layout();
    dark->show(screen(), sheet.dark, sheet.fadeS, calm());
    hooks.fight().setBallsLeft(board->ballsLeft());
    sound(sheet.aimSound);
    if (hooks.log) hooks.log({"DROP", "OPEN", std::to_string(board->ballsLeft())});
  }

  void close() {
    stage = Stage::closed;
    root->visible = false;
    dark->hide();
    // A huge time step finishes the shade's fade at once, since no further frames reach it while
    // the show is closed.
    dark->frame(1e9);
    board.reset();
  }

  bool frame(double dt) {
    // Opening carries straight on into the same frame, so the board is drawn without a frame's
    // delay.
    if (stage == Stage::closed) {
      if (!wanted) return false;
      open();
    }
    // When the run leaves the drop phase or screen, the show closes at once without a fade. The
    // ending is exempt, because the action that starts it may itself move the run on.
    if (!keep && stage != Stage::ending) {
      close();
      return false;
    }
    t += dt;
    dark->frame(dt);
    layout();
    const DropStep step = board->advance(dt);
    sinceTick += dt;
    // However many pegs are struck, one sound plays per tickGapS at most; hits inside the gap stay
    // silent.
    if (!step.pegHits.empty() && sinceTick >= sheet.tickGapS) {
      sinceTick = 0;
      sound(sheet.pegSound, frand(0.85, 1.25));
    }
    // Fades and glows age before the new landings are handled, so those start this frame at their
    // full strength.
    for (auto& [id, since] : landedAt) since += dt;
    for (double& g : glows) g = std::max(0.0, g - dt);
    for (const DropLanding& l : step.landings) land(l);
    for (auto& p : pops) {
      p.age += dt;
      if (!calm()) p.text->y -= sheet.popRisePx * static_cast<float>(dt);
      p.text->alpha = static_cast<float>(std::max(0.0, 1 - p.age / sheet.popS));
    }
    std::erase_if(pops, [this](const Pop& p) {
      if (p.age < sheet.popS) return false;
      p.text->removeFromParent();
      return true;
    });
    // Waits for balls in the air as well as unreleased ones, then holds the last result for
    // resultHoldS times the pace.
    if (stage == Stage::play && board->ballsLeft() == 0 && board->falling() == 0) {
      allInFor += dt;
      if (allInFor >= sheet.resultHoldS * pace()) {
        // The stage changes before the fight is told, so the end action goes out once for each
        // opened board.
        stage = Stage::ending;
        t = 0;
        dark->hide();
        hooks.fight().dropEndAction();
      }
    } else if (stage == Stage::ending) {
      // In calm mode the show vanishes at once instead of fading, and closes on the next frame.
      const double fade = calm() ? 0 : sheet.fadeS;
      root->alpha = static_cast<float>(fade > 0 ? std::max(0.0, 1 - t / fade) : 0);
      if (t >= fade) {
        // close destroys the board, so the frame must return here: the drawing calls below read
        // it.
        close();
        return false;
      }
    }
    drawGlows();
    drawBalls();
    drawAim();
    return true;
  }
};

DropShow::DropShow(render::Node& fx, BonusHooks hooks) : impl_(std::make_unique<Impl>(fx, std::move(hooks))) {}

DropShow::~DropShow() = default;

// Records state and leaves opening and closing to the next frame.
void DropShow::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  const bool here = ui.screen == "run" && run.phase == "drop" && run.dropRound.has_value();
  m.keep = here;
  // A reveal in progress delays the opening but doesn't close a show already up, as keep ignores
  // it. With every ball landed this is false, so a finished round doesn't open again.
  m.wanted = here && static_cast<int>(run.dropRound->landed.size()) < run.dropRound->balls && !ui.revealing;
  // An open panel blocks aiming and dropping, while balls already in the air fall on.
  m.panelOpen = ui.panel != "none";
  m.round = run.dropRound;
  m.seed = run.seed;
}

bool DropShow::frame(double dt) { return impl_->frame(dt); }

// False during the ending too, so taps and pointer moves are ignored once the results are in.
bool DropShow::showing() const { return impl_->stage == Stage::play; }

// Takes every tap while playing, even one that drops nothing because of the cooldown or an open
// panel. A tap beside the board drops from the last aim.
bool DropShow::press(float x, float y) {
  Impl& m = *impl_;
  if (!showing()) return false;
  // A tap over the board drops from where it is (a touch screen has no hover to aim with).
  if (x >= m.px(0) && x <= m.px(m.board->width())) aim(x, y);
  m.drop();
  return true;
}

void DropShow::aim(float x, float) {
  Impl& m = *impl_;
  if (!showing() || m.panelOpen) return;
  // The reverse of px: with the origin at 15 and scale 30, a pointer at 195 aims at 6. Clamping
  // keeps the whole ball between the walls.
  m.aimX = m.board->clampAim((x - m.ox) / m.scale);
}

// Meant for a show that is open, since the arrow keys read the board.
bool DropShow::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  if (decl::isConfirmKey(e)) {
    // A held key's repeats are taken but drop nothing, so each ball needs its own press. Arrow
    // repeats do count, so holding one keeps the aim moving.
    if (!e.repeat) m.drop();
    return true;
  }
  const auto dir = decl::keyDirection(e);
  if (dir == decl::Direction::left || dir == decl::Direction::right) {
    if (!m.panelOpen) m.aimX = m.board->clampAim(m.aimX + (dir == decl::Direction::left ? -m.sheet.aimStep : m.sheet.aimStep));
    return true;
  }
  return false;
}

// Goes away with the last release, while the show itself stays up for the balls still falling.
std::optional<std::string> DropShow::prompt() const {
  if (impl_->stage == Stage::play && impl_->board && impl_->board->ballsLeft() > 0) return std::string("TAP TO DROP");
  return std::nullopt;
}

// Can be called in any stage: with the board gone, its counts read 0 and the bucket list is empty.
// "landed" comes from the stored round but "left" and "falling" from the board, so they can differ
// until the next sync.
std::string DropShow::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"stage\":" + platform::jsonString(stageName(m.stage));
  out += ",\"balls\":" + std::to_string(m.round ? m.round->balls : 0);
  out += ",\"landed\":" + std::to_string(m.round ? m.round->landed.size() : 0);
  out += ",\"left\":" + std::to_string(m.board ? m.board->ballsLeft() : 0);
  out += ",\"falling\":" + std::to_string(m.board ? m.board->falling() : 0);
  out += ",\"aim\":" + num(m.aimX);
  out += ",\"overMachine\":" + std::string(m.overMachine ? "true" : "false");
  out += ",\"dark\":" + num(m.dark->level());
  // The screen in design pixels, for the tests to find a design point in the page.
  const render::Rect v = m.screen();
  out += ",\"screen\":{\"x\":" + num(v.x) + ",\"y\":" + num(v.y) + ",\"width\":" + num(v.width) + ",\"height\":" + num(v.height) + "}";
  out += ",\"board\":{\"x\":" + num(m.ox) + ",\"y\":" + num(m.oy) + ",\"scale\":" + num(m.scale) + "}";
  out += ",\"buckets\":[";
  if (m.board) {
    double left = 0;
    const auto& edges = m.board->bucketEdges();
    for (std::size_t i = 0; i < m.bucketList.size() && i < edges.size(); ++i) {
      out += std::string(i ? "," : "") + "{\"kind\":" + platform::jsonString(m.bucketList[i].kind) +
             ",\"label\":" + platform::jsonString(bucketLabel(m.bucketList[i])) + ",\"x0\":" + num(m.px(left)) +
             ",\"x1\":" + num(m.px(edges[i])) + "}";
      left = edges[i];
    }
  }
  out += "],\"legend\":[";
  for (std::size_t i = 0; i < m.legendWords.size(); ++i) out += std::string(i ? "," : "") + platform::jsonString(m.legendWords[i]);
  out += "],\"popped\":[";
  for (std::size_t i = 0; i < m.popped.size(); ++i) out += std::string(i ? "," : "") + platform::jsonString(m.popped[i]);
  return out + "]}";
}

}  // namespace jamboree::view
