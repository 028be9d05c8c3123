/*
 * Builds the place's head shown over its open prize box: unboxTree returns none for the cases
 * without a head, then turns the arrival's ledger into rows of costs and sums up box, width, calm
 * and cost in one state string.
 */
#include "screens/unbox/unbox_screen.hpp"

#include "content/cards.hpp"
#include "screens/place/place_words.hpp"

namespace jamboree::screens {

using decl::Use;
using decl::use;

bool placeBox(const std::string& use) { return use == "bag" || use == "loot" || use == "grave"; }

std::optional<Use> unboxTree(const UnboxInput& in) {
  const rules::Run& run = in.run;
  // The order matters: unboxing and run.place may be empty, so each is tested before it is
  // dereferenced.
  if (!in.unboxing || !placeBox(*in.unboxing) || run.phase != "place" || !run.place) return std::nullopt;
  const content::Place* place = in.content.places.find(*run.place);
  if (!place) return std::nullopt;
  const bool wide = in.screenWidth >= 700;
  // A narrow screen's help card sits where the head does.
  if (in.picked && !wide) return std::nullopt;

  // Only what riding in cost: the good rows were the arrival show's.
  std::vector<Use> rows;
  // Without an arrival, or with good rows alone, the head still shows, with an empty ledger.
  if (run.arrival)
    for (const LedgerRow& r : ledgerRows(*run.arrival, in.content)) {
      if (r.good) continue;
      std::vector<Use> cards;
      for (const AddedCard& a : r.added)
        cards.push_back(use("ledger-card", {{"key", a.kind}, {"pic", a.pic}, {"count", "+" + std::to_string(a.count)}}));
      rows.push_back(use("ledger-row", {{"key", r.figure},
                                        {"state", "bad " + r.figure},
                                        {"mark", "unbox-ledger-" + r.figure},
                                        {"name", r.name},
                                        {"note", ""},
                                        {"now", r.nowText},
                                        {"was", r.wasText},
                                        {"coin", r.coin}},
                         {{"cards", std::move(cards)}, {"machines", {}}}));
    }
  // A "loot" box at width 700 with calm set and one bad row gives "loot wide calm risky"; at 699
  // "wide" drops out.
  std::string state = *in.unboxing;
  if (wide) state += " wide";
  if (in.calm) state += " calm";
  // Must be read before rows is moved into the head below.
  if (!rows.empty()) state += " risky";
  Use head = use("head", {{"pic", place->pic}, {"title", content::upperCase(place->name)}, {"price", ""}, {"sub", ""}},
                 {{"ledger", std::move(rows)}});
  return use("unbox", {{"state", state}}, {{"head", {std::move(head)}}});
}

}  // namespace jamboree::screens
