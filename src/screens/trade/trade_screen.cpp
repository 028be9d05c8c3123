/*
 * Builds the card picker's whole tree from the run, the trade view and the show in progress. The
 * view's offered keys become picker cards, the choosable ones among them decide which slotted key
 * is valid, and that slot then steers the preview strip, the help card, the counter and the
 * buttons. While an act plays, its own key and stage take the slot's place. The tree changes no
 * state itself: taps go to the given actions, and the handlers copy what they need because they
 * run after this call has returned.
 */
#include "screens/trade/trade_screen.hpp"

#include <algorithm>

#include "content/cards.hpp"
#include "content/charms.hpp"
#include "content/symbols.hpp"
#include "content/trophies.hpp"
#include "rules/prizes/draws.hpp"
#include "rules/tuning.hpp"
#include "screens/place/place_words.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;

namespace {

// A trophy counts as owned too, though the run holds it apart from the charms.
bool owned(const rules::Run& run, const std::string& id) {
  return std::find(run.charms.begin(), run.charms.end(), id) != run.charms.end() || (run.trophy && *run.trophy == id);
}

// A card's face, words and help.
std::optional<content::Card> cardOf(const content::Content& c, const std::string& key) {
  // Charms are looked up first, then trophies; any other key is read as a symbol's, which may
  // yield no card.
  const content::SymbolTables tables{c.suits, c.rarities, c.symbols};
  if (const content::Charm* ch = c.charms.find(key)) return content::charmCard(*ch, c.suits, c.rarities);
  if (const content::Trophy* t = c.trophies.find(key)) return content::trophyCard(*t, c.suits, c.rarities);
  return content::symbolCard(key, tables);
}

Use button(const std::string& key, const std::string& label, const std::string& state, std::function<void()> fn) {
  return use("btn", {{"key", key}, {"label", label}, {"state", state}, {"tap", handler(std::move(fn))}});
}

// One card on the table, in the slot, the strip or the dialog.
Use cardUse(const content::Content& c, const std::string& key, const std::string& useKey, const std::string& state,
            const std::string& count, const std::string& word, std::function<void()> tap) {
  // The state is a list of words: the caller's own, then the rarity and the tier, such as "slotted
  // epic tier-2". An empty tap is swapped for one that does nothing, so the handler has a function
  // to call.
  const CardFace f = cardFace(c, key);
  std::string s = state + " " + f.rarity + " tier-" + std::to_string(f.tier);
  return use("trade-card", {{"key", useKey},
                            {"state", s},
                            {"pic", f.pic},
                            {"count", count},
                            {"word", word},
                            {"tap", handler(tap ? std::move(tap) : std::function<void()>([] {}))}});
}

Use helpUse(const std::string& name, const std::string& tag, const std::string& text, const std::string& flavor) {
  return use("help", {{"name", name}, {"tag", tag}, {"text", text}, {"flavor", flavor}});
}

std::string times(int n) { return "\u00d7" + std::to_string(n); }

}  // namespace

std::vector<PickerCard> pickerCards(const rules::Run& run, const content::Content& c, const rules::Catalog& catalog,
                                    const rules::TradeView& view) {
  std::vector<PickerCard> out;
  const std::string& d = view.does;
  if (d == "barter") {
    // A barter lists the full charm catalogue, not just the offer, so the player also sees the
    // charms that can't be taken now.
    std::vector<const content::Charm*> all;
    for (const auto& [id, charm] : c.charms) all.push_back(charm.get());
    // Common first, an unknown rarity last.
    auto rank = [&](const std::string& rarity) {
      // A negative rank means unknown. Using the number of rarities instead places it one past the
      // last: with 4 known rarities, ranked 0 to 3, it gets 4.
      const int r = rules::rarityRank(catalog, rarity);
      return r < 0 ? static_cast<int>(catalog.rarities.size()) : r;
    };
    std::stable_sort(all.begin(), all.end(), [&](const content::Charm* a, const content::Charm* b) {
      const int ra = rank(a->rarity), rb = rank(b->rarity);
      return ra != rb ? ra < rb : a->name < b->name;
    });
    for (const content::Charm* ch : all) {
      const bool offered = std::find(view.keys.begin(), view.keys.end(), ch->id) != view.keys.end();
      // The count of 0 keeps a stack number off the card. A charm must be both offered and not yet
      // owned to be chosen.
      out.push_back({ch->id, 0, offered && !owned(run, ch->id)});
    }
  } else if (d == "swap") {
    for (const auto& k : view.keys) out.push_back({k, 0, true});
  } else if (d == "level-all") {
    // Several merges can end in the same kind and tier. The key is listed once, with the count the
    // run holds of it, and can't be chosen because the merge needs no pick.
    for (const auto& m : view.merged) {
      const std::string key = rules::offerKey(m.kind, m.tier);
      if (std::none_of(out.begin(), out.end(), [&](const PickerCard& p) { return p.key == key; }))
        out.push_back({key, groupCount(run, m.kind, m.tier), false});
    }
  } else if (d == "forge") {
    // The count here goes by kind alone, while the plain case at the end counts one kind at one
    // tier.
    for (const auto& k : view.keys) out.push_back({k, kindCount(run, splitKey(k).first), true});
  } else if (d == "transmute") {
    // One card per kind, at its highest offered tier, counting the whole stack.
    for (const auto& k : view.keys) {
      // If a kind is offered at tier 1 and then at tier 3, the first adds the card and the second
      // only replaces its key. The order of the keys doesn't matter, and the count stays right
      // because it belongs to the kind.
      const std::pair<std::string, int> group = splitKey(k);
      auto same = std::find_if(out.begin(), out.end(), [&](const PickerCard& p) { return splitKey(p.key).first == group.first; });
      if (same == out.end()) out.push_back({k, kindCount(run, group.first), true});
      else if (splitKey(same->key).second < group.second) same->key = k;
    }
  } else {
    for (const auto& k : view.keys) {
      const auto [kind, tier] = splitKey(k);
      out.push_back({k, groupCount(run, kind, tier), true});
    }
  }
  return out;
}

std::vector<std::string> choosableKeys(const std::vector<PickerCard>& cards) {
  std::vector<std::string> out;
  for (const auto& p : cards)
    if (p.choosable) out.push_back(p.key);
  return out;
}

// Steps through the choosable cards only and wraps at both ends. With no current key, or one that
// can't be chosen any more, a forward step starts at the first card and a backward step at the
// last.
std::optional<std::string> steppedKey(const std::vector<PickerCard>& cards, const std::optional<std::string>& key, int step) {
  const std::vector<std::string> keys = choosableKeys(cards);
  if (keys.empty()) return std::nullopt;
  const auto at = key ? std::find(keys.begin(), keys.end(), *key) : keys.end();
  if (at == keys.end()) return step >= 0 ? keys.front() : keys.back();
  const int n = static_cast<int>(keys.size());
  // The remainder of a negative number is negative in C++, so n is added before the second
  // remainder. From index 0 of 3 a step of -1 gives -1, then 2, the last card.
  const int i = ((static_cast<int>(at - keys.begin()) + step) % n + n) % n;
  return keys[static_cast<std::size_t>(i)];
}

int pageCount(std::size_t cards) {
  // Rounds up: with 12 to a page, 13 cards make 24 / 12 = 2 pages. No cards still make one page,
  // which keeps the page clamp in tradeTree valid.
  return std::max(1, (static_cast<int>(cards) + kPageSize - 1) / kPageSize);
}

std::string actLabel(const std::string& does, bool trophySwap) {
  if (does == "upgrade") return "FORGE PAIR";
  if (does == "cut") return "REMOVE 1";
  if (does == "double") return "DOUBLE STACK";
  if (does == "transmute") return "TRANSFORM";
  if (does == "forge") return "READ THE CARDS";
  if (does == "barter") return "MAKE THE DEAL";
  if (does == "swap") return trophySwap ? "BURY & SWAP" : "SWAP";
  return "";
}

// SKIP means nothing has been used here yet. Once some of the place's allowance is gone, leaving
// is no longer skipping and the label changes.
std::string secondLabel(const rules::Run& run, const content::Content& c, const rules::TradeView& view) {
  if (view.does == "swap") return "KEEP MINE";
  if (view.does == "level-all") return "RETURN TO MAP";
  const content::Place* place = run.place ? c.places.find(*run.place) : nullptr;
  bool used = false;
  // The run holds what is left, so less than the place's amount means some was used: 1 cut left of
  // 2 reads RETURN TO MAP. For picks an amount of 0 counts as 1, so the label still changes when
  // the single pick is gone.
  if (place && view.does == "cut") used = run.cuts < place->amount;
  else if (place) used = run.picks < std::max<long>(1, place->amount);
  return used ? "RETURN TO MAP" : "SKIP";
}

Use tradeTree(const TradeInput& in, const TradeActions& act) {
  const rules::Run& run = in.run;
  const content::Content& c = in.content;
  const rules::TradeView& view = in.view;
  const std::string& d = view.does;
  const content::Place* place = run.place ? c.places.find(*run.place) : nullptr;
  // The same "swap" covers charms and trophies; which one it is depends on where the incoming card
  // is found.
  const bool trophySwap = d == "swap" && run.swap && c.trophies.find(*run.swap);
  const bool playing = in.act.has_value();
  const TradeAct* a = in.act ? &*in.act : nullptr;
  // The forge's deal is on the table; the gained card is shown off.
  const bool dealing = a && (a->stage == "deal" || a->stage == "shuffle" || a->stage == "ask" || a->stage == "turn");
  const bool forgeDealing = dealing && a->kind == "forge";
  const bool showingGain = a && (a->stage == "got" || a->stage == "bag" || a->stage == "held");
  const std::vector<PickerCard> cards = pickerCards(run, c, in.catalog, view);
  const std::vector<std::string> keys = choosableKeys(cards);
  // The slotted key may have been spent or withdrawn since it was set. It counts only while it is
  // still choosable, so the code below can rely on finding the slot among the keys.
  const bool slotted = in.slotted && std::find(keys.begin(), keys.end(), *in.slotted) != keys.end();
  const std::optional<std::string> slot = slotted ? in.slotted : std::nullopt;

  // The head: the place, the barter's price, the bad rows, the sub line.
  std::vector<Use> badRows;
  if (run.arrival)
    for (const LedgerRow& r : ledgerRows(*run.arrival, c)) {
      if (r.good) continue;
      badRows.push_back(use("ledger-row", {{"key", r.figure},
                                           {"state", "bad " + r.figure},
                                           {"mark", "trade-ledger-" + r.figure},
                                           {"name", r.name},
                                           {"note", ""},
                                           {"now", r.nowText},
                                           {"was", r.wasText},
                                           {"coin", r.coin}},
                            {{"cards", {}}, {"machines", {}}}));
    }
  SubInput sub;
  sub.does = d;
  // Cuts and picks are separate allowances, and the sub line speaks of the one this act uses.
  sub.left = d == "cut" ? run.cuts : run.picks;
  sub.spent = a && a->spent;
  sub.stuck = a && a->stuck;
  sub.trophySwap = trophySwap;
  {
    // At a barter the trophy goes, and its slots with it.
    const int chosen = run.barterDrops ? static_cast<int>(run.barterDrops->size()) : 0;
    const int slots = place && place->does == "barter" ? rules::tuning.MAX_CHARMS : rules::charmSlots(run, in.catalog);
    sub.capacity = slots;
    // The cards to give up are the surplus plus one place for the newcomer. With 6 charms, 1
    // already chosen and 5 slots that is 6 - 1 - 5 + 1 = 1, and the result is held to at least 1.
    sub.give = std::max(1, static_cast<int>(run.charms.size()) - chosen - slots + 1);
  }
  std::string subLine = tradeSubLine(c, sub);
  std::string price;
  // The price belongs to the choice of a charm. Once a barter has moved on to its swap, the line
  // is left empty.
  if (place && place->does == "barter" && d != "swap") {
    const content::Trophy* t = run.trophy ? c.trophies.find(*run.trophy) : nullptr;
    price = t ? placeText(c, "trophy-price", {{"trophy", content::upperCase(t->name)}}) : placeText(c, "no-trophy");
  }
  std::string headSub = subLine, stripSub;
  if (!badRows.empty()) {
    // The sub line moves down to the preview's note when bad rows are shown.
    stripSub = subLine;
    headSub.clear();
  }
  Use head = use("head", {{"pic", place ? place->pic : ""},
                          {"title", place ? content::upperCase(place->name) : ""},
                          {"price", price},
                          {"sub", headSub}},
                 {{"ledger", std::move(badRows)}});

  // The preview strip for the card in the slot.
  StripInput si;
  si.does = d;
  // During an act the strip keeps to the card being worked, even if the slot has changed or
  // emptied meanwhile.
  si.slotted = a ? std::optional<std::string>(a->key) : slot;
  si.pending = run.swap;
  const Strip strip = previewStrip(run, c, in.catalog, si);
  std::vector<Use> stripIn, stripOut;
  int n = 0;
  // The chance wins over the tag when a card has both, as there is room for one word. The running
  // number in the use key keeps two copies of the same card apart, across both sides of the strip.
  auto stripCard = [&](const StripCard& s) {
    std::string word = !s.chance.empty() ? s.chance : s.tag;
    std::string state = std::string("mini") + (s.struck ? " struck" : "") + (strip.small ? " small" : "");
    const std::string k = s.key;
    return cardUse(c, s.key, "strip-" + std::to_string(n++), state, s.count, word, [act, k] {
      if (act.read) act.read(k);
    });
  };
  for (const auto& s : strip.in) stripIn.push_back(stripCard(s));
  for (const auto& s : strip.out) stripOut.push_back(stripCard(s));
  std::string note = strip.note;
  // The separator is added only when there are two texts to part.
  if (!stripSub.empty()) note = stripSub + (note.empty() ? "" : " · " + note);

  // The slot, its arrows and its counter.
  std::vector<Use> slotCard, table;
  std::string slotState = slot ? "filled" : "empty";
  if (in.slide < 0) slotState += " from-left";
  if (in.slide > 0) slotState += " from-right";
  if (a) slotState += " " + a->stage;
  // In the deal, shuffle, ask and turn stages the worked card leaves the slot. In the others it
  // shows the act's own card, until the reveal replaces it with the gained one.
  if (a && !dealing) {
    const std::string shown = showingGain && a->gained ? *a->gained : a->key;
    const auto [kind, tier] = splitKey(a->key);
    // Counted the same way as in pickerCards, so the number on the card doesn't jump when the act
    // begins.
    int count = d == "forge" || d == "transmute" ? kindCount(run, kind) : groupCount(run, kind, tier);
    // The count was taken for the worked card and would be wrong on the gained one, so it is
    // dropped when they differ.
    if (shown != a->key) count = 0;
    slotCard.push_back(cardUse(c, shown, "worked-" + shown, "worked " + a->stage, count > 0 ? times(count) : "", "", {}));
    if (a->kind == "double" && (a->stage == "twin" || a->stage == "hold" || a->stage == "stack"))
      table.push_back(cardUse(c, a->key, "twin", "twin " + a->stage, times(count), "", {}));
  } else if (slot && !a) {
    // The count is taken from the picker's list, so the slot and the dialog agree.
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const PickerCard& p) { return p.key == *slot; });
    const int count = it != cards.end() ? it->count : 0;
    slotCard.push_back(cardUse(c, *slot, "slotted-" + *slot, "slotted", count > 0 ? times(count) : "", "", [act] {
      if (act.openDialog) act.openDialog();
    }));
  }
  // The forge's deal: every result face up, then face down to pick from.
  std::string ask;
  // Cards lie face up in "deal" and face down in "shuffle" and "ask". In "turn" the picked one is
  // "turned" and the rest are "dim": with 3 results and index 1 turned, cards 0 and 2 dim.
  if (forgeDealing) {
    for (std::size_t i = 0; i < a->results.size(); ++i) {
      std::string state = "dealt " + a->stage;
      const int index = static_cast<int>(i);
      std::string face = a->results[i];
      if (a->stage == "shuffle" || a->stage == "ask") state += " down";
      if (a->stage == "turn") state += index == a->turned ? " turned" : " dim";
      // The picked position shows the card really gained, which need not be the result dealt at
      // that index.
      if (a->stage == "turn" && index == a->turned && a->gained) face = *a->gained;
      table.push_back(cardUse(c, face, "deal-" + std::to_string(i), state, "", "", [act, index] {
        if (act.turn) act.turn(index);
      }));
    }
    if (a->stage == "ask") ask = placeText(c, "fortune-pick");
  }
  // The merged cards lie on the table, since this act shows no slot.
  if (d == "level-all") {
    for (const auto& p : cards) table.push_back(cardUse(c, p.key, "merged-" + p.key, "merged", times(p.count), "", {}));
  }
  // Counts from 1 for display, with 0 for no slot, so the second of five reads "2 OF 5".
  const int index = slot ? static_cast<int>(std::find(keys.begin(), keys.end(), *slot) - keys.begin()) + 1 : 0;
  const bool stepping = slot && keys.size() > 1 && !playing;
  const std::string counter = stepping ? std::to_string(index) + " OF " + std::to_string(keys.size()) : "";

  // The help card.
  std::vector<Use> help;
  // Adds nothing when the key has no card. The upgrade text applies to symbols alone; charms and
  // trophies keep their plain words.
  auto symbolHelp = [&](const std::string& key, const std::string& label, bool upgrade) {
    const auto card = cardOf(c, key);
    if (!card) return;
    std::string text = card->text;
    if (upgrade && card->family == "symbol")
      if (const content::Symbol* s = c.symbols.find(splitKey(key).first))
        text = content::upgradePreview(*s, card->tier, {c.suits, c.rarities, c.symbols});
    help.push_back(helpUse(content::upperCase(card->title), label + " · " + card->tag, text, card->flavor));
  };
  // The first case that fits wins, so at most one help card is added. A gained card comes before
  // one the player is reading, and reading comes before the slot; in a swap the card given up
  // comes before the one offered.
  if (showingGain && a->gained) symbolHelp(*a->gained, "YOU GOT", false);
  else if (in.ui.read) symbolHelp(*in.ui.read, "PREVIEW", false);
  else if (d == "swap" && slot) symbolHelp(*slot, "YOU GIVE UP", false);
  else if (d == "swap" && run.swap) symbolHelp(*run.swap, "YOU GET", false);
  else if (!slot && !a && d != "level-all") help.push_back(helpUse(placeText(c, "choose-" + d), "", placeText(c, "preview-pick-" + d), ""));
  else if (d == "level-all") {
    if (place) help.push_back(helpUse(content::upperCase(place->name), "", placeText(c, "trade-level-all", {{"pips", pipsText()}}), ""));
  } else if (slot || a) {
    // An act may run with no valid slot, so its key is taken first and the slot is read only when
    // there is no act.
    const std::string key = a ? a->key : *slot;
    if (c.charms.find(key) || c.trophies.find(key)) symbolHelp(key, owned(run, key) ? "ON YOUR MACHINE · VIEW ONLY" : "YOU GET", false);
    else symbolHelp(key, "IN THE SLOT", d == "upgrade");
  }

  // The buttons.
  std::vector<Use> buttons;
  if (d != "level-all") {
    // The same flag sets the look and guards the tap, because an "off" button still carries a
    // handler.
    const bool lit = slot && !playing;
    buttons.push_back(button("act", actLabel(d, trophySwap), lit ? (d == "swap" || d == "cut" ? "danger" : "primary") : "off",
                             [act, lit] {
                               if (lit && act.act) act.act();
                             }));
  }
  std::string second = a && a->spent ? "RETURN TO MAP" : secondLabel(run, c, view);
  // During a show this button is dead, except after an act that spent the visit, and then only
  // once the hold is ready.
  const bool secondLit = !playing || (a && a->spent && a->ready);
  buttons.push_back(button("second", second, secondLit ? (second == "RETURN TO MAP" && a ? "primary" : "") : "off",
                           [act, secondLit] {
                             if (secondLit && act.second) act.second();
                           }));

  // The choosing dialog, a page of at most 12 cards.
  std::vector<Use> dialogCards;
  const int pages = pageCount(cards.size());
  // The list can shrink while a later page is open, so the page is pulled back into range. On page
  // 1 of 30 cards the loop below runs from 12 to 23.
  const int page = std::clamp(in.page, 0, pages - 1);
  if (in.dialog) {
    for (int i = page * kPageSize; i < std::min(static_cast<int>(cards.size()), (page + 1) * kPageSize); ++i) {
      const PickerCard& p = cards[static_cast<std::size_t>(i)];
      const std::string k = p.key;
      std::string state = p.choosable ? "choice" : "choice owned";
      if (slot && *slot == k) state += " picked";
      // Being unchoosable doesn't mean owned outside a barter: merged cards can't be chosen
      // either, and they get no such word.
      const bool owns = !p.choosable && d == "barter";
      dialogCards.push_back(cardUse(c, k, "choice-" + k, state, p.count > 0 ? times(p.count) : "", owns ? "OWNED" : "",
                                    [act, k, choosable = p.choosable] {
                                      // The tap checks the flag captured when the tree was built,
                                      // so a card that can't be chosen does nothing.
                                      if (choosable && act.seat) act.seat(k);
                                    }));
    }
  }

  std::string state = d;
  if (in.calm) state += " calm";
  if (in.screenWidth >= 700) state += " wide";
  // The stage name goes into the state, so styling can follow the show from stage to stage.
  if (playing) state += " playing act-" + a->stage;
  const bool slotShown = d != "level-all" && !forgeDealing;
  return use("trade",
             {{"state", state},
              {"stripShown", !strip.in.empty() || !strip.out.empty() || !note.empty()},
              {"stripState", strip.small ? "small" : ""},
              {"arrow", strip.arrow},
              {"note", note},
              {"bag", strip.bag},
              {"slotShown", slotShown},
              {"slotState", slotState},
              {"slotHint", slot || a ? std::string() : placeText(c, "slot-hint")},
              {"stepping", stepping},
              {"counter", counter},
              {"ask", ask},
              {"dialog", in.dialog},
              {"dialogTitle", placeText(c, "choose-" + (d == "level-all" ? std::string("upgrade") : d))},
              {"pageText", std::to_string(page + 1) + " / " + std::to_string(pages)},
              {"paged", pages > 1},
              {"openDialog", handler([act, playing] {
                 // The dialog can't be opened over a running show, since the slot isn't free to
                 // change then.
                 if (!playing && act.openDialog) act.openDialog();
               })},
              {"closeDialog", handler([act] {
                 if (act.closeDialog) act.closeDialog();
               })},
              {"stay", handler([] {})},
              {"previous", handler([act] {
                 if (act.step) act.step(-1);
               })},
              {"next", handler([act] {
                 if (act.step) act.step(1);
               })},
              {"swipe", decl::swipeHandler([act](const std::string& dir) {
                 // Swiping left brings the next card and any other direction the previous, the
                 // same steps the arrows make.
                 if (act.step) act.step(dir == "left" ? 1 : -1);
               })},
              {"pagePrevious", handler([act] {
                 if (act.page) act.page(-1);
               })},
              {"pageNext", handler([act] {
                 if (act.page) act.page(1);
               })}},
             {{"head", {std::move(head)}},
              {"stripIn", std::move(stripIn)},
              {"stripOut", std::move(stripOut)},
              {"slotCard", std::move(slotCard)},
              {"table", std::move(table)},
              {"help", std::move(help)},
              {"buttons", std::move(buttons)},
              {"dialogCards", std::move(dialogCards)}});
}

}  // namespace jamboree::screens
