/*
 * Defines the words a symbol is built from and turns symbols into the text, cards and bag entries
 * shown to the player. Symbol records are parsed against one shared vocabulary, and each word is
 * later put into a sentence with its numbers adjusted for the tier. Card text joins those
 * sentences and fills in suit names; cards, bag entries and upgrade previews all build on it.
 * Suits and rarities are looked up by id at that point, and an id that isn't found falls back to a
 * plain value.
 */
#include "content/symbols.hpp"

#include <algorithm>

#include "content/errors.hpp"
#include "content/kdl/kdl.hpp"
#include "rules/tuning.hpp"

namespace jamboree::content {
namespace {

using rules::tuning;

std::string num(double n) { return kdl::formatNumber(n); }

// The stored text is the tier 0 wording. Cards don't reuse it; they ask symbolWordText again for
// the tier they show.
SymbolWord makeWord(std::string name, std::span<const double> args) {
  SymbolWord w;
  w.name = std::move(name);
  w.args.assign(args.begin(), args.end());
  w.text = symbolWordText(w, 0);
  return w;
}

// A word added here also needs a sentence in symbolWordText, or cards will show its bare name.
Vocabulary<SymbolWord> buildVocabulary() {
  const std::pair<const char*, int> words[] = {
      {"shoot", 1},    {"guard", 1},   {"pays", 2},     {"hex", 1},      {"weakness", 2}, {"kin", 1},
      {"odds", 2},     {"boost", 1},   {"next", 1},     {"respin", 1},   {"wild", 0},     {"grows", 1},
      {"once", 0},     {"scraps", 1},  {"brittle", 1},  {"fleeting", 0}, {"bonus", 0},    {"shatter", 2},
      {"multiply", 1}, {"vein", 1},    {"harvest", 1},  {"gore", 0},     {"lawful", 0},   {"bloom", 1},
      {"spice", 2},    {"jackpot", 2}, {"lullaby", 0},  {"dust", 0},     {"bridge", 0},   {"posse", 1},
      {"bankroll", 1}, {"mimic", 0},   {"sure", 0},     {"bite", 0},     {"jinx", 0},     {"aim", 2},
      {"double", 2},   {"wreck", 1},   {"rally", 1},
  };
  Vocabulary<SymbolWord> v;
  for (const auto& [name, count] : words) {
    std::string n = name;
    // The lambda captures its own copy of the name because the vocabulary outlives the loop
    // variable.
    v.push_back({n, count, [n](std::span<const double> args) { return makeWord(n, args); }});
  }
  return v;
}

// Only exactly 1 takes the singular: 0 and 1.5 both read "coins".
std::string plural(double n, const char* one, const char* many) { return num(n) + " " + (n == 1 ? one : many); }

// A number with an optional decimal part and a following "%".
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Split {
  std::vector<std::string> between;  // text runs; between.size() == numbers.size() + 1
  std::vector<std::string> numbers;
};

// Cuts text into alternating runs and numbers so two versions can be compared piece by piece.
// "Guard 2. Shoot 1.5%" gives the runs "Guard ", ". Shoot " and "", and the numbers "2" and
// "1.5%".
Split splitNumbers(const std::string& s) {
  Split out;
  std::string run;
  size_t i = 0;
  while (i < s.size()) {
    if (isDigit(s[i])) {
      size_t j = i;
      while (j < s.size() && isDigit(s[j])) ++j;
      // A dot belongs to the number only when a digit follows it, so the full stop after "Guard 2"
      // stays in the text.
      if (j + 1 < s.size() && s[j] == '.' && isDigit(s[j + 1])) {
        ++j;
        while (j < s.size() && isDigit(s[j])) ++j;
      }
      if (j < s.size() && s[j] == '%') ++j;
      // Pushed even when empty, as is the last run after the loop. That keeps one more run than
      // numbers, which upgradePreviewParts relies on when it indexes between[i + 1].
      out.between.push_back(run);
      run.clear();
      out.numbers.push_back(s.substr(i, j - i));
      i = j;
    } else {
      run += s[i++];
    }
  }
  out.between.push_back(run);
  return out;
}

}  // namespace

// The view points into this word's name, so it is valid only while the word lives and its name is
// unchanged. Words that are not one of the three actions give an empty view.
std::string_view SymbolWord::action() const {
  if (name == "shoot" || name == "guard" || name == "pays") return name;
  return {};
}

// Stepped words grow by a fixed amount per tier instead of by the tier multiplier; symbolWordText
// reads this to choose between the two.
bool SymbolWord::stepped() const {
  return name == "pays" || name == "weakness" || name == "shatter" || name == "spice" || name == "aim" ||
         name == "double";
}

bool Symbol::has(std::string_view w) const { return word(w) != nullptr; }

// Gives the first match if a word is repeated. The pointer goes stale once the words vector
// changes.
const SymbolWord* Symbol::word(std::string_view n) const {
  for (const SymbolWord& w : words)
    if (w.name == n) return &w;
  return nullptr;
}

// Built on first use and shared from then on, so callers may keep the reference.
const Vocabulary<SymbolWord>& symbolWords() {
  static const Vocabulary<SymbolWord> vocabulary = buildVocabulary();
  return vocabulary;
}

// Suit, rarity and fires are read as plain strings and not checked against their tables here,
// which is why the card functions below handle ids that find nothing.
KindSchema symbolKind() {
  return recordKind<Symbol>("symbol", [](Fields& f) {
    Symbol s;
    s.id = f.id();
    s.name = f.string("name");
    s.suit = f.string("suit");
    s.rarity = f.string("rarity");
    s.start = f.integer("start", Default(0), AtLeast{0});
    s.flavor = f.string("flavor", Default(""));
    s.fires = f.optionalString("fires");
    s.words = parseWords(f, symbolWords(), "symbol word", WordText::None);
    return s;
  });
}

std::string symbolWordText(const SymbolWord& w, long tier) {
  const double m = rules::tierMultiplier(tier);
  double a = w.a();
  const double b = w.b();
  const std::string& n = w.name;
  if (w.stepped()) {
    // With a 10, b 5 and tier 2 the value is 10 + 5 * 2 = 20. At tier 0 it is the plain a.
    a = w.a() + b * static_cast<double>(tier);
  } else if (m != 1) {
    // This sentence has no number to scale, so the upgrade is told by different wording.
    // upgradePreviewParts then finds the texts don't line up and shows no change.
    if (n == "gore") return "Gain attack equal to twice your line's total Guard before Guard reductions";
    // Only these words scale with the multiplier. Any other unstepped word reads the same at every
    // tier, as the jackpot's "nothing changes that" promises.
    if (n == "shoot" || n == "guard" || n == "kin" || n == "posse" || n == "bankroll" || n == "vein" ||
        n == "harvest" || n == "bloom")
      a *= m;
  }
  // A already includes the tier's change, while B is the unscaled b, so the sentences below print
  // both as they are.
  const std::string A = num(a), B = num(b), trips = std::to_string(tuning.TRIPS);
  if (n == "shoot") return "Shoot " + A;
  if (n == "guard") return "Guard " + A;
  if (n == "pays") return "+" + A + " coins";
  if (n == "hex") return "Lose " + plural(a, "coin", "coins") + " when this symbol fires in your line";
  if (n == "weakness")
    return "Reduce the outlaw's Guard, steal and healing for this turn by " + A +
           "%. Chains and multipliers strengthen the reduction, up to 100%";
  if (n == "kin") return "Gain +" + A + " base Guard per other {suit} or Wild in your line";
  if (n == "odds")
    return b == 3 ? A + "% chance to triple this symbol's attack"
                  : A + "% chance to multiply this symbol's attack by " + B;
  if (n == "boost") return "The next symbol in your line does x" + A;
  if (n == "next") return "Next turn, every symbol in your line +" + A;
  if (n == "respin") return "+" + plural(a, "respin", "respins") + " this fight";
  if (n == "wild") return "Wild: joins any chain";
  if (n == "grows") return "Grows +" + A + " each time you use it";
  if (n == "once") return "Once a fight: then out of your bag till the next";
  if (n == "scraps")
    return "When this copy first lands, lose " + A + " coins and permanently remove it from your bag";
  // A chance of 100 or more is certain, so the percentage is dropped from the sentence.
  if (n == "brittle")
    return a >= 100 ? "Breaks in your line: out of your bag till the fight is over"
                    : A + "% chance it breaks in your line: out of your bag till the fight is over";
  if (n == "fleeting") return "Leaves your bag after the fight";
  if (n == "bonus") return "3 anywhere on the reels trigger your gunslinger's bonus";
  if (n == "shatter")
    return "Other symbols in your line gain x" + A + ". After firing, all non-legendary symbols break for this fight";
  if (n == "multiply") return "Multiply normal reward values for other symbols in your line by " + A;
  if (n == "vein")
    return "Grows +" + A +
           " for every line that passes it over; pick it and it's tapped out (worth 1) till the fight is over";
  if (n == "harvest") return "+" + A + " coins per {suit} on the reels";
  if (n == "gore") return "Gain attack equal to your line's total Guard before Guard reductions";
  if (n == "lawful") return "Lawful: guards as much as it shoots";
  if (n == "bloom")
    return "When fired, adjacent symbols above, below, left and right gain +" + A +
           " to their suit's base reward for this fight";
  if (n == "spice") return "Shoots " + A + " per other {suit} in your line";
  if (n == "jackpot")
    return b != 0 ? "2 in your line: " + B + " damage. " + trips + ": " + A + " damage. Nothing changes that"
                  : trips + " in your line: " + A + " damage, and nothing changes that";
  if (n == "lullaby")
    return "2 in your line: the outlaw dozes off this turn. " + trips +
           ": this turn and the next (they do nothing, and your shots do " + std::to_string(tuning.OPEN_PCT) +
           "% more)";
  if (n == "dust") return "Lands blank: does nothing and breaks a chain";
  if (n == "bridge") return "Blanks in your line don't break a chain";
  if (n == "posse") return "+" + A + " per {suit} anywhere on the reels";
  if (n == "bankroll")
    return "Gain base attack equal to " + A + "% of the coins you hold, rounded down. Coins aren't spent";
  if (n == "mimic") return "Also does everything the symbol before it did";
  if (n == "sure") return "Every chance in your line comes in";
  if (n == "bite") return "The symbols either side of it in your line break: out of your bag till the fight is over";
  if (n == "jinx") return "Every lucky chance in your line misses";
  if (n == "aim") return "Every chance in your line is " + A + "% more likely";
  if (n == "double") return "Each symbol in your line has a " + A + "% chance to double its attack, guard and coins";
  if (n == "wreck")
    return A + "% chance the symbols either side of it in your line break too: out of your bag till the fight is over";
  if (n == "rally") return "Every symbol after it in your line does x" + A;
  return n;
}

// Names the suit's stat only when one of the symbol's words performs that same action: a guard
// suit with a symbol that only shoots gives nothing. An unknown suit, a suit without a stat and
// any symbol with bloom give nothing too.
std::optional<std::string> symbolStat(const Symbol& symbol, const Table<Suit>& suits) {
  const Suit* suit = suits.find(symbol.suit);
  if (!suit || !suit->stat || symbol.has("bloom")) return std::nullopt;
  for (const SymbolWord& w : symbol.words)
    if (w.action() == *suit->stat) return suit->stat;
  return std::nullopt;
}

// A symbol whose rarity isn't in the table counts as upgradable; only a rarity marked fixed
// prevents it.
bool upgradable(const Symbol& symbol, const SymbolTables& t) {
  const Rarity* r = t.rarities.find(symbol.rarity);
  return !(r && r->fixed);
}

// Fixed symbols are held at tier 0 whatever is asked. For the rest, a negative tier becomes 0 and
// one past the end of TIER_X becomes its last index.
long effectiveTier(const Symbol& symbol, long tier, const SymbolTables& t) {
  if (!upgradable(symbol, t)) return 0;
  const long top = static_cast<long>(tuning.TIER_X.size()) - 1;
  return std::clamp(tier, 0L, top);
}

// Uses the tier as given, without clamping; symbolCard passes it through effectiveTier first.
std::string symbolCardText(const Symbol& symbol, long tier, const SymbolTables& t,
                           std::optional<std::string_view> pairSuit) {
  std::vector<std::string> parts;
  for (const SymbolWord& w : symbol.words) parts.push_back(symbolWordText(w, tier));
  if (symbol.fires) {
    const Symbol* fired = t.symbols.find(*symbol.fires);
    parts.push_back("Fires every " + (fired ? fired->name : *symbol.fires) + " on the reels");
  }
  std::string text = join(parts, ". ");
  // Runs on the joined text so that the placeholder is filled in every sentence at once. With an
  // unknown suit, {suit} stays in the text.
  if (const Suit* suit = t.suits.find(symbol.suit)) text = replaceAll(text, "{suit}", suit->name);
  if (pairSuit)
    if (const Suit* pair = t.suits.find(*pairSuit)) text = replaceAll(text, "{pair}", pair->name);
  return withFullStop(text);
}

std::string symbolTitle(const Symbol& symbol, long tier) {
  return tier > 0 ? "★ Upgraded " + symbol.name + " ★" : symbol.name;
}

// Compares the card text at this tier with the next and puts each changed number in brackets after
// the old one: "Shoot 4" against "Shoot 6" gives "Shoot 4" and a marked " (6)". At the top tier,
// or for a fixed rarity, it returns the current text as one unmarked part.
std::vector<PreviewPart> upgradePreviewParts(const Symbol& symbol, long tier, const SymbolTables& t) {
  const std::string now = symbolCardText(symbol, tier, t);
  const bool nextIsTier = tier + 1 < static_cast<long>(tuning.TIER_X.size());
  if (!nextIsTier || !upgradable(symbol, t)) return {{now, false}};
  const Split a = splitNumbers(now), b = splitNumbers(symbolCardText(symbol, tier + 1, t));
  // Numbers can be paired by position only if the words around them are identical; otherwise the
  // current text is returned alone.
  if (a.between != b.between || a.numbers.size() != b.numbers.size()) return {{now, false}};
  std::vector<PreviewPart> parts;
  std::string run = a.between[0];
  for (size_t i = 0; i < a.numbers.size(); ++i) {
    run += a.numbers[i];
    // Unchanged numbers stay in the run, so plain text is split only where a change has to be
    // inserted.
    if (a.numbers[i] != b.numbers[i]) {
      parts.push_back({run, false});
      run.clear();
      parts.push_back({" (" + b.numbers[i] + ")", true});
    }
    run += a.between[i + 1];
  }
  if (!run.empty()) parts.push_back({run, false});
  return parts;
}

std::string upgradePreview(const Symbol& symbol, long tier, const SymbolTables& t) {
  std::string out;
  for (const PreviewPart& p : upgradePreviewParts(symbol, tier, t)) out += p.text;
  return out;
}

Card symbolCard(const Symbol& symbol, long tier, const SymbolTables& t) {
  // Done first so that the key, title, rim and text all agree on the same tier.
  tier = effectiveTier(symbol, tier, t);
  const Rarity* rarity = t.rarities.find(symbol.rarity);
  const Suit* suit = t.suits.find(symbol.suit);
  Card c;
  // The id and clamped tier together identify the card, and the overload taking a key can read
  // this form back.
  c.key = "symbol:" + symbol.id + ":" + std::to_string(tier);
  c.family = "symbol";
  c.picture = "symbol-" + symbol.id;
  c.name = symbol.name;
  c.title = symbolTitle(symbol, tier);
  c.rarity = symbol.rarity;
  c.rarityName = (rarity ? rarity->name : symbol.rarity) + (tier > 0 ? " ★" : "");
  c.rim = tier == 1 ? "--tier-up" : tier == 2 ? "--tier-top" : (rarity ? rarity->paint : "");
  c.suit = symbol.suit;
  c.shape = suit ? suit->shape : "round";
  c.tier = tier;
  c.tag = upperCase(c.rarityName + " · " + (suit ? suit->name : symbol.suit));
  c.text = symbolCardText(symbol, tier, t);
  c.flavor = symbol.flavor;
  return c;
}

// Reads "symbol:colt:1" as colt at tier 1. The prefix and the tier are both optional, so "colt"
// means tier 0. Whatever follows the last colon must be a tier, and a bad tier or unknown id gives
// nullopt.
std::optional<Card> symbolCard(std::string_view key, const SymbolTables& t) {
  if (key.substr(0, 7) == "symbol:") key.remove_prefix(7);
  long tier = 0;
  const size_t colon = key.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view digits = key.substr(colon + 1);
    // Three digits at most keeps stol well within range. A tier such as 999 still parses and is
    // then lowered by effectiveTier.
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return isDigit(c); }))
      return std::nullopt;
    tier = std::stol(std::string(digits));
    key = key.substr(0, colon);
  }
  const Symbol* symbol = t.symbols.find(key);
  if (!symbol) return std::nullopt;
  return symbolCard(*symbol, tier, t);
}

// Name and text come from the finished card, so the tier is clamped here as well. A count of 0
// leaves the bag note off the tag.
BagEntry bagEntry(const Symbol& symbol, long tier, long count, const SymbolTables& t) {
  Card card = symbolCard(symbol, tier, t);
  BagEntry e;
  e.name = upperCase(card.title);
  e.tag = card.tag + (count > 0 ? " · " + std::to_string(count) + " IN YOUR BAG" : "");
  e.text = card.text;
  e.flavor = card.flavor;
  return e;
}

// Repeats each id start times, in table order: a start of 3 adds three entries, and 0 adds none.
std::vector<std::string> startingBag(const Table<Symbol>& symbols) {
  std::vector<std::string> bag;
  for (const auto& [id, s] : symbols)
    for (long i = 0; i < s->start; ++i) bag.push_back(id);
  return bag;
}

// For ids that must exist; use find on the table where a missing symbol is acceptable. The
// reference is to the table's own record.
const Symbol& symbolById(const Table<Symbol>& symbols, std::string_view id) {
  if (const Symbol* s = symbols.find(id)) return *s;
  throw ContentError("unknown symbol \"" + std::string(id) + "\" (known: " + join(symbols.ids(), ", ") + ")");
}

}  // namespace jamboree::content
