/*
 * Judges the catalog's entries against the id lists of the lifetime record: seen, won, downed and
 * noticed. The entries are built afresh from the catalog by wallEntries, and the totals and both
 * completeness checks walk that same list. The list that makes an entry known depends on its kind,
 * as chosen in entryKnown. The totals and wallComplete read the lists themselves, so a change to
 * that choice does not reach them.
 */
#include "rules/records/wall.hpp"

#include <algorithm>

#include "rules/run/meta.hpp"

namespace jamboree::rules {

namespace {

bool has(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Trophies, charms and symbols: the entries that are found by meeting them.
bool isItem(const WallEntry& e) {
  return e.kind == WallKind::Trophy || e.kind == WallKind::Charm || e.kind == WallKind::Symbol;
}

}  // namespace

std::vector<WallEntry> wallEntries(const Catalog& catalog) {
  std::vector<WallEntry> out;
  for (const auto& id : catalog.gunslingers) out.push_back({WallKind::Gunslinger, id});
  for (const auto& o : catalog.outlaws) out.push_back({WallKind::Outlaw, o.id});
  for (const auto& t : catalog.trophies) out.push_back({WallKind::Trophy, t.id});
  for (const auto& id : catalog.charms) out.push_back({WallKind::Charm, id});
  for (const auto& s : catalog.symbols)
    if (s.rarity != "token") out.push_back({WallKind::Symbol, s.id});
  return out;
}

// An id in the won list counts as found even when it is absent from the seen list.
bool entryFound(const Meta& meta, const std::string& id) { return has(meta.seen, id) || has(meta.won, id); }

bool entryKnown(const Meta& meta, const WallEntry& entry) {
  switch (entry.kind) {
    case WallKind::Gunslinger: return has(meta.won, entry.id);
    case WallKind::Outlaw: return has(meta.downed, entry.id);
    default: return entryFound(meta, entry.id);
  }
}

bool entryNew(const Meta& meta, const WallEntry& entry, const std::vector<std::string>& wallRead) {
  return entryKnown(meta, entry) && !has(noticedList(meta), entry.id) && !has(wallRead, entry.id);
}

bool entryLocked(const Meta& meta, const WallEntry& entry, const Catalog& catalog) {
  // The kind is tested first, so the locked list is built only for trophies and an equal id of
  // another kind is never locked.
  return entry.kind == WallKind::Trophy && has(lockedTrophies(meta, catalog), entry.id);
}

bool passesWallFilter(const std::string& filter, const Meta& meta, const WallEntry& entry,
                      const std::vector<std::string>& wallRead) {
  if (filter == "new") return entryNew(meta, entry, wallRead);
  // Gunslingers and outlaws never count as missing, even when they are not yet known.
  if (filter == "missing") return isItem(entry) && !entryFound(meta, entry.id);
  if (filter == "starred") return has(meta.won, entry.id);
  return true;
}

Completion completion(const Meta& meta, const Catalog& catalog) {
  Completion c;
  for (const auto& e : wallEntries(catalog)) {
    if (e.kind == WallKind::Outlaw) {
      c.outlaws.of += 1;
      c.outlaws.have += has(meta.downed, e.id);
    } else if (e.kind == WallKind::Gunslinger) {
      c.riders.of += 1;
      c.riders.have += has(meta.won, e.id);
    } else {
      // Trophies, charms and symbols share one total: 10, 20 and 30 of them give 60 to find.
      c.found.of += 1;
      c.found.have += entryFound(meta, e.id);
    }
  }
  return c;
}

// Gunslingers play no part here. An item has to be in the seen list itself; being in the won list
// is enough for the found total but not for this check.
bool wallComplete(const Meta& meta, const Catalog& catalog) {
  for (const auto& e : wallEntries(catalog)) {
    if (e.kind == WallKind::Outlaw && !has(meta.downed, e.id)) return false;
    if (isItem(e) && !has(meta.seen, e.id)) return false;
  }
  return true;
}

bool wallStarred(const Meta& meta, const Catalog& catalog) {
  if (!wallComplete(meta, catalog)) return false;
  for (const auto& e : wallEntries(catalog)) {
    // Outlaws need no win entry, and wallComplete has already required them to be downed.
    if (e.kind == WallKind::Outlaw) continue;
    if (e.kind == WallKind::Symbol) {
      const SymbolDef* def = catalog.symbol(e.id);
      // Sinful symbols are excused from the win only; wallComplete has still required them to be
      // seen. A symbol without a definition is not excused.
      if (def && def->suit == "sin") continue;
    }
    if (!has(meta.won, e.id)) return false;
  }
  return true;
}

}  // namespace jamboree::rules
