// The headless object database: databases kept in memory for the life of the
// headless platform (its "browser profile"), so a second connection sees what
// the first one wrote. Answers arrive as 0 ms timers of the manual scheduler,
// in call order, as IndexedDB's do. Switches make opens and operations fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/object_database.hpp"

namespace jamboree::platform::headless {

class ManualScheduler;
class MemoryConnection;

// Orders keys as the browser orders strings (by UTF-16 code units).
struct KeyOrder {
  bool operator()(const std::string& a, const std::string& b) const;
};

class MemoryDatabases {
 public:
  explicit MemoryDatabases(ManualScheduler& scheduler) : scheduler_(scheduler) {}
  MemoryDatabases(const MemoryDatabases&) = delete;
  MemoryDatabases& operator=(const MemoryDatabases&) = delete;
  ~MemoryDatabases();

  std::unique_ptr<ObjectDatabase> connect();

  using Store = std::map<std::string, Bytes, KeyOrder>;
  struct Database {
    int version = 0;
    std::map<std::string, Store> stores;
  };
  // What is stored, by database name: look, or seed before connecting.
  std::map<std::string, Database> databases;

  // ---- Switches for tests
  // Opens fail while set: kDbAbsent, kDbBlocked, or any error text.
  std::string openFailure;
  // While set, every read and write on an open connection fails with this error and changes nothing.
  std::string operationFailure;
  // A write that would leave more than this many key and value bytes stored
  // (all databases together) fails with a quota error and changes nothing.
  std::size_t quotaBytes = std::numeric_limits<std::size_t>::max();
  // Closes every open connection to `name` as the browser does on its own
  // ("versionchange", "close"); each is told through its onClosed callback.
  void closeConnections(const std::string& name, const std::string& reason);

  std::size_t storedBytes() const;
  std::size_t openConnections(const std::string& name) const;

 private:
  friend class MemoryConnection;
  ManualScheduler& scheduler_;
  std::vector<MemoryConnection*> connections_;
};

}  // namespace jamboree::platform::headless
