/*
 * Moves the reels and prices each move: it copies the incoming run, changes the copy and returns
 * it, or hands back the input pointer when the move is refused. Spin and respin share one body,
 * which draws a grid, lays pins and blanks over it, books the costs, then settles landing effects,
 * last rites and the bonus trigger in that order. Nudge and reroll redraw a single reel through a
 * second shared body. The gauge builds on the respin and then fires straight rows one call at a
 * time. Cells are numbered reel by reel, top to bottom, and much of the code relies on that
 * numbering.
 */
#include "rules/machine/machine.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "rules/machine/drawer.hpp"
#include "rules/random.hpp"
#include "rules/rule_work.hpp"
#include "rules/run/json_object.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

namespace {

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

bool contains(const std::vector<int>& list, int x) { return std::find(list.begin(), list.end(), x) != list.end(); }

// Takes the list by value, so sorting for the event leaves the caller's order alone.
Json slotsJson(std::vector<int> slots) {
  std::sort(slots.begin(), slots.end());
  return Json(slots);
}

// One operation in progress: the run being built, its random state and what it reads.
struct Work : RuleWork {
  // Worked out from the input run when the operation starts; later changes to `run` do not alter
  // it.
  Rig rig;

  Work(const Run& r, const Catalog& c) : RuleWork(r, c), rig(rigOf(r, c)) {}

  // Integer division undoes `reel * rows + row`: with 3 rows, cell 7 is reel 2, row 1.
  int reelOf(int cell) const { return cell / run.rows; }

  // Uses up one uid of the run, so a made piece can be told from the bag's copies wherever uids
  // are compared, as in buffs, pins and played wilds.
  SymbolInstance newPiece(const std::string& kind) {
    return SymbolInstance{run.nextUid++, kind, 0, 0, std::nullopt, std::nullopt};
  }

  // Fills the grid, held reels keeping their cells when the old grid has the full size.
  Grid fill(Drawer& drawer, const std::vector<int>& held) {
    const Grid& old = run.grid;
    // Held cells can be copied only if the old grid has the same cell count; otherwise held reels
    // are drawn like the rest.
    bool fullOld = static_cast<int>(old.size()) == cells();
    Grid grid(static_cast<std::size_t>(cells()));
    // One record per reel, kept across all its rows, lets the drawer avoid repeating a copy on
    // that reel while other reels still draw from the whole bag.
    std::vector<Drawer::ReelDraws> draws(static_cast<std::size_t>(run.reels));
    for (int cell = 0; cell < cells(); ++cell) {
      int reel = reelOf(cell);
      if (fullOld && contains(held, reel)) grid[static_cast<std::size_t>(cell)] = old[static_cast<std::size_t>(cell)];
      else grid[static_cast<std::size_t>(cell)] = drawer.draw(reel, draws[static_cast<std::size_t>(reel)]);
    }
    return grid;
  }

  // Jams strike on the first spin of a fight alone. It must run before the spin raises `spun`, or
  // the test would already fail.
  std::vector<int> jamReels() {
    if (run.fight.spun != 0 || run.deals.jams <= 0) return {};
    std::vector<int> reels;
    for (int r = 0; r < run.reels; ++r) reels.push_back(r);
    return pickWithoutReplacement(rng, reels, run.deals.jams);
  }

  // Pins from the old grid: walking wilds step left, sticky wilds stay.
  std::vector<Pin> workOutPins() {
    // Reads the old grid, the played wilds and the last pins, so it has to run before a spin
    // replaces all three. Walking takes precedence over sticking when both are in force. Broken
    // wilds are passed over.
    std::vector<Pin> pins;
    const Grid& old = run.grid;
    if (static_cast<int>(old.size()) != cells()) return pins;
    for (int cell = 0; cell < cells(); ++cell) {
      const Cell& c = old[static_cast<std::size_t>(cell)];
      const SymbolDef* d = def(c);
      if (!d || !d->wild || contains(run.fight.broken, c->uid)) continue;
      if (mods.walkingWilds) {
        // One reel is `rows` cells, so the subtraction keeps the row. A wild on reel 0 has nowhere
        // to go and is dropped.
        if (reelOf(cell) > 0) pins.push_back({cell - run.rows, *c, 0});
      } else if (mods.stickyWilds > 0 && !contains(run.fight.playedWilds, c->uid)) {
        // A newly landed wild starts from the full count; one already pinned in this slot resumes
        // its own. With a count of 2 it is pinned with 1 left, then with 0 left, and the third
        // time it is let go.
        int left = static_cast<int>(mods.stickyWilds);
        for (const Pin& p : run.fight.pins)
          if (p.slot == cell) left = p.left;
        if (left > 0) pins.push_back({cell, *c, left - 1});
      }
    }
    return pins;
  }

  // Overwrites whatever was drawn in the pinned slots. Kisses, snubs and blanked reels are applied
  // afterwards, so they can still clear a pinned symbol.
  void layPins(Grid& grid, const std::vector<Pin>& pins) {
    if (pins.empty()) return;
    std::vector<int> slots;
    for (const Pin& p : pins) {
      grid[static_cast<std::size_t>(p.slot)] = p.sym;
      slots.push_back(p.slot);
    }
    Json event{{"type", "pinned"}, {"slots", slotsJson(slots)}};
    if (mods.walkingWilds) event["walked"] = true;
    emit(event);
  }

  // A reel counts as kissed as soon as one of its cells is listed in the fight's hearts.
  bool kissedReel(int reel) const {
    for (int heart : run.fight.hearts)
      if (reelOf(heart) == reel) return true;
    return false;
  }

  // On a kissed reel just the heart cells keep their symbol; the others go blank. Reels without a
  // heart are untouched.
  void applyKisses(Grid& grid) {
    for (int cell = 0; cell < cells(); ++cell)
      if (kissedReel(reelOf(cell)) && !contains(run.fight.hearts, cell)) grid[static_cast<std::size_t>(cell)].reset();
  }

  // Empties every cell showing `kind`; gives the emptied slots.
  std::vector<int> applySnub(Grid& grid, const std::string& kind) {
    // An empty `kind` means no snub is in force and clears nothing.
    std::vector<int> slots;
    if (kind.empty()) return slots;
    for (int cell = 0; cell < cells(); ++cell)
      if (grid[static_cast<std::size_t>(cell)] && grid[static_cast<std::size_t>(cell)]->kind == kind) {
        grid[static_cast<std::size_t>(cell)].reset();
        slots.push_back(cell);
      }
    return slots;
  }

  void blankReels(Grid& grid, const std::vector<int>& reels) {
    for (int cell = 0; cell < cells(); ++cell)
      if (contains(reels, reelOf(cell))) grid[static_cast<std::size_t>(cell)].reset();
  }

  // Counts symbols as they are, without the bell's doubling; `callHerd` applies that itself.
  int bonusCount(const Grid& grid) const {
    int n = 0;
    for (const auto& cell : grid)
      if (const SymbolDef* d = def(cell); d && d->bonus) ++n;
    return n;
  }

  // A gunslinger without an entry in the catalog needs 3. `bonusTriggered` uses the same fallback,
  // and the two must agree for a called herd to set off the bonus.
  int herdTrigger() const {
    auto it = catalog.herdTrigger.find(run.gunslinger);
    return it == catalog.herdTrigger.end() ? 3 : it->second;
  }

  // Calls bonus symbols onto the grid to make up the herd's need.
  std::vector<int> callHerd(Grid& grid) {
    const SymbolDef* bonus = catalog.bonusSymbol();
    if (!bonus) return {};
    int b = mods.bellPct > 0 ? 2 : 1;
    // Finds how many more symbols are needed when each counts `b` times, rounded up. For a need of
    // 3 with the bell and one bonus symbol present, (3 - 2) / 2 is 0.5, so one is called. A need
    // already met comes out at 0 or below and is cut to 0.
    int needed = std::max(0, static_cast<int>(std::ceil(static_cast<double>(herdTrigger() - bonusCount(grid) * b) / b)));
    if (needed == 0) return {};
    // Leaves out cells that already show a bonus symbol, which would gain nothing, and the cells a
    // kiss keeps blank. Held reels are left out on request.
    auto candidates = [&](bool skipHeld) {
      std::vector<int> out;
      for (int cell = 0; cell < cells(); ++cell) {
        const SymbolDef* d = def(grid[static_cast<std::size_t>(cell)]);
        if (d && d->bonus) continue;
        if (kissedReel(reelOf(cell)) && !contains(run.fight.hearts, cell)) continue;
        if (skipHeld && contains(run.held, reelOf(cell))) continue;
        out.push_back(cell);
      }
      return out;
    };
    std::vector<int> pool = candidates(true);
    // Held reels are spared unless the other reels lack room for the whole call.
    if (static_cast<int>(pool.size()) < needed) pool = candidates(false);
    std::vector<int> picked = pickWithoutReplacement(rng, pool, needed);
    // Called symbols are made pieces that replace what was in the cell; the bag is not changed.
    for (int cell : picked) grid[static_cast<std::size_t>(cell)] = newPiece(bonus->id);
    return picked;
  }

  // The scripted grid of a practice spin, or none.
  std::optional<Grid> scriptedGrid(int n) {
    // The script is used only if its rows and reels match the run's machine exactly; any mismatch
    // leaves the drawn grid in place.
    const PracticeSpin* script = catalog.practiceSpin(n);
    if (!script || static_cast<int>(script->rows.size()) != run.rows) return std::nullopt;
    for (const auto& row : script->rows)
      if (static_cast<int>(row.size()) != run.reels) return std::nullopt;
    Grid grid(static_cast<std::size_t>(cells()));
    for (int reel = 0; reel < run.reels; ++reel) {
      // Starts afresh for each reel, so one bag copy can appear on several reels but not twice on
      // the same one.
      std::set<int> placed;
      for (int row = 0; row < run.rows; ++row) {
        const std::string& kind = script->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(reel)].kind;
        if (kind == "-") continue;
        const SymbolInstance* copy = nullptr;
        for (const auto& sym : run.bag)
          if (sym.kind == kind && !placed.count(sym.uid)) {
            copy = &sym;
            break;
          }
        // When the bag has no unused copy of the kind, a piece is made up, so the script can show
        // symbols the player does not own.
        SymbolInstance sym = copy ? *copy : newPiece(kind);
        placed.insert(sym.uid);
        const SymbolDef* d = catalog.symbol(kind);
        if (d && d->dust) continue;  // Dust lands blank
        // The script is written row by row while the grid runs reel by reel, so the indices swap
        // here.
        grid[static_cast<std::size_t>(reel * run.rows + row)] = sym;
      }
    }
    return grid;
  }

  // Tithe and scraps over the landed cells.
  void land(const std::vector<int>& landed, int dust) { landCells(run, landed, dust, mods, catalog); }

  // Blank cells, Dust and cursed symbols count. A symbol whose kind has no definition does not.
  bool countsForRites(const Cell& cell) const {
    if (!cell) return true;
    const SymbolDef* d = def(cell);
    return d && (d->dust || d->rarity == "cursed");
  }

  // The rarity's weight less half the tier number: weight 10 at tier number 2 scores 9. An unknown
  // symbol or rarity weighs 0. The vultures look for the lowest score on a reel.
  double rarityScore(const SymbolInstance& sym) const {
    const SymbolDef* d = catalog.symbol(sym.kind);
    const RarityDef* r = d ? catalog.rarity(d->rarity) : nullptr;
    return (r ? r->weight : 0) - 0.5 * sym.tierNumber();
  }

  // May transform the landed grid when enough of it counts as blank. A grid where every cell
  // counts turns to gold; otherwise the vultures get a roll if enough reels have a live symbol,
  // and shots are the fallback. The number and order of random draws are part of the result, so
  // moving a roll changes what the same random state produces.
  void lastRites() {
    std::vector<int> counted;
    for (int cell = 0; cell < cells(); ++cell)
      if (countsForRites(run.grid[static_cast<std::size_t>(cell)])) counted.push_back(cell);
    // Cross-multiplied to stay in whole numbers: 9 of 15 cells gives 900, which would just meet a
    // threshold of 60 percent. Below the threshold it leaves without a random draw or an event.
    if (cells() == 0 || counted.size() * 100 < static_cast<std::size_t>(tuning.LAST_RITES_BLANK_PCT * cells())) return;
    if (nextRandom(rng) * 100 >= tuning.LAST_RITES_TRIGGER_PCT) {
      emit(Json{{"type", "last-rites-snuffed"}});
      return;
    }
    // Changes go into `after` while `run.grid` stays as it was, because the vultures read their
    // originals from it through references. The event needs both pictures as well.
    Grid before = run.grid, after = run.grid;
    std::vector<int> targets;
    std::string outcome;
    if (static_cast<int>(counted.size()) == cells()) {
      outcome = "gold";
      for (int cell = 0; cell < cells(); ++cell) {
        SymbolInstance nugget = newPiece("gold-nugget");
        // Both ends of the range can come up, hence the + 1.
        nugget.coinValue = tuning.LAST_RITES_GOLD_MIN +
                           randomIndex(rng, tuning.LAST_RITES_GOLD_MAX - tuning.LAST_RITES_GOLD_MIN + 1);
        after[static_cast<std::size_t>(cell)] = nugget;
        targets.push_back(cell);
      }
    } else {
      // A map keyed by reel yields the reels in ascending order, so the random pick below starts
      // from the same list for the same grid.
      std::map<int, std::vector<int>> byReel;
      for (int cell = 0; cell < cells(); ++cell) {
        const Cell& c = run.grid[static_cast<std::size_t>(cell)];
        const SymbolDef* d = def(c);
        if (d && !d->dust && d->suit != "sin") byReel[reelOf(cell)].push_back(cell);
      }
      std::vector<int> reels;
      for (const auto& [reel, list] : byReel) reels.push_back(reel);
      int minReels = tuning.LAST_RITES_VULTURE_MIN_REELS;
      // The roll is made only when enough reels qualify; with too few, no random number is spent
      // on it.
      if (static_cast<int>(reels.size()) >= minReels && nextRandom(rng) * 100 < tuning.LAST_RITES_VULTURE_PCT) {
        outcome = "vultures";
        // Any number from the minimum to all qualifying reels: with a minimum of 2 and 4 reels it
        // is 2, 3 or 4.
        int count = minReels + randomIndex(rng, static_cast<int>(reels.size()) - minReels + 1);
        std::vector<int> chosen = pickWithoutReplacement(rng, reels, count);
        std::sort(chosen.begin(), chosen.end());
        for (int reel : chosen) {
          const auto& list = byReel[reel];
          double best = 1e300;
          for (int cell : list) best = std::min(best, rarityScore(*run.grid[static_cast<std::size_t>(cell)]));
          // Equal lowest scores are settled at random, and a lone candidate spends no random draw.
          std::vector<int> tied;
          for (int cell : list)
            if (rarityScore(*run.grid[static_cast<std::size_t>(cell)]) == best) tied.push_back(cell);
          int target = tied.size() > 1 ? tied[static_cast<std::size_t>(randomIndex(rng, static_cast<int>(tied.size())))] : tied[0];
          targets.push_back(target);
          const SymbolInstance& original = *run.grid[static_cast<std::size_t>(target)];
          // Buffs are keyed by uid and the copies get new uids, so the original's buff has to be
          // entered again under each of them.
          auto boost = run.fight.buffs.find(std::to_string(original.uid));
          for (int row = 0; row < run.rows; ++row) {
            int cell = reel * run.rows + row;
            if (cell == target) continue;
            SymbolInstance copy = newPiece(original.kind);
            copy.tier = original.tier;
            copy.bonus = original.bonus;
            if (boost != run.fight.buffs.end()) run.fight.buffs[std::to_string(copy.uid)] = boost->second;
            after[static_cast<std::size_t>(cell)] = copy;
          }
        }
      } else {
        outcome = "shots";
        // The range follows the number of reels and is kept at 1 or more, with `hi` not below
        // `lo`. On 5 reels, offsets of -2 and 0 would give 3 to 5 shots.
        int lo = std::max(1, run.reels + tuning.LAST_RITES_SHOTS_MIN_REEL_OFFSET);
        int hi = std::max(lo, run.reels + tuning.LAST_RITES_SHOTS_MAX_REEL_OFFSET);
        int count = lo + randomIndex(rng, hi - lo + 1);
        // Shots hit cells that counted as blank, so the live symbols that did not count stay where
        // they are.
        targets = pickWithoutReplacement(rng, counted, count);
        for (int cell : targets) after[static_cast<std::size_t>(cell)] = newPiece("multiplier");
      }
    }
    emit(Json{{"type", "last-rites"}, {"outcome", outcome}, {"before", gridToJsonLocal(before)},
              {"after", gridToJsonLocal(after)}, {"targets", targets}});
    run.grid = after;
  }

  // Declared here and defined further down, after the include of run_json.hpp.
  static Json gridToJsonLocal(const Grid& grid);

  // The bonus trigger after a spin, respin, nudge or reroll.
  void checkBonus() {
    // Setting `herded` keeps a later nudge or reroll from setting off the bonus again before the
    // next spin or respin clears it.
    if (!bonusTriggered(run, catalog, mods)) return;
    emit(Json{{"type", "bonus-trigger"}});
    run.phase = "bonus";
    run.fight.herded = true;
    // Bonus symbols that are also wild are marked as played, so sticky wilds will not pin them for
    // the next spin.
    for (const auto& cell : run.grid)
      if (const SymbolDef* d = def(cell); d && d->bonus && d->wild && !contains(run.fight.playedWilds, cell->uid))
        run.fight.playedWilds.push_back(cell->uid);
    // A practice run reports the bonus but goes straight back to the line phase.
    if (run.practice) {
      run.phase = "line";
      emit(Json{{"type", "practice-bonus"}});
    }
  }
};

}  // namespace
}  // namespace jamboree::rules

#include "rules/run/run_json.hpp"

namespace jamboree::rules {
namespace {
Json Work::gridToJsonLocal(const Grid& grid) { return gridToJson(grid); }

bool cascadeUnderWay(const Run& run) { return run.fight.combo.step > 0; }

// The common body of the spin and the respin.
RunPtr spinBody(const RunPtr& input, const Catalog& catalog, bool isRespin) {
  // `input` stays unchanged throughout; price and bounty are read from it, as they stood before
  // the spin.
  Work w(*input, catalog);
  Run& run = w.run;
  int price = spinCost(*input, catalog);
  bool freeByFreeSpins = run.fight.freeSpins > 0;
  w.emit(SortedObject()  // every spin writes one: in its keys' order
             .add("coins", run.coins - price)
             .add("cost", price)
             .add("hp", run.fight.hp)
             .add("respin", isRespin)
             .add("type", "spun")
             .done());

  // A respin blanks the same reels as the spin before it, while a reloading spin picks new ones
  // below.
  std::vector<int> blanks = isRespin ? run.fight.gaugeBlanks : std::vector<int>{};
  bool reloading = !isRespin && run.fight.gaugeReload;
  if (reloading) {
    // Holds are dropped before the draw so that every reel is redrawn during a reload; the later
    // steps that read `held` then treat all reels as open.
    run.held.clear();
    // The chance of two blank reels depends on the machine's size: 3 reels or fewer use entry 0, 4
    // use entry 1, 5 or more use entry 2.
    int index = std::min(2, std::max(0, run.reels - 3));
    int count = nextRandom(w.rng) * 100 < w.rig.gaugeTwo[static_cast<std::size_t>(index)] ? 2 : 1;
    count = std::min(count, run.reels);
    std::vector<int> reels;
    for (int r = 0; r < run.reels; ++r) reels.push_back(r);
    blanks = pickWithoutReplacement(w.rng, reels, count);
    std::sort(blanks.begin(), blanks.end());
  }
  // Taken while `run.grid` is still the old grid and the played wilds are not yet cleared.
  std::vector<Pin> pins = w.workOutPins();
  Drawer drawer(run, catalog, w.mods, isRespin ? std::vector<int>{} : w.jamReels(), w.rng);
  Grid grid = w.fill(drawer, run.held);
  w.layPins(grid, pins);
  w.applyKisses(grid);
  // A spin brings the waiting snub into force and a respin repeats the one in force. This is a
  // reference into the fight, so it must not be read after `snubbing` is cleared below.
  const std::string& snubKind = isRespin ? run.fight.snub : run.fight.snubbing;
  if (!snubKind.empty()) {
    std::vector<int> slots = w.applySnub(grid, snubKind);
    w.emit(Json{{"type", "snubbed"}, {"kind", snubKind}, {"slots", slotsJson(slots)}});
  }
  w.blankReels(grid, blanks);
  bool scripted = false;
  if (!isRespin) {
    // The herd is called after pins, kisses, snubs and blanks, so none of them can wipe the called
    // symbols. During a reload the charge is kept for a later spin.
    if (run.charge >= chargeSize(w.rig) && !reloading) {
      std::vector<int> called = w.callHerd(grid);
      run.charge = 0;
      // `spins` has not gone up yet, so this spin's number is one more. With a script for it, the
      // called event is left out.
      if (run.practice && catalog.practiceSpin(run.spins + 1)) scripted = true;
      if (!scripted) w.emit(Json{{"type", "called"}, {"slots", slotsJson(called)}});
    }
    if (run.practice) {
      // Replaces the whole grid, pins and called symbols included.
      if (auto script = w.scriptedGrid(run.spins + 1)) grid = *script;
    }
    if (run.fight.blinding > 0) {
      std::vector<int> open;
      // Held reels cannot go blind. The count is used up by this spin, and a spin without one
      // clears the blindness of the last.
      for (int r = 0; r < run.reels; ++r)
        if (!contains(run.held, r)) open.push_back(r);
      run.fight.blind = pickWithoutReplacement(w.rng, open, run.fight.blinding);
      std::sort(run.fight.blind.begin(), run.fight.blind.end());
      run.fight.blinding = 0;
    } else {
      run.fight.blind.clear();
    }
  }

  // From here on `run.grid` is the new grid; everything that needed the old one has run above.
  run.grid = std::move(grid);
  run.phase = "line";
  int coinsBefore = run.coins;
  run.coins = std::max(0, run.coins - price);
  FightRecord& f = run.fight;
  if (!isRespin) {
    run.spins += 1;
    f.nudges = w.rig.nudges;
    f.holds = w.rig.holds;
    f.rerolls = w.rig.rerolls;
    f.nudged.clear();
    TurnLog draft;
    // The turn's log opens with the coins before payment and the bounty before this spin counts
    // against it.
    draft.before = {coinsBefore, f.hp, bountyNow(*input, catalog)};
    draft.maxHp = f.maxHp.value_or(f.hp);
    if (price > 0) draft.coins.push_back({"spin", -price});
    f.draft = draft;
    f.tax = 0;
    // The snub moves from waiting to in force, so respins and reel moves during this turn still
    // apply it.
    f.snub = f.snubbing;
    f.snubbing.clear();
    f.gaugeReload = false;
    f.gaugeBlanks = blanks;
    f.spun += 1;
  } else {
    f.respins -= 1;
  }
  f.pins = pins;
  f.playedWilds.clear();
  f.herded = false;
  // Decided from the count at the start, the same count that made the price 0. The rebate below is
  // also spent, having already gone into the price.
  if (freeByFreeSpins) f.freeSpins -= 1;
  f.rebate = 0;

  // Held reels did not land, so they earn no landing effects.
  std::vector<int> landed;
  for (int cell = 0; cell < w.cells(); ++cell)
    if (!contains(run.held, w.reelOf(cell))) landed.push_back(cell);
  w.land(landed, drawer.dust);
  // Runs after the landing effects and before the bonus check, so the trigger is judged on the
  // transformed grid. Spins that cost nothing skip it.
  if (w.rig.lastRites && price > 0) w.lastRites();
  w.checkBonus();
  return w.finish();
}

// Redraws one reel for a nudge or a reroll.
enum class ReelMove { Nudge, Reroll };

// Refuses outside the line phase, during a gauge round and on reels blanked by the gauge. Nudges
// are limited per reel, rerolls by one count for the whole machine, and rerolls also wait for a
// cascade to end.
RunPtr moveReel(const RunPtr& input, int reel, const Catalog& catalog, ReelMove move) {
  const Run& in = *input;
  if (in.phase != "line" || in.gaugeRound || reel < 0 || reel >= in.reels || contains(in.fight.gaugeBlanks, reel))
    return input;
  if (static_cast<int>(in.grid.size()) != in.reels * in.rows) return input;
  if (move == ReelMove::Nudge) {
    // With 2 nudges and a record of 0, 1, 0, reel 0 has none left and reel 1 has one.
    int used = static_cast<int>(std::count(in.fight.nudged.begin(), in.fight.nudged.end(), reel));
    if (in.fight.nudges - used <= 0) return input;
  } else if (in.fight.rerolls <= 0 || cascadeUnderWay(in)) {
    return input;
  }
  Work w(in, catalog);
  Run& run = w.run;
  // Noted before the grid changes, so that a bonus need which was already met does not trigger
  // through this move.
  bool metBefore = bonusTriggered(run, catalog, w.mods);
  Drawer drawer(run, catalog, w.mods, {}, w.rng);
  std::vector<int> landed;
  int first = reel * run.rows;
  auto at = [&](int row) -> Cell& { return run.grid[static_cast<std::size_t>(first + row)]; };
  bool kissed = w.kissedReel(reel);
  // A kissed reel is redrawn whole even for a nudge, since shifting would move symbols out of the
  // heart cells. Its other cells are then blanked, and a nudge counts just the hearts as landed.
  if (move == ReelMove::Reroll || kissed) {
    Drawer::ReelDraws draws;
    for (int row = 0; row < run.rows; ++row) at(row) = drawer.draw(reel, draws);
    if (kissed)
      for (int row = 0; row < run.rows; ++row)
        if (!contains(run.fight.hearts, first + row)) at(row).reset();
    for (int row = 0; row < run.rows; ++row)
      if (move == ReelMove::Reroll || contains(run.fight.hearts, first + row)) landed.push_back(first + row);
  } else {
    // The reel moves down a row: the bottom cell falls off and a new top cell is drawn.
    for (int row = run.rows - 1; row > 0; --row) at(row) = at(row - 1);
    // The symbols that moved down are entered as already drawn, so the new top cell does not
    // repeat one of them.
    Drawer::ReelDraws draws;
    for (int row = 1; row < run.rows; ++row)
      if (at(row)) draws.uids.insert(at(row)->uid);
    at(0) = drawer.draw(reel, draws);
    landed.push_back(first);
  }
  if (!run.fight.snub.empty()) {
    std::vector<int> slots = w.applySnub(run.grid, run.fight.snub);
    if (!slots.empty()) w.emit(Json{{"type", "snubbed"}, {"kind", run.fight.snub}, {"slots", slotsJson(slots)}});
  }
  if (move == ReelMove::Nudge) {
    w.emit(Json{{"type", "nudged"}, {"reel", reel}});
    run.fight.nudged.push_back(reel);
  } else {
    w.emit(Json{{"type", "rerolled"}, {"reel", reel}});
    run.fight.rerolls -= 1;
  }
  w.land(landed, drawer.dust);
  if (!run.fight.herded && !metBefore) w.checkBonus();
  return w.finish();
}

}  // namespace

// A catalog without a modifiers function gives the defaults.
Modifiers modifiersOf(const Run& run, const Catalog& catalog) {
  return catalog.modifiers ? catalog.modifiers(run) : Modifiers{};
}

namespace {
// A spin's price under the run's folded charm modifiers.
int spinCostWith(const Run& run, const Modifiers& mods, std::optional<int> bet, bool ignoreHouse) {
  if (run.fight.freeSpins > 0) return 0;
  if (mods.houseSpins && !ignoreHouse) return 0;
  int k = bet.value_or(run.bet);
  double base = std::max(0.0, tuning.SPIN_COST_COINS - mods.discount) * k + run.deals.spinTax + mods.spinTax + run.fight.tax;
  return std::max(0, roundHalfUp(base * mods.spinCostX) - run.fight.rebate);
}
}  // namespace

int spinCost(const Run& run, const Catalog& catalog, std::optional<int> bet, bool ignoreHouse) {
  return spinCostWith(run, modifiersOf(run, catalog), bet, ignoreHouse);
}

// The rig's extra bet goes last and is skipped if it is 0 or already on the list.
std::vector<int> offeredBets(const Run& run, const Catalog& catalog) {
  std::vector<int> bets(tuning.BETS.begin(), tuning.BETS.end());
  Rig rig = rigOf(run, catalog);
  if (rig.betX != 0 && !contains(bets, rig.betX)) bets.push_back(rig.betX);
  return bets;
}

// The highest offered bet that is no higher than the current one and that the coins cover, priced
// as if house spins did not apply. If none fits, it gives the first standard bet, which the coins
// may not cover.
int affordableBet(const Run& run, const Catalog& catalog) {
  int best = -1;
  Modifiers mods = modifiersOf(run, catalog);  // folded once for every bet
  for (int bet : offeredBets(run, catalog))
    if (bet <= run.bet && spinCostWith(run, mods, bet, true) <= run.coins) best = std::max(best, bet);
  return best > 0 ? best : tuning.BETS[0];
}

RunPtr spin(const RunPtr& run, const Catalog& catalog) {
  if (run->phase != "spin" || run->fight.hp <= 0 || run->coins < spinCost(*run, catalog)) return run;
  return spinBody(run, catalog, false);
}

// Needs a granted respin and the coins for it; a respin is paid for like a spin unless a free spin
// covers it.
RunPtr respin(const RunPtr& run, const Catalog& catalog) {
  if (run->phase != "line" || run->gaugeRound || run->fight.respins <= 0 || cascadeUnderWay(*run) ||
      run->coins < spinCost(*run, catalog))
    return run;
  return spinBody(run, catalog, true);
}

// Releasing a reel works even if the rig now allows no holds. A grid that is empty or wholly blank
// has nothing to hold, and a pending gauge reload refuses since it would drop the holds.
RunPtr toggleHold(const RunPtr& input, int reel, const Catalog& catalog) {
  const Run& in = *input;
  if (in.phase != "spin" || in.fight.gaugeReload || reel < 0 || reel >= in.reels) return input;
  if (std::none_of(in.grid.begin(), in.grid.end(), [](const Cell& c) { return c.has_value(); })) return input;
  auto next = std::make_shared<Run>(in);
  next->events.clear();
  if (contains(in.held, reel)) {
    next->held.erase(std::remove(next->held.begin(), next->held.end(), reel), next->held.end());
    return next;
  }
  int n = rigOf(in, catalog).holds;
  if (n <= 0) return input;
  next->held.push_back(reel);
  // Over the limit, the oldest holds give way: with 2 holds and reels 0 and 3 held, adding 1
  // leaves 3 and 1.
  if (static_cast<int>(next->held.size()) > n) next->held.erase(next->held.begin(), next->held.end() - n);
  return next;
}

RunPtr nudge(const RunPtr& run, int reel, const Catalog& catalog) { return moveReel(run, reel, catalog, ReelMove::Nudge); }

RunPtr reroll(const RunPtr& run, int reel, const Catalog& catalog) { return moveReel(run, reel, catalog, ReelMove::Reroll); }

// Puts a made piece in the cell for one token. A cell that already shows the token's symbol is
// refused, so no token is spent for nothing. The bonus trigger is not checked here.
RunPtr placeToken(const RunPtr& input, int cell, const Catalog& catalog) {
  const Run& in = *input;
  Rig rig = rigOf(in, catalog);
  if (in.phase != "line" || in.gaugeRound || !rig.token || in.tokens <= 0 || cell < 0 ||
      cell >= static_cast<int>(in.grid.size()) || cell >= in.reels * in.rows)
    return input;
  const Cell& current = in.grid[static_cast<std::size_t>(cell)];
  if (current && current->kind == *rig.token) return input;
  Work w(in, catalog);
  w.run.grid[static_cast<std::size_t>(cell)] = w.newPiece(*rig.token);
  w.run.tokens -= 1;
  w.emit(Json{{"type", "wild"}, {"slot", cell}});
  return w.finish();
}

// Uses up one of the fight's switches. Choosing the current bet is refused and costs nothing.
RunPtr switchBet(const RunPtr& input, int bet, const Catalog& catalog) {
  const Run& in = *input;
  if (in.phase != "spin" || bet == in.bet || in.fight.switches <= 0 || !contains(offeredBets(in, catalog), bet))
    return input;
  auto next = std::make_shared<Run>(in);
  next->events.clear();
  next->bet = bet;
  next->fight.switches -= 1;
  return next;
}

// A negative outlaw number means the practice bounty, and numbers past the end of the list use the
// last outlaw.
int bountyNow(const Run& run, const Catalog& catalog) {
  Modifiers mods = modifiersOf(run, catalog);
  int outlaw = run.fight.outlaw;
  int bounty = outlaw < 0 ? catalog.practiceBounty
               : catalog.outlaws.empty()
                   ? 0
                   : catalog.outlaws[static_cast<std::size_t>(std::min<int>(outlaw, static_cast<int>(catalog.outlaws.size()) - 1))].bounty;
  // Before the first spin and during it the share is that of spin 1; with `spun` at 2 it is that
  // of spin 2.
  int share = mods.fullBounty || run.fight.bountyX > 1 ? 100 : bountyShareForSpin(std::max(0, run.fight.spun - 1) + 1);
  // Rounded twice, first the full bounty and then its share. A bounty of 50 with 5 percent for
  // each of 4 beaten outlaws is 60, and a 75 percent share of that is 45.
  double full = roundHalfUp(bounty * run.fight.bountyX * mods.bountyX * (1 + mods.ledgerPct * run.beaten / 100.0));
  return roundHalfUp(full * share / 100.0);
}

// With the bell each symbol counts twice, so two of them make 4 and meet a need of 3.
bool bonusTriggered(const Run& run, const Catalog& catalog, const Modifiers& mods) {
  int b = mods.bellPct > 0 ? 2 : 1;
  int count = 0;
  for (const auto& cell : run.grid)
    if (cell)
      if (const SymbolDef* d = catalog.symbol(cell->kind); d && d->bonus) ++count;
  auto it = catalog.herdTrigger.find(run.gunslinger);
  int trigger = it == catalog.herdTrigger.end() ? 3 : it->second;
  return count * b >= trigger;
}

// Needs a gauge that is neither reloading nor still showing its blank reels, no round or cascade
// in progress, no last stand, and at least one straight row that is a valid line.
bool gaugeReady(const Run& in, const Catalog& catalog) {
  Rig rig = rigOf(in, catalog);
  if (in.phase != "line" || !rig.gauge || in.fight.gaugeReload || !in.fight.gaugeBlanks.empty() || in.gaugeRound ||
      cascadeUnderWay(in) || in.lastStand)
    return false;
  Modifiers mods = modifiersOf(in, catalog);
  for (int row = 0; row < in.rows; ++row) {
    Path path;
    for (int reel = 0; reel < in.reels; ++reel) path.push_back(reel * in.rows + row);
    if (isValidLine(in, path, catalog, mods)) return true;
  }
  return false;
}

RunPtr gaugeFire(const RunPtr& input, const Catalog& catalog) {
  const Run& in = *input;
  if (!gaugeReady(in, catalog)) return input;
  auto granted = std::make_shared<Run>(in);
  // Holds are released so the respin redraws every reel. The granted respin and free spin are both
  // used up by that respin, which therefore costs nothing and skips last rites.
  granted->held.clear();
  granted->fight.respins += 1;
  granted->fight.freeSpins += 1;
  RunPtr spun = respin(granted, catalog);
  // The same pointer coming back means the respin was refused, so the caller gets its own run
  // without the grants.
  if (spun == granted) return input;
  if (spun->phase != "line" && spun->phase != "bonus") return spun;
  auto next = std::make_shared<Run>(*spun);
  next->gaugeRound = GaugeRound{};
  // The reload takes effect on the next full spin, which then blanks one or two reels.
  next->fight.gaugeReload = true;
  return next;
}

// Each call fires at most one row. The first call lists the valid rows from the grid as it then
// stands, and later calls work through that list without checking it again.
RunPtr gaugeStep(const RunPtr& input, const Catalog& catalog, const FireLine& fire) {
  const Run& in = *input;
  if (!in.gaugeRound) return input;
  auto working = std::make_shared<Run>(in);
  GaugeRound& round = *working->gaugeRound;
  if (round.paths.empty() && round.index == 0) {
    Modifiers mods = modifiersOf(in, catalog);
    for (int row = 0; row < in.rows; ++row) {
      Path path;
      for (int reel = 0; reel < in.reels; ++reel) path.push_back(reel * in.rows + row);
      if (isValidLine(in, path, catalog, mods)) round.paths.push_back(path);
    }
  }
  // Reached at once if no row was valid; the round then ends without firing.
  if (round.index >= static_cast<int>(round.paths.size())) {
    working->gaugeRound.reset();
    return working;
  }
  Path path = round.paths[static_cast<std::size_t>(round.index)];
  // Moves on before firing, so the run given to `fire` already points at the next row. Even if
  // `fire` hands the same run back, the row is not tried twice.
  round.index += 1;
  RunPtr fired = fire(working, path);
  // The round ends after its last row, or early if the shot takes the run out of the line phase.
  bool over = !fired->gaugeRound || fired->phase != "line" ||
              fired->gaugeRound->index >= static_cast<int>(fired->gaugeRound->paths.size());
  if (over && fired->gaugeRound) {
    auto done = std::make_shared<Run>(*fired);
    done->gaugeRound.reset();
    return done;
  }
  return fired;
}

// Odds for one reel drawn from the bag's unbroken copies without repeats. Jams and virtual Dust
// are not taken into account.
DrawOdds drawOdds(const Run& run, const Catalog& catalog) {
  DrawOdds odds;
  std::vector<const SymbolInstance*> live;
  for (const auto& sym : run.bag)
    if (!contains(run.fight.broken, sym.uid)) live.push_back(&sym);
  int t = static_cast<int>(live.size());
  // A bag smaller than the reel limits the number of draws, which also keeps the divisor below
  // above 0. An empty bag gives 0 percent.
  int k = std::min(run.rows, t);
  odds.total = t;
  Modifiers mods = modifiersOf(run, catalog);
  Amounts worth = bagWorth(run, catalog, mods);
  for (const auto& suit : catalog.suits) {
    if (suit.id == "sin" || suit.id == "wild") continue;
    int c = 0;
    // Wilds count towards every suit listed, so the percentages can overlap.
    for (const auto* sym : live)
      if (const SymbolDef* d = catalog.symbol(sym->kind); d && (d->suit == suit.id || d->suit == "wild" || d->wild)) ++c;
    // Multiplies the chances of missing on each draw. With 20 copies, 5 of them matching, and 3
    // rows: 15/20 * 14/19 * 13/18 is about 0.40, so the suit shows 60 percent. Too few other
    // copies to fill the reel brings a factor to 0 and the result to 100.
    double miss = 1;
    for (int i = 0; i < k; ++i) miss *= std::max(0, t - c - i) / static_cast<double>(t - i);
    odds.pct[suit.id] = roundHalfUp(100 * (1 - miss));
    odds.worth[suit.id] = suit.id == "cowboy" ? worth.shoot : suit.id == "desert" ? worth.guard : suit.id == "gold" ? worth.pays : 0;
  }
  // `live` leaves out symbols of blank rarity, while `total` counts every unbroken copy.
  for (const auto* sym : live)
    if (const SymbolDef* d = catalog.symbol(sym->kind); d && d->rarity != "blank") ++odds.live;
  return odds;
}

}  // namespace jamboree::rules
