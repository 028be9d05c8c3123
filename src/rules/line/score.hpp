// Scoring a line: the symbols on it fire in reel order and make attack,
// guard and coins, with every word, chain, multiplier, chance and break.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules/catalog.hpp"
#include "rules/line/path.hpp"
#include "rules/modifiers.hpp"
#include "rules/random.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

// Amounts while scoring; an act's own factor may leave fractions.
struct Figures {
  double shoot = 0, guard = 0, pays = 0;
  double& of(int action) { return action == 0 ? shoot : action == 1 ? guard : pays; }
  double of(int action) const { return action == 0 ? shoot : action == 1 ? guard : pays; }
  bool any() const { return shoot > 0 || guard > 0 || pays > 0; }
};

struct Act {
  int slot = 0;
  int uid = 0;
  std::string kind;
  Figures amounts;
  int chain = 0;
  double mult = 1;
  bool lucky = false;
  int hex = 0;
  int next = 0, respin = 0, grows = 0;
  bool burnt = false, broke = false, back = false;
  int gored = 0;
  std::optional<Ledger> why;
  // Kept for the steps after the walk.
  double tierFactor = 1, ownFactor = 1, glass = 1;
  std::string suit;  // effective suit
  bool legendary = false;
};

struct VolleyShot {
  int slot = 0;
  int shot = 0;
  std::optional<double> lucky;
  int from = -1;
};

struct LineResult {
  std::vector<Act> acts;
  Amounts totals;
  int hex = 0, next = 0, respin = 0, rebate = 0, flat = 0, lull = 0;
  std::vector<VolleyShot> volley;
  double weakness = 0;
};

struct ScoreContext {
  Modifiers mods;
  int primed = 0, beguiled = 0, coins = 0, armor = 0, burnt = 0, sawn = 0, emptySlots = 0;
  double betX = 1, comboX = 1;
  std::map<std::string, int> veins, buffs;  // by uid (as text)
  std::vector<int> spent;
  // Options.
  RandomHolder* rng = nullptr;  // none: previews
  bool explain = false;
  std::optional<std::set<int>> fixedLuck;
  bool lucky = false, alone = false, rewardsOnly = false, group = false;
  bool lineShaped = false;  // the path is known to be a line shape (a previewer checked it)
};

// Each cell's symbol (null for an empty cell or an unknown id), looked up
// once for a board whose lines are scored many times.
using CellDefs = std::vector<const SymbolDef*>;
CellDefs cellDefs(const Grid& grid, const Catalog& catalog);

LineResult scoreLine(const Grid& grid, const Path& path, int rows, const ScoreContext& context, const Catalog& catalog);
// The same with the grid's symbols already looked up.
LineResult scoreLine(const Grid& grid, const CellDefs& defs, const Path& path, int rows, const ScoreContext& context,
                     const Catalog& catalog);

bool isCompleteChain(const Grid& grid, const Path& path, int rows, const Modifiers& mods, bool group,
                     const Catalog& catalog);
double chainMultiplier(bool complete, const Modifiers& mods);
bool isChargeChain(const Grid& grid, const Path& path, int rows, const Modifiers& mods, const Catalog& catalog);
bool isSinLine(const Grid& grid, const Path& path, int rows, const Modifiers& mods, const Catalog& catalog);

// The scoring context of a run as it stands (no randomness, no options).
ScoreContext scoreContextOf(const Run& run, const Catalog& catalog);
// The same with the run's charm modifiers already folded.
ScoreContext scoreContextOf(const Run& run, const Catalog& catalog, Modifiers mods);

// Charge a line would add (0 when it does not charge).
int chargeGain(const Run& run, const Path& path, const Catalog& catalog);
int chargeGain(const Run& run, const Path& path, const Catalog& catalog, const Modifiers& mods);

struct LinePreview {
  Amounts totals;
  double weakness = 0;
  int hex = 0;
  bool charges = false;
  int charge = 0;
  int lull = 0;
};
std::optional<LinePreview> linePreview(const Run& run, const Path& path, const Catalog& catalog);

// Previews of many lines on one board: the scoring context, the charge size
// and the grid as the player sees it, with its symbols, are worked out once
// for all of them (a search for the best line previews every line). Each
// preview equals linePreview's. The run must outlive the previewer.
class LinePreviewer {
 public:
  LinePreviewer(const Run& run, const Catalog& catalog);
  std::optional<LinePreview> preview(const Path& path) const;
  // The preview's totals alone (a search that weighs only them skips the charge).
  std::optional<Amounts> totals(const Path& path) const;

 private:
  const Run& run_;
  const Catalog& catalog_;
  ScoreContext ctx_;
  Grid grid_;
  CellDefs defs_;
  std::string blankSuit_;
  int chargeSize_ = 0;
};

struct CellRange {
  Amounts low, high;
  int hex = 0;
  bool odds = false;
  bool fired = false;
};
std::vector<CellRange> cellRanges(const Run& run, const Catalog& catalog);

struct LineCellRange {
  int slot = 0;
  Amounts low, high;
  int hex = 0;
  bool chance = false;
};
std::vector<LineCellRange> lineRanges(const Run& run, const Path& path, const Catalog& catalog);

struct LinkState {
  std::string state;  // "carries", "breaks" or "none"
  double boost = 1;
  bool over = false;
  std::string suit;
};
std::vector<LinkState> linkStates(const Run& run, const Path& path, const Catalog& catalog);

// The grid as the player sees it: blind reels empty.
Grid visibleGrid(const Run& run);

}  // namespace jamboree::rules
