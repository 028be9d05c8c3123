/*
 * Turns the stored keys and the run archive into one JSON save file, checks such a file, and puts
 * it back. Reading goes through readSaveFile() to checkSave(), which works from the outside in:
 * size and nesting first, then the outer fields, then the JSON texts held inside strings. The
 * checks report a problem by throwing, and readSaveFile() turns that into a reason to show.
 * backUpSave() and restoreSave() talk to storage at once and to the archive by callback; a restore
 * keeps the old texts so that it can undo its storage changes.
 */
#include "rules/store/save_file.hpp"

#include <algorithm>
#include <cstdio>
#include <set>

#include "rules/records/score.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/game_session.hpp"
#include "rules/tuning.hpp"

namespace jamboree::rules {

using namespace stored;

namespace {

// The one list behind backup, restore and checking: a key added here is saved, cleared on restore
// and accepted in a file, and needs a check of its own in checkSave.
const char* const kKeys[] = {kMetaKey, kRunKey, kSettingsKey};

// Ids an older version may have written into the lifetime record.
const std::set<std::string> kRetiredIds{"pocket-watch", "saddlebags", "hair-trigger", "canteen", "lockpick",
                                        "undertakers-ledger", "long-rider", "turquoise", "saguaro", "mine",
                                        "last-rites-gold", "boot-hill", "faro-table", "gunsmith", "tent-revival"};

// Walks a JSON text without building it: nesting no deeper than `depth`, no
// string longer than `stringBytes` (escapes counted as written).
void checkShape(std::string_view text, const std::string& where, std::size_t depth, std::size_t stringBytes) {
  // level counts the open brackets and run the bytes since the current string began. Pairing of
  // brackets is left to the parser, so a stray closing one merely leaves level at 0.
  std::size_t level = 0, run = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (++run > stringBytes) fail(where + "a text is longer than " + std::to_string(stringBytes) + " bytes");
      // The byte after a backslash is taken without a look, so an escaped quote does not end the
      // string. Brackets inside strings do not count as nesting.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      run = 0;
    } else if (c == '[' || c == '{') {
      // With a depth of 1, the text [[1]] fails at its second bracket, where level becomes 2.
      if (++level > depth) fail(where + "nested deeper than " + std::to_string(depth) + " levels");
    } else if (c == ']' || c == '}') {
      if (level > 0) --level;
    }
  }
}

Json parseInner(const std::string& text, const std::string& where, const SaveLimits& limits) {
  // The shape is checked before parsing, so text that is nested too deeply is refused before a
  // value is built from it.
  checkShape(text, where, limits.depth, limits.stringBytes);
  Json v = Json::parse(text, nullptr, false);
  if (v.is_discarded()) fail(where + "is not JSON");
  return v;
}

bool idShaped(const std::string& id) {
  return !id.empty() && id.size() <= 64 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Retired ids count as known, so a save that still carries them is accepted.
bool knownEntry(const std::string& id, const Catalog& catalog) {
  if (catalog.isCharm(id) || catalog.isTrophy(id) || catalog.symbol(id) || catalog.gunslingers.count(id) ||
      kRetiredIds.count(id))
    return true;
  return std::any_of(catalog.outlaws.begin(), catalog.outlaws.end(), [&](const OutlawDef& o) { return o.id == id; });
}

void checkMeta(const std::string& text, const Catalog& catalog, const SaveLimits& limits) {
  const std::string where = std::string(kMetaKey) + ": ";
  Json v = parseInner(text, where, limits);
  Meta meta;
  try {
    // Problems found while reading the record are raised again with the storage key in front, so
    // the message says which part of the file is at fault.
    meta = metaFromJson(v, catalog);
  } catch (const Invalid& e) {
    fail(where + e.what());
  }
  auto ids = [&](const std::vector<std::string>& list, const char* name) {
    if (list.size() > limits.listItems) fail(where + name + " is too long");
    // An id has to pass both tests, its form and the catalog. The message quotes at most 64
    // characters, since the id comes from the file and may be long.
    for (const auto& id : list)
      if (!idShaped(id) || !knownEntry(id, catalog)) fail(where + name + " names an unknown id \"" + id.substr(0, 64) + "\"");
  };
  ids(meta.downed, "downed");
  ids(meta.seen, "seen");
  ids(meta.won, "won");
  if (meta.noticed) ids(*meta.noticed, "noticed");
}

void checkSettings(const std::string& text, const SaveLimits& limits) {
  const std::string where = std::string(kSettingsKey) + ": ";
  Json v = parseInner(text, where, limits);
  try {
    settingsFromJson(v);
  } catch (const Invalid& e) {
    fail(where + e.what());
  }
}

// Relies on fail not returning: run is dereferenced right after it. The loader's own reason is
// preferred, with a general one when it gives none.
Run checkRun(const Json& value, const Catalog& catalog, const std::string& where) {
  std::string why;
  auto run = loadStoredRun(value, catalog, &why);
  if (!run) fail(where + (why.empty() ? "not a run this game can continue" : why));
  return *run;
}

void checkRunSlot(const std::string& text, const Catalog& catalog, const SaveLimits& limits) {
  const std::string where = std::string(kRunKey) + ": ";
  // The size is tested before the text is walked and parsed. In the slot the run is required,
  // while active may be absent but must be a boolean if present.
  if (text.size() > limits.runBytes) fail(where + "the run is too large");
  Json v = parseInner(text, where, limits);
  object(v, "the run slot");
  if (const Json* active = field(v, "active")) boolean(*active, where + "active");
  checkRun(required(v, "run", where), catalog, where);
}

// A stored summary, checked field by field against its run; given back in
// the form the game writes.
Json checkSummary(const Json& v, const Run& run, const Catalog& catalog, const std::string& where) {
  object(v, where + "summary");
  const std::string id = text(required(v, "id", where + "summary: "), where + "summary id");
  // The id is worked out again from the run, so a summary cannot be attached to a different run.
  // Both ids appear in the message.
  if (id != archiveId(run)) fail(where + "summary id \"" + id.substr(0, 64) + "\" is not its run's \"" + archiveId(run) + "\"");
  auto whole0 = [&](const char* key) {
    if (const Json* x = field(v, key)) whole(*x, where + key, 0);
  };
  // These fields are optional: an absent one passes, a present one has to lie between 0 and max,
  // both included.
  auto count = [&](const char* key, std::int64_t max) {
    if (const Json* x = field(v, key)) integer(*x, where + key, 0, max);
  };
  whole0("endedAt");
  whole0("playedMs");
  if (const Json* x = field(v, "outcome")) {
    std::string outcome = text(*x, where + "outcome");
    if (outcome != "won" && outcome != "lost" && outcome != "abandoned") fail(where + "outcome is not won, lost or abandoned");
  }
  if (const Json* x = field(v, "gunslinger")) {
    std::string g = text(*x, where + "gunslinger");
    if (!catalog.gunslingers.empty() && !catalog.gunslingers.count(g)) fail(where + "gunslinger names an unknown id");
  }
  count("heat", catalog.heatLevels);
  count("beaten", static_cast<std::int64_t>(catalog.outlaws.size()));
  // Unlike the counts, this one may be -1.
  if (const Json* x = field(v, "outlaw")) integer(*x, where + "outlaw", -1, static_cast<std::int64_t>(catalog.outlaws.size()));
  count("spins", std::numeric_limits<int>::max());
  count("coins", std::numeric_limits<int>::max());
  count("bestHit", std::numeric_limits<int>::max());
  count("badges", 1 + static_cast<std::int64_t>(std::size(tuning.SCORE_BADGES)));
  // A null score is accepted like an absent one.
  if (const Json* x = field(v, "score"); x && !x->is_null()) integer(*x, where + "score", 0);
  if (const Json* x = field(v, "kit"))
    for (const auto& item : texts(*x, where + "kit"))
      if (!catalog.isCharm(item) && !catalog.isTrophy(item)) fail(where + "kit names an unknown id");
  return summaryToJson(*summaryFromJson(v));
}

SaveFile checkSave(std::string_view file, const Catalog& catalog, const SaveLimits& limits) {
  // The shift turns bytes into whole MiB for the message: 8388608 bytes read as 8.
  if (file.size() > limits.fileBytes) fail("the file is larger than " + std::to_string(limits.fileBytes >> 20) + " MiB");
  // The outer strings carry whole records; their own texts are checked below.
  checkShape(file, "", limits.depth, limits.fileBytes);
  Json v = Json::parse(file, nullptr, false);
  if (v.is_discarded()) fail("the file is not JSON (broken or cut short)");
  object(v, "the file");
  // The game name is tested before the other fields, so a JSON file from elsewhere gets that
  // message and not one about a missing field.
  const Json* game = field(v, "game");
  if (!game || !game->is_string() || game->get<std::string>() != kSaveGame) fail("game is not \"cinderwick-jamboree\"");
  const Json& format = required(v, "format", "");
  if (!format.is_number() || format.get<double>() != kSaveFormat)
    fail("format " + format.dump().substr(0, 32) + " is not one this version reads (1)");

  SaveFile save;
  save.savedAt = whole(required(v, "savedAt", ""), "savedAt", 0);

  const Json& storage = object(required(v, "storage", ""), "storage");
  for (const auto& [key, value] : storage.items()) {
    // Each of the known keys may be missing, but an unknown one refuses the file; restoreSave can
    // therefore write whatever save.storage holds.
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
      fail("storage holds an unknown key \"" + key.substr(0, 64) + "\"");
    save.storage[key] = text(value, key);
  }
  if (auto it = save.storage.find(kMetaKey); it != save.storage.end()) checkMeta(it->second, catalog, limits);
  if (auto it = save.storage.find(kSettingsKey); it != save.storage.end()) checkSettings(it->second, limits);
  if (auto it = save.storage.find(kRunKey); it != save.storage.end()) checkRunSlot(it->second, catalog, limits);

  const Json& runs = array(required(v, "runs", ""), "runs");
  if (runs.size() > limits.runs) fail("runs holds more than " + std::to_string(limits.runs) + " runs");
  // The archive stores runs by id, so of two runs with the same id one would overwrite the other
  // on restore. Such a file is refused here.
  std::set<std::string> ids;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string where = "runs[" + std::to_string(i) + "]: ";
    const Json& entry = object(runs[i], where);
    const std::string data = text(required(entry, "data", where), where + "data");
    if (data.size() > limits.runBytes) fail(where + "the run is too large");
    Run run = checkRun(parseInner(data, where, limits), catalog, where);
    Json summary = checkSummary(required(entry, "summary", where), run, catalog, where);
    if (!ids.insert(archiveId(run)).second) fail(where + "a second run with the id \"" + archiveId(run) + "\"");
    // The summary is kept as rewritten by the check, the run text exactly as it stood in the file.
    save.runs.push_back({std::move(summary), data});
  }
  return save;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil(std::int64_t days, int& y, unsigned& m, unsigned& d) {
  // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. For
  // 1970-01-01, days becomes 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives
  // day 1, month 1 and year 369 + 1600 + 1 = 1970.
  days += 719468;
  // Rounds down for negative days too, so doe stays between 0 and 146096: day -1 gives era -1,
  // where plain division would give 0.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the counted year that began the March before, so they belong to the
  // next calendar year.
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

std::string saveFileText(const SaveFile& save) {
  Json storage = Json::object();
  // Each stored text goes in as a JSON string, not as nested JSON, so it comes back byte for byte.
  for (const auto& [key, text] : save.storage) storage[key] = text;
  Json runs = Json::array();
  for (const auto& r : save.runs) runs.push_back(Json{{"summary", r.summary}, {"data", r.data}});
  Json file{{"game", kSaveGame}, {"format", kSaveFormat}, {"savedAt", save.savedAt}, {"storage", storage}, {"runs", runs}};
  return file.dump();
}

std::string utcDay(std::int64_t ms) {
  // Division in C++ rounds toward zero, so times before 1970 are rounded down by hand: -1 ms gives
  // day -1, which is 1969-12-31, and not day 0.
  std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int y = 0;
  unsigned m = 0, d = 0;
  civil(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
  return buf;
}

std::string saveFileName(std::int64_t nowMs) { return "cinderwick-save-" + utcDay(nowMs) + ".json"; }

SaveCheck readSaveFile(std::string_view text, const Catalog& catalog, const SaveLimits& limits) {
  SaveCheck check;
  try {
    // save is assigned only after the whole check has passed, so a refused file leaves no
    // half-read save behind, only why and problem.
    check.save = checkSave(text, catalog, limits);
  } catch (const Invalid& e) {
    check.why = e.what();
    check.problem = kNotASave;
  } catch (const std::exception& e) {
    check.why = std::string("the file could not be read: ") + e.what();
    check.problem = kNotASave;
  }
  return check;
}

SaveOverview overview(const SaveFile& save, const Catalog& catalog) {
  SaveOverview o;
  o.savedAt = save.savedAt;
  o.runs = static_cast<int>(save.runs.size());
  if (auto it = save.storage.find(kMetaKey); it != save.storage.end()) {
    Json v = Json::parse(it->second, nullptr, false);
    try {
      // A missing, broken or refused lifetime record leaves downed at its default instead of
      // failing the overview.
      if (!v.is_discarded()) o.downed = static_cast<int>(metaFromJson(v, catalog).downed.size());
    } catch (const Invalid&) {
    }
  }
  return o;
}

void backUpSave(platform::KeyValueStore& storage, RunArchive& archive, std::int64_t now,
                std::function<void(Backup)> done) {
  SaveFile save;
  save.savedAt = now;
  // Storage is read before the archive is asked, and a key with no value is left out of the file
  // instead of being written as empty.
  for (const char* key : kKeys)
    if (auto text = storage.get(key)) save.storage[key] = *text;
  archive.dumpArchive([save = std::move(save), done = std::move(done)](ArchiveDump dump) mutable {
    if (!dump.ok()) {
      // An archive that cannot be read gives an error and no text, so a backup without its runs is
      // not passed off as complete.
      done(Backup{dump.error, {}});
      return;
    }
    save.runs = std::move(dump.runs);
    done(Backup{{}, saveFileText(save)});
  });
}

namespace {

// Puts the keys back as they were (removing first, so the old texts fit again).
void putBack(platform::KeyValueStore& storage, const std::map<std::string, std::optional<std::string>>& old) {
  // All keys are removed before the first is written, including those that had no value before and
  // so must end up absent.
  for (const auto& [key, text] : old) storage.remove(key);
  for (const auto& [key, text] : old)
    if (text) storage.set(key, *text);
}

}  // namespace

// Replaces storage first and the archive last. The archive changes in one step or not at all, so
// only the storage keys ever need undoing. storage, and session when given, must live until done
// is called, because the archive's answer may still use them.
void restoreSave(const SaveFile& save, platform::KeyValueStore& storage, RunArchive& archive, GameSession* session,
                 std::function<void(std::string)> done) {
  // Stops the session's own writes before anything is read or cleared; a write-through in between
  // would put the running game over the restored texts.
  if (session) session->beginRestore();
  std::map<std::string, std::optional<std::string>> old;
  // The old texts are held in memory, with absent keys noted as empty, for putBack to use.
  for (const char* key : kKeys) old[key] = storage.get(key);
  auto fail = [&storage, session, old](const std::function<void(std::string)>& done, const std::string& error) {
    putBack(storage, old);
    if (session) session->cancelRestore();
    done(error);
  };
  for (const char* key : kKeys)
    if (!storage.remove(key) && storage.get(key)) {
      fail(done, "restore: could not clear " + std::string(key) + ": " + storage.lastError());
      return;
    }
  // Keys are cleared before this loop, so one that the save does not carry stays absent instead of
  // keeping its old text.
  for (const auto& [key, text] : save.storage)
    if (!storage.set(key, text)) {
      fail(done, "restore: could not write " + key + ": " + storage.lastError());
      return;
    }
  // An archive failure arrives after storage has been rewritten, so it takes the same way back as
  // a failed write: old texts first, then the error to the caller.
  archive.replaceArchive(save.runs, [fail, done = std::move(done)](std::string error) {
    if (!error.empty()) fail(done, "restore: could not replace the archive: " + error);
    else done("");
  });
}

}  // namespace jamboree::rules
