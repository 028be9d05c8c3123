/*
 * Checks that loaded content records refer to things that exist and that the sets they form are
 * complete. One Pass walks the summary kind by kind and appends a message for each problem instead
 * of stopping at the first, so a single run reports them together. crossCheckProblems returns that
 * list, and crossCheckContent turns a non-empty one into a single exception. The order of the
 * blocks in run is the order of the messages.
 */
#include "content/crosscheck.hpp"

#include <algorithm>
#include <set>

#include "content/errors.hpp"
#include "content/schema.hpp"

namespace jamboree::content {

// Both the ambience and the music checks read this list, so a mood added here also needs a music
// entry to pass. The list is static, so the returned reference stays valid.
const std::vector<std::string>& moods() {
  static const std::vector<std::string> list{"title", "practice", "church", "map", "fight", "herd", "devil"};
  return list;
}

namespace {

// Holds the input by reference and gathers messages in problems_, so the input must outlive it. A
// second run on the same object would repeat the messages; crossCheckProblems makes a fresh one
// per call.
class Pass {
 public:
  explicit Pass(const CrossCheckInput& in) : in_(in) {}

  std::vector<std::string> run() {
    std::vector<std::string> symbolIds;
    for (const auto& s : in_.symbols) symbolIds.push_back(s.id);
    std::vector<std::string> outlawIds;
    for (const auto& o : in_.outlaws) outlawIds.push_back(o.id);

    // Symbols.
    for (const auto& s : in_.symbols) {
      const std::string where = "symbol \"" + s.id + "\"";
      ref(s.suit, in_.suits, "suit", where);
      ref(s.rarity, in_.rarities, "rarity", where);
      ref(s.fires, symbolIds, "symbol", where + " fires");
    }

    // Charms.
    for (const auto& c : in_.charms) {
      const std::string where = "charm \"" + c.id + "\"";
      ref(c.suit, in_.suits, "suit", where);
      ref(c.rarity, in_.rarities, "rarity", where);
      ref(c.symbol, symbolIds, "symbol", where + " symbol=");
      ref(c.pair, in_.suits, "suit", where + " pair=");
      // The card text is searched for the literal placeholder, since a word that names a suit has
      // nothing to fill in when the charm carries none.
      if (!c.pair && mentions(c.wordTexts, "{pair}")) add(where + ": a word needs pair= on the charm");
      if (!c.suit && mentions(c.wordTexts, "{suit}")) add(where + ": a word needs suit= on the charm");
    }

    // Outlaws.
    for (const auto& o : in_.outlaws) {
      const std::string where = "outlaw \"" + o.id + "\"";
      ref(o.corruption, symbolIds, "symbol", where + " corruption");
      if (o.turns == 0) add(where + ": needs at least one turn (an outlaw word inside its braces)");
    }

    // The outlaw list and the stampede.
    if (in_.outlaws.empty()) add("content/outlaws.kdl: no outlaws");
    if (!in_.hasHerd) add("content/stampede.kdl: needs a herd");
    if (in_.coins.empty()) add("content/stampede.kdl: needs a coin");
    for (const auto& c : in_.coins)
      if (c.value == 0 && c.pays == 0) add("content/stampede.kdl: coin \"" + c.id + "\" needs value= or pays=");

    // Trophies.
    std::set<std::string> charmIds;
    // Gathered before the trophies are walked, so that a trophy sharing a charm's id can be
    // reported below.
    for (const auto& c : in_.charms) charmIds.insert(c.id);
    for (const auto& t : in_.trophies) {
      const std::string where = "trophy \"" + t.id + "\"";
      ref(t.token, symbolIds, "symbol", where + " token");
      ref(t.suit, in_.suits, "suit", where);
      ref(t.pair, in_.suits, "suit", where + " pair=");
      if (t.grantsWilds && !t.token) add(where + ": a wilds word needs token= on the trophy");
      if (!t.suit && mentions(t.wordTexts, "{suit}")) add(where + ": a word needs suit= on the trophy");
      if (charmIds.count(t.id)) add(where + ": a charm has that id too");
    }

    // Enough trophies and places.
    if (in_.trophies.size() < 2) add("content/trophies.kdl: the vault needs at least two trophies");
    if (in_.places.empty()) add("content/places.kdl: no places");

    // Places.
    long safe = 0;
    for (const auto& p : in_.places) {
      const std::string where = "place \"" + p.id + "\"";
      ref(p.rarity, in_.rarities, "rarity", where);
      ref(p.curse, symbolIds, "symbol", where + " curse");
      if (p.addsCurses && !p.curse) add(where + ": a curse word needs curse= on the place");
      if (p.safe) ++safe;
    }
    // With a fork size of 2, a single safe place is reported and two are enough.
    if (safe < in_.forkSize)
      add("content/places.kdl: a safe fork needs " + std::to_string(in_.forkSize) + " safe places (" +
          std::to_string(safe) + "); give more no risk words");

    // Trail gaps: one after every outlaw but the last.
    for (const auto& g : in_.gaps) {
      auto at = std::find(outlawIds.begin(), outlawIds.end(), g.id);
      // The first test must come first: it keeps at + 1 from stepping past the end when the id is
      // not found. With outlaws a, b, c, gaps a and b pass, while c is refused for having no
      // outlaw after it.
      if (at == outlawIds.end() || at + 1 == outlawIds.end())
        add("content/trail.kdl: gap \"" + g.id + "\": not an outlaw with one after them");
    }
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < in_.outlaws.size(); ++i) {
      const std::string& outlaw = in_.outlaws[i].id;
      const CrossCheckInput::Gap* gap = nullptr;
      for (const auto& g : in_.gaps)
        if (g.id == outlaw) {
          // If two gaps share an id, the first is the one checked.
          gap = &g;
          break;
        }
      if (!gap) {
        add("content/trail.kdl: no gap \"" + outlaw + "\"");
        // The checks below dereference gap, so an outlaw without one has to be skipped.
        continue;
      }
      for (size_t k = 0; k < gap->riskyGroupSizes.size(); ++k) {
        size_t count = gap->riskyGroupSizes[k];
        // Each risky= group needs one chance per place in the fork. With a fork size of 2, a group
        // of three is reported, and forks are numbered from 1 in the message.
        if (count != static_cast<size_t>(in_.forkSize))
          add("content/trail.kdl: gap \"" + outlaw + "\" risky= fork " + std::to_string(k + 1) + ": needs " +
              std::to_string(in_.forkSize) + " chances, one a place (" + std::to_string(count) + ")");
      }
      // A gap with maxForks 0 may still list one risky= group, because the limit is never below 1.
      long most = std::max<long>(1, gap->maxForks);
      if (static_cast<long>(gap->riskyGroupSizes.size()) > most)
        add("content/trail.kdl: gap \"" + outlaw + "\": risky= lists " +
            std::to_string(gap->riskyGroupSizes.size()) + " forks, but it has at most " + std::to_string(most));
    }

    // The starting bag.
    bool anyStart = std::any_of(in_.symbols.begin(), in_.symbols.end(), [](const auto& s) { return s.start > 0; });
    if (!anyStart) add("content/symbols.kdl: the starting bag is empty (give a symbol start=)");

    // Songs and cheers.
    for (const auto& t : in_.songTracks) ref(t.sound, in_.sounds, "sound", "song \"" + t.song + "\" track");
    for (const auto& c : in_.cheers) {
      ref(c.sound, in_.sounds, "sound", "cheer \"" + c.id + "\" sound=");
      ref(c.voice, in_.sounds, "sound", "cheer \"" + c.id + "\" voice=");
    }

    // The announcer's rest.
    const CrossCheckInput::Rest* announcer = nullptr;
    for (const auto& r : in_.rests)
      if (r.id == "announcer") {
        announcer = &r;
        break;
      }
    // Equal min and max pass, which gives a rest of fixed length.
    if (!announcer) add("content/cheers.kdl: no rest \"announcer\"");
    else if (announcer->max < announcer->min) add("content/cheers.kdl: rest \"announcer\" max= is under min=");

    // Ambience, one per mood (and its quiet twin).
    for (const auto& a : in_.ambiences) {
      std::string mood = a.id;
      const std::string quiet = "-quiet";
      // "map-quiet" is checked as "map". The strict comparison leaves an id of just "-quiet"
      // whole, so it is reported as an unknown mood.
      if (mood.size() > quiet.size() && mood.compare(mood.size() - quiet.size(), quiet.size(), quiet) == 0)
        mood.resize(mood.size() - quiet.size());
      if (std::find(moods().begin(), moods().end(), mood) == moods().end())
        add("content/sounds.kdl: ambience for an unknown mood \"" + a.id + "\" (moods: " + join(moods(), ", ") + ")");
      const std::string where = "ambience \"" + a.id + "\"";
      // ref takes an optional, so the plain string is wrapped; it always holds a value here and is
      // always looked up.
      for (const auto& f : a.far) ref(std::optional<std::string>(f), in_.sounds, "sound", where + " far=");
      ref(a.bed, in_.sounds, "sound", where + " bed=");
    }

    // Music for every mood.
    for (const auto& mood : moods())
      if (std::find(in_.musicMoods.begin(), in_.musicMoods.end(), mood) == in_.musicMoods.end())
        add("content/soundtrack.kdl: no music for the " + mood + " mood");

    // Heat levels run 1, 2, 3...
    for (size_t i = 0; i < in_.heatIds.size(); ++i) {
      // Ids are compared as text by position, so one gap shifts the rest: with "1", "3", "4", the
      // second expects "2" and the third expects "3".
      const std::string expected = std::to_string(i + 1);
      if (in_.heatIds[i] != expected)
        add("heat \"" + in_.heatIds[i] + "\": levels run 1, 2, 3... in order (expected \"" + expected + "\")");
    }
    return problems_;
  }

 private:
  const CrossCheckInput& in_;
  std::vector<std::string> problems_;

  void add(std::string message) { problems_.push_back(std::move(message)); }

  // An absent value passes silently, so this checks that a given reference resolves, not that one
  // was given. The message lists the known ids in the order they were supplied.
  void ref(const std::optional<std::string>& value, const std::vector<std::string>& known, const std::string& what,
           const std::string& where) {
    if (!value) return;
    if (std::find(known.begin(), known.end(), *value) != known.end()) return;
    add(where + ": unknown " + what + " \"" + *value + "\" (known: " + join(known, ", ") + ")");
  }

  static bool mentions(const std::vector<std::string>& texts, std::string_view token) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(token) != std::string::npos; });
  }
};

}  // namespace

std::vector<std::string> crossCheckProblems(const CrossCheckInput& input) { return Pass(input).run(); }

// Returns normally when nothing was found; otherwise it throws one ContentError with the messages
// separated by newlines.
void crossCheckContent(const CrossCheckInput& input) {
  std::vector<std::string> problems = crossCheckProblems(input);
  if (!problems.empty()) throw ContentError(join(problems, "\n"));
}

}  // namespace jamboree::content
