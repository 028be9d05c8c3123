// Trophies (content/trophies.kdl): the one item a run carries. A trophy's
// words are charm words (folded with the charms) and rig words that shape
// the machine (nudges, holds, wild cards, the gauge...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/cards.hpp"
#include "content/charms.hpp"
#include "content/schema.hpp"
#include "content/suits.hpp"
#include "content/table.hpp"
#include "content/words.hpp"

namespace jamboree::content {

struct Trophy {
  std::string id;
  std::string name;
  std::string pic;
  std::optional<std::string> suit, pair;
  std::optional<std::string> token;   // the symbol its wilds word hands out
  std::optional<std::string> unlock;  // an outlaw that must have been brought down
  std::string flavor;
  std::vector<TextWord> words;  // charm words and rig words, in order

  bool has(std::string_view word) const;
  // How many times the first charm counts again (mirror-charm words).
  int mirrors() const;
};

// The rig words: machine words only a trophy carries.
const std::vector<std::string_view>& rigWordNames();
bool isRigWord(std::string_view name);

const Vocabulary<TextWord>& trophyWords();
KindSchema trophyKind();

// The trophy's text: its word texts joined, {suit} and {pair} named.
std::string trophyText(const Trophy& trophy, const Table<Suit>& suits);

// The trophy card: family "trophy", rarity "trophy", tag "TROPHY".
Card trophyCard(const Trophy& trophy, const Table<Suit>& suits, const Table<Rarity>& rarities);

// The trophy or "unknown trophy "{id}" (known: ...)".
const Trophy& trophyById(const Table<Trophy>& trophies, std::string_view id);

}  // namespace jamboree::content
