// The run archive in the local object database "gallowmere-archive": two
// stores keyed by run id, "runs" (the run's JSON text, gzip-compressed where
// the platform has gzip) and "summaries" (the summary's JSON text), always
// written together in one transaction. When the database cannot be opened the
// archive lives in memory until the page closes.
//
//   ObjectArchive archive({.connect = [&] { return platform.objectDatabase(); },
//                          .gzip = &platform.compression(), .catalog = catalog,
//                          .warn = [&](auto line) { platform.warn(line); }, .now = clock});
//   archive.keepRun(run, false, [] { /* refresh the records */ });
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compression.hpp"
#include "platform/object_database.hpp"
#include "rules/catalog.hpp"
#include "rules/store/archive.hpp"

namespace jamboree::rules {

inline constexpr const char* kArchiveName = "gallowmere-archive";
inline constexpr int kArchiveVersion = 1;
inline constexpr const char* kRunsStore = "runs";
inline constexpr const char* kSummariesStore = "summaries";

struct ArchiveOptions {
  std::function<std::unique_ptr<platform::ObjectDatabase>()> connect;  // none: memory only
  platform::Compression* gzip = nullptr;                               // none: stored as text
  CatalogPtr catalog;
  std::function<void(std::string_view)> warn;
  std::function<std::int64_t()> now;  // milliseconds since 1970
};

class ObjectArchive final : public RunArchive {
 public:
  explicit ObjectArchive(ArchiveOptions options);
  ~ObjectArchive() override;
  ObjectArchive(const ObjectArchive&) = delete;
  ObjectArchive& operator=(const ObjectArchive&) = delete;

  void keepRun(const Run& run, bool abandoned, std::function<void()> done) override;
  void listRuns(std::function<void(std::vector<Json>)> done) override;
  void loadRun(const std::string& id, std::function<void(std::optional<Run>)> done) override;
  void dumpArchive(std::function<void(ArchiveDump)> done) override;
  void replaceArchive(std::vector<ArchivedRun> runs, std::function<void(std::string)> done) override;

  // Whether the archive fell back to memory (the database could not be opened).
  bool inMemory() const;

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;  // answers in flight hold it weakly and drop once it is gone
};

// A run marked as ended by the player: lost, abandoned, no wheel and no
// pending bonus round, dated now unless it already has an end.
Run markAbandoned(Run run, std::int64_t now);

}  // namespace jamboree::rules
