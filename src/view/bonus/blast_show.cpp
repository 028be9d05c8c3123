/*
 * Plays the buffalo blast on the reels, from the falling boulders to the reveal. sync reads the
 * run's events, builds the board and queues them; frame advances one clock, takes the next event
 * when the stage allows it, plays what is due and redraws the board from that clock. A press or
 * key only confirms the pick through the fight's actions, and the show itself locks when the
 * choice comes back as an event. The stores are written from frame and not from sync, which runs
 * while they tell.
 */
#include "view/bonus/blast_show.hpp"
#include "view/bonus/show_holds.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "view/bonus/act_flights.hpp"
#include "view/bonus/blast_plan.hpp"
#include "view/bonus/show_parts.hpp"
#include "view/fight/badge_art.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {

using rules::Json;
using show::colour;

namespace {

// A blast goes through the stages in this order, and counting is entered anew for each group. Both
// nextEvent and the drawing branch on them.
enum class Stage { idle, arrival, ready, fuse, counting, finale, reveal };

const char* stageName(Stage s) {
  switch (s) {
    case Stage::idle: return "idle";
    case Stage::arrival: return "arrival";
    case Stage::ready: return "ready";
    case Stage::fuse: return "fuse";
    case Stage::counting: return "counting";
    case Stage::finale: return "finale";
    case Stage::reveal: return "reveal";
  }
  return "idle";
}

constexpr const char* kTen = "blast-multiplier";
// The tell of the hidden ten: in every 1.6 s a star swells and fades over 0.5 s, and each cell
// runs 0.37 s ahead of the one before it.
constexpr double kTellS = 1.6, kTellAlpha = 0.95, kTellOn = 0.5, kTellStep = 0.37;

// A boulder's look, fixed per cell from the run: flip, tilt, size and shade.
struct BoulderLook {
  bool flip = false;
  float tilt = 0, size = 1;
  std::uint32_t shade = 0xffffff;
};

// Xorshift draws from the cell's seed, so the same seed gives the same boulder. The tilt stays
// within 0.1 either way and the size between 0.9 and 1.
BoulderLook boulderLook(std::uint32_t seed) {
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (seed & 0xffff) / 65536.0f;
  };
  // The first draw is dropped: it is still close to the seed's own bits, and the cells' seeds are
  // related.
  next();
  static const std::uint32_t shades[] = {0xffffff, 0xe8dccb, 0xd2c4b4};
  BoulderLook b;
  b.shade = shades[static_cast<int>(next() * 3) % 3];
  b.flip = next() < 0.5f;
  b.tilt = (next() * 2 - 1) * 0.1f;
  b.size = 0.9f + 0.1f * next();
  return b;
}

rules::Amounts plus(const rules::Amounts& a, const rules::Amounts& b) {
  return {a.shoot + b.shoot, a.guard + b.guard, a.pays + b.pays};
}

// Zero or missing amounts are left out: shoot 3 and guard 2 give "+3 ATK +2 BLK". Nothing at all
// gives an empty string, which stepChoice does not float.
std::string amountsText(const Json& a) {
  std::string out;
  auto add = [&](const char* key, const char* unit) {
    const int n = a.value(key, 0);
    if (n == 0) return;
    if (!out.empty()) out += " ";
    out += "+" + std::to_string(n) + unit;
  };
  add("shoot", " ATK");
  add("guard", " BLK");
  add("pays", "\u00a2");
  return out;
}

struct Cell {
  std::shared_ptr<render::Node> root;
  // What the reward could make, as the machine's badges say it (in cell units).
  std::shared_ptr<render::Node> badges;
  // Kept beside the drawn nodes so that state() can name the badges.
  CellBadges shownBadges;
  std::shared_ptr<render::Graphics> socket, fx;
  std::shared_ptr<render::Sprite> reward, boulder;
  BoulderLook look;
  bool ten = false;
  double dropAt = 0;      // the boulder falls in
  // Stays -1 until set. startEnd sets it ahead of the clock, so a cell is open only once the clock
  // has reached it.
  double openAt = -1;     // the boulder blows (or fades, at the end)
  // big is the chosen cell's own blast; faded marks a cell the blast did not reach.
  bool big = false, faded = false;
  double litAt = -1;
};

}  // namespace

struct BlastShow::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Node> root, board;
  std::shared_ptr<render::Graphics> frameShape, over;
  std::shared_ptr<render::Sprite> stick;
  std::unique_ptr<show::Bits> bits;
  std::unique_ptr<ActFlights> flights;
  std::vector<Cell> cells;
  Stage stage = Stage::idle;
  int rows = 3, reels = 3;
  bool inPlay = false;
  // Only compared, never read through: the same address means its events have already been taken.
  const rules::Run* seenRun = nullptr;
  // The event types already taken in this blast, one of each, until clear() forgets them.
  std::set<std::string> seenEvents;
  std::deque<Json> pending;
  // clock runs from the build and stepAt is its reading when the current step began, so now() is
  // the time within the step.
  double clock = 0, stepAt = 0;
  std::unique_ptr<DynamiteHops> hops;
  double nextHop = 0, hopAt = -1;
  int hopFrom = 0;
  // Empty until the choice arrives. From then on the gold frame and the stick keep to this cell
  // and not to the hopping one.
  std::optional<int> locked;
  Json round;
  BlastPlan plan;
  // How far stepChoice has played into the plan: the next burst, the next group, and the next act
  // within that group.
  std::size_t nextBurst = 0, nextCount = 0;
  int nextAct = 0;
  // charged and held go off once in a choice; countLit, chainLit and banked belong to the current
  // group and are reset when the next one takes over.
  bool charged = false, held = false, countLit = false, chainLit = false, banked = false;
  bool told = false;  // the choice has been played out
  // What the HUD's tally shows: the groups banked so far, and the acts of the
  // group being counted.
  rules::Amounts tallied, counting;

  Impl(render::Node& layer, const BonusHooks& h) : hooks(h) {
    root = layer.make<render::Node>();
    root->visible = false;
    board = root->make<render::Node>();
    frameShape = root->make<render::Graphics>();
    over = root->make<render::Graphics>();
    stick = root->make<render::Sprite>(hooks.picture("symbol-dynamite"));
    stick->anchorX = 0.5f;
    stick->anchorY = 0.6f;
    stick->visible = false;
    bits = std::make_unique<show::Bits>(*root);
    flights = std::make_unique<ActFlights>(*root);
  }

  // A missing hook means full motion.
  bool calm() const { return hooks.calm && hooks.calm(); }
  void sound(const std::string& id, double pitch = 1, double delay = 0) const {
    if (hooks.sound) hooks.sound(id, pitch, delay);
  }
  rules::FightActions& fight() const { return hooks.fight(); }
  int count() const { return rows * reels; }
  double now() const { return clock - stepAt; }
  static const BlastTiming& timing() {
    static const BlastTiming t;
    return t;
  }

  // Changes the show's stage and the store's flag together. The flag can be finer than the stage:
  // counting is told as "row", "column" or "chain".
  void setStage(Stage s, const char* flag) {
    stage = s;
    fight().setBlastStage(std::string(flag));
  }

  // ---- building ---------------------------------------------------------------

  void build(const rules::Run& run, bool landed) {
    // The caller must have checked that run.blastRound is set. Cells are numbered down each reel:
    // with 3 rows, cell 4 is reel 1, row 1, counting from 0.
    rows = run.rows;
    reels = run.reels;
    const rules::BlastRound& r = *run.blastRound;
    board->removeChildren();
    cells.assign(static_cast<std::size_t>(count()), Cell{});
    // Taken from the run alone, so the same run shows the same boulders and hops again. The
    // unsigned product simply wraps.
    const std::uint32_t seed = static_cast<std::uint32_t>(run.seed) ^ static_cast<std::uint32_t>(run.origin) ^
                               static_cast<std::uint32_t>(run.spins * 2654435761u);
    for (int c = 0; c < count(); ++c) {
      Cell& cell = cells[static_cast<std::size_t>(c)];
      const auto& copy = r.grid[static_cast<std::size_t>(c)];
      cell.root = board->make<render::Node>();
      cell.socket = cell.root->make<render::Graphics>();
      // An empty grid cell gives an empty kind, and so a socket with no picture in it.
      const std::string kind = copy ? copy->kind : std::string();
      cell.ten = kind == kTen;
      cell.reward = cell.root->make<render::Sprite>(kind.empty() ? nullptr : hooks.picture(hooks.symbolPicture(kind)));
      cell.reward->anchorX = cell.reward->anchorY = 0.5f;
      cell.reward->visible = !kind.empty();
      cell.boulder = cell.root->make<render::Sprite>(hooks.picture("ui-boulder-1"));
      cell.boulder->anchorX = cell.boulder->anchorY = 0.5f;
      cell.fx = cell.root->make<render::Graphics>();
      cell.look = boulderLook(seed ^ static_cast<std::uint32_t>((copy ? copy->uid : 0) * 40503u + c * 977u));
      // Reel 2 starts to fall at 0.16 s and is down by 0.51 s, before the dynamite comes at 0.8 s.
      // Minus ten puts the fall long past, so a board picked up from a save stands still from its
      // first frame.
      cell.dropAt = landed ? -10 : (c / rows) * 0.08;
    }
    buildBadges(run, r.grid);
    hops = std::make_unique<DynamiteHops>(seed ^ 0x9e3779b9u, count());
    root->visible = true;
    clock = stepAt = 0;
    locked.reset();
    nextBurst = nextCount = 0;
    nextAct = 0;
    charged = held = countLit = chainLit = banked = false;
    bits->clear();
    flights->clear();
  }

  // Each reward's badges, standing over its cell once the boulder is gone,
  // with a bloom's arrows towards the cells it would grow.
  void buildBadges(const rules::Run& run, const rules::Grid& grid) {
    if (!hooks.badges) return;
    const BoardBadges board = hooks.badges(run, grid);
    // There may be fewer badge cells than grid cells; those left over go without.
    for (int c = 0; c < count() && c < static_cast<int>(board.cells.size()); ++c) {
      Cell& cell = cells[static_cast<std::size_t>(c)];
      cell.shownBadges = board.cells[static_cast<std::size_t>(c)];
      std::shared_ptr<render::Graphics> arrows;
      for (const auto& [from, to] : board.arrows) {
        if (from != c) continue;
        // Made only when there is something to put in it, so a null node means no badges to
        // layout() and state().
        if (!cell.badges) cell.badges = cell.root->make<render::Node>();
        if (!arrows) arrows = cell.badges->make<render::Graphics>();
        // The direction is in reels and rows: with 3 rows, from 4 to 7 is (1, 0), one reel along
        // in the same row.
        bloomArrow(*arrows, 0, 0, to / rows - from / rows, to % rows - from % rows, 1);
      }
      if (cell.shownBadges.badges.empty()) continue;
      if (!cell.badges) cell.badges = cell.root->make<render::Node>();
      badgeRow(*cell.badges, cell.shownBadges);
    }
  }

  // seenEvents has to be emptied here, or the next blast's start would be taken for one already
  // played.
  void clear() {
    root->visible = false;
    board->removeChildren();
    cells.clear();
    bits->clear();
    flights->clear();
    frameShape->clear();
    over->clear();
    stick->visible = false;
    stage = Stage::idle;
    pending.clear();
    seenEvents.clear();
    locked.reset();
  }

  void sync(const rules::Run& run, const rules::UiState& ui) {
    const bool was = inPlay;
    // Either one keeps the show up, so it can outlast the phase while the bonus mode is still set.
    inPlay = run.phase == "buffalo-blast" || ui.bonusMode == std::optional<std::string>("buffalo-blast");
    if (!inPlay) {
      if (was || stage != Stage::idle) clear();
      seenRun = &run;
      return;
    }
    if (&run == seenRun) return;
    seenRun = &run;
    for (const Json& e : run.events) {
      const std::string type = e.value("type", "");
      if (type != "blast-start" && type != "blast-choice" && type != "blast-end") continue;
      // insert reports a type already seen, so a new run object that still carries the old events
      // does not replay them.
      if (!seenEvents.insert(type).second) continue;
      // The board is built at once, ready for the next layout, while the event itself waits in the
      // queue for frame.
      if (type == "blast-start" && run.blastRound) build(run, false);
      pending.push_back(e);
    }
    // A blast on the run that never showed its start: a saved game picked up.
    if (stage == Stage::idle && pending.empty() && run.phase == "buffalo-blast" && run.blastRound &&
        !run.blastRound->chosen && !seenEvents.count("blast-start")) {
      // Marked as seen so that a start event turning up later does not rebuild the board.
      seenEvents.insert("blast-start");
      build(run, true);
      // The dynamite comes on the next frame: the stores are not written while they tell.
      stage = Stage::arrival;
      // build has just set the clock to 0, so now() starts at 0.8 and the arrival is over on the
      // first frame.
      stepAt = -timing().startDelay;
    }
  }

  // ---- the steps ---------------------------------------------------------------

  void nextEvent() {
    // Takes events until one has to wait. The arrival must end before a choice is taken, and a
    // choice must have played out (told) before blast-end is.
    while (!pending.empty()) {
      if (stage == Stage::arrival || ((stage == Stage::fuse || stage == Stage::counting) && !told)) return;
      // Copied before the pop, which destroys the queued one.
      Json e = pending.front();
      pending.pop_front();
      const std::string type = e.value("type", "");
      if (type == "blast-start") {
        setStage(Stage::arrival, "arrival");
        stepAt = clock;
      } else if (type == "blast-choice") {
        startChoice(e);
      } else if (type == "blast-end") {
        startEnd();
      }
    }
  }

  void startHops() {
    setStage(Stage::ready, "ready");
    stick->visible = true;
    hopFrom = hops->cell();
    // The starting cell is told to the store too, not only the cells hopped to later.
    fight().blastPick(hops->cell());
    nextHop = clock + hops->nextGap();
  }

  void hop() {
    // Read before hops->hop() moves on, as drawStick arcs from this cell to the new one.
    hopFrom = hops->cell();
    const int to = hops->hop();
    hopAt = clock;
    fight().blastPick(to);
    const bool ten = cells[static_cast<std::size_t>(to)].ten;
    // The pitch follows the cell, from 0.94 for cell 0 to 1.18 for cell 4, and then starts over.
    // The ten has a sound of its own at pitch 1.
    sound(ten ? "blast-hop-ten" : "blast-hop", ten ? 1 : 0.94 + (to % 5) * 0.06);
    nextHop = clock + hops->nextGap();
  }

  // Turns the event's round into a plan of times and restarts the step clock, since the plan
  // counts from the lock. Clearing told makes nextEvent hold blast-end back until the plan has run
  // out.
  void startChoice(const Json& e) {
    round = e.value("round", Json::object());
    const BlastShape shape = blastShape(round, reels);
    locked = shape.chosen;
    plan = blastPlan(shape);
    stepAt = clock;
    // Drops a hop still under way, so the stick stands on the locked cell at once.
    hopAt = -1;
    nextBurst = nextCount = 0;
    nextAct = 0;
    charged = held = countLit = banked = told = false;
    tallied = {};
    counting = {};
    setStage(Stage::fuse, "fuse");
    sound("blast-fuse");
  }

  void burst(const BlastBurst& b) {
    Cell& c = cells[static_cast<std::size_t>(b.cell)];
    // A cell blows once: a second burst on it is dropped whole, sound and shake included.
    if (c.openAt >= 0) return;
    c.openAt = clock;
    c.big = b.big;
    sound("blast-explosion", b.pitch);
    const auto p = hooks.cell(b.cell);
    // Calm mode drops the shake, the jolt and the sparks; the sounds and the pulse stay.
    if (!calm()) {
      if (hooks.shake) hooks.shake(b.big ? 0.9 : 0.25);
      if (hooks.jolt) hooks.jolt(b.big ? 1.2 : 0.3);
      if (p) bits->burst(p->x, p->y, b.big ? 42 : 16, b.big ? 520 : 300, colour("--art-orange"), b.big ? 5 : 3, b.big ? 0.75 : 0.5);
    }
    if (b.big && hooks.pulse) hooks.pulse(0.9);
    if (b.big) {
      sound("strongbox-burst");
      stick->visible = false;
    }
  }

  // Plays what is due on the choice's clock.
  void stepChoice() {
    // Time since the lock. After a long frame every burst already due is played in one call; the
    // loop stops at the first that is not, so it needs the plan's bursts in order of time.
    const double t = now();
    while (nextBurst < plan.bursts.size() && t >= plan.bursts[nextBurst].at) burst(plan.bursts[nextBurst++]);
    if (!charged && t >= plan.chargeAt) {
      charged = true;
      sound("blast-charge");
    }
    if (!held && t >= plan.tensionHoldAt) {
      held = true;
      sound("strongbox-hold");
    }
    // With every group banked only the plan's end is left, and frame watches for that.
    if (nextCount >= plan.counts.size()) return;
    const BlastCount& c = plan.counts[nextCount];
    // A chain's fuse catches at its source before its path lights, so it needs a flag apart from
    // countLit.
    if (c.what == "chain" && !chainLit && t >= c.fuseAt) {
      chainLit = true;
      sound("blast-fuse");
      const Json& link = round["chain"][static_cast<std::size_t>(c.chain)];
      if (const auto p = hooks.cell(link.value("from", 0))) {
        if (hooks.floatText) hooks.floatText("FUSE CHAIN!", p->x, p->y - 30, colour("--gold"), 18);
        if (!calm()) bits->burst(p->x, p->y, 18, 260, colour("--gold"), 3, 0.6);
      }
    }
    if (!countLit && t >= c.lightAt) {
      countLit = true;
      setStage(Stage::counting, c.what == "row" ? "row" : c.what == "column" ? "column" : "chain");
      for (int cell : groupCells(c)) cells[static_cast<std::size_t>(cell)].litAt = clock;
    }
    const Json acts = actsOf(c);
    // Acts come 0.32 s apart, so the third is due 0.64 s after the first. A late frame plays all
    // that are due.
    while (nextAct < c.acts && t >= c.firstActAt + nextAct * timing().actStep) {
      const Json& a = acts[static_cast<std::size_t>(nextAct)];
      if (const auto p = hooks.cell(a.value("slot", 0))) {
        const Json amounts = a.value("amounts", Json::object());
        const std::string text = amountsText(amounts);
        if (!text.empty() && hooks.floatText) hooks.floatText(text, p->x, p->y, colour("--gold"), 16);
        fly(*p, amounts);
      }
      counting = plus(counting, amountsOf(a.value("amounts", Json::object())));
      tell();
      // Each act sounds a semitone above the one before: the first at pitch 1, a thirteenth at 2,
      // an octave up.
      sound("blast-count", std::pow(2.0, nextAct / 12.0));
      ++nextAct;
    }
    if (!banked && t >= c.bankedAt) {
      banked = true;
      const std::string words = c.what == "row" ? "ROW BANKED" : c.what == "column" ? "REEL BANKED" : "CHAIN BANKED";
      if (hooks.floatText) {
        const render::Point at = bannerStart();
        hooks.floatText(words, at.x, at.y, colour("--gold"), 18);
      }
      sound("blast-count", 1.5);
      // The banked group's own sum stands in for its acts' (the rules round it as a whole).
      tallied = plus(tallied, amountsOf(c.what == "row"      ? round.value("row", Json::object())
                                    : c.what == "column" ? round.value("column", Json::object())
                                                         : round["chain"][static_cast<std::size_t>(c.chain)].value("amounts", Json::object())));
      // Emptied in the same step as the banked sum goes in, or the tally would show the group
      // twice.
      counting = {};
      tell();
    }
    // The next group takes over 0.7 s after the bank. The tiny allowance keeps a rounding error in
    // the added times from costing another frame.
    if (banked && t >= c.bankedAt + timing().bankGap - 1e-9) {
      ++nextCount;
      nextAct = 0;
      countLit = chainLit = banked = false;
    }
  }

  static rules::Amounts amountsOf(const Json& a) {
    return {a.value("shoot", 0), a.value("guard", 0), a.value("pays", 0)};
  }

  // The HUD's tally grows as the acts are counted.
  void tell() const {
    // Sent as totals so far, the banked groups plus the running one, and not as increases.
    const rules::Amounts n = plus(tallied, counting);
    fight().showBonusProgress(Json{{"attack", n.shoot}, {"block", n.guard}, {"coins", n.pays}});
  }

  // Where a banked group's words start: they rise onto the cabinet's top rim,
  // which keeps them clear of the HUD over a phone's cabinet and whole on a
  // laptop, whose cabinet stands at the top of the screen.
  render::Point bannerStart() const {
    constexpr float kHalf = 14, kRise = 34;  // an 18 px banner's half height; how far it floats up
    const render::Rect v = hooks.visible();
    const auto r = hooks.reels ? hooks.reels() : std::nullopt;
    // Without the reels' place the words start in the middle, a third of the way down.
    if (!r) return {v.x + v.width / 2, v.y + v.height / 3};
    const float rim = 15 * hooks.cellSize() / 106;  // the cabinet's padding round the reels
    // Half a rim above the reels, but at least 4 px clear of the top of the view. With a cell size
    // of 106 and reels at y 200 in a view from 0, the rest is 192.5 and the start 226.5.
    const float rest = std::max(r->y - rim / 2, v.y + 4 + kHalf);
    return {r->x + r->width / 2, rest + kRise};
  }

  // A shot streaks to the outlaw's health bar and coins spray to the ledger's
  // coin figure; the guard stays where it is counted.
  void fly(render::Point from, const Json& amounts) {
    // With no mark hook, or no mark of that name, there is no target and nothing is sent.
    const auto centre = [this](const char* name) -> std::optional<render::Point> {
      const auto r = hooks.mark ? hooks.mark(name) : std::nullopt;
      if (!r) return std::nullopt;
      return render::Point{r->x + r->width / 2, r->y + r->height / 2};
    };
    if (amounts.value("shoot", 0) > 0)
      if (const auto hp = centre("hp")) flights->tracer(from, *hp);
    // The coins grow with the pay up to ten: a pay of 1 sends 3, 8 sends 5, and 28 or more sends
    // 10.
    if (const int pays = amounts.value("pays", 0); pays > 0)
      if (const auto coins = centre("ledger-coins")) flights->coins(from, *coins, std::min(10, 3 + pays / 4));
  }

  std::vector<int> groupCells(const BlastCount& c) const {
    std::vector<int> out;
    const int chosen = locked.value_or(0);
    if (c.what == "chain") {
      for (const Json& p : round["chain"][static_cast<std::size_t>(c.chain)].value("path", Json::array())) out.push_back(p.get<int>());
      return out;
    }
    // With 3 rows and cell 4 chosen, the row is 1, 4, 7 and the reel 3, 4, 5; the chosen cell is
    // in both.
    for (int cell = 0; cell < count(); ++cell)
      if (c.what == "row" ? cell % rows == chosen % rows : cell / rows == chosen / rows) out.push_back(cell);
    return out;
  }

  Json actsOf(const BlastCount& c) const {
    if (c.what == "row") return round.value("rowActs", Json::array());
    if (c.what == "column") return round.value("columnActs", Json::array());
    return round["chain"][static_cast<std::size_t>(c.chain)].value("acts", Json::array());
  }

  // Opens what the blast left shut, a row at a time: row 2 begins to fade 0.20 s after the end
  // starts. Cells already open keep their time and their full strength.
  void startEnd() {
    stepAt = clock;
    setStage(Stage::finale, "finale");
    for (int c = 0; c < count(); ++c) {
      Cell& cell = cells[static_cast<std::size_t>(c)];
      if (cell.openAt >= 0) continue;
      cell.openAt = clock + timing().endDelay + (c % rows) * timing().endRowGap;
      cell.faded = true;
    }
    stick->visible = false;
  }

  // ---- drawing ------------------------------------------------------------------

  void layout() {
    // Sizes and places are asked for again on every frame, so the board follows a change of
    // layout. A cell with no place is skipped and stays as it was.
    const float side = hooks.cellSize();
    const double t = clock;
    const bool calmNow = calm();
    for (int c = 0; c < count(); ++c) {
      Cell& cell = cells[static_cast<std::size_t>(c)];
      const auto p = hooks.cell(c);
      if (!p) continue;
      cell.root->x = p->x;
      cell.root->y = p->y;
      cell.socket->clear();
      show::drawSocket(*cell.socket, side);
      // The reward under the boulder shows once the boulder is gone.
      const float rs = side * 0.72f;
      cell.reward->setSize(rs, rs);
      const bool open = cell.openAt >= 0 && t >= cell.openAt;
      // What the blast did not reach shows faded at the end.
      cell.reward->alpha = open ? (cell.faded ? 0.5f : 1.0f) : 0.0f;
      // The boulder drops in, then blows (or fades at the end).
      const double fall = show::clamp01((t - cell.dropAt) / 0.35);
      const float bs = side * 0.96f * cell.look.size;
      cell.boulder->setSize(bs, bs);
      // The flip must come after setSize. It negates scaleX on every frame, so it counts on the
      // scale having just been set afresh; otherwise the boulder would turn over each frame.
      if (cell.look.flip) cell.boulder->scaleX = -cell.boulder->scaleX;
      cell.boulder->rotation = cell.look.tilt;
      cell.boulder->tint = cell.look.shade;
      // Measured from the cell's root: the boulder starts one cell above and settles at 0. Calm
      // mode keeps it in place and only fades it in.
      cell.boulder->y = calmNow ? 0 : static_cast<float>(-(1 - show::easeOut(fall)) * side);
      double a = fall;
      // A blown boulder goes at once, under the fire; a faded one takes 0.35 s.
      if (open) a = cell.faded ? 1 - show::clamp01((t - cell.openAt) / timing().endFade) : 0;
      cell.boulder->alpha = static_cast<float>(a);
      cell.boulder->visible = a > 0;
      drawCellFx(cell, c, side, t, open);
      // The badges come as the blast's fire dies down, faded with what the blast did not reach.
      if (cell.badges) {
        // Over a blown cell the badges wait 0.25 s and take another 0.25 s to come; over a faded
        // one they start at once.
        const double in = open ? show::clamp01((t - cell.openAt - (cell.faded ? 0 : 0.25)) / 0.25) : 0;
        cell.badges->alpha = static_cast<float>(in * (cell.faded ? 0.5 : 1));
        cell.badges->visible = in > 0;
        // The badges are laid out for a cell of 106 and scaled to this one.
        cell.badges->scaleX = cell.badges->scaleY = side / 106;
      }
    }
    drawFrame(side);
    drawStick(side, t);
  }

  void drawCellFx(Cell& cell, int c, float side, double t, bool open) {
    cell.fx->clear();
    // The blast: an orange disc grows and fades.
    if (open && !cell.faded) {
      const double span = cell.big ? 0.75 : 0.5;
      // Never negative, since open means the clock has reached openAt.
      const double u = (t - cell.openAt) / span;
      if (u < 1) {
        const float scale = cell.big ? 1.7f : 1.0f;
        const float r = side * scale * static_cast<float>(0.12 + 0.6 * show::easeOut(u));
        cell.fx->circle(0, 0, r).fill(colour("--art-orange"), static_cast<float>(0.85 * (1 - u)));
        cell.fx->circle(0, 0, r * 0.55f).fill(0xfff2b0, static_cast<float>(0.9 * (1 - u)));
      }
    }
    // A counted group lights.
    if (cell.litAt >= 0) {
      const double u = show::clamp01((t - cell.litAt) / timing().light);
      const float s = side - 6;
      cell.fx->roundRect(-s / 2, -s / 2, s, s, 10).stroke({3, colour("--gold"), static_cast<float>(u)});
    }
    // The uncovered x10 glows with a small star circling in it.
    if (open && cell.ten) {
      const float a = static_cast<float>(t * 3);
      cell.fx->circle(0, 0, side * 0.44f).fill(colour("--gold"), 0.22f);
      star(*cell.fx, std::cos(a) * side * 0.3f, std::sin(a) * side * 0.3f, 6, 1);
    }
    // While the dynamite waits, the hidden x10 gives itself away now and then.
    if (!open && cell.ten && stage == Stage::ready) {
      // Cell 0 would start its star at 0, 1.6 and 3.2 s, cell 2 at 0.86 and 2.46 s. The sine takes
      // it from nothing to full size and back.
      const double phase = std::fmod(t + kTellStep * c, kTellS);
      if (phase < kTellOn) {
        const double u = phase / kTellOn;
        star(*cell.fx, side * 0.22f, -side * 0.22f, side * 0.16f * static_cast<float>(std::sin(u * M_PI)),
             static_cast<float>(kTellAlpha * std::sin(u * M_PI)));
      }
    }
  }

  static void star(render::Graphics& g, float x, float y, float r, float alpha) {
    // Too small to see, as at both ends of the tell.
    if (r <= 0.2f) return;
    const float k = r * 0.22f;
    g.poly({x, y - r, x + k, y - k, x + r, y, x + k, y + k, x, y + r, x - k, y + k, x - r, y, x - k, y - k})
        .fill(0xfff6c8, alpha);
  }

  // The row and reel under the dynamite, framed in gold.
  void drawFrame(float side) {
    frameShape->clear();
    // Once the counting starts, the lit cells' own borders take over.
    if (stage != Stage::ready && stage != Stage::fuse) return;
    const int at = locked.value_or(hops ? hops->cell() : 0);
    for (int c = 0; c < count(); ++c) {
      if (c % rows != at % rows && c / rows != at / rows) continue;
      const auto p = hooks.cell(c);
      if (!p) continue;
      const float s = side - 4;
      frameShape->roundRect(p->x - s / 2, p->y - s / 2, s, s, 10).fill(colour("--gold"), 0.13f);
      frameShape->roundRect(p->x - s / 2, p->y - s / 2, s, s, 10).stroke({c == at ? 3.0f : 2.0f, colour("--gold"), 1});
    }
  }

  // The stick: it arcs from cell to cell, and trembles and swells as the fuse runs down.
  void drawStick(float side, double t) {
    over->clear();
    if (!stick->visible) return;
    // hops is set by now: only startHops shows the stick, and that comes after a build.
    const int at = locked.value_or(hops->cell());
    const auto to = hooks.cell(at);
    if (!to) return;
    float x = to->x, y = to->y, tilt = 0;
    // Halfway through a hop the stick is 0.14 of a cell above the straight line, tilted according
    // to its direction. Calm mode puts it straight on the new cell.
    if (hopAt >= 0 && t - hopAt < 0.2 && !calm()) {
      const auto from = hooks.cell(hopFrom);
      const float u = static_cast<float>((t - hopAt) / 0.2);
      if (from) {
        x = from->x + (to->x - from->x) * u;
        y = from->y + (to->y - from->y) * u - side * 0.14f * std::sin(u * show::kPi);
        tilt = 0.15f * std::sin(u * show::kPi) * (to->x >= from->x ? 1.0f : -1.0f);
      }
    }
    float swell = 1;
    // From the charge to the final blast the stick swells from 1 to 1.15 times its size and
    // shakes.
    if (locked && stage == Stage::fuse && now() >= plan.chargeAt && !calm()) {
      const double u = show::clamp01((now() - plan.chargeAt) / (plan.finalAt - plan.chargeAt));
      swell = static_cast<float>(1 + 0.15 * u);
      tilt = static_cast<float>(0.025 * std::sin(t * 60));
    }
    const float s = side * 0.62f * swell;
    stick->setSize(s, s);
    stick->x = x;
    stick->y = y;
    stick->rotation = tilt;
    // The fuse burns: a flickering spark at the top of the stick, lower as it runs down.
    double left = 1;
    // Runs from 1 at the lock to 0 at the final blast, and the floor of 0.01 rules out a division
    // by zero. The spark sinks with it, from 0.55 to 0.25 of the stick's size above its position.
    if (locked && stage == Stage::fuse) left = 1 - show::clamp01(now() / std::max(0.01, plan.finalAt));
    const float fx = x + s * 0.28f, fy = y - s * 0.55f + static_cast<float>((1 - left) * s * 0.3);
    const float flick = calm() ? 1.0f : static_cast<float>(0.8 + 0.2 * std::sin(t * 40));
    over->circle(fx, fy, 7 * flick).fill(colour("--art-orange"), 0.7f);
    over->circle(fx, fy, 3.5f * flick).fill(0xfff2b0, 1);
  }

  bool frame(double dt) {
    // Queued events keep an idle show going, or a start event would never be taken.
    if (stage == Stage::idle && pending.empty()) return false;
    clock += dt;
    nextEvent();
    if (stage == Stage::arrival && now() >= timing().startDelay) {
      startHops();
      // Takes a choice that came in during the arrival without waiting for another frame.
      nextEvent();
    }
    if (stage == Stage::ready && clock >= nextHop) hop();
    if ((stage == Stage::fuse || stage == Stage::counting) && !told) {
      stepChoice();
      if (now() >= plan.end) {
        // Set before the call, as nextEvent holds blast-end back without it. If that event is not
        // here yet, later frames ask again.
        told = true;  // the end comes next
        nextEvent();
      }
    }
    // The last 0.9 s of the end's length belong to the reveal.
    if (stage == Stage::finale && now() >= blastEndLength(rows) - timing().endHold) setStage(Stage::reveal, "reveal");
    layout();
    const bool flying = bits->step(dt);
    const bool tokens = flights->step(dt);
    // From the reveal on, only sparks and flights still in the air ask for more frames.
    return flying || tokens || stage != Stage::reveal;
  }
};

BlastShow::BlastShow(render::Node& layer, const BonusHooks& hooks) : impl_(std::make_unique<Impl>(layer, hooks)) {}
BlastShow::~BlastShow() = default;

// The reveal waits for the show to play each of its game's events.
double BlastShow::hold(const rules::Json& event) const { return bonusShowHold(event, impl_->reels).value_or(0); }

void BlastShow::sync(const rules::Run& run, const rules::UiState& ui) { impl_->sync(run, ui); }

bool BlastShow::frame(double dt) { return impl_->frame(dt); }

// True only until the lock: while the choice and the end play, the show still draws but no longer
// counts as showing.
bool BlastShow::showing() const {
  const Stage s = impl_->stage;
  return impl_->inPlay && (s == Stage::arrival || s == Stage::ready);
}

bool BlastShow::press(float, float) {
  Impl& m = *impl_;
  // Where the tap lands does not matter, as the pick is the cell last told to the store. Outside
  // ready the tap is not taken.
  if (m.stage != Stage::ready) return false;
  m.fight().blastConfirm();
  return true;
}

bool BlastShow::key(const platform::KeyEvent& e) {
  if (!decl::isConfirmKey(e)) return false;
  // Repeats are swallowed without a press, so a held key presses once; confirm keys count as taken
  // at every stage.
  if (!e.repeat) press(0, 0);
  return true;
}

// The blast has no prompt of its own: the big button says STOP.
std::optional<std::string> BlastShow::prompt() const { return std::nullopt; }

// Before the first build dynamite is -1, and locked is null while no choice is playing.
std::string BlastShow::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"stage\":" + platform::jsonString(stageName(m.stage));
  out += ",\"dynamite\":" + std::to_string(m.hops ? m.hops->cell() : -1);
  out += ",\"locked\":" + (m.locked ? std::to_string(*m.locked) : std::string("null"));
  out += ",\"tracers\":" + std::to_string(m.flights->tracersSent());
  out += ",\"coins\":" + std::to_string(m.flights->coinsSent());
  out += ",\"landed\":" + std::to_string(m.flights->landed());
  out += ",\"open\":[";
  bool first = true;
  for (std::size_t c = 0; c < m.cells.size(); ++c)
    if (m.cells[c].openAt >= 0 && m.clock >= m.cells[c].openAt) {
      out += (first ? "" : ",") + std::to_string(c);
      first = false;
    }
  // The badges standing on each cell now (none while its boulder is on it).
  out += "],\"badges\":[";
  // One list per cell, empty ones too, so that a list's index is its cell's number.
  for (std::size_t c = 0; c < m.cells.size(); ++c) {
    const Cell& cell = m.cells[c];
    out += c ? ",[" : "[";
    if (cell.badges && cell.badges->visible) {
      const std::vector<std::string> words = badgeWords(cell.shownBadges);
      for (std::size_t i = 0; i < words.size(); ++i) out += (i ? "," : "") + platform::jsonString(words[i]);
    }
    out += "]";
  }
  return out + "]}";
}

}  // namespace jamboree::view
