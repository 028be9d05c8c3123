// The words and figures of the place and trade screens, from the run, its
// arrival record and the content: the place texts with their placeholders
// filled, the arrival ledger in the order the show stamps it, the trade's sub
// line (with its spent form) and the preview strip of the card in the slot.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.hpp"
#include "rules/catalog.hpp"
#include "rules/run/records.hpp"

namespace jamboree::screens {

using TextValues = std::map<std::string, std::string, std::less<>>;

// One place text, filled; an unknown key or a missing placeholder throws the
// content error that names it.
std::string placeText(const content::Content& c, std::string_view key, const TextValues& values = {});

// For each tier above the first, "{n} pip{s} x{multiplier}" joined by ", ".
std::string pipsText();

// "Next: {outlaw}, {health} health." for the next outlaw, with the omen.
std::string onwardText(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog);

// One figure of the arrival ledger.
struct AddedCard {
  std::string kind, pic;
  int count = 0;
  bool operator==(const AddedCard&) const = default;
};
struct LedgerRow {
  std::string figure;  // coins, income, bounty, spin, health, steal, jams, or bag
  std::string name;    // "COINS", ...
  int was = 0, now = 0;
  bool good = false;
  bool coin = false;            // carries the coin mark
  std::string wasText, nowText;  // "+2" for steal and income
  std::vector<AddedCard> added;  // the bag row's cards
  bool operator==(const LedgerRow&) const = default;
};
// The changed figures: the bad rows, then the bag row, then the good rows.
std::vector<LedgerRow> ledgerRows(const rules::Arrival& arrival, const content::Content& c);
// Any bad row other than the bag's, or the bag's with the calm setting off.
bool riskyArrival(const std::vector<LedgerRow>& rows, bool calm);

// The place screen's sub text: the door's words when it led elsewhere, then
// the kind's text. `grew` is the Wheelwright's chosen growth ("row"/"reel").
std::string placeSubText(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog,
                         const std::optional<std::string>& grew = std::nullopt);
// "Through the Unmarked Door: the Cemetery! " when the door led here, else "".
std::string throughText(const rules::Run& run, const content::Content& c);

// The trade's sub line under its head.
struct SubInput {
  std::string does{};  // a place kind or "swap"
  int left = 0;       // picks or burials left
  bool spent = false;  // the act ended the visit
  bool stuck = false;  // acts remain but none can be made
  bool trophySwap = false;
  int capacity = 0, give = 0;
};
std::string tradeSubLine(const content::Content& c, const SubInput& in);

// One card of the preview strip.
struct StripCard {
  std::string key;  // {kind}:{tier}, a charm or trophy id
  std::string pic, rarity;
  int tier = 0;
  std::string count;   // "×2"
  std::string chance;  // "17%"
  std::string tag;     // IN, OUT, YOURS, NEW
  std::string label;   // "YOU GET", "YOU GIVE UP"
  bool struck = false;
  bool operator==(const StripCard&) const = default;
};
struct Strip {
  std::vector<StripCard> in, out;
  bool arrow = false;
  std::string note;
  std::string bag;  // "BAG 12 → 11"
  bool small = false;  // many results: the strip shrinks and has no note
  bool operator==(const Strip&) const = default;
};
struct StripInput {
  std::string does;                    // a place kind or "swap"
  std::optional<std::string> slotted{};  // the card in the slot
  std::optional<std::string> pending{};  // the swap's pending item
  std::vector<std::string> merged{};     // level-all
};
Strip previewStrip(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog,
                   const StripInput& in);

// One of `results` equal chances: 100 / n rounded, with "%" ("17%" of six).
std::string chanceText(std::size_t results);

// A card's picture and rarity by its key: a bag group, a symbol id, a charm or a trophy.
struct CardFace {
  std::string pic, rarity, name;
  int tier = 0;
  bool symbol = false;
};
CardFace cardFace(const content::Content& c, const std::string& key);

// "{kind}:{tier}" split; tier 0 when none is written.
std::pair<std::string, int> splitKey(const std::string& key);

// Copies in the bag: of one group, or of every tier of a kind.
int groupCount(const rules::Run& run, const std::string& kind, int tier);
int kindCount(const rules::Run& run, const std::string& kind);

}  // namespace jamboree::screens
