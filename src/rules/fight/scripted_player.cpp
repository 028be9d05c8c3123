/*
 * Picks and applies one move from the run's phase alone, keeping nothing between calls.
 * scriptedStep handles spin, bonus and line itself and passes the other fight phases to bonusStep,
 * while a phase outside inFight hands the run back. A caller plays on by feeding each returned run
 * into the next call.
 */
#include "rules/fight/scripted_player.hpp"

#include <algorithm>

#include "rules/bonus/bonus.hpp"
#include "rules/fight/fight.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"

namespace jamboree::rules {

namespace {

// The valid line with the most attack and coins in its preview, the first on ties.
std::optional<Path> bestLine(const Run& run, const Catalog& catalog) {
  std::optional<Path> best;
  // Starting at -1 lets a valid line worth 0 still beat having no line.
  int bestValue = -1;
  LinePreviewer previews(run, catalog);
  for (const Path& line : allLines({run.reels, run.rows})) {
    auto totals = previews.totals(line);
    if (!totals) continue;
    // Guard counts half, rounded down: 6 shoot, 2 pays and 5 guard give 10.
    int value = totals->shoot + totals->pays + totals->guard / 2;
    if (value > bestValue) {
      bestValue = value;
      best = line;
    }
  }
  return best;
}

RunPtr bonusStep(const RunPtr& run, const Catalog& catalog) {
  const Run& r = *run;
  if (!bonusWaitsForPlayer(r)) return advanceBonus(run, catalog);
  if (r.phase == "buffalo-spin") return spinWheel(run, catalog);
  // Aims at the middle cell, counting reel by reel: 5 reels of 3 rows give 2 * 3 + 1 = 7.
  if (r.phase == "buffalo-blast") return chooseBlast(run, (r.reels / 2) * r.rows + r.rows / 2, catalog);
  if (r.phase == "buffalo-hunt") {
    // Banks after two picks; before that it shoots the lowest cell not yet picked.
    if (r.huntRound->picked.size() >= 2) return bank(run, catalog);
    for (int cell = 0; cell < r.reels * r.rows; ++cell)
      if (std::find(r.huntRound->picked.begin(), r.huntRound->picked.end(), cell) == r.huntRound->picked.end())
        return huntShot(run, cell, catalog);
  }
  if (r.phase == "quick-draw") return duelDraw(run, -0.5, catalog);
  // Takes the buckets in turn: with 3 buckets and 3 balls landed, the next goes to bucket 0.
  if (r.phase == "drop")
    return dropBall(run, static_cast<int>(r.dropRound->landed.size() % r.dropRound->buckets.size()), catalog);
  if (r.phase == "big-sky") return skySpin(run, catalog);
  return run;
}

}  // namespace

bool inFight(const Run& run) {
  static const std::vector<std::string> phases{"spin", "line", "bonus", "stampede", "buffalo-jump", "buffalo-hunt",
                                               "buffalo-blast", "buffalo-spin", "gold-rush", "quick-draw", "big-sky", "drop"};
  return std::find(phases.begin(), phases.end(), run.phase) != phases.end();
}

RunPtr scriptedStep(const RunPtr& run, const Catalog& catalog) {
  const Run& r = *run;
  if (r.phase == "spin") return spin(run, catalog);
  if (r.phase == "bonus") return startBonus(run, gunslingerBonus(r, catalog), catalog);
  if (r.phase == "line") {
    // An open gauge round comes before bestLine, as gaugeStep supplies the path itself.
    if (r.gaugeRound)
      return gaugeStep(run, catalog, [&](const RunPtr& at, const Path& path) { return fireGaugeRow(at, path, catalog); });
    auto line = bestLine(r, catalog);
    return line ? fireLine(run, *line, catalog) : run;
  }
  if (inFight(r)) return bonusStep(run, catalog);
  return run;
}

}  // namespace jamboree::rules
