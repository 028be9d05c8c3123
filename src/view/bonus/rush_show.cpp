/*
 * Turns each rush event into a timeline that frame steps through. A spin event loads its grid,
 * cells, line and amounts into the shared state and sets the clock below zero by the tumble's
 * length, so zero is the moment the last reel lands. frame then fires the sticky call and the line
 * once each as the clock passes their marks, and redraws the sticky outlines. hold and tallyAt
 * work out their times from the same tumble length, so the three must change together. sync
 * supplies the reel count and ends the show.
 */
#include "view/bonus/rush_show.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "decl/css/tokens.hpp"
#include "view/bonus/bonus_words.hpp"
#include "view/look.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

// When reel `reel` of a tumbling grid lands.
double landingAt(int reel, bool still) {
  // Calm mode drops the fall time but keeps the gap, so the thuds still come one after another.
  return still ? 0.14 + look("TUMBLE_GAP_S") * reel : 0.14 + look("TUMBLE_GAP_S") * reel + look("TUMBLE_FALL_S");
}
// After the new grid has tumbled in: the sticky cells' call, then the best line.
constexpr double kStickyCallS = 0.7, kLineAtS = 0.75;

// How long a new grid takes to tumble in on `reels` reels.
double tumbleS(int reels) { return 0.14 + look("TUMBLE_GAP_S") * std::max(0, reels - 1) + look("TUMBLE_FALL_S"); }

}  // namespace

struct RushShow::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Graphics> glow;
  bool up = false;
  // `sticky` gathers cells across spins until sync ends the show; `fresh` holds just the latest
  // spin's.
  std::set<int> sticky, fresh;
  std::vector<int> line;
  rules::Json paid;
  int multiplier = 1, spinsLeft = 0, reels = 5, spins = 0;
  double clock = 0, lineFor = 0;
  // Both start true so frame announces nothing before the first spin.
  bool called = true, lined = true;

  Impl(render::Node& layer, BonusHooks h) : hooks(std::move(h)) { glow = layer.make<render::Graphics>(); }

  void spin(const rules::Json& e) {
    up = true;
    ++spins;
    // Calm mode waits this long too, which keeps the calls in step with hold and tallyAt.
    clock = -tumbleS(reels);
    called = lined = false;
    fresh.clear();
    for (const auto& c : e.value("stuck", rules::Json::array()))
      if (c.is_number_integer()) fresh.insert(c.get<int>());
    for (const auto& c : e.value("sticky", rules::Json::array()))
      if (c.is_number_integer()) sticky.insert(c.get<int>());
    line.clear();
    for (const auto& c : e.value("line", rules::Json::array()))
      if (c.is_number_integer()) line.push_back(c.get<int>());
    paid = e.value("amounts", rules::Json::object());
    multiplier = e.value("multiplier", 1);
    spinsLeft = e.value("remaining", 0);
    if (hooks.lightLine) hooks.lightLine({});
    // The new grid tumbles in, each reel landing with a slab's thud (at once in calm mode).
    const rules::Json grid = e.value("grid", rules::Json::array());
    const bool still = hooks.calm && hooks.calm();
    if (hooks.tumbleGrid && !still) hooks.tumbleGrid(grid, {});
    else if (hooks.showGrid) hooks.showGrid(grid);
    if (hooks.sound) {
      // Each reel's ratio is two twelfths of an octave above the last: reel 0 gets 1, reel 4 about
      // 1.59.
      for (int reel = 0; reel < reels; ++reel)
        hooks.sound("slab", std::pow(std::pow(2.0, 2.0 / 12), reel), landingAt(reel, still));
    }
    if (hooks.shake && !still) hooks.shake(0.35);
  }

  void draw() {
    glow->clear();
    if (!up) return;
    const float s = hooks.cellSize ? hooks.cellSize() : 106;
    for (int cell : sticky) {
      const auto at = hooks.cell ? hooks.cell(cell) : std::nullopt;
      if (!at) continue;
      // A new sticky cell glows once its reel has landed.
      if (fresh.count(cell) && clock < 0) continue;
      const bool isNew = fresh.count(cell) && clock < kStickyCallS + 0.6;
      // The box is inset 3 on each side of the cell's centre: a cell of 106 gets a 100-wide
      // outline.
      glow->roundRect(at->x - s / 2 + 3, at->y - s / 2 + 3, s - 6, s - 6, 10)
          .stroke({isNew ? 5.0f : 3.5f, colour("--gold"), isNew ? 1.0f : 0.8f});
    }
  }
};

RushShow::RushShow(render::Node& layer, BonusHooks hooks) : impl_(std::make_unique<Impl>(layer, std::move(hooks))) {}

RushShow::~RushShow() = default;

void RushShow::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  m.reels = run.reels;
  if (run.rushRound) {
    for (int c : run.rushRound->sticky) m.sticky.insert(c);
    m.up = true;
  }
  // Both the run's phase and the UI's mode must have left the rush, so the outlines stay while
  // either still shows it.
  if (m.up && run.phase != "gold-rush" && ui.bonusMode != std::optional<std::string>("gold-rush")) {
    m.up = false;
    m.sticky.clear();
    m.fresh.clear();
    m.spins = 0;
    m.glow->clear();
  }
}

bool RushShow::frame(double dt) {
  Impl& m = *impl_;
  if (!m.up) return false;
  m.clock += dt;
  if (!m.called && m.clock >= kStickyCallS) {
    m.called = true;
    if (!m.fresh.empty()) {
      for (int cell : m.fresh)
        if (const auto at = m.hooks.cell ? m.hooks.cell(cell) : std::nullopt; at && m.hooks.floatText)
          m.hooks.floatText("STICKY!", at->x, at->y, colour("--gold"), 20);
      // Outside the loop, so several new cells share one banner and one sound.
      if (m.hooks.banner) m.hooks.banner("MULTIPLIER \u00d7" + std::to_string(m.multiplier), colour("--tease"), 1.1);
      if (m.hooks.sound) m.hooks.sound("bonus-mult", 1, 0);
    }
  }
  if (!m.lined && m.clock >= kLineAtS) {
    m.lined = true;
    m.lineFor = look("RUSH_LINE_S");
    if (m.hooks.lightLine) m.hooks.lightLine(m.line);
    const auto words = amountWords(m.paid);
    // The words sit on the line's middle cell: index 2 for five cells. An empty line floats no
    // words, but the sound below still plays.
    const auto mid = !m.line.empty() && m.hooks.cell ? m.hooks.cell(m.line[m.line.size() / 2]) : std::nullopt;
    if (mid && m.hooks.floatText) {
      float y = mid->y;
      if (words.empty()) m.hooks.floatText("NO LUCK", mid->x, y, colour("--dim"), 22);
      for (const auto& [text, token] : words) {
        m.hooks.floatText(text, mid->x, y, colour(token), 22);
        // Each further amount goes 26 lower, so three sit at y, y + 26 and y + 52.
        y += 26;
      }
    }
    if (m.hooks.sound) m.hooks.sound(words.empty() ? "bonus-tick" : "bonus-coin", 1, 0);
  }
  // The countdown runs only while positive, so the line is put out once.
  if (m.lined && m.lineFor > 0 && (m.lineFor -= dt) <= 0 && m.hooks.lightLine) m.hooks.lightLine({});
  m.draw();
  // False means the timed part is over; the outlines are still redrawn on later calls while the
  // show is up.
  return m.clock < kLineAtS + 1;
}

double RushShow::hold(const rules::Json& e) const {
  const std::string type = e.value("type", "");
  if (type == "rush-start") return 0.4;
  if (type == "rush-spin") return tumbleS(impl_->reels) + kLineAtS + look("RUSH_LINE_S");
  if (type == "rush-end") return 0.6;
  return 0;
}

// A spin's takings join the tally as its best line shows them.
std::optional<double> RushShow::tallyAt(const rules::Json& e) const {
  if (e.value("type", "") == "rush-spin") return tumbleS(impl_->reels) + kLineAtS;
  return std::nullopt;
}

void RushShow::play(const rules::Json& e) {
  Impl& m = *impl_;
  const std::string type = e.value("type", "");
  if (type == "rush-start") m.up = true;
  else if (type == "rush-spin") m.spin(e);
  else if (type == "rush-end" && m.hooks.lightLine) m.hooks.lightLine({});
}

std::string RushShow::state() const {
  const Impl& m = *impl_;
  // `lined` reads true only while the line is lit, not for the rest of the spin.
  return "{\"up\":" + std::string(m.up ? "true" : "false") + ",\"sticky\":" + std::to_string(m.sticky.size()) +
         ",\"multiplier\":" + std::to_string(m.multiplier) + ",\"spinsLeft\":" + std::to_string(m.spinsLeft) +
         ",\"spins\":" + std::to_string(m.spins) + ",\"lined\":" + (m.lined && m.lineFor > 0 ? "true" : "false") + "}";
}

}  // namespace jamboree::view
