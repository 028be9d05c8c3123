/*
 * Plays the Big Sky bonus round over the machine: night falls, a suit is picked, towers of symbols
 * race, stop and fire, and the pay is totalled. The rules decide the outcome; sync copies their
 * round in, and a rise in its spin count becomes a Spin with a timetable of beats. frame opens the
 * show when it can, advances one clock, sounds the cues passed since the last frame and redraws
 * from that clock. Taps and confirm keys only ask for a spin through the fight hook; the result
 * comes back through sync.
 */
#include "view/bonus/sky_show.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "content/catalog.hpp"
#include "decl/engine/keys.hpp"
#include "platform/json_text.hpp"
#include "screens/hud/hud_screen.hpp"
#include "view/bonus/show_words.hpp"
#include "view/render/graphics.hpp"

namespace jamboree::view {

using show::clamp01;
using show::colour;
using show::hump;

namespace {

// The usual path is idle, intro, ready, asked, playing, back to ready while spins remain, then
// summary, ending and idle. A spin the sky asks for by itself goes from ready straight to playing,
// and asked falls back to ready after a second without a result.
enum class Stage { idle, intro, ready, asked, playing, summary, ending };

const char* stageName(Stage s) {
  switch (s) {
    case Stage::idle: return "idle";
    case Stage::intro: return "intro";
    case Stage::ready: return "ready";
    case Stage::asked: return "asked";
    case Stage::playing: return "playing";
    case Stage::summary: return "summary";
    case Stage::ending: return "ending";
  }
  return "idle";
}

constexpr const char* kSuits[] = {"cowboy", "desert", "gold"};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The suit's name as the player knows it ("MONEY" for gold) and its paint.
std::string suitName(const std::string& id) {
  const auto* suit = content::gameContent().suits.find(id);
  return upper(suit ? suit->name : id);
}

std::uint32_t suitPaint(const std::string& id) {
  const auto* suit = content::gameContent().suits.find(id);
  return suit ? colour(suit->paint) : colour("--gold");
}

bool isWild(const std::string& kind) {
  const auto* s = content::gameContent().symbols.find(kind);
  return s && s->wild();
}


// Blends each of the three amounts from a to b and rounds to whole numbers. u is clamped, so a
// time past the end holds at b: 10 to 30 at u 0.25 gives 15, and at u 1.4 gives 30.
rules::Amounts mix(const rules::Amounts& a, const rules::Amounts& b, double u) {
  auto lerp = [u](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * clamp01(u))); };
  return {lerp(a.shoot, b.shoot), lerp(a.guard, b.guard), lerp(a.pays, b.pays)};
}

// One spin as the show plays it.
struct Spin {
  std::string suit;
  std::vector<std::vector<std::string>> towers;  // the kinds, top to bottom ("" for an empty draw)
  std::vector<std::vector<int>> hitAt;           // per tower, per symbol: its place in the firing order, or -1
  int hits = 0, number = 1, mult = 1;
  rules::Amounts amounts, won;
  SkyBeats beats;
  std::vector<double> race;  // tower heights a second, per tower
};

// `at` is on the show's clock, `hold` is the seconds the word stays before a 0.3 s fade, and
// `size` is its font size in pixels.
struct Stamp {
  std::string text;
  std::uint32_t fill;
  double at, hold;
  float size;
};

struct Star {
  float x, y, size, phase, speed;
};

}  // namespace

// The store copies are replaced by each sync, while the stage, clock and spin belong to the
// playback and lag the rules. fx is only a reference, so the layer must outlive this object.
struct SkyShow::Impl {
  render::Node& fx;
  BonusHooks hooks;
  SkyLook look;
  // The fixed seed makes a newly made show repeat the same sequence. It feeds the stars, the ridge
  // and the racing speeds, not a spin's outcome.
  std::mt19937 random{0x5ca1ab1e};

  // What the stores say.
  std::string phase;
  std::optional<rules::SkyRound> round;
  bool revealing = false, uiReady = false, panelOpen = false;
  int rows = 3, reels = 5;

  Stage stage = Stage::idle;
  // All on one clock in seconds scaled by pace: t is now, prev the frame before, stageAt and
  // spinAt when the stage and the spin began. open sets t back to zero.
  double t = 0, stageAt = 0, spinAt = 0, prev = 0;
  int seenSpins = 0, firedTotal = 0;
  // clearReady carries a pending setSkyReady(false) from beginSpin, which runs inside sync, to the
  // next step; finalStamped keeps FINAL SPIN to once an opening.
  bool clearReady = false, finalStamped = false;
  double endAskedAt = -1;
  std::optional<Spin> spin;
  std::vector<Stamp> stamps;
  std::vector<Star> stars;
  std::vector<float> ridge;
  std::map<std::string, render::TextureRef> pictures;

  std::shared_ptr<render::Node> root, towerLayer;
  std::shared_ptr<render::Graphics> night, sky, glass, glow, plaques;
  std::unique_ptr<show::SpritePool> symbols;
  std::shared_ptr<render::Text> topText, multText, wildsText, label, pay, stampText, subText;

  Impl(render::Node& layer, BonusHooks h, SkyLook l) : fx(layer), hooks(std::move(h)), look(l) {}

  bool calm() const { return hooks.calm && hooks.calm(); }
  // A sound of the sheet's, unless it names none.
  void sound(const std::string& id, double pitch = 1) const {
    if (hooks.sound && !id.empty() && id != "none") hooks.sound(id, pitch, 0);
  }
  float frand(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); }
  bool crossed(double at) const { return prev < at && at <= t; }
  bool wanted() const { return phase == "big-sky" && round.has_value(); }

  render::TextureRef picture(const std::string& kind) {
    auto it = pictures.find(kind);
    if (it != pictures.end()) return it->second;
    render::TextureRef tex = hooks.picture && hooks.symbolPicture ? hooks.picture(hooks.symbolPicture(kind)) : nullptr;
    pictures[kind] = tex;
    return tex;
  }

  // ---- Building --------------------------------------------------------------

  void build() {
    teardown();
    root = fx.make<render::Node>();
    root->label = "sky";
    // Made from back to front: night, sky, glass, symbols, glow and plaques, with the words last.
    // Moving a line here changes what covers what.
    night = root->make<render::Graphics>();
    sky = root->make<render::Graphics>();
    glass = root->make<render::Graphics>();
    towerLayer = root->make<render::Node>();
    symbols = std::make_unique<show::SpritePool>(*towerLayer);
    glow = root->make<render::Graphics>();
    plaques = root->make<render::Graphics>();
    const std::uint32_t gold = colour("--gold"), parchment = colour("--parchment");
    topText = show::words(*root, "", show::kTitleFont, look.suitPx, 400, gold, 4);
    multText = show::words(*root, "", show::kTitleFont, look.suitPx, 400, parchment, 4);
    wildsText = show::words(*root, "", show::kTitleFont, look.wildsPx + 2, 400, colour("--suit-wild"), 3, 1);
    label = show::words(*root, "", show::kBodyFont, look.labelPx + 2, 700, parchment, 3, 2);
    pay = show::words(*root, "", show::kTitleFont, look.payPx, 400, gold, 3);
    stampText = show::words(*root, "", show::kTitleFont, look.stampPx, 400, gold, 6);
    subText = show::words(*root, "", show::kBodyFont, 15, 700, parchment, 4, 1);
    stars.clear();
    for (int i = 0; i < look.stars; ++i)
      stars.push_back({frand(0.03f, 0.97f), frand(0.03f, 0.6f), frand(0.8f, 2.1f), frand(0, 6.28f), frand(1.2f, 3.4f)});
    ridge.clear();
    for (int i = 0; i <= 12; ++i) ridge.push_back(frand(0.78f, 0.9f));
  }

  // Drops root, which draw tests before touching anything. The text pointers stay until the next
  // build replaces them, so state can still read the last label and pay.
  void teardown() {
    if (root) root->removeFromParent();
    root.reset();
    symbols.reset();
    stamps.clear();
  }

  // Needs a round to be present, as it is read without a test. Spins already made count as seen,
  // so a show opened mid-round does not replay them, and a round with none remaining goes straight
  // to its summary.
  void open() {
    build();
    t = prev = 0;
    spin.reset();
    firedTotal = 0;
    finalStamped = false;
    endAskedAt = -1;
    seenSpins = round->spins;
        if (round->remaining <= 0) {
      enter(Stage::summary);
      return;
    }
    enter(Stage::intro);
    stamps.push_back({"STARGAZE", colour("--gold"), 0.15, look.introS - 0.3, look.stampPx + 6});
  }

  void enter(Stage s) {
    stage = s;
    stageAt = t;
    if (s == Stage::summary) {
      sound(look.summarySound);
      stamps.push_back({"ROUND OVER", colour("--gold"), t, look.summaryS, look.stampPx});
    }
  }

  // ---- The course of the round ----------------------------------------------

  void ready() {
    enter(Stage::ready);
    if (hooks.fight) hooks.fight().setSkyReady(true);
    // A refused ask can bring ready back with the same last spin remaining; finalStamped stops the
    // sound and stamp from repeating.
    if (round && round->remaining == 1 && !finalStamped) {
      finalStamped = true;
      sound(look.finalSound);
      stamps.push_back({"FINAL SPIN", colour("--danger"), t, 1.1, look.stampPx});
    }
  }

  void askSpin() {
    if (stage != Stage::ready) return;
    // The stage changes before the hook is called: if the action leads to sync at once, beginSpin
    // sets playing, and entering asked afterwards would wipe that out.
    enter(Stage::asked);
    if (!hooks.fight) return;
    hooks.fight().setSkyReady(false);
    hooks.fight().skySpinAction();
  }

  // The rules have spun: play the towers they drew.
  void beginSpin(const rules::SkyRound& r) {
    Spin s;
    s.suit = r.suit.value_or("cowboy");
    s.number = r.spins;
    s.mult = r.mult;
    s.amounts = r.amounts;
    s.won = r.won;
    auto hits = r.hits;
    std::sort(hits.begin(), hits.end());
    for (const auto& tower : r.reels) {
      std::vector<std::string> kinds;
      for (const auto& cell : tower) kinds.push_back(cell ? cell->kind : std::string());
      s.towers.push_back(kinds);
      s.hitAt.emplace_back(kinds.size(), -1);
    }
    // Numbers the hits from 0 in sorted order. A place outside the towers is skipped without using
    // up a number, so s.hits counts the kept ones: with three hits of which the second is out of
    // range, the others get 0 and 1 and s.hits is 2.
    for (std::size_t h = 0; h < hits.size(); ++h) {
      const auto [reel, index] = hits[h];
      if (reel < 0 || reel >= static_cast<int>(s.hitAt.size())) continue;
      auto& column = s.hitAt[static_cast<std::size_t>(reel)];
      if (index >= 0 && index < static_cast<int>(column.size())) column[static_cast<std::size_t>(index)] = s.hits++;
    }
    // The beats depend on the kept hits, so this follows the numbering. The third value says
    // whether there is a pay to roll up: a multiplier above 1 with something to multiply.
    s.beats = skyBeats(static_cast<int>(s.towers.size()), s.hits, s.mult > 1 && s.hits > 0, look);
    for (std::size_t k = 0; k < s.towers.size(); ++k) s.race.push_back(frand(static_cast<float>(look.raceMin), static_cast<float>(look.raceMax)));
    spin = std::move(s);
    spinAt = t;
    firedTotal += spin->hits;
    clearReady = true;
    enter(Stage::playing);
  }

  // The spin's sounds and stamps, each once as its moment passes.
  void spinCues() {
    const Spin& s = *spin;
    const SkyBeats& b = s.beats;
    const double now = t - spinAt, before = prev - spinAt;
    // The window excludes the previous frame's time and includes this one's, so a moment exactly
    // on a frame boundary does not sound twice, and a long frame still catches the moments it
    // jumped.
    auto at = [&](double when) { return before < when && when <= now; };
    // Writing i + 1 < size avoids the unsigned wrap that size - 1 would give on an empty list.
    // Pitches go 1, 1.06, 1.12 and so on; the last flick gets the suit's sound instead.
    for (std::size_t i = 0; i + 1 < b.flicks.size(); ++i)
      if (at(b.flicks[i])) sound(look.pickSound, 1 + 0.06 * static_cast<double>(i));
    if (!b.flicks.empty() && at(b.flicks.back())) sound(look.suitSound);
    // Counted over the towers before k, including those that stopped in earlier frames, so the
    // wild notes keep climbing: one wild in the first tower and two in the next play steps 0, then
    // 1 and 2.
    int wilds = 0;
    for (std::size_t k = 0; k < b.stops.size(); ++k) {
      const auto& tower = s.towers[k];
      const int towerWilds = static_cast<int>(std::count_if(tower.begin(), tower.end(), isWild));
      if (at(b.stops[k])) {
        // stopStep is in semitones for each tower: at 2, the fourth tower (k = 3) is 6 semitones
        // up, a pitch of about 1.41.
        sound(look.stopSound, std::pow(2.0, look.stopStep * static_cast<double>(k) / 12));
        if (static_cast<int>(tower.size()) >= look.tallRows) sound(look.stretchSound);
        for (int w = 0; w < towerWilds; ++w) sound(look.multSound, pentatonicPitch(wilds + w, look.multClimbMax));
        if (towerWilds > 0 && hooks.shake && !calm()) hooks.shake(0.2);
      }
      wilds += towerWilds;
    }
    for (std::size_t h = 0; h < b.fires.size(); ++h)
      if (at(b.fires[h])) sound(look.fireSound, skyFirePitch(static_cast<int>(h), s.hits, look));
    if (at(b.totalAt)) {
      if (s.hits == 0) {
        sound(look.noneSound);
      } else {
        if (s.mult > 1) {
          sound(look.multSound, pentatonicPitch(std::min(s.mult - 1, look.multClimbMax), look.multClimbMax));
          stamps.push_back({"\u00d7" + std::to_string(s.mult), colour("--gold"), t, look.multS + look.totalHoldS, look.stampPx});
        }
        const SkyCheer cheer = skyCheer(s.hits, s.mult, look);
        if (cheer == SkyCheer::huge) {
          sound(look.hugeSound);
          // Starts 0.05 s after the multiplier's stamp and sits later in the list, so draw shows
          // it in place of the multiplier from then on.
          stamps.push_back({"STARGAZE!", colour("--gold"), t + 0.05, look.multS + look.totalHoldS, look.stampPx + 4});
          if (hooks.shake && !calm()) hooks.shake(0.6);
        } else if (cheer == SkyCheer::big) {
          sound(look.bigSound);
        }
      }
    }
    // The pay rolls up under the multiplier in coin steps.
    if (s.hits > 0 && s.mult > 1 && now > b.totalAt && now <= b.totalAt + look.multS) {
      // Sounds when the time since totalAt enters a new 0.07 s step: going from 0.06 to 0.08
      // passes from step 0 to 1. Clamping to zero covers the frame in which totalAt itself falls.
      const double step = 0.07;
      if (std::floor((now - b.totalAt) / step) != std::floor(std::max(0.0, before - b.totalAt) / step))
        sound(look.rollupSound, 1 + 0.3 * (now - b.totalAt) / look.multS);
    }
  }

  void step(double dt) {
    // A larger pace slows the show: at 2 the clock moves half of dt. The lower bound of 0.05
    // prevents division by zero and limits the speed-up to 20 times.
    const double pace = hooks.pace ? std::max(0.05, hooks.pace()) : 1.0;
    prev = t;
    t += dt / pace;
    // Runs in the first step after a spin began, outside the sync that started it; the store is
    // written only if the last sync saw it still ready.
    if (clearReady && hooks.fight) {
      clearReady = false;
      if (uiReady) hooks.fight().setSkyReady(false);
    }
    switch (stage) {
      case Stage::intro:
        if (t - stageAt >= look.introS) ready();
        break;
      case Stage::ready:
        // The wait ran out: the sky spins by itself (again each frame while a panel holds it back).
        if (t - stageAt >= skyAutoWait(round ? round->spins : 0, look) && hooks.fight) hooks.fight().skyAutoSpin();
        break;
      case Stage::asked:
        // A spin the rules refused: wait for the player again.
        if (t - stageAt >= 1) ready();
        break;
      case Stage::playing:
        spinCues();
        // beginSpin fills spin before entering this stage, so it is read here untested. The rules'
        // remaining count decides between another wait and the summary.
        if (t - spinAt >= spin->beats.nextAt) {
          if (round && round->remaining > 0) ready();
          else enter(Stage::summary);
        }
        break;
      case Stage::summary:
        if (t - stageAt >= look.summaryS) {
          // Entered before endRound asks, so a sync that follows from the ask finds ending and
          // lets the night lift instead of tearing the show down.
          enter(Stage::ending);
          endRound();
        }
        break;
      case Stage::ending:
        // Still in the sky once the night has lifted: the rules did not end it yet; ask again.
        if (t - stageAt >= look.nightOutS && wanted() && t - endAskedAt >= 1) endRound();
        break;
      case Stage::idle: break;
    }
    stamps.erase(std::remove_if(stamps.begin(), stamps.end(), [&](const Stamp& s) { return t > s.at + s.hold + 0.3; }),
                 stamps.end());
  }

  void endRound() {
    endAskedAt = t;
    if (hooks.fight && wanted()) hooks.fight().skySpinAction();
  }

  // ---- Drawing ---------------------------------------------------------------

  struct Layout {
    render::Rect win;
    float pitch, towerW, top, bottom;
  };

  // Splits the window into equal columns and leaves room above and below for the plaques. A 390 px
  // window with 5 towers has a pitch of 78, and a towerFill of 0.5 would make each tower 39 wide.
  Layout layout(const render::Rect& win, int towers) const {
    Layout l;
    l.win = win;
    l.pitch = win.width / static_cast<float>(std::max(1, towers));
    l.towerW = l.pitch * static_cast<float>(look.towerFill);
    l.top = win.y + 8 + look.topPlaquePx + 8;
    l.bottom = win.y + win.height - 8 - look.bottomPlaquePx - 8;
    return l;
  }

  void draw() {
    if (!root) return;
    const std::optional<render::Rect> reelsRect = hooks.reels ? hooks.reels() : std::nullopt;
    root->visible = reelsRect.has_value();
    if (!reelsRect) return;
    const render::Rect v = hooks.visible ? hooks.visible() : render::Rect{0, 0, 390, 844};
    const bool still = calm();
    const int towers = spin ? static_cast<int>(spin->towers.size()) : reels;
    const Layout l = layout(*reelsRect, towers);
    const render::Rect& w = l.win;

    // Night over the street behind, falling in the intro and lifting at the end.
    double dark = clamp01(t / look.introS);
    if (stage == Stage::ending) dark *= 1 - clamp01((t - stageAt) / look.nightOutS);
    root->alpha = stage == Stage::ending ? static_cast<float>(1 - clamp01((t - stageAt) / look.nightOutS)) : 1.0f;
    night->clear();
    night->rect(v.x, v.y, v.width, w.y + w.height + 8 - v.y).fill(0x000000, static_cast<float>(look.nightAlpha * dark));

    // The dusk sky, its stars and the ridge.
    sky->clear();
    sky->roundRect(w.x - 3, w.y - 3, w.width + 6, w.height + 6, 10).fill(colour("--ink"));
    sky->roundRect(w.x, w.y, w.width, w.height, 8)
        .fill(render::FillStyle::linear(0, w.y, 0, w.y + w.height,
                                        {{0, colour("--art-dusk-dark"), 1},
                                         {0.45f, colour("--dusk-violet"), 1},
                                         {0.78f, colour("--art-dusk"), 1},
                                         {1, colour("--art-orange"), 1}}));
    for (const Star& s : stars) {
      const float twinkle = still ? 0.8f : static_cast<float>(0.45 + 0.55 * std::abs(std::sin(t * s.speed * 0.5 + s.phase)));
      sky->circle(w.x + s.x * w.width, w.y + s.y * w.height, s.size).fill(colour("--bulb"), twinkle);
    }
    std::vector<float> hills;
    hills.push_back(w.x);
    hills.push_back(w.y + w.height);
    for (std::size_t i = 0; i < ridge.size(); ++i) {
      hills.push_back(w.x + w.width * static_cast<float>(i) / static_cast<float>(ridge.size() - 1));
      hills.push_back(w.y + w.height * ridge[i]);
    }
    hills.push_back(w.x + w.width);
    hills.push_back(w.y + w.height);
    sky->poly(hills).fill(colour("--art-mesa-dark"), 0.95f);

    // The glass towers, washed in the suit's colour once it is picked.
    const double now = spin ? t - spinAt : 0;
    const bool picked = spin && now >= spin->beats.raceAt;
    glass->clear();
    for (int k = 0; k < towers; ++k) {
      const float cx = w.x + l.pitch * (static_cast<float>(k) + 0.5f);
      glass->roundRect(cx - l.towerW / 2, l.top, l.towerW, l.bottom - l.top, 10)
          .fill(colour("--art-glass"), static_cast<float>(look.towerAlpha * 0.45));
      if (picked)
        glass->roundRect(cx - l.towerW / 2, l.top, l.towerW, l.bottom - l.top, 10)
            .fill(suitPaint(spin->suit), static_cast<float>(look.suitWash));
      glass->roundRect(cx - l.towerW / 2, l.top, l.towerW, l.bottom - l.top, 10).stroke({2, colour("--art-glass-light"), 0.7f});
      glass->roundRect(cx - l.towerW / 2 + 4, l.top + 6, 3, l.bottom - l.top - 12, 1.5f).fill(0xffffff, 0.18f);
    }
    towerLayer->clipped = true;
    towerLayer->clip = {w.x, l.top, w.width, l.bottom - l.top};

    // The symbols: racing strips, then each tower's draw dropping in, dimmed or firing.
    symbols->begin();
    glow->clear();
    // Counted while the symbols are drawn and used by the plaque words further down, so this pass
    // must come first. A tower adds its hits and wilds only once it has stopped.
    int hitsShown = 0, wildsShown = 0, firedShown = 0;
    if (spin) {
      const Spin& s = *spin;
      const SkyBeats& b = s.beats;
      const float height = l.bottom - l.top;
      std::vector<std::string> all;
      for (const auto& tower : s.towers)
        for (const auto& kind : tower)
          if (!kind.empty()) all.push_back(kind);
      for (int k = 0; k < towers; ++k) {
        const auto& tower = s.towers[static_cast<std::size_t>(k)];
        const float cx = w.x + l.pitch * (static_cast<float>(k) + 0.5f);
        const int count = static_cast<int>(tower.size());
        const float side = std::min(l.towerW * static_cast<float>(look.symbolFill),
                                    height / static_cast<float>(std::max({count, rows, 1})));
        const double stop = b.stops[static_cast<std::size_t>(k)];
        // With nothing but empty cells there is no strip to show, and the modulo by the number of
        // kinds would divide by zero; the tower falls through to the stopped drawing instead.
        if (now >= b.raceAt && now < stop && !all.empty()) {
          // Racing: a strip of the spin's symbols streaming down the glass.
          const float strip = std::min(l.towerW * static_cast<float>(look.symbolFill), height / static_cast<float>(std::max(rows, 1)));
          const double run = (now - b.raceAt) * s.race[static_cast<std::size_t>(k)] * height;
          const int n = static_cast<int>(height / strip) + 2;
          const double shift = std::fmod(run, strip);
          // Whole pictures passed so far. Subtracting it from i lets a picture keep its identity
          // as it moves: with a 100 px strip, the one at place 0 when run is 250 is at place 1
          // when run is 350. i - first can be negative, so the remainder is shifted back into
          // range: with 5 kinds, -7 gives -2, then 3.
          const int first = static_cast<int>(run / strip);
          const int kinds = static_cast<int>(all.size());
          for (int i = 0; i < n; ++i) {
            // Each picture moves down one place as the strip passes a whole symbol.
            const int which = (((i - first) * 7 + k * 3) % kinds + kinds) % kinds;
            auto& sp = symbols->next(picture(all[static_cast<std::size_t>(which)]));
            sp.setSize(strip * 0.9f, strip * 0.9f);
            sp.x = cx;
            sp.y = l.top - strip / 2 + static_cast<float>(shift) + static_cast<float>(i) * strip;
            sp.alpha = 0.75f;
          }
          continue;
        }
        if (now < b.raceAt) continue;
        // Stopped: the draw drops in and bounces.
        const double u = (now - stop) / look.dropS;
        // The draw starts 0.4 of the glass height above its place and lands after dropS, then
        // bounces over the next 1.2 dropS with a shrinking swing. Calm keeps the drop and leaves
        // out the bounce.
        float offset = 0;
        if (u < 1) offset = -static_cast<float>((1 - easeOut(u, 2)) * height * 0.4);
        else if (!still) offset = static_cast<float>(look.bouncePx * hump((u - 1) / 1.2) * (1 - clamp01((u - 1) / 1.2)));
        if (static_cast<int>(tower.size()) >= look.tallRows && u >= 1 && u < 3 && !still)
          glow->roundRect(cx - l.towerW / 2, l.top, l.towerW, height, 10).stroke({4, colour("--bulb"), static_cast<float>(1 - (u - 1) / 2)});
        const bool dimming = now >= b.stopsEnd;
        for (int i = 0; i < count; ++i) {
          const std::string& kind = tower[static_cast<std::size_t>(i)];
          // Stacked up from the bottom: with three symbols of 50 px the last is centred 25 px
          // above the foot of the glass and the first 125 px.
          const float y = l.bottom - (static_cast<float>(count - i) - 0.5f) * side + offset;
          const int hit = s.hitAt[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
          if (hit >= 0) ++hitsShown;
          if (isWild(kind)) ++wildsShown;
          if (kind.empty()) continue;
          auto& sp = symbols->next(picture(kind));
          float scale = 1;
          float alpha = 1;
          // Goes from full to dimAlpha in 0.2 s after the last tower stops: a dimAlpha of 0.4
          // gives 0.7 halfway.
          if (hit < 0 && dimming) alpha = static_cast<float>(1 - (1 - look.dimAlpha) * clamp01((now - b.stopsEnd) / 0.2));
          if (hit >= 0 && static_cast<std::size_t>(hit) < b.fires.size() && now >= b.fires[static_cast<std::size_t>(hit)]) {
            ++firedShown;
            const double pop = (now - b.fires[static_cast<std::size_t>(hit)]) / 0.25;
            if (!still) scale = static_cast<float>(1 + look.firePop * hump(pop));
            glow->circle(cx, y, side * 0.5f).fill(suitPaint(s.suit), 0.35f);
            glow->circle(cx, y, side * 0.5f).stroke({2, colour("--bulb"), 0.8f});
          }
          sp.setSize(side * 0.92f * scale, side * 0.92f * scale);
          sp.x = cx;
          sp.y = y;
          sp.alpha = alpha;
        }
      }
    }
    symbols->end();

    // The plaques: the suit and its hits above, the pay line below.
    plaques->clear();
    const float cx = w.x + w.width / 2;
    const float topW = std::min(w.width - 2 * look.topInsetPx, 260.0f), botW = std::min(w.width - 2 * look.bottomInsetPx, 300.0f);
    const float topY = w.y + 8, botY = w.y + w.height - 8 - look.bottomPlaquePx;
    for (auto [pw, py, ph] : {std::tuple{topW, topY, look.topPlaquePx}, std::tuple{botW, botY, look.bottomPlaquePx}}) {
      plaques->roundRect(cx - pw / 2, py, pw, ph, ph / 2).fill(colour("--cabinet"), 0.94f);
      plaques->roundRect(cx - pw / 2, py, pw, ph, ph / 2).stroke({2.5f, colour("--frame-gold-dark"), 1});
    }
    topText->x = cx;
    topText->y = topY + look.topPlaquePx / 2;
    multText->x = cx + topW / 2 - 26;
    multText->y = topText->y;
    wildsText->x = cx;
    wildsText->y = topY + look.topPlaquePx + 9;
    label->x = pay->x = cx;
    label->y = botY - 8;
    pay->y = botY + look.bottomPlaquePx / 2;

    std::string top = "WHICH SUIT FIRES?", labelWords, payWords;
    std::uint32_t topFill = colour("--gold"), payFill = colour("--gold");
    int shownMult = 0;
    wildsText->visible = false;
    // spin stays set after its last beat, so the stage test keeps the last spin's words out of the
    // summary.
    if (spin && stage != Stage::summary && stage != Stage::ending) {
      const Spin& s = *spin;
      const SkyBeats& b = s.beats;
      if (now < b.raceAt) {
        // The flick through the suits, slowing onto the spin's own.
        const int flick = static_cast<int>(std::count_if(b.flicks.begin(), b.flicks.end(), [&](double f) { return f <= now; }));
        const std::string shown = kSuits[(flick + s.number) % 3];
        top = suitName(shown) + " \u00b7 ?";
        topFill = suitPaint(shown);
        labelWords = "WHICH SUIT FIRES?";
      } else {
        top = suitName(s.suit) + " \u00b7 " + std::to_string(hitsShown);
        topFill = suitPaint(s.suit);
        // Starts at the spin's number and gains one for each wild in a stopped tower: on spin 3,
        // two wilds in different towers take it from ×3 through ×4 to ×5.
        shownMult = s.number + wildsShown;
        if (wildsShown > 0) {
          wildsText->visible = true;
          show::say(*wildsText, "WILDS +" + std::to_string(wildsShown) + "\u00d7", colour("--suit-wild"));
        }
        if (now >= b.totalAt) {
          // Rolls from amounts to won over multS, then stays there because mix clamps. Without a
          // multiplier won shows at once.
          const double roll = s.mult > 1 ? (now - b.totalAt) / look.multS : 1;
          labelWords = s.hits > 0 ? std::to_string(s.hits) + " " + suitName(s.suit) + " FIRED" : "NO " + suitName(s.suit);
          payWords = s.hits > 0 ? show::payLine(mix(s.amounts, s.won, roll)) : "CLEAR SKIES";
          payFill = s.hits > 0 ? colour("--gold") : colour("--parchment");
        } else if (now >= b.stopsEnd && s.hits > 0) {
          labelWords = suitName(s.suit) + " FIRING";
          // Grows with each shot: 1 of 4 fired shows a quarter of the amounts, so 20 reads 5. hits
          // is above zero in this branch, which the division needs.
          payWords = show::payLine(mix({}, s.amounts, static_cast<double>(firedShown) / s.hits));
        } else {
          labelWords = "SPIN " + std::to_string(s.number);
          payWords = "+0";
        }
      }
    } else if (stage == Stage::summary || stage == Stage::ending) {
      top = "STARGAZE";
      payWords = round ? show::payLine(round->totals) : "+0";
    } else {
      labelWords = "ONE SUIT FIRES EACH SPIN";
      payWords = "+0";
    }
    show::say(*topText, top, topFill);
    show::say(*label, labelWords, colour("--parchment"));
    show::say(*pay, payWords, payFill);
    multText->visible = shownMult > 1;
    if (shownMult > 1) show::say(*multText, "\u00d7" + std::to_string(shownMult), colour("--parchment"));
    // The words shrink to fit their plaques.
    auto fit = [](render::Text& text, float room, size_t chars, float size) {
      // The width is estimated, not measured, at 0.68 of the size per byte: 20 bytes at size 20
      // want 272 px, so a room of 232 scales them to about 0.85. The middle dot takes two bytes
      // and counts twice.
      const float want = size * static_cast<float>(chars) * 0.68f;
      const float s = want > room ? room / want : 1.0f;
      text.scaleX = text.scaleY = s;
    };
    // A shown multiplier sits at the right end of this plaque, so 70 px is kept free instead of
    // 28.
    fit(*topText, topW - (shownMult > 1 ? 70 : 28), top.size(), look.suitPx);
    fit(*pay, botW - 24, payWords.size(), look.payPx);

    // The stamps: one at a time in the sky's middle, slammed in (set down calmly when calm).
    const Stamp* current = nullptr;
    // No early exit, so of several live stamps the latest added wins.
    for (const Stamp& s : stamps)
      if (t >= s.at && t <= s.at + s.hold + 0.3) current = &s;
    stampText->visible = current != nullptr;
    subText->visible = false;
    if (current) {
      show::say(*stampText, current->text, current->fill);
      const double u = (t - current->at) / 0.18;
      const float slam = still ? 1 : static_cast<float>(1.9 - 0.9 * easeOut(u, 2));
      const float size = current->size / look.stampPx;
      stampText->scaleX = stampText->scaleY = slam * size * std::min(1.0f, (w.width - 20) / (current->size * 0.75f * current->text.size()));
      // Fades in over 0.09 s, half the slam, and out over the 0.3 s after its hold.
      stampText->alpha = static_cast<float>(clamp01(u * 2) * (1 - clamp01((t - current->at - current->hold) / 0.3)));
      stampText->x = cx;
      stampText->y = (l.top + l.bottom) / 2 - 14;
    }
    if (stage == Stage::intro || stage == Stage::summary || stage == Stage::ending) {
      subText->visible = true;
      const std::string sub = stage == Stage::intro ? "ONE SUIT FIRES EACH SPIN"
                                                    : std::to_string(round ? round->spins : 0) + " SPINS \u00b7 " +
                                                          std::to_string(firedTotal) + " SYMBOLS FIRED";
      show::say(*subText, sub, colour("--parchment"));
      subText->x = cx;
      subText->y = (l.top + l.bottom) / 2 + 22;
      subText->alpha = static_cast<float>(clamp01((t - stageAt - 0.2) / 0.3));
    }
  }

  static double easeOut(double u, double p) { return show::easeOutPow(u, p); }
};

SkyShow::SkyShow(render::Node& fx, BonusHooks hooks, SkyLook look)
    : impl_(std::make_unique<Impl>(fx, std::move(hooks), look)) {}

SkyShow::~SkyShow() { impl_->teardown(); }

// State is copied even when the show is idle, because frame decides from these copies whether to
// open. If the spin count jumps by more than one between syncs, only the latest spin plays.
void SkyShow::sync(const rules::Run& run, const rules::UiState& ui) {
  Impl& m = *impl_;
  m.phase = run.phase;
  m.round = run.skyRound;
  m.revealing = ui.revealing;
  m.uiReady = ui.skyReady;
  m.panelOpen = ui.panel != "none";
  m.rows = run.rows;
  m.reels = run.reels;
  if (!m.wanted()) {
    // The round is over: a show that is ending lifts its night; any other goes at once.
    if (m.stage != Stage::idle && m.stage != Stage::ending) {
      m.teardown();
      m.stage = Stage::idle;
    }
    return;
  }
  if (m.stage == Stage::idle || m.stage == Stage::ending) return;  // opened from frame, once the machine shows
  if (m.round->spins > m.seenSpins) {
    m.seenSpins = m.round->spins;
    m.beginSpin(*m.round);
  }
}

// Returns whether the show is up. The call that opens it also steps and draws it. The ending check
// sits between step and draw, so the tree goes only once the night has lifted and the rules have
// left the round.
bool SkyShow::frame(double dt) {
  Impl& m = *impl_;
  if (m.stage == Stage::idle) {
    // Opens once nothing reveals and the machine is on screen; tries again every frame meanwhile.
    if (!m.wanted() || m.revealing || !m.hooks.reels || !m.hooks.reels()) return false;
    m.open();
  }
  m.step(dt);
  if (m.stage == Stage::ending && !m.wanted() && m.t - m.stageAt >= m.look.nightOutS) {
    m.teardown();
    m.stage = Stage::idle;
    return false;
  }
  m.draw();
  return true;
}

// A panel over the fight keeps the sky's taps and keys from spinning it.
bool SkyShow::showing() const { return impl_->stage == Stage::ready && !impl_->panelOpen; }

bool SkyShow::press(float, float) {
  if (!showing()) return false;
  impl_->askSpin();
  return true;
}

// A held key's repeats are claimed but ask for nothing, so holding it does not run through the
// spins.
bool SkyShow::key(const platform::KeyEvent& e) {
  if (!showing() || !decl::isConfirmKey(e)) return false;
  if (!e.repeat) impl_->askSpin();
  return true;
}

// Builds a JSON object by hand, so strings go through jsonString for quoting. Before the first
// spin suit is null, hits 0 and multiplier 1; afterwards the last spin's values stay until the
// show opens again.
std::string SkyShow::state() const {
  const Impl& m = *impl_;
  std::string out = "{\"stage\":" + platform::jsonString(stageName(m.stage));
  out += ",\"spins\":" + std::to_string(m.round ? m.round->spins : 0);
  out += ",\"remaining\":" + std::to_string(m.round ? m.round->remaining : 0);
  out += ",\"suit\":" + (m.spin ? platform::jsonString(m.spin->suit) : std::string("null"));
  out += ",\"hits\":" + std::to_string(m.spin ? m.spin->hits : 0);
  out += ",\"multiplier\":" + std::to_string(m.spin ? m.spin->mult : 1);
  out += ",\"towers\":" + std::to_string(m.spin ? m.spin->towers.size() : 0);
  out += ",\"fired\":" + std::to_string(m.firedTotal);
  out += ",\"label\":" + platform::jsonString(m.label ? m.label->text() : "");
  out += ",\"pay\":" + platform::jsonString(m.pay ? m.pay->text() : "");
  out += ",\"time\":" + std::to_string(m.t) + "}";
  return out;
}

}  // namespace jamboree::view
