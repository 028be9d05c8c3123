/*
 * Works out the next lifetime record from a run or a noticed id, and answers questions about it. A
 * shared record is never changed in place: the updating functions hand back either the same
 * pointer or a changed copy. noteSeen gathers ids while a run is played, recordRunEnd folds in a
 * finished one, and noticeEntry extends the noticed list. starredItems needs the record as it was
 * before recordRunEnd, which puts a won run's items into the won list.
 */
#include "rules/run/meta.hpp"

#include <algorithm>
#include <optional>

namespace jamboree::rules {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void addOnce(std::vector<std::string>& list, const std::string& id) {
  if (!contains(list, id)) list.push_back(id);
}

// The kind of a `{kind}:{tier}` offer, or empty for any other offer.
std::string offeredKind(const std::string& offer) {
  // Only the first colon counts: "bell:2" gives "bell".
  auto colon = offer.find(':');
  return colon == std::string::npos ? std::string() : offer.substr(0, colon);
}

}  // namespace

Meta newMeta() {
  Meta m;
  // An empty list is not the same as none: without a list, noticedList would count everything
  // seen, downed or won as noticed.
  m.noticed = std::vector<std::string>{};
  return m;
}

MetaPtr noteSeen(const MetaPtr& meta, const Run& run, const Catalog& catalog) {
  // Called at every step of a run, and nearly always with nothing new: the
  // lists are copied only once an id is new to them.
  std::optional<std::vector<std::string>> seen, downed;
  auto note = [](std::optional<std::vector<std::string>>& list, const std::vector<std::string>& old,
                 const std::string& id) {
    // Once a working copy exists it is the one searched, so an id added a moment ago is not added
    // twice.
    if (contains(list ? *list : old, id)) return;
    if (!list) list = old;
    list->push_back(id);
  };
  // A bag holds many copies of a kind: each id is looked for in the long list
  // once (`asked` points at the run's own texts).
  std::vector<const std::string*> asked;
  auto see = [&](const std::string& id) {
    for (const std::string* a : asked)
      if (*a == id) return;
    asked.push_back(&id);
    note(seen, meta->seen, id);
  };
  for (const auto& id : run.charms) see(id);
  if (run.trophy) see(*run.trophy);
  for (const auto& offer : run.offer)
    if (catalog.isCharm(offer) || catalog.isTrophy(offer)) see(offer);
  for (const auto& sym : run.bag) see(sym.kind);
  for (const auto& cell : run.grid)
    if (cell) see(cell->kind);
  for (const auto& offer : run.offer)
    if (auto kind = offeredKind(offer); !kind.empty()) note(seen, meta->seen, kind);  // a passing id: not kept in `asked`
  // Outlaws fall in catalog order, so beaten = 2 notes entries 0 and 1. Practice runs down nobody.
  if (!run.practice)
    for (int i = 0; i < run.beaten && i < static_cast<int>(catalog.outlaws.size()); ++i)
      note(downed, meta->downed, catalog.outlaws[static_cast<std::size_t>(i)].id);
  if (!seen && !downed) return meta;
  auto next = std::make_shared<Meta>(*meta);
  if (seen) next->seen = std::move(*seen);
  if (downed) next->downed = std::move(*downed);
  return next;
}

MetaPtr recordRunEnd(const MetaPtr& meta, const Run& run, const Catalog& catalog) {
  // A copy is made every time, since the run count always grows.
  auto next = std::make_shared<Meta>(*meta);
  bool won = run.phase == "won";
  next->runs += 1;
  if (won) next->wins += 1;
  next->furthest = std::max(next->furthest, run.beaten);
  next->bestHit = std::max(next->bestHit, run.bestHit);
  if (won) {
    addOnce(next->won, run.gunslinger);
    for (const auto& id : run.charms) addOnce(next->won, id);
    if (run.trophy) addOnce(next->won, *run.trophy);
    for (const auto& sym : run.bag) addOnce(next->won, sym.kind);
    // A win at heat 2 opens heat 3, up to the catalog's top level. A later win at a lower heat
    // takes nothing away.
    next->heat = std::max(next->heat, std::min(run.heat + 1, catalog.heatLevels));
  }
  return next;
}

std::vector<std::string> noticedList(const Meta& meta) {
  if (meta.noticed) return *meta.noticed;
  std::vector<std::string> all;
  for (const auto& id : meta.seen) addOnce(all, id);
  for (const auto& id : meta.downed) addOnce(all, id);
  for (const auto& id : meta.won) addOnce(all, id);
  return all;
}

MetaPtr noticeEntry(const MetaPtr& meta, const std::string& id) {
  // For a record without a noticed list this is the whole fallback list, so storing it with the
  // new id keeps the older entries noticed.
  std::vector<std::string> noticed = noticedList(*meta);
  if (contains(noticed, id)) return meta;
  noticed.push_back(id);
  auto next = std::make_shared<Meta>(*meta);
  next->noticed = std::move(noticed);
  return next;
}

std::vector<std::string> lockedTrophies(const Meta& meta, const Catalog& catalog) {
  std::vector<std::string> out;
  // A trophy that names no outlaw to unlock it is never locked.
  for (const auto& trophy : catalog.trophies)
    if (trophy.unlock && !contains(meta.downed, *trophy.unlock)) out.push_back(trophy.id);
  return out;
}

std::vector<std::string> starredItems(const Meta& meta, const Run& run) {
  std::vector<std::string> out;
  if (run.phase != "won") return out;
  for (const auto& id : run.charms)
    if (!contains(meta.won, id)) addOnce(out, id);
  if (run.trophy && !contains(meta.won, *run.trophy)) addOnce(out, *run.trophy);
  return out;
}

}  // namespace jamboree::rules
