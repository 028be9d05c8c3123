/*
 * Turns a hunt or blast event into the seconds its show needs, by reading the fields that matter
 * and asking the matching plan.
 */
#include "view/bonus/show_holds.hpp"

#include <algorithm>

#include "view/bonus/blast_plan.hpp"
#include "view/bonus/hunt_plan.hpp"

namespace jamboree::view {

using rules::Json;

std::optional<double> bonusShowHold(const Json& e, int reels) {
  const std::string type = e.value("type", "");
  // At least one reel, because rowsOf divides by it: 15 cells on 5 reels make 3 rows.
  reels = std::max(1, reels);
  auto rowsOf = [&](const Json& grid) {
    return grid.is_array() ? std::max(1, static_cast<int>(grid.size()) / reels) : 1;
  };
  if (type == "hunt-start") return huntLoadedAt(e.value("multiplier", 3));
  if (type == "hunt-shot") {
    // With 5 reels and 3 remaining, 2 are picked, so this shot's index is 1.
    const int picked = reels - e.value("remaining", 0);
    return huntShotLength(e.value("action", "") == "golden", std::max(0, picked - 1));
  }
  if (type == "hunt-end") return huntEndLength(rowsOf(e.value("deck", Json::array())));
  if (type == "blast-start") return BlastTiming{}.startDelay;
  if (type == "blast-choice") return blastPlan(blastShape(e.value("round", Json::object()), reels)).end;
  if (type == "blast-end") return blastEndLength(rowsOf(e.value("round", Json::object()).value("grid", Json::array())));
  return std::nullopt;
}

}  // namespace jamboree::view
