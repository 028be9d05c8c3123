// The run archive as the game sees it: every finished real run kept with a
// small summary beside it, listed for the records screens, opened again one
// at a time, and dumped or replaced whole by the save file. Every answer
// comes later, on the client's thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::rules {

// One archived run: its summary and its stored JSON text (uncompressed).
struct ArchivedRun {
  Json summary;
  std::string data;
  bool operator==(const ArchivedRun&) const = default;
};

struct ArchiveDump {
  std::string error;  // empty when the whole archive was read
  std::vector<ArchivedRun> runs;
  bool ok() const { return error.empty(); }
};

class RunArchive {
 public:
  virtual ~RunArchive() = default;
  // Keeps a finished real run (a practice run is never kept); with
  // `abandoned` it is first marked as ended by the player.
  virtual void keepRun(const Run& run, bool abandoned, std::function<void()> done) = 0;
  // Every summary, newest first (empty when the archive cannot be read).
  virtual void listRuns(std::function<void(std::vector<Json> summaries)> done) = 0;
  // The archived run, or none when it is missing or cannot be read or checked.
  virtual void loadRun(const std::string& id, std::function<void(std::optional<Run>)> done) = 0;
  // Every summary with its run text; entries without a run are left out.
  virtual void dumpArchive(std::function<void(ArchiveDump)> done) = 0;
  // Replaces the whole archive in one step: all of `runs` or, on failure, nothing changes.
  virtual void replaceArchive(std::vector<ArchivedRun> runs, std::function<void(std::string error)> done) = 0;
};

}  // namespace jamboree::rules
