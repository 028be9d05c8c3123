// The rig: what the carried trophy does to the machine, folded from its rig
// words in order. All zero when the run carries no trophy.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

struct Rig {
  bool lastRites = false;
  bool gauge = false;
  std::array<double, 3> gaugeTwo{0, 0, 0};  // chance of a two-reel reload for 3, 4 and 5 reels
  int nudges = 0, holds = 0, wilds = 0, cascades = 0, rerolls = 0, slots = 0, mirror = 0;
  std::optional<int> chargeMax;
  int betX = 0, betSwitches = 0;
  std::optional<int> chargeStart;
  std::optional<std::string> token;  // the trophy's wild-card symbol
};

Rig rigOf(const Run& run, const Catalog& catalog);

// Lamps on the charge meter.
int chargeSize(const Rig& rig);

}  // namespace jamboree::rules
