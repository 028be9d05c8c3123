// jamboree card KEY [--content DIR]: prints one card's fields, one per line.
//   jamboree card symbol:prickly-pear:1
//   jamboree card charm:lantern
//   jamboree card trophy:saddle-horn
// A bare id names a trophy, a charm or a symbol, in that order.
#include <iostream>

#include "commands.hpp"
#include "content/catalog.hpp"
#include "content/errors.hpp"

namespace jamboree::cli {
namespace {

using namespace jamboree::content;

// An empty preview leaves out the "upgrade preview" line; the other fields are printed even when
// they are blank.
void print(const Card& card, const std::string& preview) {
  std::cout << "key: " << card.key << "\n"
            << "family: " << card.family << "\n"
            << "picture: " << card.picture << "\n"
            << "name: " << card.name << "\n"
            << "title: " << card.title << "\n"
            << "rarity: " << card.rarity << "\n"
            << "rarity name: " << card.rarityName << "\n"
            << "rim: " << card.rim << "\n"
            << "suit: " << card.suit << "\n"
            << "shape: " << card.shape << "\n"
            << "tier: " << card.tier << "\n"
            << "tag: " << card.tag << "\n"
            << "text: " << card.text << "\n";
  if (!preview.empty()) std::cout << "upgrade preview: " << preview << "\n";
  std::cout << "flavor: " << card.flavor << "\n";
}

// The symbol card for "{id}" or "{id}:{tier}"; raises the lookup error for
// an unknown id.
void printSymbol(const Content& c, std::string_view key) {
  std::string_view id = key;
  long tier = 0;
  // The last colon splits id from tier: "prickly-pear:1" gives id "prickly-pear" and tier 1, while
  // a key without a colon is all id and keeps tier 0.
  if (size_t colon = key.rfind(':'); colon != std::string_view::npos) {
    id = key.substr(0, colon);
    std::string_view digits = key.substr(colon + 1);
    // Digits only, so a sign or a space is refused, as is a colon with nothing after it; at most
    // three of them keeps std::stol within range.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      throw ContentError("card \"symbol:" + std::string(key) + "\": a tier is a whole number (symbol:{id}:{tier})");
    tier = std::stol(std::string(digits));
  }
  const Symbol& symbol = symbolById(c.symbols, id);
  const Card card = symbolCard(symbol, tier, c.symbolTables());
  // Asks with the tier the finished card carries, not the one typed, so that preview and card
  // speak of the same tier.
  const std::string preview = upgradePreview(symbol, card.tier, c.symbolTables());
  // A preview that only repeats the card's text is passed as empty, which print leaves out.
  print(card, preview != card.text ? preview : "");
}

}  // namespace

int cardCommand(const Args& given) {
  // A copy, because loadContentFor takes --content and its folder out of the list; what remains
  // must be the key alone.
  Args args = given;
  if (!loadContentFor(args)) return 1;
  if (args.size() != 1) {
    std::cerr << "usage: jamboree card KEY [--content DIR]   (symbol:{id}:{tier}, charm:{id} or trophy:{id})\n";
    return 2;
  }
  const std::string key = args[0];
  try {
    std::shared_ptr<const Content> content = loadContent();
    const Content& c = *content;
    // Gives a view into key, not a copy, so key has to outlive it; call it only once the prefix
    // has matched.
    auto after = [&key](std::string_view prefix) { return std::string_view(key).substr(prefix.size()); };
    if (key.rfind("symbol:", 0) == 0) {
      printSymbol(c, after("symbol:"));
    } else if (key.rfind("charm:", 0) == 0) {
      print(charmCard(charmById(c.charms, after("charm:")), c.suits, c.rarities), "");
    } else if (key.rfind("trophy:", 0) == 0) {
      print(trophyCard(trophyById(c.trophies, after("trophy:")), c.suits, c.rarities), "");
    } else if (const Trophy* t = c.trophies.find(key)) {
      // find gives null for an id it does not hold, so the next kind gets its turn; an id shared
      // by a trophy and a charm shows the trophy.
      print(trophyCard(*t, c.suits, c.rarities), "");
    } else if (const Charm* ch = c.charms.find(key)) {
      print(charmCard(*ch, c.suits, c.rarities), "");
    } else {
      // Last resort, so it also receives bare keys with a tier, and unknown prefixes: "foo:bar"
      // fails here because "bar" is not a tier.
      printSymbol(c, key);
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}

}  // namespace jamboree::cli
