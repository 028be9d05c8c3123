// What the game store needs of the run archive: keep a finished run, and list
// the summaries of every kept run. The archive answers later, on the client's
// thread.
#pragma once

#include <functional>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::rules {

class RunArchive {
 public:
  virtual ~RunArchive() = default;
  virtual void keepRun(const Run& run, std::function<void()> done) = 0;
  virtual void listRuns(std::function<void(std::vector<Json> summaries)> done) = 0;
};

}  // namespace jamboree::rules
