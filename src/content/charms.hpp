// Charms (content/charms.kdl) and the charm modifiers they fold into.
//
// Each charm is a list of charm words; every word carries its own card text
// with {0}, {1} filled from its numbers. The run's charms and its trophy's
// charm words fold, in order, into one CharmModifiers record.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/cards.hpp"
#include "content/modifiers.hpp"
#include "content/schema.hpp"
#include "content/suits.hpp"
#include "content/symbols.hpp"
#include "content/table.hpp"
#include "content/words.hpp"

namespace jamboree::content {

// A charm word, a trophy's rig word, a risk word or a heat word: its name,
// its numbers and its text.
struct TextWord {
  std::string name;
  std::vector<double> args;
  std::string text;

  double n() const { return args.size() > 0 ? args[0] : 0; }
  double m() const { return args.size() > 1 ? args[1] : 0; }
};
using CharmWord = TextWord;

struct Charm {
  std::string id;
  std::string name;
  std::string rarity;
  std::optional<std::string> suit;    // what its suit-keyed words apply to
  std::optional<std::string> pair;    // the second suit of a twin
  std::optional<std::string> symbol;  // what its symbol-keyed words apply to
  std::string pic;                    // picture; charm-{id} unless given
  std::string flavor;
  std::vector<CharmWord> words;
};

const Vocabulary<CharmWord>& charmWords();
KindSchema charmKind();

// Applies one charm word to the modifiers, with the suit, pair and symbol of
// the charm (or trophy) that carries it. Words that only act when taken, and
// words that are not charm words (rig words), change nothing.
void applyCharmWord(CharmModifiers& mods, const CharmWord& word, const std::optional<std::string>& suit,
                    const std::optional<std::string>& pair, const std::optional<std::string>& symbol);

// Whatever carries charm words: a charm, or a run's trophy.
struct ModifierSource {
  const std::vector<CharmWord>* words = nullptr;
  std::optional<std::string> suit, pair, symbol;
};

// Folds charms in order, the first charm again once per `mirrors`, then the
// trophy's words.
CharmModifiers foldCharmModifiers(const std::vector<const Charm*>& charms, const ModifierSource* trophy,
                                  int mirrors);

// What taking a charm does besides adding it.
struct TakeEffects {
  long removals = 0;     // symbol removals gained
  bool sweepDust = false;  // every Dust copy leaves the bag first
  std::vector<std::string> adds;  // symbol ids joining the bag at tier 0, in order
};
TakeEffects charmTakeEffects(const Charm& charm, const Table<Symbol>& symbols);

// The charm's words joined by ". ", {suit} and {pair} named, ending in a stop.
std::string charmText(const Charm& charm, const Table<Suit>& suits);

Card charmCard(const Charm& charm, const Table<Suit>& suits, const Table<Rarity>& rarities);

// The charm or "unknown charm "{id}" (known: ...)".
const Charm& charmById(const Table<Charm>& charms, std::string_view id);

}  // namespace jamboree::content
