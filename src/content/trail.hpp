// The ride up Main Street: the street's scenery (content/street.kdl), the
// forks between outlaws (content/trail.kdl) and the heat levels
// (content/heat.kdl).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/charms.hpp"
#include "content/outlaws.hpp"
#include "content/schema.hpp"
#include "content/table.hpp"
#include "content/words.hpp"

namespace jamboree::content {

struct Stretch {
  std::string id;
  std::optional<std::string> prop;
  std::string propSide;  // left or right
  std::string crossing;  // plain, creek, rails, wash or corral
  std::optional<std::string> walker;
};

// The stretch after one outlaw: how many forks, and per fork the chance in
// percent that each of its places is risky.
struct Gap {
  std::string id;  // the outlaw ridden away from
  long min = 0, max = 0;
  std::vector<std::vector<double>> risky;  // one group per fork
};

// One entry of the gap list: for each outlaw but the last.
struct GapEntry {
  std::string after;
  long min = 0, max = 0;
  std::vector<std::vector<double>> risky;
};

struct HeatLevel {
  std::string id;  // "1", "2", ...
  std::vector<TextWord> words;
};

// The rules of a run's heat: the words of levels 1 to h together.
struct HeatRules {
  long curses = 0;
  std::optional<long> forks;
  bool fury = false;
};

KindSchema stretchKind();
KindSchema gapKind();
KindSchema heatKind();
const Vocabulary<TextWord>& heatWords();

std::vector<GapEntry> gapList(const std::vector<std::shared_ptr<const Outlaw>>& outlaws, const Table<Gap>& gaps);

// The chances of fork k (from 0) of a gap: group k, else the last group;
// empty (every place safe) without risky=.
const std::vector<double>* riskyChances(const GapEntry& gap, size_t fork);

HeatRules heatRules(const Table<HeatLevel>& levels, long heat);

}  // namespace jamboree::content
