// What the bonus games share: one step in progress over a copy of the run,
// the bell on bonus amounts, worth by suit, and banking a game's result.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "rules/bonus/bonus.hpp"
#include "rules/machine/machine.hpp"
#include "rules/random.hpp"
#include "rules/rule_work.hpp"
#include "rules/run/run_json.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

// A copy's worth under the run's charm modifiers already folded.
double symbolWorth(const SymbolInstance& copy, const Catalog& catalog, const Modifiers& mods);

inline int roundUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// One bonus step in progress.
struct BonusWork : RuleWork {
  using RuleWork::RuleWork;

  // A bonus amount under the Stampede Bell.
  int bell(double a) const { return mods.bellPct > 0 ? roundUp(a * mods.bellPct / 100) : roundUp(a); }
  Amounts bell(const Amounts& a) const { return {bell(a.shoot), bell(a.guard), bell(a.pays)}; }
  // The fight's echo as a bonus amount.
  Amounts echo() const { return bell(run.fight.echo); }

  double worth(const SymbolInstance& copy) const { return symbolWorth(copy, catalog, mods); }
  // The bag's worth: attack from Cowboy, guard from Desert (after the guard cut), coins from Money.
  Amounts bagWorth() const;

  // Ends the game in phase `line` and banks its totals into the turn.
  void endBonus(const std::string& id, const Amounts& totals);
};

// Amounts given one at a time, belled on their running sum so that no rounding is lost.
class BelledSum {
 public:
  explicit BelledSum(const BonusWork& w) : w_(w) {}
  int add(double a) {
    sum_ += a;
    int now = w_.bell(sum_);
    int step = now - given_;
    given_ = now;
    return step;
  }

 private:
  const BonusWork& w_;
  double sum_ = 0;
  int given_ = 0;
};

inline Amounts operator+(Amounts a, const Amounts& b) { return {a.shoot + b.shoot, a.guard + b.guard, a.pays + b.pays}; }
inline Amounts times(const Amounts& a, double x) { return {roundUp(a.shoot * x), roundUp(a.guard * x), roundUp(a.pays * x)}; }

// The suit a copy counts for in bonus games, or "wild".
std::string bonusClass(const SymbolInstance& copy, const Catalog& catalog);

}  // namespace jamboree::rules
