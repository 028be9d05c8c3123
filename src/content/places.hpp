// Places (content/places.kdl), the stops of the trail, and the words of the
// place screens (content/place-text.kdl).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/charms.hpp"
#include "content/schema.hpp"
#include "content/symbols.hpp"
#include "content/table.hpp"
#include "content/words.hpp"

namespace jamboree::content {

using RiskWord = TextWord;

struct Place {
  std::string id;
  std::string name;
  std::string does;      // symbol, charm, upgrade, cut, ...
  std::string pic;
  std::string building;  // drawn on the map as building-{building}
  std::string text;      // the sign's words
  std::string risk;      // a price sentence shown before the risk words
  double weight = 0;     // weight in the trail's draw
  long amount = 0;
  std::optional<std::string> rarity;  // the lowest rarity its offer may hold
  std::optional<long> offer;          // offer size
  double chance = 50;                 // a duel's odds
  long stake = 0;                     // a duel's loss
  std::optional<std::string> curse;   // the symbol its curse word adds
  std::vector<RiskWord> words;

  // Risky: a risk word, or a duel or barter.
  bool risky() const;
  bool has(std::string_view word) const;
};

const Vocabulary<RiskWord>& riskWords();
KindSchema placeKind();

// The price line: the risk sentence and the risk words' texts joined by ". ",
// {curse} named after the place's curse symbol.
std::string placePrice(const Place& place, const Table<Symbol>& symbols);

// One text of the place screens.
struct PlaceText {
  std::string id;
  std::string text;
};
KindSchema placeTextKind();

// A place-screen text with its {name} placeholders filled. Raises "unknown
// location text "{key}"" for an unknown key and "location text "{key}":
// missing {placeholder}" when a placeholder is not given.
std::string locationText(const Table<PlaceText>& texts, std::string_view key,
                         const std::map<std::string, std::string, std::less<>>& values = {});

}  // namespace jamboree::content
