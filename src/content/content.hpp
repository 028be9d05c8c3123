// Content: every content record of the game, read-only once loaded.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "content/practice.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct Content {
  // The practice script.
  Table<PracticeSpin> practiceSpins;  // by number
  Table<PracticeStep> practiceSteps;  // document order

  // How many records of each kind were loaded, in load order ("symbol", 25).
  std::vector<std::pair<std::string, size_t>> counts;
};

}  // namespace jamboree::content
