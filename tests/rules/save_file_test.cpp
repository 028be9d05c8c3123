/*
 * Runs backups and restores between simulated devices and feeds altered save files to the reader.
 * play() fills a device's storage and archive through its session, backUp() turns both into text,
 * readSaveFile() checks that text against the catalog, and restore() writes the accepted save into
 * a device. Backup and restore answer through callbacks, so their helpers call settle() before
 * looking at the answer. A receiving device is started first, and started again after the restore
 * to load the new records. Failed restores are judged against copies of storage and archive taken
 * beforehand.
 */
#include "rules/store/save_file.hpp"

#include <gtest/gtest.h>

#include "archive_fixture.hpp"
#include "rules/records/score.hpp"
#include "rules/run/meta.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/game_session.hpp"

namespace jamboree::rules {
namespace {

// Local storage with room for `quota` bytes of keys and values.
class SmallStore final : public platform::KeyValueStore {
 public:
  std::map<std::string, std::string> values;
  // Effectively unlimited until a test lowers it, so one store class serves both the ordinary and
  // the full case.
  std::size_t quota = std::numeric_limits<std::size_t>::max();
  std::optional<std::string> get(const std::string& key) override {
    auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool set(const std::string& key, const std::string& value) override {
    // The key's old value is left out of the sum, so an overwrite is charged only for its new
    // size. With a quota of 20 and nothing else stored, the key "ab" can take a value of 18 bytes
    // but not 19, whatever it held before.
    std::size_t used = key.size() + value.size();
    for (const auto& [k, v] : values)
      if (k != key) used += k.size() + v.size();
    // The refusal comes before the map is touched, so a failed write leaves the old value in
    // place. Filling the quota exactly is allowed.
    if (used > quota) return false;
    values[key] = value;
    return true;
  }
  bool remove(const std::string& key) override {
    values.erase(key);
    return true;
  }
  std::vector<std::string> keys() override {
    std::vector<std::string> out;
    for (const auto& [k, v] : values) out.push_back(k);
    return out;
  }
  std::string lastError() const override { return "QuotaExceededError"; }
};

// One device: its storage, its archive and a game session over them.
struct Device : testing::ArchiveBench {
  // Declared before the session so that it is destroyed after it, because the session works on
  // this storage for as long as it lives.
  SmallStore storage;
  std::unique_ptr<GameSession> session;

  // A second call acts as a reload: a fresh session over the same storage and archive, with load()
  // picking up what is stored there. The callbacks capture this, so a device must not be moved
  // while its session is in use.
  void start() {
    SessionOptions o;
    o.newRun = [this](std::int32_t seed) {
      rules::Run r = testing::fixtureRun(*catalog);
      r.seed = r.origin = seed;
      return r;
    };
    o.now = [this] { return now; };
    o.archive = archive.get();
    session = std::make_unique<GameSession>(catalog, storage, o);
    session->load();
  }

  // A player with some history: two finished runs, one in progress, changed settings.
  void play() {
    start();
    for (auto [at, origin, won] : {std::tuple{1000, 7, false}, std::tuple{2000, 8, true}}) {
      rules::Run r = finished(at, origin, won);
      // With the end time cleared, commitRun has to stamp it from now, as it does when a run
      // finishes in play.
      r.endedAt.reset();
      rules::Run going = r;
      going.phase = "spin";
      // The running copy becomes the current run first, so commitRun sees the same run go from
      // "spin" to its finished phase.
      session->game().setState(GameState::Patch{.run = std::make_shared<const rules::Run>(going), .active = true});
      session->commitRun(std::make_shared<const rules::Run>(r));
      // Lets the archive work through this run before the next one is committed.
      settle();
    }
    rules::Run current = finished(3000, 9);
    current.phase = "map";
    current.endedAt.reset();
    auto settings = std::make_shared<Settings>();
    settings->calm = true;
    settings->musicLevel = 0.75;
    session->game().setState(
        GameState::Patch{.run = std::make_shared<const rules::Run>(current), .active = true, .settings = settings});
  }

  std::string backUp() {
    // The answer starts out as a failure, so a callback that has not run by the end of settle()
    // raises an error here instead of passing as an empty backup.
    Backup out{"never answered", {}};
    backUpSave(storage, *archive, now, [&](Backup b) { out = std::move(b); });
    settle();
    if (!out.ok()) throw std::runtime_error(out.error);
    return out.text;
  }

  // Returns an empty string on success and the reason otherwise. The session is handed over too,
  // so that its own writes can be held back while the keys are replaced.
  std::string restore(const SaveFile& save) {
    std::string error = "never answered";
    restoreSave(save, storage, *archive, session.get(), [&](std::string e) { error = std::move(e); });
    settle();
    return error;
  }
};

TEST(SaveFile, AGameMadeSaveRestoresTheSameRecordsOnAnotherDevice) {
  Device home;
  home.play();
  std::string text = home.backUp();

  Device away;
  // Starting stores default records, so the restore has to replace existing keys and not just fill
  // an empty store.
  away.start();
  SaveCheck check = readSaveFile(text, *away.catalog);
  ASSERT_TRUE(check.ok()) << check.why;
  SaveOverview o = overview(*check.save, *away.catalog);
  // These are the two runs that play() commits as finished; the third, still at the map, is
  // carried in the run slot and not counted.
  EXPECT_EQ(o.runs, 2);
  EXPECT_EQ(o.downed, 8);
  // savedAt is the now given to backUpSave. Both devices have the same now, and the exact match of
  // the second backup at the end depends on it.
  EXPECT_EQ(o.savedAt, home.now);
  ASSERT_EQ(away.restore(*check.save), "");
  // The session wrote nothing after the restore began.
  away.session->game().setState(GameState::Patch{.active = false});
  // The raw text of every key is compared. The home run slot says active is true, so a write of
  // the false set just above would show up as a difference.
  EXPECT_EQ(away.storage.values, home.storage.values);

  // The reloaded game sees the same records, and the archive holds the same runs.
  away.start();
  const auto& a = *away.session->game().getState();
  // The home session was never reloaded, so its live state is compared with a state that has gone
  // through the file and back.
  const auto& h = *home.session->game().getState();
  EXPECT_EQ(*a.meta, *h.meta);
  EXPECT_EQ(*a.settings, *h.settings);
  EXPECT_EQ(runToJson(*a.run), runToJson(*h.run));
  EXPECT_EQ(a.active, h.active);
  EXPECT_EQ(away.dump().runs, home.dump().runs);
  EXPECT_EQ(away.list(), home.list());
  // And a second backup is the same file.
  EXPECT_EQ(away.backUp(), text);
}

TEST(SaveFile, TheFileNameCarriesTheDayInUtc) {
  EXPECT_EQ(saveFileName(0), "cinderwick-save-1970-01-01.json");
  // The last millisecond of a leap day, followed by the first of the next day: 1'709'251'200'000
  // divided by 86'400'000 is exactly 19'783 days after 1970-01-01.
  EXPECT_EQ(saveFileName(1'709'251'199'999), "cinderwick-save-2024-02-29.json");
  EXPECT_EQ(saveFileName(1'709'251'200'000), "cinderwick-save-2024-03-01.json");
}

// A valid save of the fixture's records, as JSON to break in each case.
Json validSave(const testing::ArchiveBench& bench) {
  // Both the summary and the data are made from this run, so they agree until a case changes one
  // of them.
  rules::Run run = bench.finished(1000, 7, true);
  Json slot{{"active", true}, {"run", runToJson(bench.finished(3000, 9))}};
  // The storage values and each run's data are JSON dumped to text inside the outer JSON. A case
  // that changes something within them has to parse that text and dump it again.
  return Json{{"game", "cinderwick-jamboree"},
              {"format", 1},
              {"savedAt", 1'760'000'000'000},
              {"storage",
               {{"gallowmere.meta", metaToJson(newMeta()).dump()},
                {"gallowmere.settings", settingsToJson(Settings{}).dump()},
                {"gallowmere.run", slot.dump()}}},
              {"runs", Json::array({Json{{"summary", summaryToJson(summarize(run))}, {"data", runToJson(run).dump()}}})}};
}

TEST(SaveFile, HostileOrBrokenFilesAreRefusedWithTheReason) {
  testing::ArchiveBench bench;
  const Json good = validSave(bench);
  // The unedited save must be accepted, or the refusals below could all come from a fault in the
  // baseline.
  ASSERT_TRUE(readSaveFile(good.dump(), *bench.catalog).ok()) << readSaveFile(good.dump(), *bench.catalog).why;

  // Works on a copy of the good save, so each case carries its own change and the order of the
  // cases does not matter.
  auto edit = [&](auto change) {
    Json j = good;
    change(j);
    return j.dump();
  };
  // Unpacks the first run's text, changes it and packs it again, leaving the summary beside it as
  // it was.
  auto editRun = [&](auto change) {
    return edit([&](Json& j) {
      Json run = Json::parse(j["runs"][0]["data"].get<std::string>());
      change(run);
      j["runs"][0]["data"] = run.dump();
    });
  };
  // The required fields are all present, which leaves the 5000 nested arrays as the thing to
  // refuse. They sit under an extra key, so the depth limit has to cover parts the game does not
  // use.
  std::string deep = "{\"game\":\"cinderwick-jamboree\",\"format\":1,\"savedAt\":1,\"storage\":{},\"runs\":[],\"x\":" +
                     std::string(5000, '[') + std::string(5000, ']') + "}";
  std::string text = good.dump();
  struct Case {
    std::string name, text, why;
  } cases[] = {
      {"empty", "", "not JSON"},
      {"broken", text.substr(0, text.size() / 2), "not JSON"},
      {"not an object", "[1,2,3]", "the file is not an object"},
      {"another game", edit([](Json& j) { j["game"] = "tumbleweed-derby"; }), "game is not"},
      {"newer format", edit([](Json& j) { j["format"] = 2; }), "format 2 is not one"},
      {"format as text", edit([](Json& j) { j["format"] = "1"; }), "format \"1\""},
      {"no runs", edit([](Json& j) { j.erase("runs"); }), "runs is missing"},
      {"savedAt negative", edit([](Json& j) { j["savedAt"] = -5; }), "savedAt is out of range"},
      {"unknown key", edit([](Json& j) { j["storage"]["bitcoin.wallet"] = "{}"; }), "unknown key \"bitcoin.wallet\""},
      {"key not text", edit([](Json& j) { j["storage"]["gallowmere.meta"] = Json{{"runs", 1}}; }), "gallowmere.meta is not a string"},
      {"meta not JSON", edit([](Json& j) { j["storage"]["gallowmere.meta"] = "{runs:"; }), "gallowmere.meta: is not JSON"},
      {"meta huge count", edit([](Json& j) { j["storage"]["gallowmere.meta"] = "{\"runs\":1e300}"; }), "runs is"},
      {"meta unknown id", edit([](Json& j) {
         Json meta = metaToJson(newMeta());
         // "lantern" is a known id, so the reason must pick out the second entry.
         meta["seen"] = {"lantern", "<script>"};
         j["storage"]["gallowmere.meta"] = meta.dump();
       }),
       "seen names an unknown id \"<script>\""},
      {"settings wrong type", edit([](Json& j) { j["storage"]["gallowmere.settings"] = "{\"calm\":\"yes\"}"; }), "calm is not true or false"},
      {"run slot broken run", edit([](Json& j) { j["storage"]["gallowmere.run"] = "{\"active\":true,\"run\":{\"seed\":1}}"; }), "gallowmere.run: "},
      {"run slot active text", edit([](Json& j) { j["storage"]["gallowmere.run"] = "{\"active\":\"yes\",\"run\":{}}"; }), "active is not true or false"},
      {"runs not a list", edit([](Json& j) { j["runs"] = Json::object(); }), "runs is not a list"},
      {"summary without id", edit([](Json& j) { j["runs"][0]["summary"].erase("id"); }), "id is missing"},
      {"summary lies about its run", edit([](Json& j) { j["runs"][0]["summary"]["id"] = "1-1"; }), "is not its run's"},
      {"summary strange outcome", edit([](Json& j) { j["runs"][0]["summary"]["outcome"] = "cheated"; }), "outcome"},
      {"data not text", edit([](Json& j) { j["runs"][0]["data"] = Json::object(); }), "data is not a string"},
      {"run with unknown charm", editRun([](Json& r) { r["charms"] = {"gold-plated-gun"}; }), "unknown"},
      {"run with huge coins", editRun([](Json& r) { r["coins"] = 1e18; }), "coins"},
      {"run with a long string", editRun([](Json& r) { r["gunslinger"] = std::string(100000, 'a'); }), "longer than"},
      {"run nested deep", editRun([](Json& r) { r["fight"]["log"] = Json::parse(std::string(60, '[') + std::string(60, ']')); }), "nested deeper"},
      {"the same run twice", edit([](Json& j) { j["runs"].push_back(j["runs"][0]); }), "a second run"},
      {"nested deep", deep, "nested deeper"},
  };
  for (const auto& c : cases) {
    SaveCheck check = readSaveFile(c.text, *bench.catalog);
    EXPECT_FALSE(check.ok()) << c.name;
    // The detailed reason is matched by a fragment and tells the cases apart, while problem is the
    // same sentence for each of them.
    EXPECT_NE(check.why.find(c.why), std::string::npos) << c.name << ": " << check.why;
    EXPECT_EQ(check.problem, "That file isn't a Cinderwick Jamboree save.") << c.name;
  }

  // An oversized file is refused before it is read.
  SaveLimits small;
  // One byte below the size of a file that passed above, so size is the only ground for refusal.
  small.fileBytes = text.size() - 1;
  EXPECT_NE(readSaveFile(text, *bench.catalog, small).why.find("larger than"), std::string::npos);
}

TEST(SaveFile, ARestoreThatCannotFinishLeavesTheOldSave) {
  Device home;
  home.play();
  SaveCheck check = readSaveFile(home.backUp(), *home.catalog);
  ASSERT_TRUE(check.ok());

  // Storage too small for the new keys.
  Device full;
  full.start();
  // Gives the archive a run of its own, so that losing or replacing it would be noticed.
  full.keep(full.finished(5000, 5));
  auto keysBefore = full.storage.values;
  auto archiveBefore = full.dump().runs;
  std::size_t used = 0;
  for (const auto& [k, v] : keysBefore) used += k.size() + v.size();
  full.storage.quota = used + 10;  // the old keys fit; the richer save does not
  EXPECT_NE(full.restore(*check.save).find("could not write"), std::string::npos);
  EXPECT_EQ(full.storage.values, keysBefore);
  EXPECT_EQ(full.dump().runs, archiveBefore);
  // The game writes again after the failed restore.
  full.session->game().setState(GameState::Patch{.active = true});
  // Going from false to true makes the stored flag one byte shorter, so the tight quota does not
  // block this write.
  EXPECT_NE(full.storage.values, keysBefore);

  // The archive refuses the new runs after the keys were written.
  Device refusing;
  refusing.start();
  refusing.keep(refusing.finished(5000, 5));
  keysBefore = refusing.storage.values;
  archiveBefore = refusing.dump().runs;
  // This device has no quota, so the keys are written and the failure comes at the archive step.
  // The restore then has to put the old keys back.
  refusing.platform.databases_.operationFailure = "QuotaExceededError: full";
  EXPECT_NE(refusing.restore(*check.save).find("could not replace the archive"), std::string::npos);
  // Lifted before the comparison so that dump() can read the archive again.
  refusing.platform.databases_.operationFailure.clear();
  EXPECT_EQ(refusing.storage.values, keysBefore);
  EXPECT_EQ(refusing.dump().runs, archiveBefore);
}

}  // namespace
}  // namespace jamboree::rules
