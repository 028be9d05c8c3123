// One bonus game's show over the fight: the hunt's herd, the blast's
// boulders, the buffalo spin's wheel, and the overlays of the quick draw, the
// drop and the big sky. A show draws in the effects layer over the machine,
// takes the player's taps and keys while it waits for them, and calls the
// fight's bonus steps; it never decides an outcome the rules did not.
//
// The bonus stage owns one show per game and routes to the one whose game is
// being played:
//
//   show.sync(run, ui);      // on every store change
//   show.frame(dt);          // every frame; true while it animates
//   show.hold(event);        // the reveal lays out the game's events...
//   show.play(event);        // ...and plays each at its moment
//   show.press(x, y);        // a tap at a design point, while showing()
//   show.key(e);             // a key, while showing()
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "rules/flow/fight_actions.hpp"
#include "rules/run/records.hpp"
#include "rules/store/states.hpp"
#include "view/fight/cell_badges.hpp"
#include "view/render/math.hpp"
#include "view/render/node.hpp"
#include "view/render/texture.hpp"

namespace jamboree::view {

// What every show may ask of the fight screen.
struct BonusHooks {
  std::function<render::TextureRef(const std::string& name)> picture;
  // A symbol kind's picture name ("symbol-...").
  std::function<std::string(const std::string& kind)> symbolPicture;
  std::function<void(const std::string& id, double pitch, double delay)> sound;
  // How long a sound is said, in seconds: the beats after a sound wait this long.
  std::function<double(const std::string& id)> saidLength;
  // A sound looped until the returned call stops it, fading over its seconds.
  std::function<std::function<void(double fade)>(const std::string& id)> loop;
  // A named flag that holds the music down while raised, fading it out or back in.
  std::function<void(const std::string& flag, bool raised, double fade)> hush;
  // Holds the music down by `depth` for `seconds` (last rites mourn over it).
  std::function<void(double depth, double seconds)> duck;
  std::function<bool()> calm;  // reduced motion
  std::function<double()> pace;  // the game speed's factor on show times (1 normal, below 1 fast)
  std::function<render::Rect()> visible;  // the screen, in design pixels
  // The screen's part the machine stands in: the screen's height and the HUD's
  // machine box's width (on a wide window the HUD's column takes the left).
  std::function<render::Rect()> stage;
  // The machine's reel window in design pixels, or none while the machine is hidden.
  std::function<std::optional<render::Rect>()> reels;
  // A cell's centre (cells run down each reel, reel by reel) and a cell's side, in design pixels.
  std::function<std::optional<render::Point>(int cell)> cell;
  std::function<float()> cellSize;
  // The cell under a design point, or -1.
  std::function<int(float x, float y)> cellAt;
  // The fight's bonus steps (the flow's fight actions).
  std::function<rules::FightActions&()> fight;
  // A floating figure and a framed banner over the machine, as the reveal shows them.
  std::function<void(const std::string& text, float x, float y, std::uint32_t colour, float size)> floatText;
  std::function<void(const std::string& text, std::uint32_t colour, double seconds)> banner;
  std::function<void(double strength)> shake;
  // Drops the machine a little and lets it spring back (1 is a full jolt).
  std::function<void(double strength)> jolt;
  // Brightens the street behind the machine for a moment (1 is a full pulse).
  std::function<void(double strength)> pulse;
  // A HUD mark's box in design pixels ("hp", "ledger-coins"), or none.
  std::function<std::optional<render::Rect>(const std::string& name)> mark;
  // The reels show a grid the rules' events carry (its stored JSON); a line
  // lights across them (empty: none); a cell flashes.
  std::function<void(const rules::Json& grid)> showGrid;
  // The reels drop a grid in reel by reel, the cells in `gone` shattered first.
  std::function<void(const rules::Json& grid, const std::vector<int>& gone)> tumbleGrid;
  // The cells crumble away where they stand, leaving their slots empty.
  std::function<void(const std::vector<int>& cells)> crumbleCells;
  std::function<void(const std::vector<int>& path)> lightLine;
  std::function<void(int cell, std::uint32_t colour)> flashCell;
  // What each cell of a board could make, as the machine's badges say it
  // (the blast shows them on the cells it uncovers).
  std::function<BoardBadges(const rules::Run& run, const rules::Grid& grid)> badges;
  std::function<void(const std::vector<std::string>& parts)> log;
};

// Where a show centres what stands over the machine (the stage, else the screen).
inline render::Rect stageOf(const BonusHooks& hooks) {
  if (hooks.stage) return hooks.stage();
  return hooks.visible ? hooks.visible() : render::Rect{0, 0, 390, 844};
}

class BonusShow {
 public:
  virtual ~BonusShow() = default;
  // The bonus game this show plays (its id is the run's phase while it plays).
  virtual std::string bonus() const = 0;
  // Called on every store change.
  virtual void sync(const rules::Run& run, const rules::UiState& ui) = 0;
  // One step of the show's clock; true while anything moves.
  virtual bool frame(double dt) = 0;
  // Whether the show is up and takes the player's input.
  virtual bool showing() const = 0;
  // A tap at a design point. True when the show took it.
  virtual bool press(float x, float y) = 0;
  // The pointer moved to a design point (the drop aims with it).
  virtual void aim(float /*x*/, float /*y*/) {}
  // A key. True when the show took it.
  virtual bool key(const platform::KeyEvent& e) = 0;
  // The reveal plays the game's events as beats: how long the show holds an
  // event of its own game, from the event alone (0 for any other event), and
  // the event's moment come.
  virtual double hold(const rules::Json& /*event*/) const { return 0; }
  virtual void play(const rules::Json& /*event*/) {}
  // When, into its hold, the HUD's tally takes the figures an event of the
  // game carries (none: seven tenths of the way).
  virtual std::optional<double> tallyAt(const rules::Json& /*event*/) const { return std::nullopt; }
  // Where the show takes taps, in design pixels; none for the whole screen.
  // A show that leaves the big button to the player keeps to the reels.
  virtual std::optional<render::Rect> tapArea() const { return std::nullopt; }
  // The words of the prompt pill under the machine, or none.
  virtual std::optional<std::string> prompt() const { return std::nullopt; }
  // For the browser tests: the show's stage and figures, as a JSON object.
  virtual std::string state() const = 0;
};

}  // namespace jamboree::view
