/*
 * Folds the trophy's rig words into one record, adding up most counts when a word repeats, and
 * falls back to the tuned charge size when no word sets one.
 */
#include "rules/machine/rig.hpp"

#include <algorithm>

#include "rules/tuning.hpp"

namespace jamboree::rules {

Rig rigOf(const Run& run, const Catalog& catalog) {
  Rig rig;
  if (!run.trophy) return rig;
  const TrophyDef* trophy = catalog.trophy(*run.trophy);
  if (!trophy) return rig;
  rig.token = trophy->token;
  for (const auto& word : trophy->rig) {
    // Missing arguments read as 0, so a short word adds nothing rather than reading past its end.
    auto arg = [&](std::size_t i) { return i < word.args.size() ? word.args[i] : 0.0; };
    auto n = static_cast<int>(arg(0));
    if (word.name == "last-rites") rig.lastRites = true;
    else if (word.name == "gauge") {
      rig.gauge = true;
      rig.gaugeTwo = {arg(0), arg(1), arg(2)};
    } else if (word.name == "nudge") rig.nudges += n;
    else if (word.name == "hold") rig.holds += n;
    else if (word.name == "wilds") rig.wilds += n;
    else if (word.name == "cascade") rig.cascades += n;
    else if (word.name == "reroll") rig.rerolls += n;
    else if (word.name == "charm-slots") rig.slots += n;
    else if (word.name == "mirror-charm") rig.mirror += 1;
    else if (word.name == "charge-max") rig.chargeMax = rig.chargeMax ? std::min(*rig.chargeMax, n) : n;
    else if (word.name == "bet-switch") {
      // Repeated words keep the largest bet but add up their switches.
      rig.betX = std::max(rig.betX, n);
      rig.betSwitches += static_cast<int>(arg(1));
    } else if (word.name == "charge-start") rig.chargeStart = n;
  }
  return rig;
}

// The smallest `charge-max` among the words wins.
int chargeSize(const Rig& rig) { return rig.chargeMax ? *rig.chargeMax : tuning.CHARGE_MAX; }

}  // namespace jamboree::rules
