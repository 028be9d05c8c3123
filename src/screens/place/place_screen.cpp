/*
 * Builds the place screen as a tree of uses from the run, the content and the progress of the
 * arrival show. placeTree keeps nothing between calls: the show's counts decide which rows, coins
 * and slots appear, and the kind of place decides which machines, cards and buttons stand below.
 * While the show plays, the buttons and cards ignore taps and a tap on the place hurries it
 * instead. The machine helpers work out sizes before and after a growth, and machineUse draws them
 * with the new slots marked.
 */
#include "screens/place/place_screen.hpp"

#include <algorithm>
#include <cmath>

#include "content/cards.hpp"
#include "content/charms.hpp"
#include "screens/place/place_words.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;

namespace {

// The state is passed on as a word and does not block the tap, so each handler given here must do
// its own check for the show still playing.
Use button(const std::string& key, const std::string& label, const std::string& state, std::function<void()> fn) {
  return use("btn", {{"key", key}, {"label", label}, {"state", state}, {"tap", handler(std::move(fn))}});
}

// The figure a row shows while its coins are still landing.
std::string landing(const LedgerRow& r, int landed, int flying) {
  // Also keeps the division below from meeting zero when no coins fly.
  if (flying <= 0 || landed >= flying) return r.nowText;
  const double part = static_cast<double>(landed) / flying;
  // From 100 to 135 seven coins fly; with three landed the row reads 100 + 35 * 3 / 7 = 115.
  return std::to_string(static_cast<int>(std::lround(r.was + (r.now - r.was) * part)));
}

}  // namespace

// Gives the sizes before and after for places that grow the machine on arrival, and nothing for
// other kinds. The run already holds the grown size, so the size before has to come from the
// "grew" event or be worked back.
std::optional<std::pair<MachineSize, MachineSize>> arrivalGrowth(const rules::Run& run, const content::Content& c) {
  if (!run.place) return std::nullopt;
  const content::Place* place = c.places.find(*run.place);
  if (!place || (place->does != "row" && place->does != "reel" && place->does != "machine")) return std::nullopt;
  const MachineSize after{run.reels, run.rows};
  for (const auto& e : run.events)
    if (e.value("type", "") == "grew") return std::pair{MachineSize{e.value("reels", run.reels), e.value("rows", run.rows)}, after};
  // A stored run keeps no events: the growth is the kind's own.
  MachineSize before = after;
  // Each test leaves out the kind that does not touch this side, so "machine" shrinks both: 4
  // reels of 4 rows came from 3 of 3. Neither side drops below 1.
  if (place->does != "reel") before.rows = std::max(1, before.rows - 1);
  if (place->does != "row") before.reels = std::max(1, before.reels - 1);
  return std::pair{before, after};
}

// From 3 by 3 to 4 by 4 is 16 - 9 = 7 new slots; a smaller machine counts as none.
int newSlots(const MachineSize& before, const MachineSize& after) {
  return std::max(0, after.reels * after.rows - before.reels * before.rows);
}

// Anything but "row" adds a reel, so callers should pass just "row" or "reel".
MachineSize grownBy(const MachineSize& size, const std::string& growth) {
  MachineSize after = size;
  (growth == "row" ? after.rows : after.reels) += 1;
  return after;
}

// Walks reel by reel and from row 0 up within a reel, which fixes the order in which new slots
// light. Without a `before` no slot is new and `lit` has no effect.
Use machineUse(const MachineSize& size, const std::optional<MachineSize>& before, int lit, int jammed,
               const std::string& caption) {
  std::vector<Use> reels;
  int fresh = 0;
  for (int r = 0; r < size.reels; ++r) {
    std::vector<Use> slots;
    for (int row = 0; row < size.rows; ++row) {
      std::string state;
      if (before && (r >= before->reels || row >= before->rows)) {
        state = "new";
        // The count must advance for unlit slots too. Growing 3 by 3 to 4 by 4 with 2 lit lights
        // the added row's slots on reels 0 and 1, and the remaining five stay dark.
        if (fresh++ < lit) state += " lit";
      }
      if (r < jammed) state += " jammed";
      slots.push_back(use("grow-slot", {{"key", std::to_string(r) + "-" + std::to_string(row)}, {"state", state}, {"mark", ""}}));
    }
    reels.push_back(use("grow-reel", {{"key", std::to_string(r)}}, {{"slots", std::move(slots)}}));
  }
  return use("grow-machine", {{"caption", caption}}, {{"reels", std::move(reels)}});
}

Use placeTree(const PlaceInput& in, const PlaceActions& act) {
  const rules::Run& run = in.run;
  const content::Content& c = in.content;
  const content::Place* place = run.place ? c.places.find(*run.place) : nullptr;
  const std::string does = place ? place->does : "";
  // A default ArrivalProgress is not done, so a caller without a show must set done or the buttons
  // stay off.
  const bool playing = !in.show.done;

  // The ledger as far as the show has stamped it.
  const std::vector<LedgerRow> rows = run.arrival ? ledgerRows(*run.arrival, c) : std::vector<LedgerRow>{};
  const int shown = in.show.done ? static_cast<int>(rows.size()) : in.show.rows;
  std::vector<Use> bagRow, ledger;
  int coinsBefore = 0;  // the flying coins of the rows before this one
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const LedgerRow& r = rows[static_cast<std::size_t>(i)];
    const int flying = r.figure == "coins" ? flyingCoins(r.now - r.was) : 0;
    // The show counts coins over the whole ledger; taking off those of earlier rows leaves this
    // row's share, between none and all of its own.
    const int landedHere = std::clamp(in.show.coins - coinsBefore, 0, flying);
    coinsBefore += flying;
    if (i >= shown) continue;
    std::string now = r.nowText;
    if (!in.show.done) {
      // A gain counts up as its coins land, while a loss shows its final figure at once.
      if (r.figure == "coins" && r.good) now = landing(r, landedHere, flying);
      // From 10 to 13 with one tick shows 11. A price that fell has now below was, so min gives
      // the final figure straight away.
      if (r.figure == "spin") now = std::to_string(std::min(r.now, r.was + in.show.ticks));
    }
    std::vector<Use> cards, machines;
    for (const AddedCard& a : r.added)
      cards.push_back(use("ledger-card", {{"key", a.kind}, {"pic", a.pic}, {"count", "+" + std::to_string(a.count)}}));
    if (r.figure == "jams") {
      // Reels wink out one per "jam" beat, starting from those already jammed. When the jams went
      // down, min shows the new count at once.
      const int jammed = in.show.done ? r.now : std::min(r.now, r.was + in.show.jams);
      machines.push_back(machineUse({run.reels, run.rows}, std::nullopt, 0, jammed, ""));
    }
    std::string state = std::string(r.figure == "bag" ? "bag" : r.good ? "good" : "bad") + " " + r.figure;
    // The figure can serve as the key because ledgerRows makes at most one row for each.
    Use row = use("ledger-row", {{"key", r.figure},
                                 {"state", state},
                                 {"mark", "ledger-" + r.figure},
                                 {"name", r.name},
                                 {"note", ""},
                                 {"now", now},
                                 {"was", r.wasText},
                                 {"coin", r.coin}},
                  {{"cards", std::move(cards)}, {"machines", std::move(machines)}});
    (r.figure == "bag" ? bagRow : ledger).push_back(std::move(row));
  }

  // Coins in flight: a loss flies from the purse to the sign, a gain back down.
  std::vector<Use> flyers;
  {
    // Numbers the coins as arrivalPlan does, by walking the rows in order with the same coin
    // count. The keys match the beats as long as the plan was built from these same rows.
    int index = 0;
    for (const LedgerRow& r : rows) {
      if (r.figure != "coins") continue;
      const int n = flyingCoins(r.now - r.was);
      for (int k = 0; k < n; ++k, ++index) {
        // A coin is in the tree from its own beat until the show ends, not just for the length of
        // its flight.
        if (index >= in.show.coins || in.show.done) continue;
        // Spreads the coins over three columns 14 px apart: on a 390 px screen they start at 163,
        // 177 and 191.
        const double x = in.screenWidth / 2 - 18 + ((k % 3) - 1) * 14;
        flyers.push_back(use("place-coin", {{"key", std::to_string(index)},
                                            {"way", r.good ? "gain" : "lose"},
                                            {"at", "left: " + std::to_string(static_cast<int>(x)) + "px"}}));
      }
    }
  }

  // What the place shows below its words.
  std::vector<Use> machines, cards, buttons;
  std::string leaveLabel = "RETURN TO MAP", leaveState = playing ? "off" : "primary";
  std::string modal, state;
  std::optional<std::string> grew = in.grew;
  if (does == "row" || does == "reel" || does == "machine") {
    if (const auto growth = arrivalGrowth(run, c)) {
      // A finished show lights every new slot, whatever its slot count says, so a hurried show
      // ends in the same picture.
      const int lit = in.show.done ? newSlots(growth->first, growth->second) : in.show.slots;
      machines.push_back(machineUse(growth->first, std::nullopt, 0, 0, "BEFORE"));
      machines.push_back(use("grow-arrow"));
      machines.push_back(machineUse(growth->second, growth->first, lit, 0, "AFTER"));
    }
  } else if (does == "grow") {
    const MachineSize now{run.reels, run.rows};
    // The growth is playing: the run's size is taken as the one before it, and the choices give
    // way to the two machines.
    if (grew) {
      const MachineSize after = grownBy(now, *grew);
      machines.push_back(machineUse(now, std::nullopt, 0, 0, "BEFORE"));
      machines.push_back(use("grow-arrow"));
      machines.push_back(machineUse(after, now, in.grewLit, 0, "AFTER"));
      // Leaving waits for the growth to finish; the handler below refuses the tap as well.
      leaveState = "off";
    } else if (!run.offer.empty()) {
      for (const std::string& key : run.offer) {
        if (key != "row" && key != "reel") continue;
        const MachineSize after = grownBy(now, key);
        const std::string label = key == "row" ? "ADD A ROW" : "ADD A REEL";
        // The preview lights all its new slots at once. The tap handler copies `act`, since it is
        // called after this function has returned.
        Use choice = use("place-choice", {{"key", key}, {"state", ""}},
                         {{"machine", {machineUse(after, now, newSlots(now, after), 0, "")}},
                          {"button", {button("grow-" + key, label, playing ? "off" : "primary",
                                             [act, key, playing] {
                                               if (!playing && act.grow) act.grow(key);
                                             })}}});
        machines.push_back(std::move(choice));
      }
      leaveLabel = "SKIP";
      leaveState = playing ? "off" : "";
    }
  } else if (does == "duel") {
    // Any gamble result other than "won", even none, shows as lost.
    const bool won = run.gamble.value_or("") == "won";
    modal = won ? "WON!" : "LOST";
    state += won ? " won" : " lost";
    if (won && !run.offer.empty()) {
      static const char* order[] = {"", "second", "third", "fourth"};
      int i = 0;
      for (const std::string& key : run.offer) {
        // An offered key that is no known charm is passed over before the count goes up, so the
        // cards shown still run second, third, fourth without a gap.
        const content::Charm* charm = c.charms.find(key);
        if (!charm) continue;
        const content::Card card = content::charmCard(*charm, c.suits, c.rarities);
        std::string rarity = card.rarity + " " + (i < 4 ? order[i] : "");
        ++i;
        cards.push_back(use("card", {{"key", key},
                                     {"rarity", rarity},
                                     {"pic", card.picture},
                                     {"name", card.name},
                                     {"tag", card.tag},
                                     {"text", card.text},
                                     {"flavor", card.flavor},
                                     {"tap", handler([act, key, playing] {
                                       if (!playing && act.take) act.take(key);
                                     })}}));
      }
      // With charms still to take, leaving means giving them up, so the button changes its label
      // and is no longer the primary one.
      leaveLabel = "SKIP";
      leaveState = playing ? "off" : "";
    }
  }
  buttons.push_back(button("leave", leaveLabel, leaveState, [act, playing, grew] {
    if (!playing && !grew && act.leave) act.leave();
  }));

  // The words are joined into one state string, so each addition brings its own leading space.
  if (riskyArrival(rows, in.calm)) state += " risky";
  if (in.calm) state += " calm";
  if (in.screenWidth >= 700) state += " wide";
  if (playing) state += " playing";
  state += " " + does;

  // The bag row sits in the head, apart from the other ledger rows.
  Use head = use("head", {{"pic", place ? place->pic : ""},
                          {"title", place ? content::upperCase(place->name) : ""},
                          {"price", ""},
                          {"sub", ""}},
                 {{"ledger", std::move(bagRow)}});
  return use("place",
             {{"state", state},
              {"building", place ? "building-" + place->building : ""},
              {"sub", placeSubText(run, c, in.catalog, grew)},
              {"modal", modal},
              {"hurry", handler([act, playing] {
                 if (playing && act.hurry) act.hurry();
               })}},
             {{"head", {std::move(head)}},
              {"ledger", std::move(ledger)},
              {"machines", std::move(machines)},
              {"cards", std::move(cards)},
              {"buttons", std::move(buttons)},
              {"coins", std::move(flyers)}});
}

}  // namespace jamboree::screens
