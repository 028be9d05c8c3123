/*
 * Turns the player's records, the interface state and the game content into one `wall` tree,
 * afresh on each call and with no state kept here. wallTree first resolves the pick to an entry
 * through pickedEntry, because an open card changes the layout, what the chips do and which
 * buttons appear. It then walks the sections, groups and entries from the rules, writing each
 * entry's standing as a string of state words, and adds the card from wallCard. The lookup helpers
 * answer an unknown id with a fallback instead of failing. Tap handlers run after the call has
 * returned, so they hold copies.
 */
#include "screens/wall/wall_screen.hpp"

#include <algorithm>

#include "content/cards.hpp"
#include "content/charms.hpp"
#include "content/symbols.hpp"
#include "content/trophies.hpp"
#include "rules/records/wall_sections.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;
using rules::WallEntry;
using rules::WallKind;

namespace {

bool has(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Tries the content tables in a fixed order and takes the first hit, so an id present in two
// tables gets the earlier table's name. An id found nowhere is returned as it is, which keeps the
// label from being blank.
std::string nameOf(const content::Content& c, const std::string& id) {
  if (const auto* g = c.gunslingers.find(id)) return g->name;
  if (const auto* o = c.outlawRecords.find(id)) return o->name;
  if (const auto* t = c.trophies.find(id)) return t->name;
  if (const auto* ch = c.charms.find(id)) return ch->name;
  if (const auto* s = c.symbols.find(id)) return s->name;
  if (const auto* r = c.rarities.find(id)) return r->name;
  if (const auto* s = c.suits.find(id)) return s->name;
  return id;
}

// Builds the full card through the content builders. Gunslingers and outlaws give nullopt, as does
// an id absent from its table; wallCard writes those two kinds itself.
std::optional<content::Card> itemCard(const content::Content& c, const WallEntry& e) {
  if (e.kind == WallKind::Charm)
    if (const auto* ch = c.charms.find(e.id)) return content::charmCard(*ch, c.suits, c.rarities);
  if (e.kind == WallKind::Trophy)
    if (const auto* t = c.trophies.find(e.id)) return content::trophyCard(*t, c.suits, c.rarities);
  if (e.kind == WallKind::Symbol)
    if (const auto* s = c.symbols.find(e.id)) return content::symbolCard(*s, 0, {c.suits, c.rarities, c.symbols});
  return std::nullopt;
}

// Falls through to an empty name when the id is not in its table. Outlaws are the exception: their
// name is built from the id without a lookup.
std::string pictureOf(const content::Content& c, const WallEntry& e) {
  if (e.kind == WallKind::Gunslinger) {
    const auto* g = c.gunslingers.find(e.id);
    return g ? g->portrait : "";
  }
  if (e.kind == WallKind::Outlaw) return "outlaw-" + e.id;
  // The pictures the entries' cards show.
  if (e.kind == WallKind::Charm)
    if (const auto* ch = c.charms.find(e.id)) return ch->pic;
  if (e.kind == WallKind::Trophy)
    if (const auto* t = c.trophies.find(e.id)) return t->pic;
  if (e.kind == WallKind::Symbol && c.symbols.find(e.id)) return "symbol-" + e.id;
  return "";
}

// Starts from "trophy", which trophies keep, and so does a charm or symbol whose id is not found.
// The rarity "blank" is shown as "common", so no tile carries the word "blank".
std::string rarityClass(const content::Content& c, const WallEntry& e) {
  std::string r = "trophy";
  if (e.kind == WallKind::Charm)
    if (const auto* ch = c.charms.find(e.id)) r = ch->rarity;
  if (e.kind == WallKind::Symbol)
    if (const auto* s = c.symbols.find(e.id)) r = s->rarity;
  return r == "blank" ? "common" : r;
}

}  // namespace

// The prefix is five characters long, so "wall:abc" looks for the id "abc". A pick made for
// something else, or an id the catalog no longer lists, gives nullopt and the wall shows no card.
std::optional<WallEntry> pickedEntry(const WallInput& in) {
  if (!in.ui.pick || in.ui.pick->rfind("wall:", 0) != 0) return std::nullopt;
  const std::string id = in.ui.pick->substr(5);
  for (const auto& e : rules::wallEntries(in.catalog))
    if (e.id == id) return e;
  return std::nullopt;
}

WallCard wallCard(const WallInput& in, const WallEntry& e) {
  const content::Content& c = in.content;
  const rules::Meta& meta = in.meta;
  WallCard card;
  // Set before the branches, so even the early returns for an id missing from the content carry
  // whatever picture was found.
  card.pic = pictureOf(c, e);
  if (e.kind == WallKind::Gunslinger) {
    const auto* g = c.gunslingers.find(e.id);
    if (!g) return card;
    card.name = g->name;
    card.tag = g->title;
    card.text = has(meta.won, e.id) ? "Won a run. " + g->description : g->description;
    return card;
  }
  if (e.kind == WallKind::Outlaw) {
    const auto* o = c.outlawRecords.find(e.id);
    if (!o) return card;
    card.name = o->name;
    card.tag = content::upperCase(o->alias);
    if (has(meta.downed, e.id)) {
      card.text = "Bounty paid. " + std::to_string(o->health) + " health, " + std::to_string(o->reward) +
                  " coins and a bounty of " + std::to_string(o->bounty) + ".";
      if (!o->quip.empty()) card.flavor = "\u201c" + o->quip + "\u201d";
    } else {
      card.text = "Still riding the Strip.";
    }
    return card;
  }
  // The lock is tested before the found check, so a locked trophy shows how to unlock it whatever
  // the records say about finding it.
  if (e.kind == WallKind::Trophy && rules::entryLocked(meta, e, in.catalog)) {
    const auto* t = c.trophies.find(e.id);
    card.name = t ? t->name : e.id;
    card.tag = "LOCKED";
    // Stays null when the trophy is unknown, has no unlock or names an unknown outlaw; the text
    // then reads "Bring down their outlaw in any run".
    const content::Outlaw* o = t && t->unlock ? c.outlawRecords.find(*t->unlock) : nullptr;
    card.text = "Bring down " + (o ? o->name : std::string("their outlaw")) + " in any run and the vault will offer it.";
    return card;
  }
  const bool found = rules::entryFound(meta, e.id);
  if (found) {
    // If the content has no such item, the card goes out with its picture alone rather than with
    // the hint for entries not found.
    if (const auto full = itemCard(c, e)) {
      card.name = full->title;
      card.tag = full->tag;
      card.text = full->text;
      card.flavor = full->flavor;
    }
    return card;
  }
  card.tag = "NOT FOUND YET";
  if (e.kind == WallKind::Symbol) {
    card.name = content::upperCase(nameOf(c, e.id));
    card.text = "Ride the trail: it turns up in a saddlebag, a store, or an outlaw's dirty work.";
  } else {
    card.name = nameOf(c, e.id);
    card.text = "Ride the trail: it turns up in a strongbox, a store or the vault.";
  }
  return card;
}

Use wallTree(const WallInput& in, const WallActions& act) {
  const rules::Meta& meta = in.meta;
  const rules::UiState& ui = in.ui;
  const std::string filter = ui.wallFilter.value_or("");
  const std::optional<WallEntry> picked = pickedEntry(in);
  const bool carded = picked.has_value();

  // The width tests add up: 390 gives "narrow", 1000 gives "wide" and 1240 gives "wide centred".
  // The later words are appended, so each needs its leading space.
  std::string layout = in.width >= 1000 ? "wide" : "narrow";
  if (in.width >= 1240) layout += " centred";
  if (carded) layout += " carded";
  if (ui.wallBack) layout += " swap";

  const rules::Completion done = rules::completion(meta, in.catalog);
  const std::string sub = "Outlaws " + std::to_string(done.outlaws.have) + "/" + std::to_string(done.outlaws.of) +
                          " \u00b7 Found " + std::to_string(done.found.have) + "/" + std::to_string(done.found.of) +
                          " \u00b7 Riders won " + std::to_string(done.riders.have) + "/" + std::to_string(done.riders.of);

  // The chips; while a card shows, a chip only closes it.
  const rules::WallCounts counts = rules::wallCounts(meta, in.catalog, ui.wallRead);
  std::vector<Use> chips;
  // `key` identifies the chip and `f` is the filter it sends; they differ for ALL, which sends the
  // empty filter and is lit when none is set. A lit chip still sends its own filter, so clearing
  // on a second tap is up to setFilter.
  auto chip = [&](const std::string& key, const std::string& label, const std::string& f) {
    const bool on = f == filter;
    decl::Value tap = handler([act, f, carded] {
      if (carded) {
        if (act.closeCard) act.closeCard();
      } else if (act.setFilter) {
        act.setFilter(f);
      }
    });
    chips.push_back(use("wall-chip", {{"key", key}, {"label", label}, {"state", std::string(on ? "on" : "")}, {"tap", tap}}));
  };
  chip("all", "ALL", "");
  chip("new", "NEW " + std::to_string(counts.fresh), "new");
  chip("missing", "MISSING " + std::to_string(counts.missing), "missing");
  chip("starred", "STARRED " + std::to_string(counts.starred), "starred");

  // The sections.
  const rules::NameOf names = [&in](const std::string& id) { return nameOf(in.content, id); };
  std::vector<Use> sections;
  // `names` refers to `in`, which is fine while the sections are being built but must not be kept
  // past this call.
  for (const rules::WallSection& s : rules::wallSections(meta, in.catalog, filter, ui.wallRead, names)) {
    std::vector<Use> groups;
    const bool bigTiles = s.id == "gunslingers" || s.id == "outlaws" || s.id == "symbols";
    for (const rules::WallGroup& g : s.groups) {
      std::vector<Use> tiles;
      for (const WallEntry& e : g.items) {
        const bool known = rules::entryKnown(meta, e);
        const bool isNew = rules::entryNew(meta, e, ui.wallRead);
        const bool won = has(meta.won, e.id);
        // The words pile up in order: a gunslinger who won and is new becomes "big found won new",
        // and a found symbol of rarity "blank" becomes "common found big".
        std::string state;
        bool downed = false, locked = false;
        if (e.kind == WallKind::Gunslinger) {
          state = "big found";
          if (won) state += " won";
        } else if (e.kind == WallKind::Outlaw) {
          // An outlaw not yet brought down counts as hidden here, whatever entryFound would say.
          downed = has(meta.downed, e.id);
          state = downed ? "big found downed" : "big hidden";
        } else {
          locked = e.kind == WallKind::Trophy && rules::entryLocked(meta, e, in.catalog);
          state = rarityClass(in.content, e) + (rules::entryFound(meta, e.id) ? " found" : " hidden");
          if (locked) state += " locked";
          if (won) state += " won";
          if (e.kind == WallKind::Symbol) state += " big";
        }
        if (isNew) state += " new";
        const bool isPicked = picked && picked->id == e.id;
        if (isPicked) state += " picked";
        // Copied because the handler outlives this loop's entry. `known` is fixed at build time
        // too, so a tap reports the standing the tile was drawn with.
        const std::string id = e.id;
        tiles.push_back(use("wall-item", {{"key", id},
                                          {"state", state},
                                          {"pic", pictureOf(in.content, e)},
                                          {"locked", locked},
                                          {"downed", downed},
                                          {"won", won && e.kind != WallKind::Outlaw},
                                          {"fresh", isNew},
                                          {"picked", isPicked},
                                          {"tap", handler([act, id, known] { if (act.openEntry) act.openEntry(id, known); })}}));
      }
      // Symbol groups with a key take that key's medal as icon; other groups get no icon. A group
      // without a key borrows the section's id as its own key below.
      const bool suitGroup = s.id == "symbols" && !g.key.empty();
      groups.push_back(use("wall-group", {{"key", g.key.empty() ? s.id : g.key},
                                          {"sub", g.head},
                                          {"icon", suitGroup ? "medal-" + g.key : std::string()},
                                          {"tone", g.key},
                                          {"size", std::string(bigTiles ? "big" : "small")}},
                           {{"tiles", std::move(tiles)}}));
    }
    sections.push_back(use("wall-section", {{"key", s.id}, {"head", s.head}}, {{"groups", std::move(groups)}}));
  }
  // Keeps the wall from being bare when the filter leaves no section, with a text chosen by that
  // filter.
  if (sections.empty()) sections.push_back(use("wall-empty", {{"key", "empty"}, {"text", rules::wallEmptyText(filter)}}));

  std::vector<Use> help;
  if (picked) {
    const WallCard card = wallCard(in, *picked);
    // Holds at most one card. `keep` is bound to a handler that does nothing, so firing it leaves
    // the card open.
    help.push_back(use("wall-card", {{"key", picked->id}, {"pic", card.pic}, {"name", card.name}, {"tag", card.tag},
                                     {"text", card.text}, {"flavor", card.flavor}, {"keep", handler([] {})}}));
  }

  // Copies `fn` into the handler and tests it on the tap, so an action left unset makes a button
  // that does nothing.
  auto button = [](const std::string& key, const std::string& label, const std::string& state, const std::function<void()>& fn) {
    return use("btn", {{"key", key}, {"label", label}, {"state", state}, {"tap", handler([fn] { if (fn) fn(); })}});
  };
  std::vector<Use> buttons;
  // CLOSE steps back one level at a time: with a card open it closes the card, otherwise the wall.
  // PAST RUNS is offered from the title screen alone, and not over a card.
  if (ui.screen == "title" && !carded) buttons.push_back(button("past-runs", "PAST RUNS", "", act.pastRuns));
  buttons.push_back(button("close", "CLOSE", "primary", carded ? act.closeCard : act.close));

  decl::Bindings b{{"layout", layout},
                   {"sub", sub},
                   {"dismissHelp", handler([act, carded] { if (carded && act.closeCard) act.closeCard(); })}};
  return use("wall", std::move(b),
             {{"chips", std::move(chips)}, {"sections", std::move(sections)}, {"help", std::move(help)}, {"buttons", std::move(buttons)}});
}

}  // namespace jamboree::screens
