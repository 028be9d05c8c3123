/*
 * Answers lookups by id over the content lists and works out the facts about each symbol that
 * scoring reads often. The lists must be filled first and index() called after them: until then
 * the symbol, rarity, suit and trophy lookups have no entries to find. Charms, places and practice
 * spins are found by walking their lists and do not need it. The blank and bonus symbols are found
 * by flags that index() sets from the words. The indexes hold list positions, so a list that is
 * reordered later needs indexing again.
 */
#include "rules/catalog.hpp"

#include <algorithm>
#include <unordered_map>

namespace jamboree::rules {

// The match is exact, including case. A new word needs an entry here as well as in the enum, or it
// reads as Unknown.
Word wordFromName(const std::string& name) {
  static const std::unordered_map<std::string, Word> names{
      {"shoot", Word::Shoot},       {"guard", Word::Guard},       {"pays", Word::Pays},
      {"hex", Word::Hex},           {"weakness", Word::Weakness}, {"kin", Word::Kin},
      {"odds", Word::Odds},         {"boost", Word::Boost},       {"next", Word::Next},
      {"respin", Word::Respin},     {"wild", Word::Wild},         {"grows", Word::Grows},
      {"once", Word::Once},         {"scraps", Word::Scraps},     {"brittle", Word::Brittle},
      {"fleeting", Word::Fleeting}, {"bonus", Word::Bonus},       {"shatter", Word::Shatter},
      {"multiply", Word::Multiply}, {"vein", Word::Vein},         {"harvest", Word::Harvest},
      {"gore", Word::Gore},         {"lawful", Word::Lawful},     {"bloom", Word::Bloom},
      {"spice", Word::Spice},       {"jackpot", Word::Jackpot},   {"lullaby", Word::Lullaby},
      {"dust", Word::Dust},         {"bridge", Word::Bridge},     {"posse", Word::Posse},
      {"bankroll", Word::Bankroll}, {"mimic", Word::Mimic},       {"sure", Word::Sure},
      {"bite", Word::Bite},         {"jinx", Word::Jinx},         {"aim", Word::Aim},
      {"double", Word::Double},     {"wreck", Word::Wreck},       {"rally", Word::Rally},
  };
  auto it = names.find(name);
  return it == names.end() ? Word::Unknown : it->second;
}

namespace {
// The result points into the list itself, so it must not be kept across a change that moves the
// list's elements.
template <class T>
const T* find(const std::vector<T>& list, const IdIndex& index, const std::string& id) {
  auto at = index.find(id);
  return at ? &list[*at] : nullptr;
}
}  // namespace

const SymbolDef* Catalog::symbol(const std::string& id) const { return find(symbols, symbolIndex_, id); }
const RarityDef* Catalog::rarity(const std::string& id) const { return find(rarities, rarityIndex_, id); }
const SuitDef* Catalog::suit(const std::string& id) const { return find(suits, suitIndex_, id); }
const TrophyDef* Catalog::trophy(const std::string& id) const { return find(trophies, trophyIndex_, id); }

// Matches the number the spin carries, not its place in the list.
const PracticeSpin* Catalog::practiceSpin(int n) const {
  for (const auto& spin : practice)
    if (spin.n == n) return &spin;
  return nullptr;
}

// With 8 outlaws, index 10 gives the one at position 7. An empty list gives the practice target
// for every index.
const OutlawDef& Catalog::outlawAt(int index) const {
  if (index < 0 || outlaws.empty()) return target;
  return outlaws[static_cast<std::size_t>(std::min<int>(index, static_cast<int>(outlaws.size()) - 1))];
}

// This walks charmList, while isCharm reads the separate set of ids, so the two agree only when
// both are filled alike.
const CharmDef* Catalog::charm(const std::string& id) const {
  for (const auto& c : charmList)
    if (c.id == id) return &c;
  return nullptr;
}

const PlaceDef* Catalog::place(const std::string& id) const {
  for (const auto& p : placeList)
    if (p.id == id) return &p;
  return nullptr;
}

const SymbolDef* Catalog::blankSymbol() const {
  for (const auto& s : symbols)
    if (s.dust) return &s;
  return nullptr;
}

const SymbolDef* Catalog::bonusSymbol() const {
  for (const auto& s : symbols)
    if (s.bonus) return &s;
  return nullptr;
}

// Falls back to "sin" when no symbol has the dust flag.
std::string Catalog::blankSuit() const {
  const SymbolDef* blank = blankSymbol();
  return blank ? blank->suit : std::string("sin");
}

// Unknown is the enum's last value and tableWords shifts by it too; shifting a 64-bit number by 64
// or more is undefined.
static_assert(static_cast<int>(Word::Unknown) < 64, "a word's bit fits the symbol's word set");

// The table is switched off first so that sum() walks the words instead of reading the array being
// filled. A symbol with `shoot 4` and `shoot 2` gets a shoot sum of 6 and a single shoot bit.
void SymbolDef::tableWords() {
  tabled = false;
  wordBits = 0;
  wordSums.fill(0);
  // Each sum is added up in the words' order, as sum() does without the table.
  for (std::size_t i = 0; i < wordSums.size(); ++i) wordSums[i] = sum(static_cast<Word>(i));
  for (const auto& word : words) wordBits |= std::uint64_t{1} << static_cast<int>(word.word);
  tabled = true;
}

int Catalog::suitNumber(const std::string& suit) const {
  auto it = suitNumbers_.find(suit);
  return it == suitNumbers_.end() ? -1 : it->second;
}

namespace {
// The action a symbol's suit stat makes when the symbol has that word and does not bloom.
int statAction(const SymbolDef& s, const SuitDef* suit) {
  if (!suit || !suit->stat || s.has(Word::Bloom)) return -1;
  const std::string& stat = *suit->stat;
  int action = stat == "shoot" ? 0 : stat == "guard" ? 1 : stat == "pays" ? 2 : -1;
  // A stat that is none of the three also lands on Pays here, but the test of the action below
  // still returns -1 for it.
  Word w = action == 0 ? Word::Shoot : action == 1 ? Word::Guard : Word::Pays;
  return action >= 0 && s.has(w) ? action : -1;
}
}  // namespace

// Suits are indexed before symbols because each symbol's stat is worked out from its suit's entry.
void Catalog::index() {
  symbolIndex_.clear();
  rarityIndex_.clear();
  suitIndex_.clear();
  trophyIndex_.clear();
  suitNumbers_.clear();
  for (std::size_t i = 0; i < rarities.size(); ++i) rarityIndex_.emplace(rarities[i].id, i);
  for (std::size_t i = 0; i < suits.size(); ++i) suitIndex_.emplace(suits[i].id, i);
  for (std::size_t i = 0; i < trophies.size(); ++i) trophyIndex_.emplace(trophies[i].id, i);
  // A suit text seen before keeps its number; a new one takes the count so far. With 5 distinct
  // suits numbered 0 to 4, a symbol whose suit is not in the list gets 5, so such symbols can
  // still be compared by number.
  auto number = [&](const std::string& suit) {
    return suitNumbers_.try_emplace(suit, static_cast<int>(suitNumbers_.size())).first->second;
  };
  for (const auto& suit : suits) number(suit.id);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    auto& s = symbols[i];
    s.wild = s.has(Word::Wild);
    s.dust = s.has(Word::Dust);
    s.bonus = s.has(Word::Bonus);
    s.once = s.has(Word::Once);
    s.fleeting = s.has(Word::Fleeting);
    s.tableWords();
    s.suitNo = number(s.suit);
    s.stat = statAction(s, suit(s.suit));
    s.legendary = s.rarity == "legendary";
    symbolIndex_.emplace(s.id, i);
  }
}

}  // namespace jamboree::rules
