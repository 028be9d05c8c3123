/*
 * Plays the buffalo hunt on one clock, from events the rules have already settled. sync() queues
 * each hunt event once and builds the board on the start; frame() advances the clock, takes the
 * next event when the step before has run its time, fires the waiting cues and redraws the board
 * from the times stored in the heads. A tap or key goes through shoot(), which only asks the
 * rules; the card turns when the resulting event comes back through sync(). setStage(), load() and
 * unload() tell the stores where the hunt stands.
 */
#include "view/bonus/hunt_show.hpp"
#include "view/bonus/show_holds.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "view/bonus/hunt_plan.hpp"
#include "view/bonus/show_parts.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {

using rules::Json;
using show::colour;

namespace {

// A hunt runs herd, ready, then shot and ready in turn, and closes with ending and reveal. ready
// waits for the player, but is also passed through between the last shot and the end.
enum class Stage { idle, herd, ready, shot, ending, reveal };

const char* stageName(Stage s) {
  switch (s) {
    case Stage::idle: return "idle";
    case Stage::herd: return "herd";
    case Stage::ready: return "ready";
    case Stage::shot: return "shot";
    case Stage::ending: return "ending";
    case Stage::reveal: return "reveal";
  }
  return "idle";
}

// The semitone steps of the pentatonic scale the golden shots climb.
double pentatonic(int step) {
  // Step 1 is two semitones up, 2^(2/12) or about 1.12; step 4 and above stay at nine semitones,
  // about 1.68.
  static const int semis[] = {0, 2, 4, 7, 9};
  return std::pow(2.0, semis[std::clamp(step, 0, 4)] / 12.0);
}

std::string iconOf(const std::string& action) {
  if (action == "shoot") return "symbol-six-shooter";
  if (action == "guard") return "ui-shield";
  if (action == "pays") return "ui-coin";
  if (action == "golden") return "symbol-golden-buffalo";
  return "ui-bison-charge-head";
}

std::uint32_t cardColour(const std::string& action) {
  if (action == "shoot") return colour("--suit-cowboy");
  if (action == "guard") return colour("--shield");
  if (action == "spooked") return colour("--bad");
  return colour("--gold");
}

const char* unitOf(const std::string& action) {
  if (action == "shoot") return "ATTACK";
  if (action == "guard") return "BLOCK";
  return "COINS";
}

// One head on the board with the card under it.
struct Head {
  std::shared_ptr<render::Node> root, card;
  std::shared_ptr<render::Graphics> socket, glow, plaque;
  std::shared_ptr<render::Sprite> head, icon;
  std::shared_ptr<render::Text> value;
  // turned is set when the card is assigned, before it is visible, which closes the head to
  // further shots. The heads the end turns over have picked false and faded true, so state() can
  // tell them from the player's.
  bool picked = false, turned = false, faded = false;
  std::string action;
  int base = 0;           // the card's value before the multiplier, or a golden head's step
  double shown = 0, from = 0, to = 0;  // the number on the card, growing towards `to`
  // Times on the hunt's clock, -1 when unset. hitAt is set only by a shot played here, so layout()
  // flashes those heads and merely fades the ones turned by the end or by a resumed game.
  double turnedAt = -1, growAt = -1, hitAt = -1;
};

}  // namespace

struct HuntShow::Impl {
  BonusHooks hooks;
  std::shared_ptr<render::Node> root, board;
  std::shared_ptr<render::Graphics> ring, sparks;
  std::unique_ptr<show::Bits> bits;
  std::vector<Head> heads;
  Stage stage = Stage::idle;
  int rows = 3, reels = 3;
  rules::HuntRound round;
  bool inPlay = false;  // the run is in the hunt or its result is still up
  // Only compared by address, never read through, so it need not outlive the run it points at.
  const rules::Run* seenRun = nullptr;
  // Names of the events already queued, such as start, shot:7 and end. Run events can be met again
  // in a later sync, and without these keys a shot would play twice.
  std::set<std::string> seenEvents;
  std::deque<Json> pending;
  double clock = 0;      // since the herd started
  double stepAt = 0;     // when the current step (shot, end) began, on `clock`
  double stepLength = 0;
  bool loaded = false, over = false;
  double sinceShot = 1e9;
  int multiplier = 3, goodShots = 0, goldenShots = 0;
  int focus = -1;            // the head the keys aim at, once a key was used
  Json shot;                 // the shot being shown
  Json ending;               // the hunt's end
  struct Spark {
    int from, to;
    double at;
  };
  std::vector<Spark> flights;
  // What a shot or the end still has to say, and when (on `clock`).
  struct Cue {
    float x = 0, y = 0;
    double at = -1;
  };
  Cue fountainAt, flyAt, missAt;
  double spookAt = -1;
  struct Banner {
    std::string text;
    std::uint32_t colour = 0;
    double at = -1;
  };
  Banner endBanner;

  Impl(render::Node& layer, const BonusHooks& h) : hooks(h) {
    root = layer.make<render::Node>();
    root->visible = false;
    board = root->make<render::Node>();
    ring = root->make<render::Graphics>();
    sparks = root->make<render::Graphics>();
    bits = std::make_unique<show::Bits>(*root);
  }

  bool calm() const { return hooks.calm && hooks.calm(); }
  void sound(const std::string& id, double pitch = 1, double delay = 0) const {
    if (hooks.sound) hooks.sound(id, pitch, delay);
  }
  rules::FightActions& fight() const { return hooks.fight(); }
  // Cells are numbered down a reel, then on to the next: with 3 rows, cell 7 is reel 2, row 1,
  // both counted from 0.
  int cells() const { return rows * reels; }
  double now() const { return clock - stepAt; }

  // ---- building and clearing ------------------------------------------------

  void build(const rules::Run& run) {
    rows = run.rows;
    reels = run.reels;
    round = *run.huntRound;
    multiplier = round.x0.value_or(rows);
    board->removeChildren();
    heads.assign(static_cast<std::size_t>(cells()), Head{});
    for (int c = 0; c < cells(); ++c) {
      Head& h = heads[static_cast<std::size_t>(c)];
      h.root = board->make<render::Node>();
      h.socket = h.root->make<render::Graphics>();
      h.glow = h.root->make<render::Graphics>();
      h.card = h.root->make<render::Node>();
      h.plaque = h.card->make<render::Graphics>();
      h.icon = h.card->make<render::Sprite>(nullptr);
      h.icon->anchorX = h.icon->anchorY = 0.5f;
      h.value = show::words(*h.card, "", 20, colour("--gold"));
      h.card->visible = false;
      h.head = h.root->make<render::Sprite>(hooks.picture("ui-bison-charge-head"));
      h.head->anchorX = h.head->anchorY = 0.5f;
    }
    root->visible = true;
    clock = 0;
    stepAt = 0;
    loaded = over = false;
    goodShots = goldenShots = 0;
    focus = -1;
    flights.clear();
    bits->clear();
    forgetCues();
  }

  void forgetCues() {
    fountainAt = flyAt = missAt = Cue{};
    spookAt = -1;
    endBanner = Banner{};
  }

  void clear() {
    root->visible = false;
    board->removeChildren();
    heads.clear();
    bits->clear();
    ring->clear();
    sparks->clear();
    stage = Stage::idle;
    pending.clear();
    // A later hunt uses the same keys again, so they must be forgotten here or its start and shots
    // would be dropped as repeats.
    seenEvents.clear();
    flights.clear();
    loaded = over = false;
    focus = -1;
    forgetCues();
  }

  // A saved hunt picked up again: the herd stands, the turned cards show, the gun is loaded.
  void resume(const rules::Run& run) {
    // Rebuilds the board as the saved round left it. The clock is set past the loading time, so
    // the next frame finds the herd in; the cards turn at -10, long before the clock, and show at
    // once without sound.
    build(run);
    clock = huntLoadedAt(rows) + 1;
    for (int c : round.picked) {
      const std::size_t i = static_cast<std::size_t>(c);
      if (i >= heads.size()) continue;
      const bool golden = round.golden[i] > 0;
      multiplier += golden ? round.golden[i] : 0;
      turn(c, golden ? "golden" : round.deck[i].value_or("spooked"), golden ? round.golden[i] : valueOf(round.deck[i].value_or("")), -10);
    }
    // Filled in after the loop because golden heads picked later still raise the multiplier: from
    // 3, a golden 2 makes 5, and a card worth 4 shows 20.
    for (auto& h : heads) h.shown = h.to = shownValue(h);
    // Marks what the save already holds, so its old events are not queued as new shots.
    for (int c : round.picked) seenEvents.insert("shot:" + std::to_string(c));
    seenEvents.insert("start");
    // The gun loads on the next frame: the stores are not written while they tell.
    stage = Stage::herd;
  }

  int valueOf(const std::string& action) const {
    if (action == "shoot") return round.values.shoot;
    if (action == "guard") return round.values.guard;
    if (action == "pays") return round.values.pays;
    return 0;
  }

  double shownValue(const Head& h) const {
    // Golden and spooked cards show their own figure; the rest are worth base times the current
    // multiplier, so this has to be asked again after the multiplier changes.
    if (h.action == "golden" || h.action == "spooked") return h.base;
    return static_cast<double>(h.base) * multiplier;
  }

  // ---- the stores -------------------------------------------------------------

  void setStage(Stage s) {
    // The stores know some stages by other names than state() does: herd is arrival and ending is
    // finale. Assigning stage directly, as resume(), clear() and finishShot() do, leaves the
    // stores untold.
    stage = s;
    if (s == Stage::ready) fight().setHuntStage("ready");
    else if (s == Stage::shot) fight().setHuntStage("shot");
    else if (s == Stage::ending) fight().setHuntStage("finale");
    else if (s == Stage::reveal) fight().setHuntStage("reveal");
    else if (s == Stage::herd) fight().setHuntStage("arrival");
  }

  void load() {
    loaded = true;
    fight().setHuntLoaded(true);
  }
  void unload() {
    loaded = false;
    fight().setHuntLoaded(false);
  }

  void sync(const rules::Run& run, const rules::UiState& ui) {
    const bool wasInPlay = inPlay;
    inPlay = run.phase == "buffalo-hunt" || ui.bonusMode == std::optional<std::string>("buffalo-hunt");
    if (!inPlay) {
      if (wasInPlay || stage != Stage::idle) clear();
      seenRun = &run;
      return;
    }
    if (&run == seenRun) return;
    seenRun = &run;
    for (const Json& e : run.events) {
      const std::string type = e.value("type", "");
      std::string key;
      if (type == "hunt-start") key = "start";
      else if (type == "hunt-shot") key = "shot:" + std::to_string(e.value("slot", -1));
      else if (type == "hunt-end") key = "end";
      else continue;
      if (!seenEvents.insert(key).second) continue;
      if (type == "hunt-start" && run.huntRound) build(run);
      pending.push_back(e);
    }
    // A hunt on the run that never showed its start: a saved game picked up.
    if (stage == Stage::idle && pending.empty() && run.phase == "buffalo-hunt" && run.huntRound && !seenEvents.count("start"))
      resume(run);
  }

  // ---- the steps ---------------------------------------------------------------

  // The next event, once the one before has played.
  void nextEvent() {
    // Plays events until one of them needs time. A shot, an ending or a herd still running in
    // holds the queue, and the start functions set those stages, so the loop pauses by itself.
    while (!pending.empty()) {
      if (stage == Stage::shot || stage == Stage::ending || (stage == Stage::herd && clock < huntLoadedAt(rows))) return;
      Json e = pending.front();
      pending.pop_front();
      const std::string type = e.value("type", "");
      if (type == "hunt-start") startHerd();
      else if (type == "hunt-shot") startShot(e);
      else if (type == "hunt-end") startEnd(e);
    }
  }

  void startHerd() {
    setStage(Stage::herd);
    unload();
    sound("hunt-running", 0.84, huntTiming().enter);
    sound("hunt-crash", 1, herdRowStart(0) + huntTiming().run);
    sound("shotgun-rack", 1, huntRackAt(rows));
  }

  static const HuntTiming& huntTiming() {
    static const HuntTiming t;
    return t;
  }

  void startShot(const Json& e) {
    shot = e;
    stepAt = clock;
    const int cell = e.value("slot", -1);
    const std::string action = e.value("action", "");
    const int value = e.value("value", 0);
    // Taken before shownValue() is called below, so the cards count with the multiplier this event
    // brings.
    multiplier = e.value("multiplier", multiplier);
    over = e.value("remaining", 0) <= 0;
    setStage(Stage::shot);
    unload();
    sinceShot = 0;
    sound("shotgun-fire");
    if (!calm() && hooks.shake) hooks.shake(0.35);
    if (auto p = hooks.cell(cell)) {
      if (hooks.floatText) hooks.floatText("SHOT FIRED", p->x, p->y - hooks.cellSize() * 0.55f, colour("--parchment"), 16);
      bits->burst(p->x, p->y, calm() ? 0 : 14, 260, colour("--gold"), 3.5f, 0.7);
    }
    const std::size_t i = static_cast<std::size_t>(cell);
    if (i >= heads.size()) return;
    heads[i].hitAt = clock;
    const int base = action == "golden" ? value : valueOf(action);
    turn(cell, action, base, clock + huntTiming().reveal);
    heads[i].from = heads[i].to = shownValue(heads[i]);
    // A golden head boosts every card already turned.
    if (action == "golden") {
      // Boosts run one after another: card k begins to grow 0.38 + 0.3 + 0.09k seconds after the
      // shot, and its spark leaves 0.3 s earlier to arrive just then. The third card, k = 2, grows
      // at 0.86 s. Each hit sounds two semitones above the one before.
      int k = 0;
      for (std::size_t c = 0; c < heads.size(); ++c) {
        Head& h = heads[c];
        if (c == i || !h.turned || h.action == "golden" || h.action == "spooked" || h.base <= 0) continue;
        const double at = clock + huntTiming().reveal + huntTiming().boost + k * huntTiming().boostGap;
        flights.push_back({cell, static_cast<int>(c), at - huntTiming().boost});
        // from takes the number on screen, so the count goes on from there without a jump; to uses
        // the new multiplier, say 4 × 5 = 20 after 4 × 3 = 12.
        h.from = h.shown;
        h.to = shownValue(h);
        h.growAt = at;
        sound("hunt-hit", std::pow(2.0, 2.0 * k / 12), at - clock);
        ++k;
      }
      stepLength = huntShotLength(true, k);
    } else {
      stepLength = huntShotLength(false, 0);
    }
    cardSounds(cell, action, value);
  }

  // A head's card turns over at `at` (on `clock`).
  void turn(int cell, const std::string& action, int base, double at) {
    // Fixes what the card is at once but shows it at `at`: drawCard() keeps it hidden until then.
    // A time in the past shows it straight away. cell must be a valid index.
    Head& h = heads[static_cast<std::size_t>(cell)];
    h.picked = h.turned = true;
    h.action = action;
    h.base = base;
    h.turnedAt = at;
    h.icon->texture = hooks.picture(iconOf(action));
  }

  void cardSounds(int cell, const std::string& action, int value) {
    // Sounds take a delay, but bursts, banners and floating words do not, so these are stored as
    // cues with a time on the clock.
    const double at = huntTiming().reveal;
    const auto p = hooks.cell(cell);
    const float side = hooks.cellSize();
    if (action == "golden") {
      ++goldenShots;
      sound("bonus-mult", pentatonic(std::min(goldenShots, 4)), at);
      if (p && !calm()) fountainAt = {p->x, p->y, clock + at};
    } else if (action == "spooked") {
      sound("bonus-tease", 0.8, at);
      sound("bonus-empty", 1, at + 0.2);
      spookAt = clock + at;
    } else if (value > 0) {
      // Good shots climb two semitones each: the first plays at pitch 1, the fourth at 2^(6/12),
      // about 1.41.
      sound("hunt-hit", std::pow(2.0, 2.0 * goodShots / 12), at);
      ++goodShots;
      if (p) flyAt = {p->x, p->y - side * 0.2f, clock + huntTiming().fly};
    } else {
      sound("bonus-empty", 1, at);
      if (p && hooks.floatText) missAt = {p->x, p->y, clock + at};
    }
  }


  // Cues that wait for their moment in the shot.
  void cues() {
    // A cue is due once the clock has reached its time, and setting it back to -1 makes it play
    // once, even if a long frame skipped past it.
    if (fountainAt.at >= 0 && clock >= fountainAt.at) {
      bits->burst(fountainAt.x, fountainAt.y, 26, 420, colour("--gold"), 4, 1.1, true);
      fountainAt.at = -1;
    }
    if (spookAt >= 0 && clock >= spookAt) {
      spookAt = -1;
      if (hooks.banner) hooks.banner("SPOOKED!", colour("--bad"), 1.2);
      if (!calm() && hooks.shake) hooks.shake(1);
    }
    if (missAt.at >= 0 && clock >= missAt.at) {
      missAt.at = -1;
      if (hooks.floatText) hooks.floatText("MISSED", missAt.x, missAt.y - 20, colour("--parchment"), 18);
    }
    if (flyAt.at >= 0 && clock >= flyAt.at) {
      flyAt.at = -1;
      const std::string action = shot.value("action", "");
      // Uses to, the final number, already multiplied; huntCardText() therefore gets a multiplier
      // of 1.
      const int n = static_cast<int>(std::lround(heads[static_cast<std::size_t>(shot.value("slot", 0))].to));
      if (hooks.floatText)
        hooks.floatText("+" + huntCardText(action, n, 1) + " " + unitOf(action), flyAt.x, flyAt.y - 30, cardColour(action), 18);
      // The words rise 0.56 s into the shot and the bank is at 1.16 s, so the coin sounds 0.6 s
      // from now, the moment tallyAt() gives for the tally.
      if (action == "pays") sound("coin-in", 1, huntTiming().bank - huntTiming().fly);
    }
  }

  void finishShot() {
    // With the hunt over or an event waiting, ready is only a stop on the way: the gun stays
    // unloaded, so prompt() is silent, and the stores are not told.
    if (over || !pending.empty()) {
      // The hunt is over: the end comes next.
      stage = Stage::ready;
      return;
    }
    setStage(Stage::ready);
    sound("shotgun-rack", 1.08);
    load();
  }

  void startEnd(const Json& e) {
    ending = e;
    stepAt = clock;
    unload();
    setStage(Stage::ending);
    multiplier = e.value("multiplier", multiplier);
    const Json deck = e.value("deck", Json::array());
    const Json golden = e.value("golden", Json::array());
    const Json values = e.value("values", Json::object());
    for (int c = 0; c < cells() && c < static_cast<int>(deck.size()); ++c) {
      Head& h = heads[static_cast<std::size_t>(c)];
      if (h.picked) continue;
      const int g = c < static_cast<int>(golden.size()) ? golden[static_cast<std::size_t>(c)].get<int>() : 0;
      const std::string action = g > 0 ? "golden" : deck[static_cast<std::size_t>(c)].is_string() ? deck[static_cast<std::size_t>(c)].get<std::string>() : "spooked";
      const int row = c % rows;
      // Row 2 turns 0.15 + 2 × 0.04 = 0.23 s into the end. turn() marks the head as picked, so
      // that is undone right after.
      turn(c, action, g > 0 ? g : values.value(action, 0), clock + huntTiming().endDelay + row * huntTiming().endRowGap);
      h.picked = false;
      h.faded = true;
      h.shown = h.from = h.to = shownValue(h);
    }
    stepLength = huntEndLength(rows);
    // The moment the last row has faded in: 0.15 + 2 × 0.04 + 0.3 = 0.53 s with three rows. Banner
    // and sound wait for it; without a spook, a multiplier of 1 or less gets neither.
    const double afterTurn = huntTiming().endDelay + (rows - 1) * huntTiming().endRowGap + huntTiming().endFade;
    if (e.value("spooked", false)) {
      endBanner = {"SPOOKED! ALL LOST", colour("--bad"), clock + afterTurn};
      sound("bonus-complete", 1, afterTurn);
    } else if (multiplier > 1) {
      endBanner = {"BONUS \u00d7" + std::to_string(multiplier) + "!", colour("--gold"), clock + afterTurn};
      sound("bonus-mult", 1, afterTurn);
    }
  }


  // ---- drawing ------------------------------------------------------------------

  void layout() {
    // Recomputes the board from the clock and the times in the heads, so a long frame needs no
    // catching up. A cell the hook gives no place for is skipped.
    const float side = hooks.cellSize();
    const double t = clock;
    const bool calmNow = calm();
    for (int c = 0; c < cells(); ++c) {
      Head& h = heads[static_cast<std::size_t>(c)];
      const auto p = hooks.cell(c);
      if (!p) continue;
      const int row = c % rows;
      const double since = t - herdRowStart(row);
      const float dir = row % 2 == 0 ? 1.0f : -1.0f;  // rows run in from alternate sides
      const double lag = calmNow ? 0 : herdLag(since);
      const bool entering = since < huntTiming().run;
      h.root->x = p->x;
      h.root->y = p->y;
      // The socket hides the machine's own symbol; it is there from the start.
      h.socket->clear();
      show::drawSocket(*h.socket, side);
      h.socket->alpha = static_cast<float>(show::clamp01(t / 0.3));
      // The head runs in, bobbing, then stands.
      const float size = side * 0.78f;
      h.head->setSize(size, size);
      // Even rows have dir 1 and start left of their cells, odd rows on the right; lag is in
      // cells, so it is scaled by the cell's side.
      h.head->x = static_cast<float>(-dir * lag * side);
      const float bob = entering && !calmNow ? static_cast<float>(std::abs(std::sin(t * 16 + c)) * -5) : 0;
      h.head->y = bob;
      h.head->scaleX = std::abs(h.head->scaleX) * (entering ? dir : 1);
      h.head->visible = since > 0 || calmNow;
      h.head->tint = 0xc79a6a;
      h.head->alpha = 1;
      h.head->rotation = 0;
      // The golden heads glint while the herd teases.
      h.glow->clear();
      const bool teasing = since >= huntTiming().run && since < huntTiming().run + huntTiming().tease;
      const std::size_t i = static_cast<std::size_t>(c);
      if (teasing && i < round.golden.size() && round.golden[i] > 0) {
        const double u = (since - huntTiming().run) / huntTiming().tease;
        h.glow->circle(0, 0, side * 0.42f).fill(colour("--gold"), static_cast<float>(0.35 * std::sin(u * M_PI)));
      }
      if (teasing && !calmNow) h.head->rotation = static_cast<float>(0.06 * std::sin((since - huntTiming().run) * 18 + c));
      // A shot head flashes and is gone.
      if (h.turned && h.hitAt >= 0) {
        const double u = (t - h.hitAt) / huntTiming().hit;
        h.head->tint = u < 0.5 ? 0xffffff : 0xc79a6a;
        h.head->alpha = static_cast<float>(1 - show::clamp01(u));
        const float grow = 1 + 0.3f * static_cast<float>(show::clamp01(u));
        h.head->setSize(size * grow, size * grow);
      } else if (h.turned && t >= h.turnedAt) {
        h.head->alpha = static_cast<float>(1 - show::clamp01((t - h.turnedAt) / huntTiming().endFade));
      }
      drawCard(h, side, t);
    }
    drawFocus(side);
    drawSparks(t);
  }

  void drawCard(Head& h, float side, double t) {
    h.card->visible = h.turned && t >= h.turnedAt;
    if (!h.card->visible) return;
    const double u = (t - h.turnedAt) / 0.18;
    // A half sine of up to 0.12 on top of the growth makes the card swell past its size and
    // settle; calm mode shows it at full size at once.
    const float pop = calm() ? 1.0f : static_cast<float>(0.6 + 0.4 * show::easeOut(u) + 0.12 * std::sin(show::clamp01(u) * M_PI));
    h.card->scaleX = h.card->scaleY = pop;
    h.card->alpha = h.faded ? 0.45f * static_cast<float>(show::clamp01((t - h.turnedAt) / huntTiming().endFade)) : 1.0f;
    // Three cases: while growAt lies ahead shown stays at the old number, then it eases to the new
    // one over 0.4 s, and once growAt is cleared it is set to `to` exactly.
    if (h.growAt >= 0 && t >= h.growAt) {
      h.shown = h.from + (h.to - h.from) * show::easeOut((t - h.growAt) / huntTiming().grow);
      if (t >= h.growAt + huntTiming().grow) h.growAt = -1;
    } else if (h.growAt < 0) {
      h.shown = h.to;
    }
    const float s = side - 10;
    h.plaque->clear();
    h.plaque->roundRect(-s / 2, -s / 2, s, s, 10).fill(colour("--cabinet-low"), 0.95f);
    h.plaque->roundRect(-s / 2, -s / 2, s, s, 10).stroke({2.5f, cardColour(h.action), 1});
    h.icon->setSize(s * 0.5f, s * 0.5f);
    h.icon->y = -s * 0.14f;
    h.icon->tint = h.action == "spooked" ? 0xff8a7a : 0xffffff;
    const std::string text = h.action == "spooked" ? "SPOOKED!" : huntCardText(h.action, static_cast<int>(std::lround(h.action == "golden" ? h.base : h.shown)), 1);
    if (text != h.value->text()) h.value->setText(text);
    auto st = h.value->style();
    const float size = text.size() > 6 ? 12 : 17;
    if (st.fill != cardColour(h.action) || st.fontSize != size) {
      st.fill = cardColour(h.action);
      st.fontSize = size;
      h.value->setStyle(st);
    }
    h.value->y = s * 0.26f;
  }

  void drawFocus(float side) {
    ring->clear();
    if (focus < 0 || stage != Stage::ready || focus >= cells()) return;
    const auto p = hooks.cell(focus);
    if (!p) return;
    const float s = side - 2;
    ring->roundRect(p->x - s / 2, p->y - s / 2, s, s, 12).stroke({4, colour("--gold"), 1});
  }

  void drawSparks(double t) {
    sparks->clear();
    for (const Spark& f : flights) {
      // u runs from 0 to 1 over the 0.3 s before the target starts to grow; outside that a flight
      // draws nothing. The sine lifts the path 30 px at its middle.
      const double u = (t - f.at) / huntTiming().boost;
      if (u < 0 || u > 1) continue;
      const auto a = hooks.cell(f.from), b = hooks.cell(f.to);
      if (!a || !b) continue;
      const float e = static_cast<float>(show::easeInOut(u));
      const float x = a->x + (b->x - a->x) * e, y = a->y + (b->y - a->y) * e - 30 * std::sin(e * show::kPi);
      sparks->circle(x, y, 6).fill(colour("--gold"), 0.5f);
      sparks->circle(x, y, 3).fill(0xffffff, 1);
    }
  }

  bool frame(double dt) {
    if (stage == Stage::idle && pending.empty()) return false;
    // Order matters: the clock moves first, stages whose time is up are closed, and nextEvent() is
    // called again after that so a waiting event starts in the same frame. Drawing comes last and
    // shows the new state.
    clock += dt;
    sinceShot += dt;
    nextEvent();
    if (stage == Stage::herd && clock >= huntLoadedAt(rows)) {
      setStage(Stage::ready);
      load();
      nextEvent();
    }
    if (stage == Stage::shot && now() >= stepLength) {
      finishShot();
      nextEvent();
    }
    cues();
    if (endBanner.at >= 0 && clock >= endBanner.at) {
      if (hooks.banner) hooks.banner(endBanner.text, endBanner.colour, 1.4);
      endBanner.at = -1;
    }
    // reveal takes over when 0.9 s of the end's length are left; the stage then stays until sync()
    // clears the hunt.
    if (stage == Stage::ending && now() >= stepLength - huntTiming().endHold) setStage(Stage::reveal);
    layout();
    const bool flying = bits->step(dt);
    const bool still = stage == Stage::ready || stage == Stage::reveal;
    // Once a hunt is on, false needs ready or reveal, no flying bits and no boost flights in the
    // list.
    return flying || !still || !flights.empty();
  }

  bool shoot(int cell) {
    // A cell of -1 turns into a huge index here, so the size test below rejects it.
    const std::size_t i = static_cast<std::size_t>(cell);
    HuntGate g;
    g.ready = stage == Stage::ready;
    g.loaded = loaded;
    g.over = over;
    g.sinceShot = sinceShot;
    g.cellOpen = i < heads.size() && !heads[i].turned;
    if (!huntMayShoot(g)) return false;
    // Reset before the action, so that a second tap counts its gap from this one even if the event
    // is played only later.
    sinceShot = 0;
    fight().huntShotAction(cell);
    return true;
  }
};

HuntShow::HuntShow(render::Node& layer, const BonusHooks& hooks) : impl_(std::make_unique<Impl>(layer, hooks)) {}
HuntShow::~HuntShow() = default;

// The reveal waits for the show to play each of its game's events.
double HuntShow::hold(const rules::Json& event) const { return bonusShowHold(event, impl_->reels).value_or(0); }

// A shot's value is banked into the tally once it has flown to the ledger.
std::optional<double> HuntShow::tallyAt(const rules::Json& event) const {
  if (event.value("type", "") == "hunt-shot") return HuntTiming{}.bank;
  return std::nullopt;
}

void HuntShow::sync(const rules::Run& run, const rules::UiState& ui) { impl_->sync(run, ui); }

bool HuntShow::frame(double dt) { return impl_->frame(dt); }

bool HuntShow::showing() const {
  const Stage s = impl_->stage;
  return impl_->inPlay && (s == Stage::herd || s == Stage::ready || s == Stage::shot);
}

bool HuntShow::press(float x, float y) {
  Impl& m = *impl_;
  const int cell = m.hooks.cellAt ? m.hooks.cellAt(x, y) : -1;
  if (cell < 0) return false;
  m.focus = -1;
  return m.shoot(cell);
}

bool HuntShow::key(const platform::KeyEvent& e) {
  Impl& m = *impl_;
  // While the herd runs in, the keys wait with the gun.
  if (m.stage == Stage::herd) return decl::keyDirection(e).has_value() || decl::isConfirmKey(e);
  if (m.stage != Stage::ready && m.stage != Stage::shot) return false;
  if (auto dir = decl::keyDirection(e)) {
    // The arrows walk the herd: along a row, or up and down a reel.
    int c = m.focus < 0 ? 0 : m.focus;
    // The first arrow only puts the ring on cell 0. After that reels and rows wrap: with 3 rows
    // and 5 reels, left from cell 1 gives reel (0 + 5 - 1) % 5 = 4 and cell 4 × 3 + 1 = 13. Adding
    // the count first keeps the remainder from going negative.
    if (m.focus >= 0) {
      int row = c % m.rows, reel = c / m.rows;
      if (*dir == decl::Direction::left) reel = (reel + m.reels - 1) % m.reels;
      if (*dir == decl::Direction::right) reel = (reel + 1) % m.reels;
      if (*dir == decl::Direction::up) row = (row + m.rows - 1) % m.rows;
      if (*dir == decl::Direction::down) row = (row + 1) % m.rows;
      c = reel * m.rows + row;
    }
    m.focus = c;
    m.sound("tap");
    return true;
  }
  if (decl::isConfirmKey(e)) {
    // Repeats are claimed without firing, and the first confirm without a focus only shows where
    // the aim is, so the player sees the target before a shot.
    if (e.repeat) return true;
    if (m.focus < 0) {
      m.focus = 0;
      return true;
    }
    m.shoot(m.focus);
    return true;
  }
  return false;
}

std::optional<std::string> HuntShow::prompt() const {
  // Checking loaded as well keeps the words away after the last shot, when ready is passed through
  // with the gun empty.
  if (impl_->stage == Stage::ready && impl_->loaded) return std::string("TAP A BUFFALO");
  return std::nullopt;
}

std::optional<render::Rect> HuntShow::tapArea() const {
  // The big button below banks: the hunt takes only the taps on the reels.
  return impl_->hooks.reels ? impl_->hooks.reels() : std::nullopt;
}

std::string HuntShow::state() const {
  // Unturned heads come out as null, in cell order. text is what drawCard() last wrote, so it is
  // still empty for a card that is turned but not yet due.
  const Impl& m = *impl_;
  std::string out = "{\"stage\":" + platform::jsonString(stageName(m.stage));
  out += ",\"loaded\":" + std::string(m.loaded ? "true" : "false");
  out += ",\"multiplier\":" + std::to_string(m.multiplier);
  out += ",\"focus\":" + std::to_string(m.focus);
  out += ",\"cards\":[";
  for (std::size_t c = 0; c < m.heads.size(); ++c) {
    const Head& h = m.heads[c];
    if (c) out += ",";
    if (!h.turned) {
      out += "null";
      continue;
    }
    out += "{\"action\":" + platform::jsonString(h.action) + ",\"text\":" + platform::jsonString(h.value->text()) +
           ",\"picked\":" + (h.picked ? "true" : "false") + "}";
  }
  return out + "]}";
}

}  // namespace jamboree::view
