// Cards: what every screen shows for a symbol, a charm or a trophy.
#pragma once

#include <string>
#include <string_view>

namespace jamboree::content {

struct Card {
  std::string key;         // "symbol:prickly-pear:1", "charm:lantern", "trophy:..."
  std::string family;      // "symbol", "charm" or "trophy"
  std::string picture;     // atlas picture name
  std::string name;
  std::string title;       // the name, or the upgraded title
  std::string rarity;      // rarity id
  std::string rarityName;
  std::string rim;         // palette token of the rim
  std::string suit;        // suit id, or ""
  std::string shape;       // badge shape
  long tier = 0;
  std::string tag;         // "COMMON · DESERT", "EPIC CHARM", "TROPHY"
  std::string text;
  std::string flavor;
};

// Upper case for ASCII letters; other bytes (★, ·) pass through.
std::string upperCase(std::string_view s);

// Replaces every occurrence of `from` with `to`.
std::string replaceAll(std::string s, std::string_view from, std::string_view to);

// Adds a final "." unless the text already ends in ".", "!" or "?".
std::string withFullStop(std::string s);

}  // namespace jamboree::content
