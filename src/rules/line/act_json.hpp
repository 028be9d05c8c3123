// The JSON form of a fired symbol's act, as events and tools show it.
#pragma once

#include "rules/line/score.hpp"

namespace jamboree::rules {

Json actToJson(const Act& act);
Json figuresToJson(const Figures& f);

}  // namespace jamboree::rules
