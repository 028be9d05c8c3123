// The cross-check pass: one look over the references between documents,
// after they are loaded. It sees the content through this plain summary, so
// it needs none of the record types and can be tested on its own; the
// content loader fills it from the loaded tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jamboree::content {

struct CrossCheckInput {
  struct Symbol {
    std::string id;
    std::optional<std::string> suit, rarity, fires;
    long start = 0;
  };
  struct Charm {
    std::string id;
    std::optional<std::string> suit, rarity, symbol, pair;
    std::vector<std::string> wordTexts;
  };
  struct Outlaw {
    std::string id;
    std::optional<std::string> corruption;
    size_t turns = 0;
  };
  struct Coin {
    std::string id;
    double value = 0, pays = 0;
  };
  struct Trophy {
    std::string id;
    std::optional<std::string> token, suit, pair;
    bool grantsWilds = false;  // a rig word that grants wilds
    std::vector<std::string> wordTexts;
  };
  struct Place {
    std::string id;
    std::optional<std::string> rarity, curse;
    bool addsCurses = false;  // a word that adds curses
    bool safe = false;        // no risk word, and neither a duel nor a barter
  };
  struct Gap {
    std::string id;
    long maxForks = 0;
    std::vector<size_t> riskyGroupSizes;  // per fork of risky=, how many chances it lists
  };
  struct Ambience {
    std::string id;
    std::vector<std::string> far;
    std::optional<std::string> bed;
  };
  struct Cheer {
    std::string id;
    std::optional<std::string> sound, voice;
  };
  struct SongTrack {
    std::string song;
    std::optional<std::string> sound;
  };
  struct Rest {
    std::string id;
    double min = 0, max = 0;
  };

  std::vector<std::string> suits, rarities, sounds, musicMoods, heatIds;
  std::vector<Symbol> symbols;
  std::vector<Charm> charms;
  std::vector<Outlaw> outlaws;  // in document order
  bool hasHerd = false;
  std::vector<Coin> coins;
  std::vector<Trophy> trophies;
  std::vector<Place> places;
  std::vector<Gap> gaps;
  std::vector<SongTrack> songTracks;
  std::vector<Cheer> cheers;
  std::vector<Rest> rests;
  std::vector<Ambience> ambiences;
  int forkSize = 2;
};

// The moods music and ambience follow.
const std::vector<std::string>& moods();

// Every problem found, in the pass's order; empty when the content holds together.
std::vector<std::string> crossCheckProblems(const CrossCheckInput& input);

// Raises one ContentError carrying every problem, one per line.
void crossCheckContent(const CrossCheckInput& input);

}  // namespace jamboree::content
