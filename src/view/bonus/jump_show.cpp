/*
 * Plays the buffalo jump on the reels in two stages: a start that crumbles the old rows and drops
 * a new grid in, then waves that light groups, float their pay, shatter the cleared cells and
 * tumble in the grid that follows. play() only stores an event and resets clocks and flags;
 * frame() advances those clocks and fires each beat once. hold() computes an event's length from
 * the same timings. sync() supplies the reel and row counts that both depend on, and takes the
 * show down.
 */
#include "view/bonus/jump_show.hpp"

#include <cmath>

#include "decl/css/tokens.hpp"
#include "view/bonus/bonus_words.hpp"
#include "view/bonus/jump_tumble.hpp"
#include "view/look.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

// A suit not named here, "wild" and the empty string included, takes the tease colour.
std::string_view suitToken(const std::string& suit) {
  if (suit == "cowboy") return "--suit-cowboy";
  if (suit == "desert") return "--suit-desert";
  if (suit == "gold") return "--gold";
  return "--tease";
}

// A wave's beats: its groups light, float their pay, then the cleared cells
// shatter and the reels tumble down.
constexpr double kLightAtS = 0.65, kPayAtS = 1.3, kShatterAtS = 1.9;

}  // namespace

struct JumpShow::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Graphics> glow;
  // The three beat flags start true, meaning no wave is pending, so frame() fires nothing until
  // play() resets them.
  bool up = false, lit = true, paid = true, shattered = true;
  rules::Json wave;
  int reels = 5, rows = 3, step = 0;
  // Runs from the wave's arrival and stands still while the start plays, which has startClock to
  // itself.
  double clock = 0, x = 1;
  // The start: the old rows crumble from the bottom up, then the new grid drops in.
  bool starting = false;
  rules::Json startGrid;
  int rowsCrumbled = 0;
  double startClock = 0;

  JumpTimings timings() const {
    JumpTimings t;
    t.afterLanding = look("JUMP_AFTER_LANDING_S");
    t.clear = look("BUFFALO_CLEAR_S");
    t.fall = look("TUMBLE_FALL_S");
    t.rowHold = look("BUFFALO_ROW_HOLD_S");
    t.gap = look("TUMBLE_GAP_S");
    return t;
  }

  // The start's clock runs after "jump-setup" has been said.
  JumpStart start() const {
    // Without a speech hook the spoken length counts as 0. The schedule is worked out anew on each
    // call, so it follows the current rows and reels.
    return jumpStart(hooks.saidLength ? hooks.saidLength("jump-setup") : 0, rows, reels, timings());
  }

  // Crumbles the rows whose moment has come, then drops the new grid in.
  void stepStart() {
    const JumpStart s = start();
    // A loop rather than a test, so one long frame crumbles every row already due, still from the
    // bottom up.
    while (rowsCrumbled < rows && startClock >= s.rowClears[static_cast<std::size_t>(rows - 1 - rowsCrumbled)]) {
      const int row = rows - 1 - rowsCrumbled;
      std::vector<int> cells;
      // Cells are numbered down each reel in turn: with 5 reels of 3 rows, the bottom row is 2, 5,
      // 8, 11 and 14.
      for (int n = 0; n < reels; ++n) cells.push_back(n * rows + row);
      if (hooks.crumbleCells) hooks.crumbleCells(cells);
      sound("crumble", 1 - 0.04 * rowsCrumbled);
      ++rowsCrumbled;
    }
    // The drop waits for both its own moment and the last row to crumble.
    if (rowsCrumbled < rows || startClock < s.drop) return;
    starting = false;
    // Every cell counts as gone here, so the whole grid falls in, not just the gaps.
    std::vector<int> all;
    for (int c = 0; c < reels * rows; ++c) all.push_back(c);
    tumble(startGrid, all);
  }

  Impl(render::Node& layer, BonusHooks h) : hooks(std::move(h)) { glow = layer.make<render::Graphics>(); }

  // The last reel's landing in tumble(), at 0.14 plus its reel gaps plus the fall, with four
  // shatter gaps added on top. Change it together with the slab delays there, since hold() relies
  // on it.
  double tumbleS() const { return look("SHATTER_GAP_S") * 4 + 0.14 + (reels - 1) * look("TUMBLE_GAP_S") + look("TUMBLE_FALL_S"); }

  bool calm() const { return hooks.calm && hooks.calm(); }

  // The reels drop the new grid in, each landing with a slab's thud a whole
  // tone above the last (at once in calm mode).
  void tumble(const rules::Json& grid, const std::vector<int>& gone) const {
    const bool still = calm();
    // Calm mode, or a missing tumble hook, falls back to showing the grid outright.
    if (hooks.tumbleGrid && !still) hooks.tumbleGrid(grid, gone);
    else if (hooks.showGrid) hooks.showGrid(grid);
    for (int reel = 0; reel < reels; ++reel)
      sound("slab", std::pow(std::pow(2.0, 2.0 / 12), reel),
            0.14 + look("TUMBLE_GAP_S") * reel + (still ? 0 : look("TUMBLE_FALL_S")));
  }

  void sound(const std::string& id, double pitch = 1, double delay = 0) const {
    if (hooks.sound) hooks.sound(id, pitch, delay);
  }

  // The middle of a group's cells, where its award floats.
  std::optional<render::Point> centreOf(const rules::Json& cells) const {
    float x = 0, y = 0;
    int n = 0;
    for (const auto& c : cells)
      if (const auto at = c.is_number_integer() && hooks.cell ? hooks.cell(c.get<int>()) : std::nullopt) {
        x += at->x;
        y += at->y;
        ++n;
      }
    // Cells without a position are left out of the average; if none has one, there is no centre
    // and nothing to divide by.
    if (n == 0) return std::nullopt;
    return render::Point{x / n, y / n};
  }

  // The lit groups stay lit in their suits' colours until their cells shatter.
  void draw() {
    glow->clear();
    // The clear above comes first, so the frame that shatters the cells also wipes their glow.
    if (!up || !lit || shattered) return;
    const float side = hooks.cellSize ? hooks.cellSize() : 106;
    // Swings between 0.7 and 1.0, starting from 0.85 at the moment the groups light.
    const float breathe = calm() ? 1.0f : static_cast<float>(0.85 + 0.15 * std::sin((clock - kLightAtS) * 9));
    for (const auto& g : wave.value("groups", rules::Json::array())) {
      const std::uint32_t c = colour(suitToken(g.value("suit", "")));
      for (const auto& cell : g.value("cells", rules::Json::array())) {
        const auto at = cell.is_number_integer() && hooks.cell ? hooks.cell(cell.get<int>()) : std::nullopt;
        if (!at) continue;
        // Leaves a margin of 3 on each side: a cell of 106 gets a square of 100.
        const float s = side - 6;
        glow->roundRect(at->x - s / 2, at->y - s / 2, s, s, 10).fill(c, 0.22f * breathe);
        glow->roundRect(at->x - s / 2, at->y - s / 2, s, s, 10).stroke({4, c, breathe});
      }
    }
  }

  void lightGroups() {
    x = wave.value("x", 1.0);
    // A first-level multiplier, or no banner hook, gets the plain select sound instead.
    if (x > 1 && hooks.banner) {
      char text[32];
      std::snprintf(text, sizeof text, "CASCADE \u00d7%g", x);
      hooks.banner(text, colour("--tease"), 1.0);
      sound("cascade-boom");
    } else {
      sound("select");
    }
    for (const auto& g : wave.value("groups", rules::Json::array()))
      for (const auto& c : g.value("cells", rules::Json::array()))
        if (c.is_number_integer() && hooks.flashCell) hooks.flashCell(c.get<int>(), colour(suitToken(g.value("suit", ""))));
    groupsLit = static_cast<int>(wave.value("groups", rules::Json::array()).size());
  }
  int groupsLit = 0;

  void payGroups() {
    const auto groups = wave.value("groups", rules::Json::array());
    const auto awards = wave.value("awards", rules::Json::array());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const auto centre = centreOf(groups[g].value("cells", rules::Json::array()));
      if (!centre || !hooks.floatText) continue;
      // A group with no matching award gets an empty list of the type amountWords returns;
      // decltype names that type without calling it.
      const auto words = g < awards.size() ? amountWords(awards[g]) : decltype(amountWords(rules::Json{})){};
      const std::string suit = groups[g].value("suit", "");
      // No amounts to show means the group did something else: a wild group floats a multiplier
      // step, any other the cleared curses.
      if (words.empty()) hooks.floatText(suit == "wild" ? "+1\u00d7" : "CURSES CLEAR", centre->x, centre->y, colour(suitToken(suit)), 20);
      // Several amounts stand one over another, centred on the group.
      float dy = -12.0f * static_cast<float>(words.size() - 1);
      // Lines stand 24 apart around the centre: two sit at -12 and 12, three at -24, 0 and 24.
      for (const auto& [text, token] : words) {
        hooks.floatText(text, centre->x, centre->y + dy, colour(token), 20);
        dy += 24;
      }
    }
  }

  void shatter() {
    // Counts only valid cells, so each crumble follows the last by one gap and sounds 0.04 lower:
    // 1, 0.96, 0.92.
    int k = 0;
    for (const auto& c : wave.value("cleared", rules::Json::array())) {
      if (!c.is_number_integer()) continue;
      sound("crumble", 1 - 0.04 * k, look("SHATTER_GAP_S") * k);
      if (hooks.flashCell) hooks.flashCell(c.get<int>(), colour("--parchment"));
      ++k;
    }
    std::vector<int> gone;
    for (const auto& c : wave.value("cleared", rules::Json::array()))
      if (c.is_number_integer()) gone.push_back(c.get<int>());
    tumble(wave.value("after", rules::Json::array()), gone);
    if (hooks.shake && !calm()) hooks.shake(0.3);
  }
};

JumpShow::JumpShow(render::Node& layer, BonusHooks hooks) : impl_(std::make_unique<Impl>(layer, std::move(hooks))) {}

JumpShow::~JumpShow() = default;

void JumpShow::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  m.reels = run.reels;
  m.rows = run.rows;
  // Either the phase or the bonus mode is enough to keep the show up; it comes down only when both
  // have left the jump.
  if (m.up && run.phase != "buffalo-jump" && ui.bonusMode != std::optional<std::string>("buffalo-jump")) {
    m.up = false;
    m.starting = false;
    m.glow->clear();
  }
}

bool JumpShow::frame(double dt) {
  Impl& m = *impl_;
  if (!m.up) return false;
  // The start returns early, so a wave that arrives meanwhile keeps its clock at 0 until the new
  // grid has been dropped.
  if (m.starting) {
    m.startClock += dt;
    m.stepStart();
    return true;
  }
  m.clock += dt;
  // Separate tests in beat order, so a long frame that passes several moments still lights, pays
  // and shatters in turn.
  if (!m.lit && m.clock >= kLightAtS) {
    m.lit = true;
    m.lightGroups();
  }
  if (!m.paid && m.clock >= kPayAtS) {
    m.paid = true;
    m.payGroups();
  }
  if (!m.shattered && m.clock >= kShatterAtS) {
    m.shattered = true;
    m.shatter();
  }
  m.draw();
  // True while beats remain; the tumble after the shatter is covered by hold(), not by this
  // result.
  return !m.shattered;
}

double JumpShow::hold(const rules::Json& e) const {
  const std::string type = e.value("type", "");
  if (type == "buffalo-start") return impl_->start().hold;
  if (type == "buffalo-wave") return kShatterAtS + impl_->tumbleS();
  if (type == "buffalo-end") return 0.6;
  return 0;
}

// A wave's takings join the tally as its groups float what they pay.
std::optional<double> JumpShow::tallyAt(const rules::Json& e) const {
  if (e.value("type", "") == "buffalo-wave") return kPayAtS;
  return std::nullopt;
}

void JumpShow::play(const rules::Json& e) {
  Impl& m = *impl_;
  const std::string type = e.value("type", "");
  if (type == "buffalo-start") {
    m.up = true;
    // "jump-setup" itself was said as the bonus's intro began; saying it
    // again here would double it.
    m.sound("slide");
    if (m.hooks.shake && !m.calm()) m.hooks.shake(0.7);
    m.startGrid = e.value("grid", rules::Json::array());
    m.rowsCrumbled = 0;
    m.startClock = 0;
    // In calm mode the new grid shows at once.
    m.starting = !m.calm();
    if (!m.starting && m.hooks.showGrid) m.hooks.showGrid(m.startGrid);
  } else if (type == "buffalo-wave") {
    // A wave raises the show itself, so it plays even without a start before it.
    m.up = true;
    // Kept whole, because the later beats and each redraw read the groups, awards and cleared
    // cells from it.
    m.wave = e;
    m.step = e.value("step", 0);
    m.clock = 0;
    m.lit = m.paid = m.shattered = false;
    m.groupsLit = 0;
  }
}

std::string JumpShow::state() const {
  const Impl& m = *impl_;
  // The wave's stage: its groups lit, their awards floated, the cells shattered.
  const char* wave = !m.lit ? "landing" : !m.paid ? "lit" : !m.shattered ? "paid" : "tumbled";
  // The group count drops to 0 once the cells shatter, though groupsLit keeps its value until the
  // next wave.
  return "{\"up\":" + std::string(m.up ? "true" : "false") + ",\"step\":" + std::to_string(m.step) +
         ",\"wave\":\"" + wave + "\",\"groups\":" + std::to_string(m.shattered ? 0 : m.groupsLit) + "}";
}

}  // namespace jamboree::view
