// The machine on the fight screen: the cabinet in the HUD's `machine` box,
// one window per reel with reels that spin and stop, the line swiped, tapped
// or keyed across the reels (through the line rules' path building), its
// highlight, carrying links and word tags and the dimming of the cells off
// it, held reels' outlines, the shake, a Wild Card in hand dropped on the
// cell pressed (its landing flashed), and floating figures and the health
// bar's flying chips for the reveal playback.
//
//   MachineView view(layers, catalog, hooks);
//   view.sync(run, ui);            // on every store change
//   view.frame(dt);                // every frame; true while it animates
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/flow/listeners.hpp"
#include "rules/store/states.hpp"
#include "screens/hud/hud_screen.hpp"
#include "view/fight/cell_badges.hpp"
#include "view/fight/curse_marks.hpp"
#include "view/fight/guard_shards.hpp"
#include "view/fight/health_chip.hpp"
#include "view/fight/reel_motion.hpp"
#include "view/fight/sound_cues.hpp"
#include "view/fight/word_tags.hpp"
#include "view/render/graphics.hpp"
#include "view/render/sprite.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

struct MachineHooks {
  std::function<render::TextureRef(const std::string& picture)> picture;
  std::function<void(const SoundCue&)> sound;
  // A mark's rectangle in design pixels, or none while it is not showing.
  std::function<std::optional<render::Rect>(const std::string& name)> mark;
  // The machine's placement changed (the HUD puts the hold tabs under it).
  std::function<void(const screens::MachineLayout&)> placed;
  std::function<void(std::vector<int> line)> setLine;
  std::function<bool()> calm;
  // A long press on a symbol shows its card ("symbol:{kind}:{tier}"); none closes it.
  std::function<void(std::optional<std::string> target)> peek;
  // Brightens the street behind the machine for a moment (1 is a full pulse).
  std::function<void(double strength)> pulse;
  // A Wild Card in hand is dropped on a cell (-1: beside the reels, which puts it back).
  std::function<void(int cell)> wild;
  // A suit's tile token (its kin tags wear it) and its paint (its carrying links').
  std::function<std::string(const std::string& suit)> suitTile, suitPaint;
};

class MachineView {
 public:
  MachineView(render::Node& machineLayer, render::Node& fxLayer, const rules::Catalog& catalog, MachineHooks hooks);
  ~MachineView();
  MachineView(const MachineView&) = delete;
  MachineView& operator=(const MachineView&) = delete;

  // Called on every store change.
  void sync(const rules::RunPtr& run, const rules::UiState& ui);
  // Advances the view's animations by dt seconds of the view clock; true while anything moves.
  bool frame(double dt);

  // ---- For the reveal playback ------------------------------------------
  // Spins the reels to the run's grid (the `spun` event); the spin's length in seconds.
  double spin(const rules::Run& run);
  // A nudged reel scrolls down a cell onto its new symbols, a rerolled one a
  // whole window (the `nudged` and `rerolled` events); the scroll's seconds.
  double scrollReel(const rules::Run& run, int reel, bool nudge);
  // Stops every still-moving reel early; the seconds saved.
  double slam();
  bool spinning() const;
  // A nudged or rerolled reel is still scrolling onto its new symbols.
  bool scrolling() const;
  // Lights the fired line up to (and including) its k-th cell; -1 clears it.
  void lightLine(const std::vector<int>& path, int upTo);
  void flashCell(int cell, std::uint32_t colour);
  // The shown grid becomes the run's grid.
  void showGrid(const rules::Run& run);
  // The run's grid tumbles in, reel by reel; the first reel starts after a
  // short lead, each next one `TUMBLE_GAP_S` later, each falling over
  // `TUMBLE_FALL_S` (eased in, as things fall) and landing with a bounce.
  // With no cells `gone`, each reel's new column falls in from above while the
  // old one drops out below; otherwise the `gone` cells have shattered, only
  // the cells above a gap fall into it and new ones fall in to fill the top.
  // Gives the time until the last lands.
  double tumbleGrid(const rules::Run& run, const std::vector<int>& gone = {});
  // The cells crumble where they stand: each shrinks, tips and sinks away in
  // a puff of dust over `BUFFALO_CLEAR_S`, leaving its slot empty.
  void crumbleCells(const std::vector<int>& cells);
  void shake(double strength);
  // A jolt: the machine drops by `strength` × JOLT_PX and springs back (off in calm mode).
  void jolt(double strength);
  // How far a jolt has the machine dropped now, in jolts (for the browser tests).
  double jolted() const { return spring_; }
  // The final beat of a fired line: the shown grid becomes the run's, and the
  // other cells of every kissed reel go blank, each symbol still showing there
  // in a small puff of dust.
  void settleFiredGrid(const rules::Run& run);
  // The street behind the machine brightens for a moment.
  void pulse(double strength) const {
    if (hooks_.pulse && strength > 0) hooks_.pulse(strength);
  }
  // A piece of the outlaw's health bar breaks off: health went from `before`
  // to `after` of `maxHp`. Nothing while the bar is not showing.
  void chipHealth(int before, int after, int maxHp);
  int chipsFlying() const { return static_cast<int>(chips_.size()); }
  // A guard breaks at a design point: shards fly; one that is gone flashes
  // white and jolts the machine.
  void breakGuard(render::Point at, bool gone);
  int shardsFlying() const { return static_cast<int>(shards_.size()); }
  // A figure floating up from a design point (design pixels).
  void floatText(const std::string& text, float x, float y, std::uint32_t colour, float size, double delay = 0,
                 float rise = 34, double life = 1.1);
  // An orb flying from one design point to another (after `delay`); `landed` runs on its arrival.
  void flyOrb(render::Point from, render::Point to, std::uint32_t colour, double delay, std::function<void()> landed);
  // Every orb still in flight lands at once (the reveal ends), or is dropped with the reveal.
  void landOrbs();
  void dropOrbs();
  int orbsFlying() const { return static_cast<int>(orbs_.size()); }
  // A big framed banner over the machine (cheers, "DEAD", "BUSTED").
  void banner(const std::string& text, std::uint32_t colour, double seconds);
  // Design point of a cell's centre, or none while the machine is not placed.
  std::optional<render::Point> slotPoint(int cell) const;
  // Design point of a mark's centre (the machine's top centre when missing).
  render::Point markPoint(const std::string& name) const;
  bool markShown(const std::string& name) const { return hooks_.mark && hooks_.mark(name).has_value(); }
  std::optional<render::Rect> markRect(const std::string& name) const {
    return hooks_.mark ? hooks_.mark(name) : std::nullopt;
  }
  float scale() const { return k_; }
  // The reels' window and a cell's side in design pixels (none while the
  // machine is not placed), and the cell under a design point, or -1.
  std::optional<render::Rect> reelWindow() const;
  float cellSize() const;
  int cellUnder(float x, float y) const;

  // ---- The charge lamps and the fury frame -------------------------------
  // A batch's playback begins: the lamps and the fury frame show the run as it
  // stood before the batch until its beats say otherwise.
  void beginBatch();
  // The lamp numbered `charge` (from 1) lights: it flares and a golden buffalo
  // rises from it. True when that lamp fills the meter.
  bool chargeLit(int charge);
  // The herd is called: every lamp flares and the meter empties.
  void chargeCalled();
  // The outlaw shows their true face: the fury frame glows from now on.
  void furyShown();
  // The outlaw's turn has played: the kisses and the snub it laid show from now on.
  // `from`: where the outlaw stands on screen. New kisses fly in as lips from
  // there, and a snub bursts on each snubbed symbol.
  void outlawActed(render::Point from);
  // The curse marks shown now, for the browser tests: {"lips", "veiled", "blind", "snubbed"} cells.
  std::string cursesState() const;
  // Lamps on the meter (the machine's charge size) and how many are lit now.
  int chargeLamps() const;
  int chargeShown() const;
  // The lamps' box (the upper half of the charge ring, with a margin), or none while hidden.
  std::optional<render::Rect> chargeBox() const;
  bool furyFrameOn() const;
  // Each reel's shown strip position (1 at rest; more while it scrolls down onto it).
  std::vector<double> reelTops() const;

  // The badges each cell shows now (empty while none show), for the browser tests.
  const std::vector<CellBadges>& badgesShown() const { return badgesShown_; }
  // The word tags each cell wears now (empty while none show).
  const std::vector<std::vector<WordTag>>& wordTagsShown() const { return tagsShown_; }

  // Keys: move the line pick a step ("on", "back", "up", "down").
  void stepLine(const std::string& key);
  bool linePickable() const;

 private:
  struct Reel;
  struct Floater;
  void rebuild(const rules::Run& run);
  void place();
  void drawCabinet();
  void drawReels();
  bool drawLine(double dt);
  void drawLinks(render::Graphics& g, const std::vector<int>& line);
  void drawFlashes(double dt);
  void drawBadges();
  void drawWordTags();
  bool drawChips(double dt);
  void drawShards(render::Graphics& g, double dt);
  bool drawCurses();
  void longPress();
  bool drawLamps(double dt);
  bool drawFury();
  void snort(double dt);
  void setStripFromGrid(Reel& reel, const rules::Run& run, int n);
  std::vector<std::string> columnOf(const rules::Run& run, int n) const;
  void showPlacedWild(const rules::Run& run);
  render::TextureRef symbolPicture(const std::string& kind);
  // Gestures.
  void pointerDown(float x, float y);
  void pointerMove(float x, float y);
  void pointerUp();
  int cellAt(float x, float y) const;
  int resolve(float x, float y, float px, float py, bool& settledNow);
  void offer(int cell);

  render::Node& fx_;
  const rules::Catalog& catalog_;
  MachineHooks hooks_;
  std::shared_ptr<render::Node> root_, cabinet_, reelsNode_, overlay_, input_;
  std::shared_ptr<render::Graphics> body_, lineG_, holdG_;
  std::shared_ptr<render::Node> linkTags_;  // the "×{boost}" tags on the picked line's links
  std::vector<std::unique_ptr<Reel>> reels_;
  std::vector<std::unique_ptr<Floater>> floaters_;
  struct Orb {
    std::shared_ptr<render::Graphics> g;
    render::Point from, to;
    std::uint32_t colour = 0;
    double t = 0;  // negative until it leaves
    std::function<void()> landed;
  };
  std::vector<Orb> orbs_;
  // The small bursts where orbs landed: where, in what colour, how far along (0 to 1).
  struct Burst {
    render::Point at;
    std::uint32_t colour = 0;
    double t = 0;
    float size = 1;
  };
  std::vector<Burst> bursts_;
  // Lips flying from the outlaw to a kissed cell, and the dust puffs of the
  // symbols its landing empties.
  struct LipFlight {
    std::shared_ptr<render::Sprite> sprite;
    render::Point from;
    int cell = -1;
    std::vector<int> vanish;
    double t = 0;  // negative until it leaves
  };
  std::vector<LipFlight> lipFlights_;
  struct Puff {
    render::Point at;
    double t = 0;
  };
  std::vector<Puff> puffs_;
  struct Crumble {
    int cell = 0;
    double t = 0;
  };
  std::vector<Crumble> crumbles_;
  bool drawLipFlights(double dt);
  bool blankCell(int cell);
  std::shared_ptr<render::Graphics> burstG_;
  bool drawOrbs(double dt);
  rules::RunPtr run_;
  rules::UiState ui_;
  int reelCount_ = 0, rows_ = 0;
  float W_ = 0, H_ = 0, k_ = 1;
  render::Rect box_;
  bool placedOnce_ = false;
  screens::MachineLayout layout_;
  double time_ = 0, shake_ = 0, lastTick_ = -1;
  // The vertical spring a jolt sets bouncing: its stretch (in jolts) and speed.
  double spring_ = 0, springSpeed_ = 0, springLeft_ = 0;
  int landed_ = 0;  // trigger symbols landed so far in this spin
  ReelTimings timings_;
  // The line being lit by the playback (path, how far), or none.
  std::vector<int> litPath_;
  int litUpTo_ = -1;
  std::vector<float> dim_;  // per cell, 0 (full) to 1 (dimmed)
  struct Flash {
    int cell;
    std::uint32_t colour;
    double left;
  };
  std::vector<Flash> flashes_;
  std::shared_ptr<render::Graphics> flashG_;
  std::vector<int> lastLine_;
  // The charge meter: the lit count the playback has reached (none outside a
  // reveal: the run's own), each lamp's flare, and the buffalo rising from a lamp.
  rules::RunPtr prevRun_;
  std::optional<int> shownCharge_;
  std::optional<bool> shownFury_;
  std::vector<double> flares_;
  std::shared_ptr<render::Graphics> lampsG_, furyG_;
  struct Riser {
    std::shared_ptr<render::Sprite> sprite;
    float x = 0, y = 0, size = 0;
    double t = 0;
  };
  std::vector<Riser> risers_;
  bool lampsDrawn_ = false;
  std::array<float, 5> lampKey_{};  // what the still lamps were last drawn as
  int lamps_ = 5;                    // the machine's charge size, taken at each sync
  struct RingFrame {
    float cx = 0, cy = 0, scale = 1;
  };
  std::optional<RingFrame> chargeRing() const;
  double snortIn_ = 2;
  std::uint32_t snortSeed_ = 0x9e3779b9u;
  // The curse marks on the cells: the kisses and the snub as they stood before
  // a batch until its outlaw's turn plays (none outside a reveal: the run's own),
  // the cells last drawn, and the lips' sprites.
  std::optional<std::vector<int>> shownHearts_;
  std::optional<std::string> shownSnub_;
  CurseMarks curses_;
  std::shared_ptr<render::Node> cursesNode_;
  std::shared_ptr<render::Graphics> cursesG_;
  std::vector<std::shared_ptr<render::Sprite>> lipSprites_;
  // The cells' badges: the ranges kept for the run they were scored for, and
  // what was last drawn.
  std::shared_ptr<render::Node> badgesNode_;
  rules::RunPtr rangesRun_;
  std::vector<rules::CellRange> ranges_;
  std::vector<CellBadges> badgesShown_;
  std::vector<std::pair<int, int>> bloomArrows_;  // a bloom's cell and a cell it grows
  rules::RunPtr badgesRun_;
  std::vector<int> badgesLine_;
  bool badgesShowing_ = false;
  // The word tags on the line's cells and its candidates: what was last drawn, and for which run and line.
  std::shared_ptr<render::Node> tagsNode_;
  std::vector<std::vector<WordTag>> tagsShown_;
  rules::RunPtr tagsRun_;
  std::vector<int> tagsLine_;
  bool tagsShowing_ = false;
  // Pieces of the health bar in flight, and how long each has flown.
  struct FlyingChip {
    HealthChip chip;
    std::uint32_t colour = 0;
    double t = 0;
  };
  std::vector<FlyingChip> chips_;
  // Shards of a broken guard in flight, and the white flashes of guards gone.
  struct FlyingShard {
    GuardShard shard;
    render::Point from;
    double t = 0;
  };
  std::vector<FlyingShard> shards_;
  struct GuardGone {
    render::Point at;
    double t = 0;
  };
  std::vector<GuardGone> guardFlashes_;
  std::shared_ptr<render::Graphics> chipsG_;
  std::uint32_t chipSeed_ = 0x6d2b79f5u;  // presentation only, not the run's dice
  // The gesture under way.
  struct Gesture {
    bool on = false, swiped = false, crossed = false;
    float sx = 0, sy = 0, lx = 0, ly = 0;
    int tapped = -1, settled = -1, anchor = -1;
    double downAt = 0;
    bool peeked = false;
  } g_;
};

}  // namespace jamboree::view
