// The target-practice script: scripted spins and the coach's steps
// (content/practice.kdl). The practice target itself is an outlaw record.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/schema.hpp"

namespace jamboree::content {

struct PracticeCell {
  std::string kind;  // a symbol id, or "" for an empty cell
  bool lucky = false;
  bool operator==(const PracticeCell&) const = default;
};

// One scripted spin: what the reels show and the line the player must swipe.
struct PracticeSpin {
  int n = 0;                                   // the spin's number, from 1
  std::vector<int> line;                       // a row number (from 1) per reel
  std::vector<std::vector<PracticeCell>> rows;  // top row first, a cell per reel
};

// One speech of the coach.
struct PracticeStep {
  std::string id;
  std::string text;
  std::string mark;  // the screen area it points at
  std::string wait;  // what ends the step: tap, spin, line, fire, cut
  std::string at;    // "spin", "line" or "down"
  int n = 0;         // the spin or line number; 0 for "down"
  std::string gift;  // a charm id, or ""
};

using IdCheck = std::function<bool(std::string_view id)>;

KindSchema practiceSpinKind(IdCheck isSymbol);
KindSchema practiceStepKind(IdCheck isCharm);

}  // namespace jamboree::content
