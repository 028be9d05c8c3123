/*
 * Turns place and place-text nodes into records and composes the strings of the place screens from
 * them. Both kind schemas read through Fields, which collects problems as issues, while
 * locationText throws ContentError when it is called. riskWords is the vocabulary that placeKind
 * hands to parseWords, and the texts of the resulting words are what placePrice joins later.
 */
#include "content/places.hpp"

#include "content/errors.hpp"

namespace jamboree::content {

bool Place::has(std::string_view word) const {
  for (const RiskWord& w : words)
    if (w.name == word) return true;
  return false;
}

// A risk sentence alone does not make a place risky, although placePrice prints it.
bool Place::risky() const { return !words.empty() || does == "duel" || does == "barter"; }

const Vocabulary<RiskWord>& riskWords() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const Vocabulary<RiskWord> vocabulary = [] {
    Vocabulary<RiskWord> v;
    for (const char* name :
         {"pay", "tithe", "curse", "harder", "enraged", "blanker", "spin-tax", "haunt", "vendetta", "jam"}) {
      std::string n = name;
      v.push_back({n, 1, [n](std::span<const double> args) {
                     return RiskWord{n, std::vector<double>(args.begin(), args.end()), ""};
                   }});
    }
    return v;
  }();
  return vocabulary;
}

KindSchema placeKind() {
  return recordKind<Place>("place", [](Fields& f) {
    Place p;
    p.id = f.id();
    p.name = f.string("name");
    p.does = f.oneOf("does", {"symbol", "charm", "upgrade", "cut", "row", "reel", "coins", "machine", "grow",
                              "trophy", "duel", "level-all", "bounty", "income", "double", "transmute", "forge",
                              "barter", "mystery"});
    p.pic = f.string("pic");
    p.building = f.string("building");
    p.text = f.string("text");
    p.risk = f.string("risk", Default(""));
    p.weight = f.number("weight", AtLeast{0});
    p.amount = f.integer("amount", Default(0), AtLeast{0});
    p.rarity = f.optionalString("rarity");
    // With no default, an unwritten offer stays nullopt; a written 0 is an issue and also reads as
    // nullopt.
    p.offer = f.optionalInteger("offer", Above{0});
    p.chance = f.number("chance", Default(50), Bounds::range(0, 100));
    p.stake = f.integer("stake", Default(0), AtLeast{0});
    p.curse = f.optionalString("curse");
    p.words = parseWords(f, riskWords(), "risk word", WordText::Required);
    return p;
  });
}

std::string placePrice(const Place& place, const Table<Symbol>& symbols) {
  std::vector<std::string> parts;
  if (!place.risk.empty()) parts.push_back(place.risk);
  for (const RiskWord& w : place.words) parts.push_back(w.text);
  std::string text = join(parts, ". ");
  // The replacement runs on the joined text, so {curse} is filled in the risk sentence as well as
  // in the words. If the table does not hold the curse id, the placeholder stays in the text.
  if (place.curse)
    if (const Symbol* s = symbols.find(*place.curse)) text = replaceAll(text, "{curse}", s->name);
  return text;
}

KindSchema placeTextKind() {
  return recordKind<PlaceText>("copy", [](Fields& f) {
    PlaceText t;
    t.id = f.id();
    t.text = f.string("text");
    f.noChildren();
    return t;
  });
}

std::string locationText(const Table<PlaceText>& texts, std::string_view key,
                         const std::map<std::string, std::string, std::less<>>& values) {
  const PlaceText* t = texts.find(key);
  if (!t) throw ContentError("unknown location text \"" + std::string(key) + "\"");
  const std::string& s = t->text;
  std::string out;
  size_t i = 0;
  // Only a non-empty run of ASCII letters and digits between braces is a placeholder. Any other
  // brace is copied as it is and the scan moves on by one character, so in "{a {b}" the first
  // brace stays and {b} is still filled.
  while (i < s.size()) {
    if (s[i] == '{') {
      size_t close = s.find('}', i + 1);
      if (close != std::string::npos) {
        const std::string name = s.substr(i + 1, close - i - 1);
        bool word = !name.empty();
        for (char c : name) word = word && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        if (word) {
          auto it = values.find(name);
          if (it == values.end())
            throw ContentError("location text \"" + std::string(key) + "\": missing {" + name + "}");
          // The value goes straight to the output and is not scanned again, so braces inside it
          // stay literal.
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace jamboree::content
