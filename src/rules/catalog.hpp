// What the rules read from the content: the symbols with their words, the
// rarities and suits, the trophies with their rig words, the practice script,
// and the ids the stored-run checks look up. The content registry fills one
// Catalog at start; tests build small ones of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/id_index.hpp"
#include "rules/modifiers.hpp"

namespace jamboree::rules {

struct Run;

// A symbol word as written in the document: `shoot 4`, `odds 50 3`.
enum class Word {
  Shoot, Guard, Pays, Hex, Weakness, Kin, Odds, Boost, Next, Respin, Wild, Grows, Once,
  Scraps, Brittle, Fleeting, Bonus, Shatter, Multiply, Vein, Harvest, Gore, Lawful, Bloom,
  Spice, Jackpot, Lullaby, Dust, Bridge, Posse, Bankroll, Mimic, Sure, Bite, Jinx, Aim,
  Double, Wreck, Rally, Unknown
};

Word wordFromName(const std::string& name);

struct SymbolWord {
  Word word = Word::Unknown;
  double a = 0;  // first argument
  double b = 0;  // second argument (step, odds x, jackpot pair)
};

struct SymbolDef {
  std::string id, suit, rarity;
  int start = 0;
  std::optional<std::string> fires;
  std::vector<SymbolWord> words;

  // Facts found once from the words.
  bool wild = false, dust = false, bonus = false, once = false, fleeting = false;
  // Facts the catalog's index finds once, for the many lines scored: the
  // suit's number among the catalog's suit texts (two symbols share a suit
  // exactly when their numbers are equal), the action its suit's stat makes
  // (0 shoot, 1 guard, 2 pays; -1 when the symbol makes none of it), and
  // whether the symbol is legendary.
  int suitNo = -1;
  int stat = -1;
  bool legendary = false;
  // Read many times for every line scored, so kept inline, and read from
  // the tables the catalog's index fills once it has run.
  bool has(Word w) const {
    if (tabled) return (wordBits >> static_cast<int>(w)) & 1;
    for (const auto& word : words)
      if (word.word == w) return true;
    return false;
  }
  double sum(Word w) const {  // the first arguments of every such word, added
    if (tabled) return wordSums[static_cast<std::size_t>(w)];
    double total = 0;
    for (const auto& word : words)
      if (word.word == w) total += word.a;
    return total;
  }
  // The words' tables: one bit a word the symbol has, and each word's sum.
  void tableWords();
  bool tabled = false;
  std::uint64_t wordBits = 0;
  std::array<double, static_cast<std::size_t>(Word::Unknown) + 1> wordSums{};
};

struct RarityDef {
  std::string id;
  double weight = 0;
  bool fixed = false;
  double climb = 0;  // weight growth per outlaw brought down
};

struct SuitDef {
  std::string id;
  std::optional<std::string> stat;  // "shoot", "guard" or "pays"
};

struct RigWord {
  std::string name;
  std::vector<double> args;
};

struct TrophyDef {
  std::string id;
  std::optional<std::string> unlock;  // an outlaw id
  std::optional<std::string> token;   // the wild-card token symbol
  std::vector<RigWord> rig;           // the rig words, in order
};

struct PracticeCell {
  std::string kind;  // "-" for an empty cell
  bool lucky = false;
};

struct PracticeSpin {
  int n = 0;
  std::vector<int> line;                         // row numbers from 1, one per reel
  std::vector<std::vector<PracticeCell>> rows;   // top row first, one cell per reel
};

// One speech of the practice coach: when it speaks (`at` "spin", "line" or
// "down", at spin or line `n`), what ends it, where it points, and a charm it gives.
struct CoachStep {
  std::string id, text, mark, wait, at;
  int n = 0;
  std::string gift;  // a charm id, or ""
};

// A charm in document order, with what it does the moment it is taken.
struct CharmDef {
  std::string id;
  std::string rarity;
  int removals = 0;                 // removals gained
  bool sweepDust = false;           // every Dust copy leaves the bag first
  std::vector<std::string> adds;    // symbol ids joining the bag, in order
};

// A stop of the trail.
struct PlaceDef {
  std::string id;
  std::string does;  // symbol, charm, grow, row, reel, machine, cut, ...
  double weight = 0;
  bool risky = false;  // risk words, or a duel or barter
  int amount = 0;
  std::optional<std::string> rarity;  // the lowest rarity its offer may hold
  std::optional<int> offer;           // offer size
  double chance = 50;                 // a duel's odds
  int stake = 0;                      // a duel's loss
  std::optional<std::string> curse;   // the symbol its curse word adds
  std::vector<RigWord> words;         // risk words, in order
};

// The stretch after outlaw `after`: its fork range and per-fork risky chances.
struct GapDef {
  std::string after;
  int min = 0, max = 0;
  std::vector<std::vector<double>> risky;  // one group per fork; empty: all safe
};

struct GunslingerDef {
  std::string id;
  std::string bonus;  // the bonus game it plays
};

// One turn of an outlaw's cycle, as its outlaw word reads ("stand 29 15").
struct OutlawTurn {
  std::string name;
  std::vector<double> args;
  std::string text, brief, tag;  // the intent sentence, its short form, its kind
  std::optional<double> steal, guard, heal, corrupt, rampage, blind, enrage, tax;
  struct Hearts {
    double min = 0, max = 0;
  };
  std::optional<Hearts> hearts;
  bool open = false;  // their guard is down this turn
  bool snub = false;
};

struct OutlawDef {
  std::string id;
  int health = 0;
  int bounty = 0;
  int reward = 0;
  std::string corruption = "cinderwick";
  std::vector<OutlawTurn> turns;
  std::optional<double> furyAt;        // health percentage at or below which the fury starts
  std::vector<OutlawTurn> furyTurns;   // the fury's own cycle
  bool hasFury() const { return furyAt.has_value() && !furyTurns.empty(); }
};

struct Catalog {
  std::vector<SymbolDef> symbols;  // document order
  std::vector<RarityDef> rarities;  // rank order
  std::vector<SuitDef> suits;
  std::set<std::string> charms;
  std::vector<TrophyDef> trophies;  // document order
  std::set<std::string> places;
  std::set<std::string> gunslingers;
  std::vector<CharmDef> charmList;          // document order
  std::vector<PlaceDef> placeList;          // document order
  std::vector<GapDef> gaps;                 // one per outlaw but the last, in outlaw order
  std::vector<std::vector<RigWord>> heat;   // the words of heat levels 1, 2, ...
  std::vector<GunslingerDef> gunslingerList;  // content order
  std::vector<std::string> practiceBag;     // the practice target's bag, one id per copy
  std::map<std::string, int> herdTrigger;  // bonus symbols a gunslinger's herd needs
  std::vector<OutlawDef> outlaws;
  int practiceHealth = 0;
  int practiceBounty = 0;
  OutlawDef target;  // the practice fight's outlaw (its health and bounty as above)
  int heatLevels = 0;
  std::vector<bool> heatFury;  // by heat: whether the run's heat starts furies (heat 0 first)
  std::map<std::string, std::string> bonusOf;  // gunslinger id to the bonus game it plays
  std::vector<PracticeSpin> practice;
  std::vector<CoachStep> coach;  // the practice coach's steps, in order

  // The folded charm modifiers of a run's charms and trophy (the content's fold).
  std::function<Modifiers(const Run&)> modifiers;
  // Draws a trail for the given fork counts from a random state (the trail's rule);
  // used to complete the trail of an old save. Empty when not available.
  std::function<std::vector<std::vector<std::string>>(std::int32_t seed, const std::vector<int>& forks)> drawTrail;

  // The outlaw's words and texts (the content's): a doze, the scaling of a turn
  // by the charms' outlawX, and the intent chip and help of a move. Tests may
  // leave them empty: a doze then reads "Dozes off", scaling changes the
  // numbers only and a move's label is its kind in capitals.
  std::optional<OutlawTurn> doze;
  std::function<OutlawTurn(const OutlawTurn& turn, double x)> scaleTurn;
  std::function<std::string(const std::string& kind, double n)> moveLabel, moveHelp;

  // Fight n's outlaw: an index past the end gives the last, a negative one the practice target.
  const OutlawDef& outlawAt(int index) const;

  // Lookups; null when the id is unknown.
  const SymbolDef* symbol(const std::string& id) const;
  const RarityDef* rarity(const std::string& id) const;
  const SuitDef* suit(const std::string& id) const;
  const TrophyDef* trophy(const std::string& id) const;
  const PracticeSpin* practiceSpin(int n) const;
  const CharmDef* charm(const std::string& id) const;
  const PlaceDef* place(const std::string& id) const;
  bool isCharm(const std::string& id) const { return charms.count(id) > 0; }
  bool isTrophy(const std::string& id) const { return trophy(id) != nullptr; }

  // The blank symbol (first with `dust`) and the bonus symbol (first with `bonus`).
  const SymbolDef* blankSymbol() const;
  const SymbolDef* bonusSymbol() const;
  std::string blankSuit() const;
  // A suit text's number as the symbols carry it (suitNo), or -1 for a text no suit or symbol has.
  int suitNumber(const std::string& suit) const;

  // Builds the lookup index; call after filling the lists.
  void index();

 private:
  IdIndex symbolIndex_, rarityIndex_, suitIndex_, trophyIndex_;
  std::unordered_map<std::string, int> suitNumbers_;
};

using CatalogPtr = std::shared_ptr<const Catalog>;

}  // namespace jamboree::rules
