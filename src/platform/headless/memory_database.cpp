/*
 * Keeps object databases in memory: each connect() makes a MemoryConnection that works on data
 * MemoryDatabases owns. Reads and writes go through run(), which notes whether the connection is
 * open, and later(), which queues a 0 ms timer; the data is touched when that timer fires, and
 * done is called straight after. Callers must therefore wait for open() to answer before using
 * them. Each opening has its own State, shared with its timers, so queued work is judged by how
 * that opening ended. The connection list lets an upgrade or closeConnections() reach other
 * connections.
 */
#include "platform/headless/memory_database.hpp"

#include <algorithm>

#include "platform/headless/headless.hpp"

namespace jamboree::platform::headless {

// ---- Key order --------------------------------------------------------------

bool KeyOrder::operator()(const std::string& a, const std::string& b) const {
  // UTF-8 byte order is code point order. UTF-16 differs only where a
  // character above U+FFFF (a surrogate pair, 0xD800..) meets one in
  // U+E000..U+FFFF: the pair sorts first there.
  std::size_t n = std::min(a.size(), b.size()), i = 0;
  while (i < n && a[i] == b[i]) i++;
  // One key is the start of the other, or they are equal: the shorter goes first, and equal keys
  // give false, as an ordered container requires.
  if (i == n) return a.size() < b.size();
  while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80) i--;  // back to the character's lead byte
  auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
  // Lead bytes from 0xF0 start characters above U+FFFF; 0xEE and 0xEF start U+E000 to U+FFFF. For
  // U+1F600 (F0...) against U+FF01 (EF...) plain byte order would put U+FF01 first, but in UTF-16
  // the pair starts with 0xD83D, below 0xFF01, so U+1F600 goes first.
  bool xHigh = x >= 0xF0, yHigh = y >= 0xF0;
  bool xPrivate = x == 0xEE || x == 0xEF, yPrivate = y == 0xEE || y == 0xEF;
  if (xHigh && yPrivate) return true;
  if (yHigh && xPrivate) return false;
  return std::lexicographical_compare(a.begin() + i, a.end(), b.begin() + i, b.end(),
                                      [](char p, char q) { return static_cast<unsigned char>(p) < static_cast<unsigned char>(q); });
}

// ---- One connection ---------------------------------------------------------

namespace {

std::size_t recordBytes(const std::string& key, const Bytes& value) { return key.size() + value.size(); }

// Keys count as well as values; the names of stores and databases do not.
std::size_t databaseBytes(const MemoryDatabases::Database& db) {
  std::size_t n = 0;
  for (auto& [name, store] : db.stores)
    for (auto& [k, v] : store) n += recordBytes(k, v);
  return n;
}

std::string missingStore(const std::string& store) {
  return "NotFoundError: no object store named \"" + store + "\"";
}

}  // namespace

class MemoryConnection final : public ObjectDatabase {
 public:
  // One opening of the connection, shared with the timers of its work: a
  // connection the browser closed aborts the work it had started.
  struct State {
    bool open = false;
    // Set when closedByBrowser() gets a reason other than "versionchange"; work already queued
    // then answers with AbortError. A plain close() leaves it false, so that work still completes.
    bool aborted = false;
    std::string name;
    std::string closedReason;
    std::function<void(const std::string&)> onClosed;
  };

  explicit MemoryConnection(MemoryDatabases& home) : home_(&home) { home.connections_.push_back(this); }
  // Clearing alive_ silences the queued timers: their work is skipped and done is not called.
  ~MemoryConnection() override {
    *alive_ = false;
    state_->open = false;
    detach();
  }

  void detach() {
    if (!home_) return;
    std::erase(home_->connections_, this);
    home_ = nullptr;
  }

  void open(const std::string& name, int version, std::vector<std::string> stores,
            std::function<void(DbOpened)> done) override {
    // Ends the previous opening, so an open() still waiting for its timer answers with AbortError.
    // The new State takes over the onClosed handler, while older timers keep the old State.
    close();
    auto home = home_;
    state_ = std::make_shared<State>(State{false, false, name, "", std::move(state_->onClosed)});
    auto state = state_;
    later(std::function<void()>([this, home, state, version, stores = std::move(stores), done = std::move(done)] {
      DbOpened result;
      if (state != state_ || !state->closedReason.empty())
        result.reason = "AbortError: the connection was closed before it opened";
      else
        result = openNow(home, state->name, version, stores);
      done(std::move(result));
    }));
  }

  bool isOpen() const override { return state_->open; }
  const std::string& openName() const { return state_->name; }

  void close() override {
    state_->open = false;
    if (state_->closedReason.empty()) state_->closedReason = "closed";
  }


  void onClosed(std::function<void(const std::string&)> fn) override { state_->onClosed = std::move(fn); }

  void closedByBrowser(const std::string& reason) {
    if (!state_->open) return;
    state_->open = false;
    state_->closedReason = reason;
    if (reason != "versionchange") state_->aborted = true;  // work in flight is lost
    auto state = state_;
    // The connection counts as closed at once, but the handler hears of it from a timer, and only
    // if the connection still exists by then.
    home_->scheduler_.setTimeout(0, [alive = alive_, state, reason] {
      if (*alive && state->onClosed) state->onClosed(reason);
    });
  }

  void write(DbBatch batch, std::function<void(DbStatus)> done) override {
    run<DbStatus>(std::move(done), [batch = std::move(batch)](MemoryDatabases& home, MemoryDatabases::Database& db) {
      DbStatus s;
      // Checked before the first change, so a missing store leaves the data as it was.
      for (auto& store : batch.stores())
        if (!db.stores.count(store)) {
          s.error = missingStore(store);
          return s;
        }
      // Apply in order, keeping what each write replaced, so that a batch over
      // the quota can be rolled back: all or nothing, without copying stores.
      struct Undo {
        std::string store, key;
        std::optional<Bytes> previous;                 // put and remove: the value before, if any
        std::optional<MemoryDatabases::Store> whole;  // clear: the store before
      };
      std::vector<Undo> undo;
      // Signed, because a batch can shrink the data: replacing a 10-byte value by a 4-byte one
      // under a 3-byte key adds -13 and then 7, so grew is -6.
      long long grew = 0;  // change in stored bytes
      for (auto& w : batch.writes) {
        auto& store = db.stores[w.store];
        if (w.kind == DbWrite::Kind::clear) {
          for (auto& [k, v] : store) grew -= static_cast<long long>(recordBytes(k, v));
          undo.push_back({w.store, {}, {}, std::move(store)});
          store = {};
          continue;
        }
        Undo u{w.store, w.key, {}, {}};
        if (auto it = store.find(w.key); it != store.end()) {
          grew -= static_cast<long long>(recordBytes(it->first, it->second));
          u.previous = std::move(it->second);
          store.erase(it);
        }
        if (w.kind == DbWrite::Kind::put) {
          store[w.key] = w.value;
          grew += static_cast<long long>(recordBytes(w.key, w.value));
        }
        undo.push_back(std::move(u));
      }
      // The sum covers all databases with the writes already in, and reaching the quota exactly is
      // allowed. A batch that does not grow the data passes even above the quota, so space can
      // still be freed.
      if (grew > 0 && home.quotaBytes != std::numeric_limits<std::size_t>::max() &&
          home.storedBytes() > home.quotaBytes) {
        // Newest first, because one key may appear twice. If the batch changed A to B and then B
        // to C, the entries hold A and B; undoing backwards restores B, then A, where forwards
        // would end at B.
        for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
          auto& store = db.stores[u->store];
          if (u->whole) {
            store = std::move(*u->whole);
          } else {
            store.erase(u->key);
            if (u->previous) store[u->key] = std::move(*u->previous);
          }
        }
        s.error = "QuotaExceededError: the quota has been exceeded";
      }
      return s;
    });
  }

  void get(const std::string& store, const std::string& key,
           std::function<void(DbResult<std::optional<Bytes>>)> done) override {
    read<std::optional<Bytes>>(store, std::move(done), [key](const MemoryDatabases::Store& s) {
      auto it = s.find(key);
      return it == s.end() ? std::optional<Bytes>() : std::optional<Bytes>(it->second);
    });
  }

  void getAll(const std::string& store, std::function<void(DbResult<std::vector<DbRecord>>)> done) override {
    read<std::vector<DbRecord>>(store, std::move(done), [](const MemoryDatabases::Store& s) {
      std::vector<DbRecord> out;
      for (auto& [k, v] : s) out.push_back({k, v});
      return out;
    });
  }

  void keys(const std::string& store, std::function<void(DbResult<std::vector<std::string>>)> done) override {
    read<std::vector<std::string>>(store, std::move(done), [](const MemoryDatabases::Store& s) {
      std::vector<std::string> out;
      for (auto& [k, v] : s) out.push_back(k);
      return out;
    });
  }

  void count(const std::string& store, std::function<void(DbResult<std::size_t>)> done) override {
    read<std::size_t>(store, std::move(done), [](const MemoryDatabases::Store& s) { return s.size(); });
  }

 private:
  // Runs fn as a 0 ms timer while the connection's answers are still wanted.
  void later(std::function<void()> fn) {
    if (!home_) return;
    // The shared flag is copied into the timer because the connection may be destroyed before it
    // fires. Timers with the same due time run in order of creation, so calls take effect in the
    // order they were made.
    home_->scheduler_.setTimeout(0, [alive = alive_, fn = std::move(fn)] {
      if (*alive) fn();
    });
  }

  DbOpened openNow(MemoryDatabases* home, const std::string& name, int version, const std::vector<std::string>& stores) {
    DbOpened r;
    if (!home) {
      r.reason = "InvalidStateError: the platform is gone";
      return r;
    }
    if (!home->openFailure.empty()) {
      r.reason = home->openFailure;
      return r;
    }
    if (version < 1) {
      r.reason = "TypeError: the version must be 1 or more";
      return r;
    }
    // A database that does not exist counts as version 0, so any version that got this far creates
    // it.
    auto found = home->databases.find(name);
    int current = found == home->databases.end() ? 0 : found->second.version;
    if (version < current) {
      r.reason = "VersionError: The requested version (" + std::to_string(version) +
                 ") is less than the existing version (" + std::to_string(current) + ").";
      return r;
    }
    // With version 2 stored, asking for 1 fails above, 2 opens it as it is and ignores the store
    // list, and 3 upgrades. A new store therefore needs a higher version. Stores that exist keep
    // their records, since indexing adds just the missing ones.
    if (version > current) {
      // Older connections step aside, then the upgrade creates the missing stores.
      for (auto* c : std::vector<MemoryConnection*>(home->connections_))
        if (c != this && c->state_->open && c->state_->name == name) c->closedByBrowser("versionchange");
      auto& db = home->databases[name];
      db.version = version;
      for (auto& s : stores) db.stores[s];
    }
    state_->open = true;
    r.opened = true;
    return r;
  }

  // Checks the connection when called and again when the answer comes (a
  // closed connection fails every call; one the browser closed abnormally
  // loses the work it had started).
  template <class Result, class Op>
  void run(std::function<void(Result)> done, Op op) {
    auto state = state_;
    // Taken at the call: a connection that opens before the timer fires does not rescue a call
    // made too early, and a close() in between does not stop a call already accepted.
    std::string refusal = state->open ? "" : notOpen();
    auto home = home_;
    later(std::function<void()>([state, home, refusal, done = std::move(done), op = std::move(op)]() mutable {
      Result r;
      if (!refusal.empty()) r.error = refusal;
      else if (state->aborted) r.error = "AbortError: the connection was closed (" + state->closedReason + ")";
      else if (!home) r.error = "InvalidStateError: the platform is gone";
      else if (!home->operationFailure.empty()) r.error = home->operationFailure;
      else if (auto db = home->databases.find(state->name); db == home->databases.end())
        r.error = "AbortError: the database was deleted";
      else
        r = op(*home, db->second);
      done(std::move(r));
    }));
  }

  template <class T, class Fn>
  void read(const std::string& store, std::function<void(DbResult<T>)> done, Fn fn) {
    run<DbResult<T>>(std::move(done), [store, fn](MemoryDatabases&, MemoryDatabases::Database& db) {
      DbResult<T> r;
      auto it = db.stores.find(store);
      if (it == db.stores.end()) r.error = missingStore(store);
      else r.value = fn(it->second);
      return r;
    });
  }

  std::string notOpen() const {
    const auto& why = state_->closedReason;
    if (why.empty()) return "InvalidStateError: the database is not open";
    return "InvalidStateError: the database connection is closed (" + why + ")";
  }

  MemoryDatabases* home_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // answers stop when the connection goes
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// ---- The databases ----------------------------------------------------------

MemoryDatabases::~MemoryDatabases() {
  // detach() erases from connections_, so the loop walks a copy.
  for (auto* c : std::vector<MemoryConnection*>(connections_)) c->detach();
}

std::unique_ptr<ObjectDatabase> MemoryDatabases::connect() { return std::make_unique<MemoryConnection>(*this); }

void MemoryDatabases::closeConnections(const std::string& name, const std::string& reason) {
  for (auto* c : std::vector<MemoryConnection*>(connections_))
    if (c->isOpen() && c->openName() == name) c->closedByBrowser(reason);
}

// Databases count whether or not a connection to them is open, so they share the one quota that
// write() checks.
std::size_t MemoryDatabases::storedBytes() const {
  std::size_t n = 0;
  for (auto& [name, db] : databases) n += databaseBytes(db);
  return n;
}

std::size_t MemoryDatabases::openConnections(const std::string& name) const {
  return std::count_if(connections_.begin(), connections_.end(),
                       [&](MemoryConnection* c) { return c->isOpen() && c->openName() == name; });
}

}  // namespace jamboree::platform::headless
