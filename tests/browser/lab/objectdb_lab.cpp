// The database lab: the web backend's object database and gzip, driven one
// call at a time from a test page. Values travel as hex text; every answer
// goes back to the page as JSON through Module.labDone(id, json).
#include <emscripten/emscripten.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/json_text.hpp"
#include "platform/web/indexed_database.hpp"

namespace {

using namespace jamboree::platform;

std::unique_ptr<web::IndexedDatabase> g_db;
web::StreamCompression g_gzip;
bool g_inCall = false;  // answers must never come while a call is still running

std::string hex(const Bytes& b) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto c : b) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

Bytes unhex(const std::string& s) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}


void answer(int id, const std::string& error, const std::string& valueJson) {
  std::string json = "{\"error\":" + jsonString(error) + ",\"reentrant\":" + (g_inCall ? "true" : "false");
  if (!valueJson.empty()) json += ",\"value\":" + valueJson;
  json += "}";
  EM_ASM({ Module.labDone($0, UTF8ToString($1)); }, id, json.c_str());
}

// Runs a call with the re-entrancy guard up.
template <class F>
void guarded(F f) {
  g_inCall = true;
  f();
  g_inCall = false;
}

web::IndexedDatabase& db() {
  if (!g_db) {
    g_db = std::make_unique<web::IndexedDatabase>();
    g_db->onClosed([](const std::string& reason) { EM_ASM({ Module.labClosed(UTF8ToString($0)); }, reason.c_str()); });
  }
  return *g_db;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void lab_open(int id, const char* name, int version, const char* stores) {
  guarded([&] {
    db().open(name, version, split(stores, ','), [id](DbOpened o) {
      answer(id, o.ok() ? "" : o.reason, o.ok() ? "true" : "false");
    });
  });
}

EMSCRIPTEN_KEEPALIVE int lab_is_open() { return g_db && g_db->isOpen() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void lab_close() { db().close(); }
// Drops the connection object itself (pending answers are never given).
EMSCRIPTEN_KEEPALIVE void lab_forget() { g_db.reset(); }

// Lines of "put <store> <key> <hex>", "remove <store> <key>" or "clear <store>", in one transaction.
EMSCRIPTEN_KEEPALIVE void lab_write(int id, const char* script) {
  DbBatch batch;
  for (auto& line : split(script, '\n')) {
    auto f = split(line, ' ');
    if (f.size() >= 3 && f[0] == "put") batch.put(f[1], f[2], unhex(f.size() > 3 ? f[3] : ""));
    else if (f.size() == 3 && f[0] == "remove") batch.remove(f[1], f[2]);
    else if (f.size() == 2 && f[0] == "clear") batch.clear(f[1]);
  }
  guarded([&] { db().write(std::move(batch), [id](DbStatus s) { answer(id, s.error, ""); }); });
}

EMSCRIPTEN_KEEPALIVE void lab_get(int id, const char* store, const char* key) {
  guarded([&] {
    db().get(store, key, [id](DbResult<std::optional<Bytes>> r) {
      answer(id, r.error, r.value ? jsonString(hex(*r.value)) : "null");
    });
  });
}

EMSCRIPTEN_KEEPALIVE void lab_get_all(int id, const char* store) {
  guarded([&] {
    db().getAll(store, [id](DbResult<std::vector<DbRecord>> r) {
      std::string list = "[";
      for (auto& rec : r.value) list += (list.size() > 1 ? "," : "") + std::string("[") + jsonString(rec.key) + "," + jsonString(hex(rec.value)) + "]";
      answer(id, r.error, list + "]");
    });
  });
}

EMSCRIPTEN_KEEPALIVE void lab_keys(int id, const char* store) {
  guarded([&] {
    db().keys(store, [id](DbResult<std::vector<std::string>> r) {
      std::string list = "[";
      for (auto& k : r.value) list += (list.size() > 1 ? "," : "") + jsonString(k);
      answer(id, r.error, list + "]");
    });
  });
}

EMSCRIPTEN_KEEPALIVE void lab_count(int id, const char* store) {
  guarded([&] { db().count(store, [id](DbResult<std::size_t> r) { answer(id, r.error, std::to_string(r.value)); }); });
}

EMSCRIPTEN_KEEPALIVE int lab_gzip_available() { return g_gzip.available() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void lab_gzip(int id, int decompress, const char* data) {
  guarded([&] {
    auto done = [id](GzipResult r) { answer(id, r.error, jsonString(hex(r.bytes))); };
    if (decompress) g_gzip.decompress(unhex(data), done);
    else g_gzip.compress(unhex(data), done);
  });
}

}  // extern "C"
