// The save file: a backup of everything the game keeps (the three storage
// keys and the whole run archive) in one JSON file that restores on this
// device or another.
//
//   {"game": "cinderwick-jamboree", "format": 1, "savedAt": ms,
//    "storage": {"gallowmere.meta": "...", ...},
//    "runs": [{"summary": {...}, "data": "{...run...}"}, ...]}
//
// A file is checked whole before anything is written; a restore writes the
// keys first and then replaces the archive in one step, and puts the old keys
// back when either fails, so a refused or failed restore leaves the old save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "rules/catalog.hpp"
#include "rules/store/archive.hpp"

namespace jamboree::rules {

class GameSession;

inline constexpr const char* kSaveGame = "cinderwick-jamboree";
inline constexpr int kSaveFormat = 1;
inline constexpr const char* kSaveContentType = "application/json";
// What the player sees for any file that is not a save this game can restore.
inline constexpr const char* kNotASave = "That file isn't a Cinderwick Jamboree save.";

// Bounds on a file to restore: far above any real save, low enough that a
// hostile file cannot exhaust memory or the parser.
struct SaveLimits {
  std::size_t fileBytes = 256u << 20;  // the whole file
  std::size_t runBytes = 8u << 20;     // one stored run's text
  std::size_t runs = 20000;            // archived runs
  std::size_t depth = 48;              // nesting of arrays and objects
  std::size_t stringBytes = 4096;      // one string inside a record
  std::size_t listItems = 100000;      // one list of the meta record
};

struct SaveFile {
  std::int64_t savedAt = 0;
  std::map<std::string, std::string> storage;  // storage key to its stored text
  std::vector<ArchivedRun> runs;
  bool operator==(const SaveFile&) const = default;
};

std::string saveFileText(const SaveFile& save);
// "cinderwick-save-{YYYY-MM-DD}.json", the day in UTC.
std::string saveFileName(std::int64_t nowMs);
// "YYYY-MM-DD", the day of a time in UTC.
std::string utcDay(std::int64_t ms);

// A file read and checked: the save, or why it is refused (`why` names the
// field; `problem` is the player's words).
struct SaveCheck {
  std::optional<SaveFile> save;
  std::string why;
  std::string problem;
  bool ok() const { return save.has_value(); }
};
SaveCheck readSaveFile(std::string_view text, const Catalog& catalog, const SaveLimits& limits = {});

// What the restore panel shows of a checked save.
struct SaveOverview {
  std::int64_t savedAt = 0;
  int downed = 0;  // outlaws in its meta record's downed list (0 without one)
  int runs = 0;    // archived runs in the file
};
SaveOverview overview(const SaveFile& save, const Catalog& catalog);

// Collects the three keys that exist and the whole archive into a save file's text.
struct Backup {
  std::string error;
  std::string text;
  bool ok() const { return error.empty(); }
};
void backUpSave(platform::KeyValueStore& storage, RunArchive& archive, std::int64_t now,
                std::function<void(Backup)> done);

// Replaces storage and archive with a checked save. The session (when given)
// writes nothing from the start; on failure the old keys are put back, the
// archive is left as it was, and the session writes again. On success the
// caller reloads the client.
void restoreSave(const SaveFile& save, platform::KeyValueStore& storage, RunArchive& archive, GameSession* session,
                 std::function<void(std::string error)> done);

}  // namespace jamboree::rules
