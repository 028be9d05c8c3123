/*
 * Sends database and gzip requests to the browser and routes the answers back to the callbacks
 * that wait for them. A request takes a number, parks its callback in a map under it and then
 * calls an imported function. The exported functions at the end find the callback by that number,
 * remove it and run it. Records and a count gather in the waiting entry until jb_db_done delivers
 * them together. The browser knows a connection by its integer handle, so answers for a destroyed
 * connection find nothing and are dropped.
 */
#include "platform/web/indexed_database.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

extern "C" {
void jb_db_stage_store(const char* name);
void jb_db_stage_write(int kind, const char* store, const char* key, const std::uint8_t* bytes, std::size_t len);
void jb_db_open(int handle, unsigned req, const char* name, int version);
void jb_db_close(int handle);
void jb_db_write(int handle, unsigned req);
void jb_db_refuse(unsigned req, const char* error);
void jb_db_read(int handle, unsigned req, int kind, const char* store, const char* key);
int jb_gzip_available();
void jb_gzip(unsigned req, int decompress, const std::uint8_t* bytes, std::size_t len);
}

namespace jamboree::platform::web {

namespace {

// What the browser sends back for one request, gathered until it is done.
struct Reply {
  std::string error;
  std::vector<DbRecord> records;
  std::size_t count = 0;
};

// The handle ties a request to its connection, so the destructor can drop the requests of that
// connection alone.
struct Pending {
  int handle = 0;
  std::function<void(Reply&&)> deliver;
  Reply reply;
};

std::map<unsigned, Pending>& pending() {
  static std::map<unsigned, Pending> p;
  return p;
}
struct PendingOpen {
  int handle = 0;
  std::function<void(DbOpened)> done;
};
std::map<unsigned, PendingOpen>& opens() {
  static std::map<unsigned, PendingOpen> o;
  return o;
}
std::map<int, IndexedDatabase*>& connections() {
  static std::map<int, IndexedDatabase*> c;
  return c;
}
std::map<unsigned, std::function<void(GzipResult)>>& gzips() {
  static std::map<unsigned, std::function<void(GzipResult)>> g;
  return g;
}
// One counter numbers opens, reads, writes and gzip jobs. It starts at 1, so the initial
// latestOpen_ of 0 matches none of the first requests.
unsigned g_nextRequest = 1;
int g_nextHandle = 1;

// The entry must exist before the number goes to the browser, because the answer is looked up by
// it.
unsigned expect(int handle, std::function<void(Reply&&)> deliver) {
  unsigned req = g_nextRequest++;
  pending()[req] = Pending{handle, std::move(deliver), {}};
  return req;
}

enum ReadKind { readGet = 0, readAll = 1, readKeys = 2, readCount = 3 };

// Takes ownership of a string allocated with malloc: copies it, then frees it. Null gives an empty
// string.
std::string take(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

}  // namespace

IndexedDatabase::IndexedDatabase() : handle_(g_nextHandle++) { connections()[handle_] = this; }

// Requests still waiting are erased without calling their callbacks, so none of them runs after
// the connection is gone.
IndexedDatabase::~IndexedDatabase() {
  jb_db_close(handle_);
  connections().erase(handle_);
  std::erase_if(pending(), [this](auto& p) { return p.second.handle == handle_; });
  std::erase_if(opens(), [this](auto& o) { return o.second.handle == handle_; });
}

void IndexedDatabase::open(const std::string& name, int version, std::vector<std::string> stores,
                           std::function<void(DbOpened)> done) {
  close();
  // close() may just have recorded "closed". Clearing it after that call makes requests sent
  // during the opening fail with "not open" instead.
  closedReason_.clear();
  unsigned req = g_nextRequest++;
  opens()[req] = PendingOpen{handle_, std::move(done)};
  latestOpen_ = req;
  for (auto& s : stores) jb_db_stage_store(s.c_str());
  jb_db_open(handle_, req, name.c_str(), version);
}

// Only the newest open decides the state. If opens 5 and 6 are both waiting, the answer to 5
// leaves open_ alone, though its callback still runs.
void IndexedDatabase::answeredOpen(unsigned req, bool opened) {
  if (req == latestOpen_) open_ = opened;
}

// The refusal goes out under the request's own number, so expect() has to come first. On true the
// caller must stop, since the request is already being answered.
bool IndexedDatabase::refuse(unsigned req) {
  if (open_) return false;
  jb_db_refuse(req, closedReason_.empty() ? "InvalidStateError: the database is not open"
                                          : ("InvalidStateError: the database connection is closed (" +
                                             closedReason_ + ")").c_str());
  return true;
}

void IndexedDatabase::close() {
  // The reason is recorded only for an open connection, so closing again after the browser closed
  // it keeps the browser's reason.
  if (open_) closedReason_ = "closed";
  open_ = false;
  jb_db_close(handle_);
}

// The state changes before the listener runs, so the listener sees isOpen() as false and may open
// again.
void IndexedDatabase::closedByBrowser(const std::string& reason) {
  open_ = false;
  closedReason_ = reason;
  if (onClosed_) onClosed_(reason);
}

void IndexedDatabase::write(DbBatch batch, std::function<void(DbStatus)> done) {
  unsigned req = expect(handle_, [done = std::move(done)](Reply&& r) { done(DbStatus{std::move(r.error)}); });
  if (refuse(req)) return;
  // Writes are staged one by one, and the jb_db_write below then sends them under a single request
  // number.
  for (auto& w : batch.writes)
    jb_db_stage_write(static_cast<int>(w.kind), w.store.c_str(), w.key.c_str(), w.value.data(), w.value.size());
  jb_db_write(handle_, req);
}

void IndexedDatabase::get(const std::string& store, const std::string& key,
                          std::function<void(DbResult<std::optional<Bytes>>)> done) {
  unsigned req = expect(handle_, [done = std::move(done)](Reply&& r) {
    DbResult<std::optional<Bytes>> out;
    out.error = std::move(r.error);
    // A reply with neither record nor error counts as success and leaves the optional as it was
    // constructed.
    if (out.ok() && !r.records.empty()) out.value = std::move(r.records.front().value);
    done(std::move(out));
  });
  if (refuse(req)) return;
  jb_db_read(handle_, req, readGet, store.c_str(), key.c_str());
}

void IndexedDatabase::getAll(const std::string& store, std::function<void(DbResult<std::vector<DbRecord>>)> done) {
  unsigned req = expect(handle_, [done = std::move(done)](Reply&& r) {
    DbResult<std::vector<DbRecord>> out;
    out.error = std::move(r.error);
    if (out.ok()) out.value = std::move(r.records);
    done(std::move(out));
  });
  if (refuse(req)) return;
  jb_db_read(handle_, req, readAll, store.c_str(), nullptr);
}

void IndexedDatabase::keys(const std::string& store, std::function<void(DbResult<std::vector<std::string>>)> done) {
  unsigned req = expect(handle_, [done = std::move(done)](Reply&& r) {
    DbResult<std::vector<std::string>> out;
    out.error = std::move(r.error);
    if (out.ok())
      for (auto& rec : r.records) out.value.push_back(std::move(rec.key));
    done(std::move(out));
  });
  if (refuse(req)) return;
  jb_db_read(handle_, req, readKeys, store.c_str(), nullptr);
}

void IndexedDatabase::count(const std::string& store, std::function<void(DbResult<std::size_t>)> done) {
  unsigned req = expect(handle_, [done = std::move(done)](Reply&& r) {
    DbResult<std::size_t> out;
    out.error = std::move(r.error);
    out.value = out.ok() ? r.count : 0;
    done(std::move(out));
  });
  if (refuse(req)) return;
  jb_db_read(handle_, req, readCount, store.c_str(), nullptr);
}

// ---- Gzip ----

bool StreamCompression::available() const { return jb_gzip_available() != 0; }

// The bytes live only until this returns, so jb_gzip has to read them during the call.
void StreamCompression::compress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) {
  unsigned req = g_nextRequest++;
  gzips()[req] = std::move(done);
  jb_gzip(req, 0, bytes.data(), bytes.size());
}

void StreamCompression::decompress(std::vector<std::uint8_t> bytes, std::function<void(GzipResult)> done) {
  unsigned req = g_nextRequest++;
  gzips()[req] = std::move(done);
  jb_gzip(req, 1, bytes.data(), bytes.size());
}

}  // namespace jamboree::platform::web

// ---- Answers from database.js ----

namespace pw = jamboree::platform::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE void jb_db_opened(int handle, unsigned req, char* reason) {
  jamboree::platform::DbOpened result;
  // A null reason means success. This must be tested before take() frees the pointer.
  result.opened = reason == nullptr;
  result.reason = pw::take(reason);
  auto it = pw::opens().find(req);
  if (it == pw::opens().end()) return;
  auto done = std::move(it->second.done);
  pw::opens().erase(it);
  auto c = pw::connections().find(handle);
  if (c == pw::connections().end()) return;
  // The connection learns the outcome before the callback runs, so the callback can use the
  // database at once.
  c->second->answeredOpen(req, result.opened);
  done(std::move(result));
}

EMSCRIPTEN_KEEPALIVE void jb_db_closed(int handle, char* reason) {
  std::string why = pw::take(reason);
  auto c = pw::connections().find(handle);
  if (c != pw::connections().end()) c->second->closedByBrowser(why);
}

// Key and bytes are copied and freed before the lookup, so a record for a dropped request does not
// leak. Null bytes give an empty value.
EMSCRIPTEN_KEEPALIVE void jb_db_record(unsigned req, char* key, std::uint8_t* bytes, std::size_t len) {
  jamboree::platform::DbRecord rec;
  rec.key = pw::take(key);
  if (bytes) rec.value.assign(bytes, bytes + len);
  std::free(bytes);
  auto it = pw::pending().find(req);
  if (it != pw::pending().end()) it->second.reply.records.push_back(std::move(rec));
}

EMSCRIPTEN_KEEPALIVE void jb_db_count(unsigned req, double n) {
  auto it = pw::pending().find(req);
  if (it != pw::pending().end()) it->second.reply.count = static_cast<std::size_t>(n);
}

EMSCRIPTEN_KEEPALIVE void jb_db_done(unsigned req, char* error) {
  std::string e = pw::take(error);
  auto it = pw::pending().find(req);
  if (it == pw::pending().end()) return;
  // Moving the entry out and erasing it first lets the callback start new requests, and a second
  // answer with this number finds nothing.
  auto p = std::move(it->second);
  pw::pending().erase(it);
  p.reply.error = std::move(e);
  p.deliver(std::move(p.reply));
}

EMSCRIPTEN_KEEPALIVE void jb_gzip_done(unsigned req, std::uint8_t* bytes, std::size_t len, char* error) {
  jamboree::platform::GzipResult r;
  r.error = pw::take(error);
  // Output that comes with an error is discarded, but its memory is freed either way.
  if (bytes && r.error.empty()) r.bytes.assign(bytes, bytes + len);
  std::free(bytes);
  auto it = pw::gzips().find(req);
  if (it == pw::gzips().end()) return;
  auto done = std::move(it->second);
  pw::gzips().erase(it);
  done(std::move(r));
}

}  // extern "C"
