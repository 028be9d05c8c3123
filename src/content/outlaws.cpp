/*
 * Builds outlaws, their furies and the practice target from content, and produces the wording
 * shown for their moves. A turn in the content is parsed against a vocabulary whose entries create
 * a word holding both its effects and its texts. Furies are loaded as separate records and joined
 * to their outlaws afterwards. Scaling a word changes its effects and the matching numbers in its
 * texts together, so the two stay in step. The move functions at the end work from a kind and a
 * number alone, not from those words.
 */
#include "content/outlaws.hpp"

#include <cmath>
#include <regex>
#include <sstream>

#include "content/cards.hpp"
#include "content/kdl/kdl.hpp"

namespace jamboree::content {
namespace {

std::string num(double n) { return kdl::formatNumber(n); }
// Halves go towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2.
double roundHalfUp(double v) { return std::floor(v + 0.5); }
std::string plural(double n, const std::string& one, const std::string& many) { return n == 1 ? one : many; }

// Each word with the number of arguments it takes. A name added here also needs a branch in
// makeOutlawWord, or its texts, tag and effects stay empty.
const std::pair<const char*, int> kWords[] = {
    {"steal", 1}, {"guard", 1}, {"stand", 2},   {"heal", 1}, {"feast", 2}, {"corrupt", 1}, {"heartstrings", 2},
    {"rampage", 2}, {"blind", 1}, {"snub", 0}, {"enrage", 1}, {"tax", 1},  {"doze", 0},
};

// Shared by real outlaws and the practice target. They differ only in the hint, which falls back
// to an empty string for the target.
Outlaw buildOutlaw(Fields& f, bool target) {
  Outlaw o;
  o.id = f.id();
  o.name = f.string("name");
  o.alias = f.string("alias");
  o.health = f.integer("health", Above{0});
  o.reward = f.integer("reward", Default(0), AtLeast{0});
  o.bounty = f.integer("bounty", AtLeast{0});
  o.corruption = f.string("corruption", Default("cinderwick"));
  o.quip = f.string("quip");
  o.fights = f.string("fights");
  o.hint = target ? f.string("hint", Default("")) : f.string("hint");
  o.turns = parseWords(f, outlawWords(), "outlaw word", WordText::None);
  return o;
}

}  // namespace

// Fills in the texts and only those effects the word has. The effects are optionals, so an unset
// one differs from one set to 0, and scaleTurn relies on that difference.
OutlawWord makeOutlawWord(std::string_view name, std::vector<double> args) {
  OutlawWord w;
  w.name = std::string(name);
  w.args = std::move(args);
  // Arguments that aren't given count as 0, so words without any can pass an empty list.
  const double a = w.args.size() > 0 ? w.args[0] : 0, b = w.args.size() > 1 ? w.args[1] : 0;
  const std::string A = num(a), B = num(b);
  if (name == "steal") {
    w.text = "Steals " + A + " coins", w.brief = "steals " + A, w.tag = "attack", w.steal = a;
  } else if (name == "guard") {
    w.text = "Guards " + A, w.brief = "guards " + A, w.tag = "defend", w.guard = a;
  } else if (name == "stand") {
    w.text = "Guards " + A + " and steals " + B, w.brief = "guards " + A + " + steals " + B, w.tag = "attack";
    w.guard = a, w.steal = b;
  } else if (name == "heal") {
    // Healing also leaves the outlaw open for the turn. "feast", which heals and steals, does not.
    w.text = "Heals " + A, w.brief = "heals " + A, w.tag = "heal", w.heal = a, w.open = true;
  } else if (name == "feast") {
    w.text = "Heals " + A + " and steals " + B, w.brief = "heals " + A + " + steals " + B, w.tag = "heal";
    w.heal = a, w.steal = b;
  } else if (name == "corrupt") {
    w.text = "Curses your bag with " + A, w.brief = "curses " + A, w.tag = "curse", w.corrupt = a;
  } else if (name == "heartstrings") {
    // Equal limits are shown as one number: 2 and 2 gives "Marks 2 slots", while 1 and 3 gives
    // "Marks 1 to 3 slots".
    w.text = "Marks " + (a == b ? A : A + " to " + B) + " slots your next line must pass through";
    w.brief = "blows kisses", w.tag = "curse", w.hearts = OutlawWord::Hearts{a, b};
  } else if (name == "rampage") {
    w.text = "Steals " + A + " coins, doubling every turn up to " + B, w.brief = "steals " + A + ", doubling";
    // The first argument is the coins taken now and the second the ceiling for the doubling, so
    // this word sets steal as well as rampage.
    w.tag = "attack", w.steal = a, w.rampage = b;
  } else if (name == "blind") {
    w.text = "Blinds " + (a == 1 ? std::string("a reel") : A + " reels") + " on your next spin";
    w.brief = "blinds " + A, w.tag = "curse", w.blind = a;
  } else if (name == "snub") {
    w.text = "Snubs a symbol: it goes up in smoke on your next spin", w.brief = "snubs", w.tag = "curse", w.snub = true;
  } else if (name == "enrage") {
    w.text = "Every steal takes " + A + " more from now on", w.brief = "rages +" + A, w.tag = "curse", w.enrage = a;
  } else if (name == "tax") {
    w.text = "Your next spin costs " + A + " more", w.brief = "taxes " + A, w.tag = "curse", w.tax = a;
  } else if (name == "doze") {
    w.text = "Dozes off", w.brief = "dozes", w.tag = "rest", w.open = true;
  }
  return w;
}

const Vocabulary<OutlawWord>& outlawWords() {
  // Built once on first use and then shared, so callers can hold the reference for the life of the
  // program.
  static const Vocabulary<OutlawWord> vocabulary = [] {
    Vocabulary<OutlawWord> v;
    for (const auto& [name, count] : kWords) {
      std::string n = name;
      // The name is captured by value because the function outlives the loop variable. The
      // arguments are copied out of the span, as the word keeps them.
      v.push_back({n, count, [n](std::span<const double> args) {
                     return makeOutlawWord(n, std::vector<double>(args.begin(), args.end()));
                   }});
    }
    return v;
  }();
  return vocabulary;
}

KindSchema outlawKind() {
  return recordKind<Outlaw>("outlaw", [](Fields& f) { return buildOutlaw(f, false); });
}

KindSchema furyKind() {
  return recordKind<FuryRecord>("fury", [](Fields& f) {
    FuryRecord r;
    r.id = f.id();
    r.outlaw = f.string("outlaw");
    // The share is a percentage of full health, so the bounds combine the lower limit with a
    // maximum of 100.
    Bounds share(Above{0});
    share.max = 100;
    r.at = f.number("at", share);
    r.turns = parseWords(f, outlawWords(), "outlaw word", WordText::None);
    return r;
  });
}

KindSchema targetKind(std::function<bool(std::string_view)> isSymbol) {
  // The check is captured by copy because the schema runs it later, after targetKind has returned.
  return recordKind<Outlaw>("target", [isSymbol](Fields& f) {
    Outlaw o = buildOutlaw(f, true);
    std::istringstream in(f.string("bag"));
    std::string id;
    while (in >> id) {
      if (!isSymbol(id)) f.issue("bag", "no symbol \"" + id + "\"");
      // Repeated ids are kept, since each one is a copy in the bag: "a a b" gives three entries.
      // An unknown id is added too, but its issue stops the record from loading.
      o.bag.push_back(id);
    }
    // Skipped when there are already issues, so a bag that was reported once doesn't get a second
    // message.
    if (o.bag.empty() && f.issues().empty()) f.issue("bag", "the practice bag needs at least one symbol id");
    return o;
  });
}

// Joins furies to outlaws by id. An outlaw without a fury is passed on as the same shared object,
// not a copy.
std::vector<std::shared_ptr<const Outlaw>> outlawList(const Table<Outlaw>& outlaws, const Table<FuryRecord>& furies) {
  std::vector<std::shared_ptr<const Outlaw>> list;
  for (const auto& [id, o] : outlaws) {
    const FuryRecord* fury = nullptr;
    for (const auto& [fid, f] : furies)
      if (f->outlaw == id) {
        fury = f.get();
        // Stopping here makes the first matching fury in table order win; later ones for the same
        // outlaw are ignored.
        break;
      }
    if (!fury) {
      list.push_back(o);
      continue;
    }
    // The table's record is const and may be shared, so the fury goes on a copy and the table
    // stays unchanged.
    auto merged = std::make_shared<Outlaw>(*o);
    merged->fury = Fury{fury->at, fury->turns};
    list.push_back(std::move(merged));
  }
  return list;
}

// Returns the word untouched when x is 1 or it has no steal, guard or heal. The test is for
// presence, not value, so an effect of 0 still counts. The args and the rampage ceiling keep their
// original values.
OutlawWord scaleTurn(const OutlawWord& turn, double x) {
  if (x == 1 || !(turn.steal || turn.guard || turn.heal)) return turn;
  OutlawWord w = turn;
  auto scale = [x](std::optional<double>& v) {
    if (v) v = roundHalfUp(*v * x);
  };
  scale(w.steal), scale(w.guard), scale(w.heal);
  // Matches a number that directly follows steal, guard or heal, in any case and with or without
  // an s. The first group stops a match inside a longer word. In "Steals 10 coins, doubling every
  // turn up to 40" only the 10 matches, in line with the unscaled ceiling.
  static const std::regex after(R"((^|[^A-Za-z])(steals?|guards?|heals?) (\d+(?:\.\d+)?))", std::regex::icase);
  auto rewrite = [&](const std::string& s) {
    std::string out;
    auto begin = std::sregex_iterator(s.begin(), s.end(), after);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      // Only the third group, the number, is replaced; everything before it is copied as it
      // stands. At x = 1.5, "Guards 29 and steals 15" becomes "Guards 44 and steals 23", from 43.5
      // and 22.5, the same rounding the effects get.
      const size_t numberAt = static_cast<size_t>(m.position(3));
      out += s.substr(last, numberAt - last);
      out += num(roundHalfUp(std::stod(m.str(3)) * x));
      last = numberAt + static_cast<size_t>(m.length(3));
    }
    // Adds what follows the last number, or the whole string when nothing matched.
    return out + s.substr(last);
  };
  w.text = rewrite(w.text);
  w.brief = rewrite(w.brief);
  return w;
}

// Kinds are not quite the outlaw words: "hearts" stands where the word is "heartstrings", and
// "open" and "thorns" have no word. An unlisted kind is shown in capitals.
std::string moveLabel(std::string_view kind, double n) {
  const std::string N = num(n);
  if (kind == "guard") return "GUARD " + N;
  if (kind == "steal") return "STEAL " + N;
  if (kind == "heal") return "HEAL " + N;
  if (kind == "corrupt") return "CURSE ×" + N;
  if (kind == "hearts") return "KISSES ×" + N;
  if (kind == "rampage") return "ENRAGE ×2";
  if (kind == "blind") return n == 1 ? "BLIND A REEL" : "BLIND ×" + N;
  if (kind == "snub") return "SNUB";
  if (kind == "enrage") return "ENRAGE +" + N;
  if (kind == "tax") return "TAX +" + N;
  if (kind == "open") return "OPEN";
  if (kind == "doze") return "DOZING";
  if (kind == "thorns") return "THORNS " + N;
  return upperCase(kind);
}

// What n means depends on the kind: coins for a steal, the ceiling for a rampage, a percentage of
// extra damage for an open guard. An unlisted kind comes back as it is.
std::string moveHelp(std::string_view kind, double n) {
  const std::string N = num(n);
  if (kind == "guard") return "Their guard soaks up the first " + N + " damage your line does this turn.";
  if (kind == "steal") return "After your line they take " + N + " of your coins. Guard in your line blocks it.";
  if (kind == "heal") return "After your line they get " + N + " health back.";
  if (kind == "corrupt")
    return N + " cursed symbols go in your bag for this fight. Each one in your line costs you coins; they leave when "
               "the fight is won.";
  if (kind == "hearts")
    return "After your line they mark " + (n == 1 ? std::string("a slot") : "up to " + N + " slots") +
           " with a kiss, each on its own reel: the rest of that reel empties, and your next line must pass through "
           "every one.";
  if (kind == "rampage")
    return "After this steal they're angrier: their next one doubles, blocked or not, up to " + N + " coins.";
  if (kind == "blind")
    return "Your next spin lands " + (n == 1 ? std::string("a reel") : N + " reels") +
           " face down (never one you hold), shown only once your line fires.";
  if (kind == "snub")
    return "After your line they snub a symbol on your reels. Every one of it that lands on your next spin goes up in "
           "smoke, held reels too: its slot stands empty till your line fires.";
  if (kind == "enrage") return "Every steal takes " + N + " more coins, for the rest of this fight.";
  if (kind == "tax") return "Your next spin costs " + N + " more coins.";
  if (kind == "open") return "Their guard is down: your shots do " + N + "% more this turn.";
  if (kind == "doze") return "They do nothing this turn.";
  if (kind == "thorns") return "Your thorns send " + N + " damage back at them.";
  return std::string(kind);
}

std::string moveDid(std::string_view kind, double n) {
  const std::string N = num(n);
  if (kind == "guard") return "GUARDED " + N;
  // Here n is what was really taken, so 0 reads as a blocked steal.
  if (kind == "steal") return n > 0 ? "STOLE " + N : "STEAL BLOCKED";
  if (kind == "heal") return "HEALED " + N;
  if (kind == "corrupt") return "CURSED ×" + N;
  if (kind == "hearts") return "KISSED ×" + N;
  if (kind == "rampage") return "ENRAGED ×2";
  if (kind == "blind") return n == 1 ? "BLINDED A REEL" : "BLINDED ×" + N;
  if (kind == "snub") return "SNUBBED";
  if (kind == "enrage") return "ENRAGED +" + N;
  if (kind == "tax") return "TAXED +" + N;
  if (kind == "open") return "OPEN";
  if (kind == "doze") return "DOZED";
  if (kind == "thorns") return "THORNS −" + N;
  return upperCase(kind);
}

std::string moveTold(std::string_view kind, double n, double b) {
  const std::string N = num(n);
  if (kind == "guard") return "guarded " + N + " of your shots";
  if (kind == "steal") {
    // n is what got through and b what was stopped, so their sum is the attempt: 5 and 8 give
    // "tried to steal 13, your guard stopped 8". This comes first so that a fully blocked steal,
    // with n at 0, still names the attempt.
    if (b > 0) return "tried to steal " + num(n + b) + ", your guard stopped " + num(b);
    return n > 0 ? "stole " + N : "stole nothing";
  }
  if (kind == "heal") return "healed " + N;
  if (kind == "corrupt") return "slipped " + N + " " + plural(n, "curse", "curses") + " in your bag";
  if (kind == "hearts") return "kissed " + N + " " + plural(n, "slot", "slots");
  if (kind == "rampage") return "got angrier (next steal ×2)";
  if (kind == "blind") return "blinded " + (n == 1 ? std::string("a reel") : N + " reels") + " of your next spin";
  if (kind == "snub") return "snubbed a symbol";
  if (kind == "enrage") return "steals " + N + " more from now on";
  if (kind == "tax") return "taxed your next spin +" + N;
  if (kind == "open") return "left their guard down";
  if (kind == "doze") return "dozed";
  if (kind == "thorns") return "took " + N + " from your thorns";
  return std::string(kind);
}

// Going down hides any moves of that turn, and a turn without moves is told as a doze.
std::string turnSentence(const std::vector<Move>& moves, bool wentDown) {
  if (wentDown) return "went down";
  if (moves.empty()) return moveTold("doze", 0);
  std::vector<std::string> parts;
  for (const Move& m : moves) parts.push_back(moveTold(m.kind, m.n, m.blocked));
  return join(parts, " · ");
}

std::vector<std::string> turnChips(const std::vector<Move>& moves, bool wentDown) {
  if (wentDown) return {"DOWN"};
  if (moves.empty()) return {moveDid("doze", 0)};
  std::vector<std::string> chips;
  // The blocked coins aren't passed on, so a partly blocked steal shows only what was taken;
  // turnSentence gives the full account.
  for (const Move& m : moves) chips.push_back(moveDid(m.kind, m.n));
  return chips;
}

}  // namespace jamboree::content
