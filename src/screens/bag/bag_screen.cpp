/*
 * Builds the bag panel from a run and the UI's pick and peek, and changes neither. The draw odds
 * are worked out once and feed both the subtitle and the suit buttons. Keys arrive with a "bag:"
 * prefix, which is stripped here, and go back to the actions without it. That bare key then
 * decides which button or tile is marked, which help card shows and which symbol the cut would
 * take.
 */
#include "screens/bag/bag_screen.hpp"

#include <algorithm>

#include "content/cards.hpp"
#include "content/symbols.hpp"
#include "rules/machine/machine.hpp"
#include "rules/places/bag_trades.hpp"
#include "rules/places/places.hpp"
#include "rules/prizes/draws.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;

namespace {

// The suit's stat in words, for its help.
const char* statWords(const std::string& suit) {
  if (suit == "cowboy") return "attack";
  if (suit == "desert") return "guard";
  return "coins";
}

// Only adds an "s", so it suits words with a regular plural: 1 gives "1 cut", 0 gives "0 cuts" and
// 2 gives "2 cuts".
std::string plural(int n, const std::string& word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// Takes the odds from the caller so that bagTree can show the same figures here and on its suit
// buttons without working them out twice.
std::string subText(const rules::Run& run, const rules::Catalog& catalog, const rules::DrawOdds& odds) {
  // A symbol whose kind the catalog does not know counts as a card but not as Dust.
  const int dust = static_cast<int>(std::count_if(run.bag.begin(), run.bag.end(), [&](const auto& s) {
    const rules::SymbolDef* d = catalog.symbol(s.kind);
    return d && d->dust;
  }));
  std::string sub = std::to_string(run.bag.size()) + " cards, " + std::to_string(dust) + " of them Dust: " +
                    std::to_string(odds.live) + " of " + std::to_string(odds.total) + " can land. Each of the " +
                    std::to_string(run.reels) + " reels draws " + std::to_string(run.rows) +
                    "; on a reel, the chance of each suit, and its symbols' worth to a bonus:";
  // The odds draw from the bag less the symbols broken this fight.
  if (const int b = static_cast<int>(run.bag.size()) - odds.total) sub += " (" + std::to_string(b) + " broken this fight)";
  return sub;
}

}  // namespace

// For callers that have no odds at hand: works them out for the run, then words them as the panel
// does.
std::string bagSub(const rules::Run& run, const rules::Catalog& catalog) {
  return subText(run, catalog, rules::drawOdds(run, catalog));
}

// The first copy in bag order with the group's kind and tier answers for the whole group: its uid
// if mayCut allows it, else -1. A key that does not parse, or a group no longer in the bag, also
// gives -1.
int cuttableUid(const rules::Run& run, const std::string& group, const rules::Catalog& catalog) {
  const auto k = rules::parseOfferKey(group);
  if (!k) return -1;
  for (const auto& s : run.bag)
    if (s.kind == k->kind && s.tierNumber() == k->tier) return rules::mayCut(run, s.uid, catalog) ? s.uid : -1;
  return -1;
}

Use bagTree(const BagInput& in, const BagActions& act) {
  const rules::Run& run = in.run;
  const content::Content& c = in.content;
  // Keeps only keys that belong to this panel: "bag:suit:desert" becomes "suit:desert", while a
  // missing key or one with another prefix becomes an empty string, which counts as nothing
  // picked.
  const auto ours = [](const std::optional<std::string>& p) { return p && p->rfind("bag:", 0) == 0 ? p->substr(4) : ""; };
  const std::string pick = ours(in.ui.pick);
  // A tile under the pointer shows its help while nothing is picked.
  const std::string shown = pick.empty() ? ours(in.ui.peek) : pick;
  // The actions and the key are captured by value because the tap comes after this function has
  // returned. An action left empty makes the tap do nothing.
  const auto tapPick = [act](const std::string& p) {
    return handler([act, p] {
      if (act.pick) act.pick(p);
    });
  };

  // The odds: one button per suit that lands on the reels, in suit order.
  const rules::DrawOdds odds = rules::drawOdds(run, in.catalog);
  std::vector<Use> suits;
  std::vector<Use> help;
  for (const auto& [id, suit] : c.suits) {
    const content::Suit& s = *suit;
    // These two suits get no button of their own. Wild still counts towards the others, as the
    // help text below says.
    if (s.id == "sin" || s.id == "wild") continue;
    // A suit missing from the odds maps shows 0 for its chance and worth; the count test keeps
    // `at` from throwing.
    const int pct = odds.pct.count(s.id) ? odds.pct.at(s.id) : 0;
    const int worth = odds.worth.count(s.id) ? odds.worth.at(s.id) : 0;
    const std::string key = std::string("suit:") + s.id;
    const bool picked = pick == key;
    suits.push_back(use("bag-odds", {{"key", s.id},
                                     {"state", s.id + (picked ? " picked" : "")},
                                     {"medal", "medal-" + s.id},
                                     {"name", content::upperCase(s.name)},
                                     {"pct", std::to_string(pct) + "%"},
                                     {"worth", "BONUS " + std::to_string(worth)},
                                     {"tap", tapPick(key)}}));
    // Suit help follows the pick alone, since the suit buttons send no peek. While a suit is
    // picked, `shown` holds its key, which is not a tile's group, so a tile's help does not join
    // it.
    if (picked)
      help.push_back(use("help", {{"key", key},
                                  {"name", content::upperCase(s.name) + ": " + std::to_string(pct) + "% \u00b7 BONUS " + std::to_string(worth)},
                                  {"tag", std::string()},
                                  {"text", std::to_string(pct) + "% chance a reel lands at least one " + s.name +
                                               " or Wild.\nBONUS " + std::to_string(worth) + " is the " + statWords(s.id) +
                                               " your " + s.name +
                                               " symbols in your bag add up to in a bonus. Rarer and upgraded symbols are worth more."},
                                  {"flavor", std::string()}}));
  }

  // The tiles: one per bag group.
  const content::SymbolTables tables = c.symbolTables();
  std::vector<Use> tiles;
  for (const std::string& group : rules::bagGroups(run)) {
    const auto k = rules::parseOfferKey(group);
    const auto card = content::symbolCard(group, tables);
    // A group is left out when its key does not parse or no card can be made for it, as the tile
    // needs both.
    if (!k || !card) continue;
    const int count = rules::groupSize(run, k->kind, k->tier);
    const bool picked = pick == group;
    // The state is a list of words: a picked rare symbol of tier 1 gives "rare tier-1 picked".
    // Tier 0 adds no word.
    std::string state = card->rarity;
    if (k->tier > 0) state += " tier-" + std::to_string(k->tier);
    if (picked) state += " picked";
    tiles.push_back(use("tile", {{"key", group},
                                 {"state", state},
                                 {"pic", card->picture},
                                 {"count", "\u00d7" + std::to_string(count)},
                                 {"tap", tapPick(group)},
                                 {"hover", decl::hoverHandler([act, group](bool on) {
                                    if (act.peek) act.peek(group, on);
                                  })},
                                 {"hold", decl::none}}));
    // Tests `shown` rather than `pick`, so a peeked tile gets its help without being marked as
    // picked.
    if (shown == group)
      help.push_back(use("help", {{"key", group},
                                  {"name", content::upperCase(card->title)},
                                  {"tag", card->tag + " \u00b7 " + std::to_string(count) + " IN YOUR BAG"},
                                  {"text", card->text},
                                  {"flavor", card->flavor}}));
  }
  // Also covers a pick that matches nothing now, such as a group whose last copy has just been
  // cut.
  if (help.empty())
    help.push_back(use("help", {{"key", "none"},
                                {"name", "YOUR SYMBOLS"},
                                {"tag", std::string()},
                                {"text", "Hover over a symbol, or tap it, to see what it does."},
                                {"flavor", std::string()}}));

  // The cut, while removals are left and the bag holds more than one symbol.
  std::string hint;
  std::vector<Use> buttons;
  // Needing two symbols or more keeps this button from emptying the bag. Without a cut to offer,
  // the hint stays empty and only CLOSE is added.
  if (run.removals > 0 && run.bag.size() > 1) {
    hint = run.practice ? "Pick the Dust to cut" : "Pick a symbol to cut: " + plural(run.removals, "cut") + " left";
    // The uid is settled while the tree is built and held by the tap handler. With no pick that
    // may be cut it is -1: the button then reads "off" and its tap does nothing.
    const int uid = cuttableUid(run, pick, in.catalog);
    buttons.push_back(use("btn", {{"key", "cut"},
                                  {"label", "CUT ONE"},
                                  {"state", std::string(uid >= 0 ? "danger" : "off")},
                                  {"tap", handler([act, uid] {
                                     if (uid >= 0 && act.cut) act.cut(uid);
                                   })}}));
  }
  buttons.push_back(use("btn", {{"key", "close"}, {"label", "CLOSE"}, {"state", "primary"}, {"tap", handler([act] {
                                  if (act.close) act.close();
                                })}}));

  // Letting go sends the current pick once more, relying on the pick action to treat a repeated
  // key as a release. With nothing picked it sends nothing, because an empty key would not be a
  // release.
  return use("bag", {{"layout", std::string(in.width >= 700 ? "wide" : "narrow")},
                     {"sub", subText(run, in.catalog, odds)},
                     {"hint", hint},
                     {"letGo", handler([act, pick] {
                        if (!pick.empty() && act.pick) act.pick(pick);
                      })}},
             {{"odds", std::move(suits)}, {"tiles", std::move(tiles)}, {"help", std::move(help)}, {"buttons", std::move(buttons)}});
}

}  // namespace jamboree::screens
