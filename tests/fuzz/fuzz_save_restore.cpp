// Feeds mutated save files to the restore. A file is either refused whole,
// with storage and archive untouched, or restored whole: the keys exactly as
// the file gives them and the archive holding exactly its runs. Storage that
// fills up and an archive that refuses its write must leave the old save too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../rules/fixture_catalog.hpp"
#include "platform/headless/headless.hpp"
#include "platform/native/gzip.hpp"
#include "rules/records/score.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/game_session.hpp"
#include "rules/store/object_archive.hpp"
#include "rules/store/save_file.hpp"

namespace {

using namespace jamboree;
using namespace jamboree::rules;

// Local storage that holds at most `quota` bytes.
class QuotaStore final : public platform::KeyValueStore {
 public:
  std::map<std::string, std::string> values;
  std::size_t quota = std::numeric_limits<std::size_t>::max();
  std::optional<std::string> get(const std::string& k) override {
    auto it = values.find(k);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool set(const std::string& k, const std::string& v) override {
    std::size_t used = k.size() + v.size();
    for (const auto& [a, b] : values)
      if (a != k) used += a.size() + b.size();
    if (used > quota) return false;
    values[k] = v;
    return true;
  }
  bool remove(const std::string& k) override {
    values.erase(k);
    return true;
  }
  std::vector<std::string> keys() override { return {}; }
  std::string lastError() const override { return "QuotaExceededError"; }
};

struct World {
  platform::headless::ManualScheduler scheduler;
  platform::headless::MemoryDatabases databases{scheduler};
  platform::headless::ZlibCompression gzip{scheduler};
  QuotaStore storage;
  std::unique_ptr<ObjectArchive> archive;

  explicit World(CatalogPtr catalog) {
    ArchiveOptions o;
    o.connect = [this] { return databases.connect(); };
    o.gzip = &gzip;
    o.catalog = std::move(catalog);
    archive = std::make_unique<ObjectArchive>(std::move(o));
  }
  void settle() {
    for (int i = 0; i < 100000 && scheduler.pendingTimers() > 0; ++i) scheduler.advance(0);
  }
};

const std::shared_ptr<Catalog>& catalog() {
  static const auto c = testing::fixtureCatalog();
  return c;
}

// The device's save before the restore: three keys and one archived run.
struct Before {
  std::map<std::string, std::string> keys;
  std::map<std::string, platform::headless::MemoryDatabases::Database> databases;
};

const Before& before() {
  static const Before b = [] {
    World w(catalog());
    Run run = testing::fixtureRun(*catalog());
    run.phase = "lost";
    run.startedAt = 100;
    run.endedAt = 200;
    bool kept = false;
    w.archive->keepRun(run, false, [&] { kept = true; });
    w.settle();
    if (!kept) std::abort();
    Before out;
    out.keys[kMetaKey] = "{\"runs\":1}";
    out.keys[kSettingsKey] = "{\"calm\":true}";
    out.keys[kRunKey] = Json{{"active", true}, {"run", runToJson(testing::fixtureRun(*catalog()))}}.dump();
    out.databases = w.databases.databases;
    return out;
  }();
  return b;
}

std::string text(const platform::Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// Each input allocates and frees many short-lived JSON nodes: a small
// quarantine keeps AddressSanitizer reusing warm pages instead of faulting in
// fresh ones, and filling every new block is left out.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:max_malloc_fill_size=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  SaveLimits limits;
  limits.fileBytes = 1 << 20;
  SaveCheck check = readSaveFile(file, *catalog(), limits);
  if (!check.ok()) {
    if (check.why.empty() || check.problem != kNotASave) std::abort();
    return 0;
  }
  // A checked save writes back to the very same file.
  if (readSaveFile(saveFileText(*check.save), *catalog(), limits).save != check.save) std::abort();

  World w(catalog());
  w.storage.values = before().keys;
  w.databases.databases = before().databases;
  // Every third file meets a full storage, every third an archive that refuses its write.
  int trouble = static_cast<int>(size % 3);
  if (trouble == 1) {
    // Room for the old keys and a little more.
    w.storage.quota = 50;
    for (const auto& [k, v] : before().keys) w.storage.quota += k.size() + v.size();
  }
  if (trouble == 2) w.databases.operationFailure = "QuotaExceededError: full";

  std::string error = "never answered";
  restoreSave(*check.save, w.storage, *w.archive, nullptr, [&](std::string e) { error = std::move(e); });
  w.settle();
  if (error == "never answered") std::abort();
  auto& runs = w.databases.databases[kArchiveName].stores[kRunsStore];
  auto& summaries = w.databases.databases[kArchiveName].stores[kSummariesStore];
  if (!error.empty()) {
    // Nothing of the file stayed.
    if (w.storage.values != before().keys) std::abort();
    if (w.databases.databases.at(kArchiveName).stores != before().databases.at(kArchiveName).stores) std::abort();
    return 0;
  }
  if (trouble == 2) std::abort();
  std::map<std::string, std::string> expected(check.save->storage.begin(), check.save->storage.end());
  if (w.storage.values != expected) std::abort();
  if (runs.size() != check.save->runs.size() || summaries.size() != runs.size()) std::abort();
  for (const auto& r : check.save->runs) {
    std::string id = r.summary["id"].get<std::string>();
    auto packed = runs.find(id);
    if (packed == runs.end() || summaries.find(id) == summaries.end()) std::abort();
    auto unpacked = platform::native::gzipDecompress(packed->second);
    if (!unpacked.ok() || text(unpacked.bytes) != r.data) std::abort();
  }
  return 0;
}
