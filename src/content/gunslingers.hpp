// Gunslingers (content/gunslingers.kdl), each bound to one bonus game, and
// the measured statistics of those games (content/bonus-metrics.kdl) that
// the choice screen draws as a radar chart.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/schema.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct Gunslinger {
  std::string id;
  std::string name;
  std::string bonus;  // the bonus game it plays
  std::string title;  // the bonus game's short title
  std::string portrait;
  std::string description;
};

struct BonusMetric {
  std::string id;  // a bonus id
  long samples = 0;
  long seed = 0;
  long reels = 3, rows = 3;
  double coins = 0, attack = 0, block = 0, volatility = 0, hitRate = 0;
  double p95Coins = 0, maxCoins = 0;
  std::optional<double> p95Value, maxValue;
  std::optional<double> scalability, machineX, bagX;
};

// The bonus games, in the order gunslingers are listed.
const std::vector<std::string_view>& bonusIds();

KindSchema gunslingerKind();
KindSchema bonusMetricKind();

// The bonus a gunslinger plays; nothing for an unknown id.
std::optional<std::string> gunslingerBonus(const Table<Gunslinger>& gunslingers, std::string_view id);

// The radar chart's five values from 0 to 1 (volatility, attack, block, coins,
// scalability), each against the largest over every bonus game; nothing for
// a bonus without metrics (the random choice shows a question mark).
std::optional<std::array<double, 5>> bonusRadar(const Table<BonusMetric>& metrics,
                                                std::optional<std::string_view> bonus);

}  // namespace jamboree::content
