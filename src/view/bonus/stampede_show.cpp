/*
 * Plays the stampede's events over the reels as timed states of single cells. sync() makes one
 * cell for each reel and row and keeps the run's locks; play() turns a spin event into a stop time
 * and a landing for each free cell, or a finish event into timers. frame() then advances one
 * shared clock, lands the cells whose time has come and redraws the sockets. The clock restarts
 * with each spin and finish, so the times count from the event. A spin needs a sync() before it,
 * since the cells are made there.
 */
#include "view/bonus/stampede_show.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "decl/css/tokens.hpp"
#include "platform/json_text.hpp"
#include "view/bonus/herd_timing.hpp"
#include "view/look.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

// The coins of the herd and their pictures.
std::string coinPicture(const std::string& coin) {
  if (coin == "nugget") return "symbol-gold-nugget";
  if (coin == "shield") return "ui-shield";
  if (coin == "spur") return "symbol-lucky-horseshoe";
  // The minor coin and names not listed above share this picture. An empty name would get it too,
  // so show() returns before asking.
  return "ui-coin";
}

// What a spinning socket flickers through.
const char* const kStrip[] = {"nugget", "", "shield", "minor", "", "spur", "nugget", "minor"};
// Must equal the number of entries in kStrip: the draw wraps its index by it, and a larger value
// would read past the end.
constexpr int kStripLength = 8;

// hold() and spin() both take their timings from here, so the length reported for a spin and the
// stops it plays rest on the same numbers.
HerdTimings herdTimings() {
  HerdTimings t;
  t.spin = look("HERD_SPIN_S");
  t.stopGap = look("HERD_STOP_GAP_S");
  t.stopsMax = look("HERD_STOPS_MAX_S");
  t.tease = look("HERD_TEASE_S");
  t.settle = look("HERD_SETTLE_S");
  return t;
}

}  // namespace

struct StampedeShow::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Node> root;
  std::shared_ptr<render::Graphics> sockets, rings;
  struct Cell {
    std::shared_ptr<render::Sprite> face;
    std::shared_ptr<render::Text> amount;
    std::string locked;    // the coin locked here, or empty
    std::string landing;   // what this spin stops on ("" blank, "spur", or a coin)
    // The figure under a locked coin. It stays empty when the lock's amounts are not known, and
    // the draw then hides the text.
    std::string amountText;
    bool spinning = false;
    // stopAt is in seconds on the show's clock, which starts at 0 with the spin.
    double stopAt = 0, ring = 0;  // the ring's glow after a lock, fading
  };
  std::vector<Cell> cells;
  bool up = false;
  // landings counts only coins and restarts with each spin; spurs counts horseshoes until the spin
  // settles; previousFree is the number of free sockets in the last spin played, which hold()
  // reads.
  int reels = 0, rows = 0, previousFree = 0, landings = 0, spurs = 0, multiplier = 1, spinsLeft = 0;
  // settled starts true so that no settling sound plays before a spin; spin() lowers it and
  // frame() raises it once everything has come to rest.
  bool finalSpin = false, settled = true;
  // callAt and clearAt are moments on the clock, and -1 means that the timer is not set.
  double clock = 0, callAt = -1, clearAt = -1;
  // This spin's coins, locked as each lands.
  std::map<int, rules::Json> pending;
  // The round's locks as the run holds them, for a round picked up after a reload.
  std::map<int, rules::Json> roundLocks;

  Impl(render::Node& layer, BonusHooks h) : hooks(std::move(h)) {
    root = layer.make<render::Node>();
    root->visible = false;
    sockets = root->make<render::Graphics>();
    rings = root->make<render::Graphics>();
  }

  float side() const { return hooks.cellSize ? hooks.cellSize() : 106; }

  void build(int r, int w) {
    reels = r;
    rows = w;
    cells.clear();
    cells.resize(static_cast<std::size_t>(r * w));
    render::TextStyle st;
    st.fontFamily = "Bungee, Impact, sans-serif";
    st.fontSize = 18;
    st.fill = colour("--parchment");
    st.stroke = colour("--ink");
    st.strokeWidth = 4;
    for (auto& c : cells) {
      c.face = root->make<render::Sprite>();
      c.face->anchorX = c.face->anchorY = 0.5f;
      c.face->visible = false;
      c.amount = root->make<render::Text>("", st);
      c.amount->anchorX = 0.5f;
      c.amount->anchorY = 1;
      c.amount->visible = false;
    }
  }

  // Empties the cells but keeps their nodes, so another stampede on the same grid needs no new
  // build.
  void clear() {
    up = false;
    root->visible = false;
    for (auto& c : cells) {
      c.locked.clear();
      c.landing.clear();
      c.amountText.clear();
      c.spinning = false;
      c.ring = 0;
      c.face->visible = c.amount->visible = false;
    }
    callAt = clearAt = -1;
  }

  void show(Cell& c, const std::string& coin, float size) {
    c.face->visible = !coin.empty();
    if (coin.empty()) return;
    c.face->texture = hooks.picture(coinPicture(coin));
    c.face->setSize(size, size);
  }

  void lock(int cell, const rules::Json& coin) {
    Cell& c = cells[static_cast<std::size_t>(cell)];
    c.locked = coin.value("coin", "minor");
    const int damage = coin.value("damage", 0), guard = coin.value("guard", 0), pays = coin.value("pays", 0);
    // The first amount above zero wins, in the order damage, guard, pays: damage 0, guard 12 and
    // pays 5 show "12". With none above zero the figure is that of pays.
    c.amountText = damage > 0 ? std::to_string(damage) : guard > 0 ? std::to_string(guard) : std::to_string(pays);
    c.amount->setText(c.amountText);
  }

  // A spin begins: every free socket spins towards what the rules drew for it.
  void spin(const rules::Json& e) {
    // The herd thunders in ahead of its first spin: the machine drops and
    // shakes and the street behind it lights up.
    if (!up) {
      // Calm play drops the jolt and the shake but keeps the pulse of light. All of it must come
      // before `up` is raised below, as `up` is what limits it to the first spin.
      const bool calm = hooks.calm && hooks.calm();
      if (hooks.jolt && !calm) hooks.jolt(1);
      if (hooks.shake && !calm) hooks.shake(0.7);
      if (hooks.pulse) hooks.pulse(0.7);
    }
    up = true;
    root->visible = true;
    settled = false;
    clock = 0;
    landings = 0;
    std::map<int, std::string> landing;
    for (const auto& l : e.value("landed", rules::Json::array())) landing[l.value("slot", -1)] = l.value("coin", "minor");
    for (const auto& s : e.value("spurs", rules::Json::array())) landing[s.get<int>()] = "spur";
    // Cells locked before this spin stay; after a reload they come from the round.
    for (const auto& l : e.value("locked", rules::Json::array())) {
      const int cell = l.get<int>();
      // A cell that is already locked keeps its coin and figure, and an index outside the grid is
      // skipped.
      if (cell < 0 || cell >= static_cast<int>(cells.size()) || !cells[static_cast<std::size_t>(cell)].locked.empty())
        continue;
      const auto known = roundLocks.find(cell);
      if (known != roundLocks.end()) lock(cell, known->second);
      else cells[static_cast<std::size_t>(cell)].locked = "minor";
    }
    // Collected after the locks above, so a cell restored from the round does not spin. On a grid
    // of 15 cells with 6 locked, 9 are free, and stops[k] belongs to the k-th free one in cell
    // order, so herdStops() has to return a time for each.
    std::vector<int> free;
    for (int i = 0; i < static_cast<int>(cells.size()); ++i)
      if (cells[static_cast<std::size_t>(i)].locked.empty()) free.push_back(i);
    spinsLeft = e.value("remaining", 0);
    finalSpin = spinsLeft == 0;
    const auto stops = herdStops(static_cast<int>(free.size()), finalSpin, herdTimings());
    for (std::size_t k = 0; k < free.size(); ++k) {
      Cell& c = cells[static_cast<std::size_t>(free[k])];
      c.spinning = true;
      c.stopAt = stops[k];
      // A free cell that the event does not name gets the empty landing and stops as a blank.
      c.landing = landing.count(free[k]) ? landing[free[k]] : "";
    }
    for (const auto& l : e.value("landed", rules::Json::array())) {
      const int cell = l.value("slot", -1);
      if (cell >= 0 && cell < static_cast<int>(cells.size())) pending[cell] = l;
    }
    previousFree = static_cast<int>(free.size());
    multiplier = e.value("multiplier", 1);
    if (hooks.sound) hooks.sound("bonus-spin", finalSpin ? 1.12 : 1, 0);
  }

  void land(int cell) {
    Cell& c = cells[static_cast<std::size_t>(cell)];
    c.spinning = false;
    const auto at = hooks.cell ? hooks.cell(cell) : std::nullopt;
    if (c.landing == "spur") {
      ++spurs;
      if (at && hooks.floatText) hooks.floatText("+1\u00d7", at->x, at->y, colour("--tease"), 24);
      if (hooks.sound) hooks.sound("bonus-mult", 1, 0);
      return;
    }
    if (c.landing.empty()) {
      // The cell's own index sets the click's pitch: a whole tone up for every two cells, held at
      // six tones, an octave. Cell 5 gives 2 tones, a factor of about 1.26; cell 12 and those
      // after it give 2.
      const int k = static_cast<int>(&c - cells.data());
      if (hooks.sound) hooks.sound("bonus-slot-stop", std::pow(std::pow(2.0, 2.0 / 12), std::min(6, k / 2)), 0);
      return;
    }
    ++landings;
    // The coin's amounts wait in `pending` until its socket stops, so the figure does not show
    // before the landing.
    if (auto it = pending.find(cell); it != pending.end()) {
      lock(cell, it->second);
      pending.erase(it);
    }
    c.ring = 1;
    if (hooks.sound) {
      // Two semitones higher for each coin of this spin: the first plays at 1, the second at about
      // 1.12, the seventh at 2.
      hooks.sound("bonus-coin", std::pow(2.0, (landings - 1) * 2.0 / 12), 0);
      // The figure's length stands for its size: a minor coin of 100 or more has three digits and
      // earns the cheer, 99 does not.
      if (c.locked == "minor" && c.amountText.size() > 2) hooks.sound("cheer-big", 1, 0);
    }
  }

  void draw(double dt) {
    // Without a reel window the sockets are hidden but the round stays up, and they return with
    // the window.
    const auto window = hooks.reels ? hooks.reels() : std::nullopt;
    root->visible = up && window.has_value();
    if (!root->visible) return;
    const float s = side(), face = s * 0.62f;
    const bool calm = hooks.calm && hooks.calm();
    sockets->clear();
    rings->clear();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
      Cell& c = cells[static_cast<std::size_t>(i)];
      const auto at = hooks.cell ? hooks.cell(i) : std::nullopt;
      if (!at) continue;
      // The cell's position is its centre. At a side of 106 the socket is 102 wide and begins 51
      // left of it, which leaves 2 pixels free on each edge.
      const float x = at->x - s / 2 + 2, y = at->y - s / 2 + 2, w = s - 4;
      sockets->roundRect(x, y, w, w, 10).fill(colour("--cabinet-low"));
      sockets->roundRect(x + 3, y + 3, w - 6, w * 0.3f, 8).fill(colour("--cabinet"), 0.55f);
      sockets->roundRect(x, y, w, w, 10).stroke({2.5f, colour("--frame-gold-dark"), 1});
      c.face->x = at->x;
      // A locked coin sits a little above the centre, clear of the figure along the socket's lower
      // edge.
      c.face->y = at->y - (c.locked.empty() ? 0 : s * 0.06f);
      c.face->rotation = 0;
      c.face->alpha = 1;
      if (c.spinning) {
        // The strip runs past faster than the eye: a picture a tick, sliding down.
        const double run = clock * 17.5 * (106 + 4) / (70 * 1.02);
        // About 27 pictures pass in a second, and the cell's index shifts its start by 3 so that
        // neighbours differ. At 0.5 s `run` is about 13.48, so cell 2 takes 13 + 6 = 19, wrapped
        // to entry 3, "minor".
        const int n = static_cast<int>(run) + i * 3;
        const float slide = static_cast<float>(run - std::floor(run));
        show(c, kStrip[n % kStripLength], face);
        c.face->y = at->y + (calm ? 0 : (slide - 0.5f) * s * 0.5f);
        c.face->alpha = 0.75f;
        c.amount->visible = false;
      } else if (!c.locked.empty()) {
        show(c, c.locked, face);
        c.amount->visible = !c.amountText.empty();
        c.amount->x = at->x;
        c.amount->y = at->y + s / 2 - 4;
        sockets->roundRect(x + 4, y + 4, w - 8, w - 8, 8).stroke({2, colour("--gold"), 0.55f});
      } else {
        c.face->visible = false;
        c.amount->visible = false;
      }
      if (c.ring > 0) {
        rings->circle(at->x, at->y, s * (0.36f + 0.18f * static_cast<float>(1 - c.ring))).stroke(
            {4, colour("--gold"), static_cast<float>(c.ring)});
        // The glow fades from 1 to 0 in about 0.45 s. frame() counts it as movement, so the
        // settling sound waits for the last ring.
        c.ring = std::max(0.0, c.ring - dt * 2.2);
      }
    }
  }
};

StampedeShow::StampedeShow(render::Node& layer, BonusHooks hooks) : impl_(std::make_unique<Impl>(layer, std::move(hooks))) {}

StampedeShow::~StampedeShow() = default;

// A changed grid rebuilds the cells, which drops their locks. The sockets are cleared here only
// when both the interface's bonus mode and the run's phase have left the stampede; one of them
// alone is not enough.
void StampedeShow::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  if (m.reels != run.reels || m.rows != run.rows) m.build(run.reels, run.rows);
  if (run.stampedeRound) {
    m.roundLocks.clear();
    for (const auto& l : run.stampedeRound->locked)
      m.roundLocks[l.slot] = rules::Json{{"coin", l.coin}, {"damage", l.damage}, {"guard", l.guard}, {"pays", l.pays}};
  }
  // The sockets go half a celebration after the finish (below), or at once
  // when the bonus is cleared.
  if (m.up && ui.bonusMode != std::optional<std::string>("stampede") && run.phase != "stampede") m.clear();
}

bool StampedeShow::frame(double dt) {
  Impl& m = *impl_;
  if (!m.up) return false;
  m.clock += dt;
  bool moving = false;
  for (int i = 0; i < static_cast<int>(m.cells.size()); ++i) {
    auto& c = m.cells[static_cast<std::size_t>(i)];
    // A long frame can pass several stop times, and those cells then land together in cell order.
    // Movement is read after the landing, so a ring just lit already counts.
    if (c.spinning && m.clock >= c.stopAt) m.land(i);
    moving = moving || c.spinning || c.ring > 0;
  }
  if (!moving && !m.settled) {
    m.settled = true;
    // One sound closes the spin, chosen by whether a horseshoe landed in it; the count is then
    // reset for the next spin.
    if (m.hooks.sound) m.hooks.sound(m.spurs > 0 ? "bonus-reset" : "bonus-tick", 1, 0);
    m.spurs = 0;
  }
  if (m.callAt >= 0 && m.clock >= m.callAt) {
    m.callAt = -1;
    if (m.hooks.banner) m.hooks.banner("STAMPEDE \u00d7" + std::to_string(m.multiplier) + "!", colour("--tease"), 1.2);
    if (m.hooks.sound) m.hooks.sound("bonus-mult", 1, 0);
  }
  if (m.clearAt >= 0 && m.clock >= m.clearAt) {
    // Under the win screen, so that the result card after it stands over the plain reels.
    m.clear();
    return false;
  }
  m.draw(dt);
  return moving || m.callAt >= 0 || m.clearAt >= 0;
}

// A spin's length depends on previousFree, which spin() overwrites, so the answer for an event
// differs once that event has been played.
double StampedeShow::hold(const rules::Json& e) const {
  const std::string type = e.value("type", "");
  const Impl& m = *impl_;
  if (type == "stampede-spin") {
    const int cells = m.reels * m.rows;
    const int free = cells - static_cast<int>(e.value("locked", rules::Json::array()).size());
    return herdHold(free, m.previousFree, e.value("remaining", 0) == 0, herdTimings());
  }
  // With a multiplier to call, 2.1 covers the 0.9 s before the call and the 1.2 given to its
  // banner.
  if (type == "stampede-finish") return e.value("multiplier", 1) > 1 ? 2.1 : 0.8;
  return 0;
}

void StampedeShow::play(const rules::Json& e) {
  Impl& m = *impl_;
  const std::string type = e.value("type", "");
  if (type == "stampede-spin") {
    m.spin(e);
  } else if (type == "stampede-finish") {
    m.multiplier = e.value("multiplier", 1);
    // Restarted so that the two times below count from the finish; a multiplier of 1 is not
    // called.
    m.clock = 0;
    m.callAt = m.multiplier > 1 ? 0.9 : -1;
    m.clearAt = look("CELEBRATE_S") / 2;
  }
}

std::string StampedeShow::state() const {
  const Impl& m = *impl_;
  int locked = 0, spinning = 0;
  for (const auto& c : m.cells) {
    locked += !c.locked.empty();
    spinning += c.spinning;
  }
  return "{\"up\":" + std::string(m.up ? "true" : "false") + ",\"locked\":" + std::to_string(locked) +
         ",\"spinning\":" + std::to_string(spinning) + ",\"spinsLeft\":" + std::to_string(m.spinsLeft) +
         ",\"multiplier\":" + std::to_string(m.multiplier) + "}";
}

}  // namespace jamboree::view
