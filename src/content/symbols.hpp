// Symbols (content/symbols.kdl): what the reels show and the bag holds.
//
// A symbol's behaviour is a list of symbol words (`shoot 4`, `odds 50 3`).
// Each word keeps its name and numbers; its card text is built from them and
// rewritten for the copy's tier.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/cards.hpp"
#include "content/schema.hpp"
#include "content/suits.hpp"
#include "content/table.hpp"
#include "content/words.hpp"

namespace jamboree::content {

struct SymbolWord {
  std::string name;           // "shoot", "pays", "odds", ...
  std::vector<double> args;   // as written
  std::string text;           // the plain card text; {suit} still unfilled

  double a() const { return args.size() > 0 ? args[0] : 0; }
  double b() const { return args.size() > 1 ? args[1] : 0; }
  // "shoot", "guard" or "pays" for the three action words, else "".
  std::string_view action() const;
  // Stepped words add step × tier instead of taking the tier multiplier.
  bool stepped() const;
};

struct Symbol {
  std::string id;
  std::string name;
  std::string suit;
  std::string rarity;
  long start = 0;  // copies in a new run's bag
  std::string flavor;
  std::optional<std::string> fires;  // every copy of this symbol fires after the line
  std::vector<SymbolWord> words;

  bool has(std::string_view word) const;
  const SymbolWord* word(std::string_view name) const;
  bool wild() const { return has("wild"); }
  bool blank() const { return has("dust"); }
  bool bonus() const { return has("bonus"); }
};

const Vocabulary<SymbolWord>& symbolWords();
KindSchema symbolKind();

// The card text of one word at a tier, {suit} still unfilled.
std::string symbolWordText(const SymbolWord& word, long tier);

// The symbol's stat: its suit's stat when it has a word of that action and no
// bloom word.
std::optional<std::string> symbolStat(const Symbol& symbol, const Table<Suit>& suits);

// Everything the symbol texts and cards read.
struct SymbolTables {
  const Table<Suit>& suits;
  const Table<Rarity>& rarities;
  const Table<Symbol>& symbols;
};

// Whether copies of the symbol can be upgraded (its rarity is not fixed).
bool upgradable(const Symbol& symbol, const SymbolTables& tables);

// The tier a copy really has: 0 for a fixed rarity, else clamped to the tiers.
long effectiveTier(const Symbol& symbol, long tier, const SymbolTables& tables);

// The card text at a tier: {suit} becomes the suit's name, {pair} the pair's
// name when one is given.
std::string symbolCardText(const Symbol& symbol, long tier, const SymbolTables& tables,
                           std::optional<std::string_view> pairSuit = std::nullopt);

// "Prickly Pear", or "★ Upgraded Prickly Pear ★" above tier 0.
std::string symbolTitle(const Symbol& symbol, long tier);

// The tier-t text with each number that grows at t+1 followed by " (n)".
// Gives the plain text when there is no next tier or the texts differ in more
// than their numbers.
std::string upgradePreview(const Symbol& symbol, long tier, const SymbolTables& tables);

// The same, as parts: plain text runs and the parenthesised next values, so a
// screen can style them. Concatenated they give upgradePreview.
struct PreviewPart {
  std::string text;
  bool next = false;  // a " (n)" part
};
std::vector<PreviewPart> upgradePreviewParts(const Symbol& symbol, long tier, const SymbolTables& tables);

// The symbol card. Accepts "symbol:{id}:{tier}", "symbol:{id}", "{id}:{tier}"
// or "{id}"; nothing for an id that is no symbol.
std::optional<Card> symbolCard(std::string_view key, const SymbolTables& tables);
Card symbolCard(const Symbol& symbol, long tier, const SymbolTables& tables);

// The bag screen's entry for a symbol at a tier, of which the bag holds `count`.
struct BagEntry {
  std::string name;  // the title in capitals
  std::string tag;   // the card tag, with " · {n} IN YOUR BAG"
  std::string text;
  std::string flavor;
};
BagEntry bagEntry(const Symbol& symbol, long tier, long count, const SymbolTables& tables);

// A new run's bag: each symbol's id `start` times, in document order.
std::vector<std::string> startingBag(const Table<Symbol>& symbols);

// The symbol or "unknown symbol "{id}" (known: ...)".
const Symbol& symbolById(const Table<Symbol>& symbols, std::string_view id);

}  // namespace jamboree::content
