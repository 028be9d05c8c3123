/*
 * Lays the wall out as headed sections that hold only the entries passing the filter, while the
 * counts in the headings cover the full lists. Entries are split by kind, and trophies, charms and
 * symbols are sorted before the sections are built. Flat sections come from single and sub-grouped
 * ones from grouped; both rely on passing for the entries and drop whatever ends up empty. The
 * result can thus be an empty list, and wallEmptyText has words for that under three of the
 * filters. The filter counts use the same test as the sections, so the two agree for the same
 * record and read list.
 */
#include "rules/records/wall_sections.hpp"

#include <algorithm>
#include <cctype>

namespace jamboree::rules {

namespace {

std::string upper(std::string s) {
  // The cast to unsigned char matters: std::toupper is undefined for negative values, which bytes
  // outside ASCII can have where char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string fraction(int have, int of) { return std::to_string(have) + " / " + std::to_string(of); }

// Items sort by rarity in this order (one without a rarity counts as a trophy), then by name.
int rarityOrder(const std::string& rarity) {
  static const std::vector<std::string> order{"blank", "common", "rare", "epic", "legendary", "trophy", "cursed"};
  auto it = std::find(order.begin(), order.end(), rarity);
  // An unlisted rarity sorts after all the others: blank gives 0, rare 2, cursed 6 and an unknown
  // one 7.
  return it == order.end() ? static_cast<int>(order.size()) : static_cast<int>(it - order.begin());
}

// The result serves both as the sort key and, for charms, as the key of the sub-group. Trophies
// all get the same value, so their order comes down to the name.
std::string rarityOf(const WallEntry& e, const Catalog& catalog) {
  if (e.kind == WallKind::Charm) {
    const CharmDef* c = catalog.charm(e.id);
    return c && !c->rarity.empty() ? c->rarity : "trophy";
  }
  if (e.kind == WallKind::Symbol) {
    const SymbolDef* s = catalog.symbol(e.id);
    return s && !s->rarity.empty() ? s->rarity : "trophy";
  }
  return "trophy";
}

void sortItems(std::vector<WallEntry>& items, const Catalog& catalog, const NameOf& nameOf) {
  std::stable_sort(items.begin(), items.end(), [&](const WallEntry& a, const WallEntry& b) {
    int ra = rarityOrder(rarityOf(a, catalog)), rb = rarityOrder(rarityOf(b, catalog));
    if (ra != rb) return ra < rb;
    // Compares the names nameOf gives, not the ids; equal names keep their catalog order because
    // the sort is stable.
    return nameOf(a.id) < nameOf(b.id);
  });
}

}  // namespace

std::vector<WallSection> wallSections(const Meta& meta, const Catalog& catalog, const std::string& filter,
                                      const std::vector<std::string>& wallRead, const NameOf& nameOf) {
  std::vector<WallEntry> gunslingers, outlaws, trophies, charms, symbols;
  // The order of gunslingerList is used when it has entries; the plain ids from wallEntries step
  // in below only when it is empty.
  for (const auto& g : catalog.gunslingerList) gunslingers.push_back({WallKind::Gunslinger, g.id});
  for (const auto& e : wallEntries(catalog)) {
    if (e.kind == WallKind::Outlaw) outlaws.push_back(e);
    else if (e.kind == WallKind::Trophy) trophies.push_back(e);
    else if (e.kind == WallKind::Charm) charms.push_back(e);
    else if (e.kind == WallKind::Symbol) symbols.push_back(e);
  }
  if (gunslingers.empty())
    for (const auto& e : wallEntries(catalog))
      if (e.kind == WallKind::Gunslinger) gunslingers.push_back(e);
  // Only these three lists are sorted; gunslingers and outlaws keep the order of the catalog.
  sortItems(trophies, catalog, nameOf);
  sortItems(charms, catalog, nameOf);
  sortItems(symbols, catalog, nameOf);

  auto passing = [&](const std::vector<WallEntry>& list) {
    std::vector<WallEntry> out;
    for (const auto& e : list)
      if (passesWallFilter(filter, meta, e, wallRead)) out.push_back(e);
    return out;
  };
  // Takes the unfiltered list, so 3 known of 12 reads "3 / 12" even when the filter shows a single
  // entry.
  auto counted = [&](const std::vector<WallEntry>& list) {
    int have = 0;
    for (const auto& e : list) have += entryKnown(meta, e);
    return fraction(have, static_cast<int>(list.size()));
  };
  // Sub-groups by a key, in the order the sorted list meets them (or the given order).
  auto grouped = [&](const std::vector<WallEntry>& list, const std::function<std::string(const WallEntry&)>& keyOf,
                     std::vector<std::string> order) {
    // Charms arrive sorted by rarity, so collecting keys as they first appear puts common before
    // rare with no list of rarities here. When an order is given, an entry whose key is not in it
    // joins no group.
    if (order.empty())
      for (const auto& e : list)
        if (std::find(order.begin(), order.end(), keyOf(e)) == order.end()) order.push_back(keyOf(e));
    std::vector<WallGroup> groups;
    for (const auto& key : order) {
      std::vector<WallEntry> all;
      for (const auto& e : list)
        if (keyOf(e) == key) all.push_back(e);
      std::vector<WallEntry> shown = passing(all);
      if (shown.empty()) continue;
      // The heading counts the whole group, not the shown part. The key is passed through nameOf,
      // so that function has to handle rarities and suits as well as entry ids.
      groups.push_back({key, upper(nameOf(key)) + " · " + counted(all), std::move(shown)});
    }
    return groups;
  };

  std::vector<WallSection> out;
  auto single = [&](const std::string& id, const std::string& head, const std::vector<WallEntry>& list) {
    std::vector<WallEntry> shown = passing(list);
    // A flat section is one group with an empty key and heading, which gives every section the
    // same shape.
    if (!shown.empty()) out.push_back({id, head, {{"", "", std::move(shown)}}});
  };
  single("gunslingers", "GUNSLINGERS · " + counted(gunslingers) + " WON", gunslingers);
  single("outlaws", "OUTLAWS · " + counted(outlaws), outlaws);
  single("trophies", "TROPHIES · " + counted(trophies), trophies);
  auto charmGroups = grouped(charms, [&](const WallEntry& e) { return rarityOf(e, catalog); }, {});
  if (!charmGroups.empty()) out.push_back({"charms", "CHARMS · " + counted(charms), std::move(charmGroups)});
  std::vector<std::string> suits;
  for (const auto& s : catalog.suits) suits.push_back(s.id);
  // Suits follow the catalog's order rather than rarity; inside a suit the symbols stay sorted by
  // rarity and name. If the catalog lists no suits, grouped falls back to the order in which it
  // meets them.
  auto symbolGroups = grouped(
      symbols, [&](const WallEntry& e) { return catalog.symbol(e.id) ? catalog.symbol(e.id)->suit : std::string(); },
      suits);
  if (!symbolGroups.empty()) out.push_back({"symbols", "SYMBOLS · " + counted(symbols), std::move(symbolGroups)});
  return out;
}

WallCounts wallCounts(const Meta& meta, const Catalog& catalog, const std::vector<std::string>& wallRead) {
  WallCounts c;
  for (const auto& e : wallEntries(catalog)) {
    // An entry can count twice: an item won with but not yet noticed is both fresh and starred. A
    // missing one is neither, since it is in neither the seen nor the won list.
    c.fresh += passesWallFilter("new", meta, e, wallRead);
    c.missing += passesWallFilter("missing", meta, e, wallRead);
    c.starred += passesWallFilter("starred", meta, e, wallRead);
  }
  return c;
}

std::string wallEmptyText(const std::string& filter) {
  if (filter == "new") return "Nothing new since you last looked. Ride the trail.";
  if (filter == "missing") return "Nothing left to find. The wall is complete.";
  if (filter == "starred") return "No stars yet: win a run, and what you rode with gets one.";
  // Any other filter gets an empty string.
  return {};
}

}  // namespace jamboree::rules
