/*
 * Reads street stretches, gaps and heat levels from their nodes, then answers what a run asks of
 * them. The kind functions check fields and report issues; gapList pairs the outlaws in riding
 * order with the gaps stored under their ids, riskyChances picks a fork's chances from such an
 * entry, and heatRules folds the words of the first levels into one set of rules.
 */
#include "content/trail.hpp"

#include <algorithm>
#include <sstream>

namespace jamboree::content {
namespace {

bool wholeNumber(const std::string& s, long& out) {
  // Nine digits at most keep the value within even a 32-bit long (999999999), so stol cannot
  // throw. Signs, spaces and points fail the digit test, and out is left untouched on failure.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  out = std::stol(s);
  return true;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  // An all-blank string has no first character to keep and gives "".
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

KindSchema stretchKind() {
  return recordKind<Stretch>("stretch", [](Fields& f) {
    Stretch s;
    s.id = f.id();
    s.prop = f.optionalString("prop");
    s.propSide = f.oneOf("prop-side", {"left", "right"}, Default("left"));
    s.crossing = f.oneOf("crossing", {"plain", "creek", "rails", "wash", "corral"}, Default("plain"));
    s.walker = f.optionalString("walker");
    f.noChildren();
    return s;
  });
}

KindSchema gapKind() {
  return recordKind<Gap>("gap", [](Fields& f) {
    Gap g;
    g.id = f.id();
    const kdl::Value* forks = f.raw("forks");
    const std::string rangeMessage = "a whole number of forks, or a range like \"1..2\" (low at most high)";
    if (!forks) {
      f.issue("forks", "missing: " + rangeMessage);
    } else if (forks->isNumber()) {
      // The round trip through long drops any fraction, so 1.5 comes back as 1 and is refused,
      // while 2 sets both ends of the range to 2.
      if (forks->number < 0 || forks->number != static_cast<double>(static_cast<long>(forks->number)))
        f.issue("forks", rangeMessage);
      else
        g.min = g.max = static_cast<long>(forks->number);
    } else if (forks->isString()) {
      const std::string& s = forks->string;
      const size_t dots = s.find("..");
      long lo = 0, hi = 0;
      // For "1..2" the dots are at 1, giving "1" and "2". "1...2" leaves ".2" as the high end,
      // which is no whole number, and "3..1" fails on order.
      if (dots == std::string::npos || !wholeNumber(s.substr(0, dots), lo) || !wholeNumber(s.substr(dots + 2), hi) ||
          lo > hi)
        f.issue("forks", rangeMessage);
      else
        g.min = lo, g.max = hi;
    } else {
      f.issue("forks", rangeMessage);
    }
    if (auto risky = f.optionalString("risky")) {
      std::stringstream groups(*risky);
      std::string group;
      bool ok = true;
      // "0 20, 100 100" gives the groups {0, 20} and {100, 100}; a group's position is the fork it
      // applies to.
      while (std::getline(groups, group, ',')) {
        std::istringstream in(trim(group));
        std::vector<double> chances;
        std::string token;
        while (in >> token) {
          long pct = 0;
          // One bad token marks the whole field, but reading continues, so the issue is reported
          // once after the loop.
          if (!wholeNumber(token, pct) || pct > 100) ok = false;
          chances.push_back(static_cast<double>(pct));
        }
        g.risky.push_back(std::move(chances));
      }
      if (!ok || g.risky.empty())
        f.issue("risky", "percent chances from 0 to 100, one per place of a fork, forks split by commas (\"0 20, 100 100\")");
    }
    f.noChildren();
    return g;
  });
}

const Vocabulary<TextWord>& heatWords() {
  static const Vocabulary<TextWord> vocabulary = [] {
    Vocabulary<TextWord> v;
    for (const auto& [name, count] : {std::pair<const char*, int>{"curse", 1}, {"forks", 1}, {"fury", 0}}) {
      std::string n = name;
      v.push_back({n, count, [n](std::span<const double> args) {
                     // The text stays empty here; parseWords fills it from the child's text= after
                     // building the word.
                     return TextWord{n, std::vector<double>(args.begin(), args.end()), ""};
                   }});
    }
    return v;
  }();
  return vocabulary;
}

KindSchema heatKind() {
  return recordKind<HeatLevel>("heat", [](Fields& f) {
    HeatLevel h;
    h.id = f.id();
    h.words = parseWords(f, heatWords(), "heat word", WordText::Required);
    return h;
  });
}

std::vector<GapEntry> gapList(const std::vector<std::shared_ptr<const Outlaw>>& outlaws, const Table<Gap>& gaps) {
  std::vector<GapEntry> list;
  // Adding 1 to i, instead of taking 1 from the size, keeps an empty list from wrapping round.
  // Four outlaws give three entries.
  for (size_t i = 0; i + 1 < outlaws.size(); ++i) {
    GapEntry e;
    e.after = outlaws[i]->id;
    // An outlaw without a gap record still gets an entry, with no forks and no risky groups, so
    // positions keep matching the outlaws.
    if (const Gap* g = gaps.find(e.after)) {
      e.min = g->min, e.max = g->max, e.risky = g->risky;
    }
    list.push_back(std::move(e));
  }
  return list;
}

const std::vector<double>* riskyChances(const GapEntry& gap, size_t fork) {
  if (gap.risky.empty()) return nullptr;
  // With two groups, forks 0, 1 and 2 read groups 0, 1 and 1. The pointer leads into the entry and
  // lasts only as long as its groups do.
  return &gap.risky[std::min(fork, gap.risky.size() - 1)];
}

HeatRules heatRules(const Table<HeatLevel>& levels, long heat) {
  HeatRules rules;
  long level = 0;
  for (const auto& [id, h] : levels) {
    // Levels count by their place in the table, not by their id. Heat 2 reads the first two
    // records; heat 0 stops at once and leaves the default rules.
    if (++level > heat) break;
    for (const TextWord& w : h->words) {
      // Curses add up over the levels, while for forks the lowest number wins: 3 and later 2 give
      // 2. Fury stays on once set.
      if (w.name == "curse") rules.curses += static_cast<long>(w.n());
      else if (w.name == "forks") rules.forks = rules.forks ? std::min(*rules.forks, static_cast<long>(w.n())) : static_cast<long>(w.n());
      else if (w.name == "fury") rules.fury = true;
    }
  }
  return rules;
}

}  // namespace jamboree::content
