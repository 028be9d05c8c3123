// Suits and rarities (content/suits.kdl).
//
// The document order of rarities is their rank: a floor rarity admits every
// rarity at or after it, and the next rarity of a symbol is the one after its
// own among those that appear in offers (weight above 0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "content/schema.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct Suit {
  std::string id;
  std::string name;
  std::string paint;  // palette token of the suit's colour
  std::string tile;   // palette token of its tiles and medals
  std::string shape;  // badge drawn behind its symbols and charms
  std::optional<std::string> stat;  // "shoot", "guard" or "pays"
  std::optional<std::string> ink;   // text colour on its tiles
};

struct Rarity {
  std::string id;
  std::string name;
  double weight = 0;  // base offer weight; 0 keeps it out of every offer
  double climb = 0;   // weight growth per outlaw beaten
  bool fixed = false;  // its symbols cannot be upgraded
  std::string paint;   // card rim colour
};

KindSchema suitKind();
KindSchema rarityKind();

// Offer weight of a record of this rarity with `beaten` outlaws down and the
// charms' rarity luck.
double offerWeight(const Rarity& rarity, long beaten, double rarityLuckPct);

// The rarity after `id` in rank among those with a weight above 0; nullptr
// when there is none (or `id` is no rarity).
const Rarity* nextRarity(const Table<Rarity>& rarities, std::string_view id);

}  // namespace jamboree::content
