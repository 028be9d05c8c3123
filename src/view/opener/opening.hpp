// The prize opener's plan: which box opens for the run on screen, what it
// holds and how it is taken, in which order its cards turn face up, where the
// cards of the fan stand, and what the button reads. All pure: the show
// (opener_show.hpp) plays what these decide.
//
//   auto use = openingUse({run, ui, catalog});          // "booster", "loot", ... or none
//   Opening o = openingFor(*use, {run, ui, catalog});   // the cards and the words
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/cards.hpp"
#include "content/content.hpp"
#include "rules/catalog.hpp"
#include "rules/run/records.hpp"
#include "rules/store/states.hpp"

namespace jamboree::view::opener {

// One card of a box.
struct Prize {
  std::string key;  // what the rules take: "{kind}:{tier}", a charm id, a trophy id, a curse's kind
  content::Card card;
  int rank = 0;              // the rarity's rank: common 0, rare 1, epic 2, legendary 3, any other 4
  std::uint32_t shine = 0;   // the rarity's colour: the light leaking from the box
  bool climax = false;       // epic, legendary or trophy: comes forward to turn
};

struct Opening {
  std::string use;  // booster, draft, vault, potion, bag, loot, grave, gift
  std::string box;  // saddlebag, strongbox, safe, potion
  std::vector<Prize> prizes;
  std::optional<int> take;  // how many may be taken; none: all
  bool together = false;    // the cards turn at once
  std::string collectWords, takeWords = "TAKE REWARD";
  std::optional<std::string> leave;
  bool darkOnEntry = false, outBlack = false;
  double lingerS = 0;
  bool placePotion = false;  // a risky place's curses (only shown)
};

struct OpenerInput {
  const rules::Run& run;
  const rules::UiState& ui;
  const rules::Catalog& catalog;
  const content::Content& content;
  // A place's curses added on arrival and not yet shown, one entry per kind.
  std::vector<rules::AddedSymbols> unshownCurses;
};

// The box each use opens.
std::string boxOf(const std::string& use);

// Which opening the stores ask for, if any.
std::optional<std::string> openingUse(const OpenerInput& in);

// The opening of a use: its cards and how they are taken. Throws
// "openPrize: {n} prizes; a reveal shows 1 to 5" for an empty or overfull box.
Opening openingFor(const std::string& use, const OpenerInput& in);

// The card of one prize key (a symbol, a charm or a trophy); throws for an unknown key.
Prize prizeOf(const std::string& key, const content::Content& content);

// The order the cards turn face up: the plain ones by rarity, tier and
// place, then the climax ones (when the cards do not turn together).
struct FaceUpOrder {
  std::vector<int> plain, climax;
};
FaceUpOrder faceUpOrder(const std::vector<Prize>& prizes, bool together);

// The fan of cards across the screen.
struct FanSpec {
  float cardW = 108, cardH = 151.2f, gap = 14, edge = 24;
  float centreY = 0.62f;   // of the screen's height
  float turnDeg = 12, dropPx = 22;
};
struct CardSpot {
  float x = 0, y = 0;   // the card's centre
  float scale = 1;      // of the card's size
  float rotation = 0;   // radians
};
std::vector<CardSpot> fanLayout(int n, float screenW, float screenH, const FanSpec& spec = {});

// What the collect button reads: the take words while a card is picked,
// "CHOOSE {k} OF {n}" while the player must choose, else the collect words.
bool choosing(const Opening& o);
std::string buttonWords(const Opening& o, int taken, bool picked);

}  // namespace jamboree::view::opener
