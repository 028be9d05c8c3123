/*
 * Defines the words a trophy may carry, reads trophies from their nodes and builds their text and
 * card. The table of rig words feeds both the name lookup and the vocabulary, so a word added
 * there is known to each. Words get their numbers and text while being parsed; suit names go in
 * later, when the text is asked for with a suit table.
 */
#include "content/trophies.hpp"

#include "content/errors.hpp"

namespace jamboree::content {
namespace {

// Each number is the argument count that parseWords demands, so a word with 0 must be written
// without arguments.
const std::pair<const char*, int> kRigWords[] = {
    {"last-rites", 0}, {"gauge", 3},       {"nudge", 1},     {"hold", 1},
    {"wilds", 1},      {"cascade", 1},     {"reroll", 1},    {"charm-slots", 1},
    {"mirror-charm", 0}, {"charge-max", 1}, {"bet-switch", 2}, {"charge-start", 1},
};

}  // namespace

bool Trophy::has(std::string_view word) const {
  for (const TextWord& w : words)
    if (w.name == word) return true;
  return false;
}

int Trophy::mirrors() const {
  int n = 0;
  // The comparison adds 1 or 0, so repeated words stack: two mirror-charm words give 2.
  for (const TextWord& w : words) n += w.name == "mirror-charm";
  return n;
}

const std::vector<std::string_view>& rigWordNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    // The views point at string literals, so they stay valid for the whole program.
    for (const auto& [name, count] : kRigWords) v.push_back(name);
    return v;
  }();
  return names;
}

bool isRigWord(std::string_view name) {
  for (std::string_view n : rigWordNames())
    if (n == name) return true;
  return false;
}

const Vocabulary<TextWord>& trophyWords() {
  static const Vocabulary<TextWord> vocabulary = [] {
    // Starts from a copy of the charm words, leaving the shared charm vocabulary unchanged.
    // parseWords keeps the last match, so on an equal name the rig word would win.
    Vocabulary<TextWord> v = charmWords();
    for (const auto& [name, count] : kRigWords) {
      std::string n = name;
      v.push_back({n, count, [n](std::span<const double> args) {
                     return TextWord{n, std::vector<double>(args.begin(), args.end()), ""};
                   }});
    }
    return v;
  }();
  return vocabulary;
}

KindSchema trophyKind() {
  return recordKind<Trophy>("trophy", [](Fields& f) {
    Trophy t;
    t.id = f.id();
    t.name = f.string("name");
    t.pic = f.string("pic");
    t.suit = f.optionalString("suit");
    t.pair = f.optionalString("pair");
    t.token = f.optionalString("token");
    t.unlock = f.optionalString("unlock");
    t.flavor = f.string("flavor", Default(""));
    t.words = parseWords(f, trophyWords(), "trophy or charm word", WordText::Required);
    return t;
  });
}

std::string trophyText(const Trophy& trophy, const Table<Suit>& suits) {
  // Word texts "A" and "B" join as "A. B" before the names go in, so one replacement covers every
  // word.
  std::vector<std::string> parts;
  for (const TextWord& w : trophy.words) parts.push_back(w.text);
  std::string text = join(parts, ". ");
  // A trophy without a suit, or with one the table lacks, keeps {suit} in its text; {pair} works
  // the same way.
  if (trophy.suit)
    if (const Suit* s = suits.find(*trophy.suit)) text = replaceAll(text, "{suit}", s->name);
  if (trophy.pair)
    if (const Suit* s = suits.find(*trophy.pair)) text = replaceAll(text, "{pair}", s->name);
  return withFullStop(text);
}

Card trophyCard(const Trophy& trophy, const Table<Suit>& suits, const Table<Rarity>& rarities) {
  const Suit* suit = trophy.suit ? suits.find(*trophy.suit) : nullptr;
  const Rarity* rarity = rarities.find("trophy");
  // Without a rarity record named "trophy" the rim takes the legendary paint, and with neither it
  // stays empty. The rarity shown on the card is fixed either way.
  if (!rarity) rarity = rarities.find("legendary");
  Card c;
  c.key = "trophy:" + trophy.id;
  c.family = "trophy";
  c.picture = trophy.pic;
  c.name = c.title = trophy.name;
  c.rarity = "trophy";
  c.rarityName = "Trophy";
  c.rim = rarity ? rarity->paint : "";
  c.suit = trophy.suit.value_or("");
  c.shape = suit ? suit->shape : "round";
  c.tier = 0;
  c.tag = "TROPHY";
  c.text = trophyText(trophy, suits);
  c.flavor = trophy.flavor;
  return c;
}

const Trophy& trophyById(const Table<Trophy>& trophies, std::string_view id) {
  if (const Trophy* t = trophies.find(id)) return *t;
  // The reference returned above belongs to the table, so a missing id has to throw; the message
  // lists the known ids in document order.
  throw ContentError("unknown trophy \"" + std::string(id) + "\" (known: " + join(trophies.ids(), ", ") + ")");
}

}  // namespace jamboree::content
