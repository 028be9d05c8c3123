// The local object database: named databases of object stores, each a table
// from string keys to byte values, kept by the browser (IndexedDB) or, in the
// headless backend, in memory.
//
// Everything is asynchronous, as IndexedDB is: every call answers later
// through its callback, never from inside the call itself. A failure is never
// swallowed: quota errors, a connection the browser closed and unknown stores
// all come back as an error message in the answer.
//
// Typical use:
//
//   auto db = platform.objectDatabase();
//   db->open("gallowmere-archive", 1, {"runs", "summaries"}, [&](DbOpened opened) {
//     if (!opened.ok()) { /* keep things in memory instead: opened.reason says why */ }
//   });
//   ...
//   DbBatch batch;
//   batch.put("runs", id, gzipped).put("summaries", id, summaryJson);
//   db->write(std::move(batch), [](DbStatus s) { if (!s.ok()) warn(s.error); });
//
// Destroying the object closes the connection and drops the answers still
// pending (their callbacks are never called).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace jamboree::platform {

using Bytes = std::vector<std::uint8_t>;

// The reasons an open can fail besides an error message of the browser's.
inline constexpr const char* kDbAbsent = "absent";    // the platform has no object database
inline constexpr const char* kDbBlocked = "blocked";  // an older connection elsewhere would not close

// The outcome of open(): opened, or failed with a reason: kDbAbsent,
// kDbBlocked, or the error's own text ("VersionError: ...", "InvalidStateError: ...").
struct DbOpened {
  bool opened = false;
  std::string reason;
  bool ok() const { return opened; }
};

// The outcome of an operation: an empty error means it succeeded.
struct DbStatus {
  std::string error;
  bool ok() const { return error.empty(); }
};

template <class T>
struct DbResult : DbStatus {
  T value{};
};

struct DbRecord {
  std::string key;
  Bytes value;
  bool operator==(const DbRecord&) const = default;
};

// One write of a batch.
struct DbWrite {
  enum class Kind : std::uint8_t { put, remove, clear };
  Kind kind = Kind::put;
  std::string store;
  std::string key;  // unused by clear
  Bytes value;      // put only
};

// Writes applied together in one read-write transaction: all of them or none.
// They apply in the order they were added (clear then put refills a store).
struct DbBatch {
  std::vector<DbWrite> writes;
  DbBatch& put(std::string store, std::string key, Bytes value) {
    writes.push_back({DbWrite::Kind::put, std::move(store), std::move(key), std::move(value)});
    return *this;
  }
  DbBatch& remove(std::string store, std::string key) {
    writes.push_back({DbWrite::Kind::remove, std::move(store), std::move(key), {}});
    return *this;
  }
  DbBatch& clear(std::string store) {
    writes.push_back({DbWrite::Kind::clear, std::move(store), {}, {}});
    return *this;
  }
  // The names of the stores the batch touches, each once, in first-use order.
  std::vector<std::string> stores() const {
    std::vector<std::string> out;
    for (const auto& w : writes) {
      bool seen = false;
      for (const auto& s : out) seen = seen || s == w.store;
      if (!seen) out.push_back(w.store);
    }
    return out;
  }
};

// One connection to one database. Keys are compared as the browser compares
// strings, so listings come back in ordinary text order.
class ObjectDatabase {
 public:
  virtual ~ObjectDatabase() = default;

  // Opens `name` at `version` (1 or more). When the database is new or older
  // than `version`, the upgrade step creates every store in `stores` that it
  // lacks (stores are never deleted). Opening again closes the earlier
  // connection first.
  virtual void open(const std::string& name, int version, std::vector<std::string> stores,
                    std::function<void(DbOpened)> done) = 0;
  // Whether the connection is open now (false before open() answers, after a
  // failed open, after close(), and after the browser closed it).
  virtual bool isOpen() const = 0;
  // Closes the connection; transactions already started still finish.
  virtual void close() = 0;
  // Called when the browser closes the connection on its own: "versionchange"
  // (another page opened a newer version, so this one steps aside) or "close"
  // (the database was deleted or the storage cleared). Later calls fail.
  virtual void onClosed(std::function<void(const std::string& reason)> fn) = 0;

  // All writes of the batch in one transaction. An empty batch succeeds.
  virtual void write(DbBatch batch, std::function<void(DbStatus)> done) = 0;
  // The value under key, or none.
  virtual void get(const std::string& store, const std::string& key,
                   std::function<void(DbResult<std::optional<Bytes>>)> done) = 0;
  // Every record, in key order.
  virtual void getAll(const std::string& store, std::function<void(DbResult<std::vector<DbRecord>>)> done) = 0;
  // Every key, in key order.
  virtual void keys(const std::string& store, std::function<void(DbResult<std::vector<std::string>>)> done) = 0;
  virtual void count(const std::string& store, std::function<void(DbResult<std::size_t>)> done) = 0;

  // Single writes, each its own transaction.
  void put(const std::string& store, const std::string& key, Bytes value, std::function<void(DbStatus)> done) {
    write(DbBatch{}.put(store, key, std::move(value)), std::move(done));
  }
  void remove(const std::string& store, const std::string& key, std::function<void(DbStatus)> done) {
    write(DbBatch{}.remove(store, key), std::move(done));
  }
  void clear(const std::string& store, std::function<void(DbStatus)> done) {
    write(DbBatch{}.clear(store), std::move(done));
  }
};

}  // namespace jamboree::platform
