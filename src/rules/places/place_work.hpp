// One place operation in progress: the run being built, its random state and
// the charm modifiers it reads.
#pragma once

#include "rules/rule_work.hpp"

namespace jamboree::rules {

struct PlaceWork : RuleWork {
  using RuleWork::RuleWork;
};

}  // namespace jamboree::rules
