// The trade screen's update function, over the card picker: the head with
// the price, the bad rows and the sub line; the sunken slot with its arrows
// and counter; the preview strip of the card in the slot; the help card; the
// choosing dialog in pages of 12; the act's show on the table; and the act
// and leave buttons. Every tap calls one of the actions it is given.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/catalog.hpp"
#include "rules/places/places.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

// One card the picker can show.
struct PickerCard {
  std::string key;
  int count = 0;          // 0: no count shown (charms)
  bool choosable = true;  // an owned charm at a barter is not
  bool operator==(const PickerCard&) const = default;
};
std::vector<PickerCard> pickerCards(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog,
                                    const rules::TradeView& view);
// The choosable keys in the picker's order.
std::vector<std::string> choosableKeys(const std::vector<PickerCard>& cards);
// The key `step` choosable cards on from `key` (wrapping); none without choosable cards.
std::optional<std::string> steppedKey(const std::vector<PickerCard>& cards, const std::optional<std::string>& key, int step);

constexpr int kPageSize = 12;
// The dialog's pages for so many cards: at least one.
int pageCount(std::size_t cards);

// What the act's show is doing now.
struct TradeAct {
  std::string kind;   // upgrade, cut, double, transmute or forge
  std::string stage;  // the show's stage: stand, slam, heat, blow, cool, shudder, drop, glow, twin, stack,
                      // tremble, burst, sink, deal, shuffle, ask, turn, got, bag, held
  std::string key;    // the worked card
  std::vector<std::string> results;    // the forge's possible results, as dealt
  std::optional<std::string> gained;   // the card gained, {kind}:{tier}
  int turned = -1;                     // the forge's turned card
  bool spent = false;  // the act ends the visit: the picker holds on its result
  bool stuck = false;  // spent with acts left that cannot be made
  bool ready = false;  // RETURN TO MAP lit
};

struct TradeInput {
  const rules::Run& run;
  const rules::UiState& ui;
  const content::Content& content;
  const rules::Catalog& catalog;
  rules::TradeView view;
  std::optional<std::string> slotted{};  // the card in the slot
  bool dialog = false;
  int page = 0;
  std::optional<TradeAct> act{};
  int slide = 0;  // the slot's card came in from the left (-1) or the right (1)
  float screenWidth = 390;
  bool calm = false;
};

struct TradeActions {
  std::function<void()> openDialog, closeDialog, act, second, stay;
  std::function<void(int step)> step, page;
  std::function<void(const std::string& key)> seat, read;
  std::function<void(int card)> turn;
};

// The act button's label for a kind; "" for none.
std::string actLabel(const std::string& does, bool trophySwap);
// The second button: KEEP MINE, SKIP or RETURN TO MAP.
std::string secondLabel(const rules::Run& run, const content::Content& c, const rules::TradeView& view);

decl::Use tradeTree(const TradeInput& in, const TradeActions& act);

}  // namespace jamboree::screens
