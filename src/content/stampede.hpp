// The herd and the stampede's coin kinds (content/stampede.kdl).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/schema.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct Herd {
  std::string id;
  std::string title;  // the stampede's banner
  long trigger = 3;   // bonus symbols needed
};

struct StampedeCoin {
  std::string id;
  std::optional<std::string> title;
  double value = 0;
  long pays = 0;
  double weight = 1;
  std::string paint;
};

KindSchema herdKind();
KindSchema stampedeCoinKind();

// The coins as the stampede shows them: those without pays first, then by
// value, then by pays.
std::vector<StampedeCoin> sortedStampedeCoins(const Table<StampedeCoin>& coins);

}  // namespace jamboree::content
