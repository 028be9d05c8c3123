// Outlaws (content/outlaws.kdl), their furies, and the practice target.
//
// An outlaw acts through a cycle of turns written as outlaw words
// (`steal 13`, `stand 29 15`); a fury gives it a second cycle once its health
// falls to a share of the whole.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/schema.hpp"
#include "content/table.hpp"
#include "content/words.hpp"

namespace jamboree::content {

struct OutlawWord {
  std::string name;          // "steal", "stand", ...
  std::vector<double> args;
  std::string text;          // the intent sentence: "Guards 29 and steals 15"
  std::string brief;         // "guards 29 + steals 15"
  std::string tag;           // attack, defend, heal, curse or rest
  // Effects; absent when the word has none.
  std::optional<double> steal, guard, heal, corrupt, rampage, blind, enrage, tax;
  struct Hearts {
    double min = 0, max = 0;
    bool operator==(const Hearts&) const = default;
  };
  std::optional<Hearts> hearts;
  bool open = false;  // their guard is down this turn
  bool snub = false;
};

struct Fury {
  double at = 0;  // the health percentage at or below which it starts
  std::vector<OutlawWord> turns;
};

struct Outlaw {
  std::string id;
  std::string name;
  std::string alias;
  long health = 0;
  long reward = 0;
  long bounty = 0;
  std::string corruption;  // the cursed symbol its corrupt words put in the bag
  std::string quip;
  std::string fights;
  std::string hint;
  std::vector<OutlawWord> turns;
  std::optional<Fury> fury;  // from the first fury record naming it
  std::vector<std::string> bag;  // the practice target's bag, one id per copy
};

struct FuryRecord {
  std::string id;
  std::string outlaw;
  double at = 0;
  std::vector<OutlawWord> turns;
};

const Vocabulary<OutlawWord>& outlawWords();
OutlawWord makeOutlawWord(std::string_view name, std::vector<double> args);

KindSchema outlawKind();
KindSchema furyKind();
// The practice target: an outlaw with a bag of symbol ids.
KindSchema targetKind(std::function<bool(std::string_view)> isSymbol);

// The outlaw list: outlaws in document order, each with its fury.
std::vector<std::shared_ptr<const Outlaw>> outlawList(const Table<Outlaw>& outlaws, const Table<FuryRecord>& furies);

// A turn scaled by the charms' outlawX: steal, guard and heal (and the
// numbers after those words in its texts) times x, rounded.
OutlawWord scaleTurn(const OutlawWord& turn, double x);

// Move texts: the intent chip, its explanation, the history chip and the
// history sentence (b is the coins the player's guard blocked).
std::string moveLabel(std::string_view kind, double n);
std::string moveHelp(std::string_view kind, double n);
std::string moveDid(std::string_view kind, double n);
std::string moveTold(std::string_view kind, double n, double blocked = 0);

struct Move {
  std::string kind;
  double n = 0;
  double blocked = 0;
};
// A past turn's sentence and chips: the told texts joined by " · ".
std::string turnSentence(const std::vector<Move>& moves, bool wentDown);
std::vector<std::string> turnChips(const std::vector<Move>& moves, bool wentDown);

}  // namespace jamboree::content
