// A headless platform with the run archive on its object database, and
// finished runs to keep in it.
#pragma once

#include <memory>

#include "fixture_catalog.hpp"
#include "platform/headless/headless.hpp"
#include "rules/store/object_archive.hpp"

namespace jamboree::rules::testing {

// Member order matters. The archive is built last, by make(), which uses the catalog and the
// platform, and it is destroyed first, while both still exist. Its options capture this, so a
// bench must stay where it was built.
struct ArchiveBench {
  std::shared_ptr<Catalog> catalog = fixtureCatalog();
  platform::headless::HeadlessPlatform platform;
  std::int64_t now = 1'760'000'000'000;
  std::unique_ptr<ObjectArchive> archive = make();

  // May be called again for a second archive over the same databases; nothing in the platform is
  // reset.
  std::unique_ptr<ObjectArchive> make() {
    ArchiveOptions o;
    o.connect = [this] { return platform.objectDatabase(); };
    o.gzip = &platform.compression();
    o.catalog = catalog;
    o.warn = [this](std::string_view line) { platform.warn(line); };
    // Reads the member at each call, so a test can set now after the archive exists.
    o.now = [this] { return now; };
    return std::make_unique<ObjectArchive>(std::move(o));
  }

  // Lets every answer in flight arrive.
  void settle() {
    // One answer can start the next request, so a single pass is not enough. The limit stops a
    // chain that never ends from hanging the test.
    for (int i = 0; i < 1000 && platform.scheduler_.pendingTimers() > 0; ++i) platform.scheduler_.advance(0);
  }

  // A finished run: lost at outlaw `beaten`, or won at the end when `won`.
  rules::Run finished(std::int64_t startedAt, std::int32_t origin, bool won = false, int beaten = 2) const {
    rules::Run r = fixtureRun(*catalog);
    r.origin = origin;
    r.startedAt = startedAt;
    r.endedAt = startedAt + 600000;
    r.phase = won ? "won" : "lost";
    r.beaten = won ? static_cast<int>(catalog->outlaws.size()) : beaten;
    // Counted from 0: a run that beat 2 outlaws is lost at index 2, and a won run stands at the
    // last index.
    r.fight.outlaw = won ? r.beaten - 1 : beaten;
    r.coins = won ? 150 : 0;
    r.spins = 30;
    r.bestHit = 40 + beaten;
    r.charms = {"lantern"};
    r.trophy = "twelve-gauge";
    return r;
  }

  void keep(const rules::Run& run, bool abandoned = false) {
    bool kept = false;
    archive->keepRun(run, abandoned, [&] { kept = true; });
    settle();
    // Throws because the tests after it would make no sense. A keep that fails or is skipped must
    // still call back.
    if (!kept) throw std::runtime_error("the keep never completed");
  }

  std::vector<Json> list() {
    std::vector<Json> out;
    archive->listRuns([&](std::vector<Json> s) { out = std::move(s); });
    settle();
    return out;
  }

  std::optional<rules::Run> load(const std::string& id) {
    std::optional<rules::Run> out;
    archive->loadRun(id, [&](std::optional<rules::Run> r) { out = std::move(r); });
    settle();
    return out;
  }

  ArchiveDump dump() {
    // Starts out as an error, so a dump that is never answered does not pass for an empty archive.
    ArchiveDump out{"never answered", {}};
    archive->dumpArchive([&](ArchiveDump d) { out = std::move(d); });
    settle();
    return out;
  }

  // Hands out the raw stored records by reference, so tests can read or plant bytes without going
  // through the archive.
  platform::headless::MemoryDatabases::Store& store(const char* name) {
    return platform.databases_.databases[kArchiveName].stores[name];
  }
};

}  // namespace jamboree::rules::testing
