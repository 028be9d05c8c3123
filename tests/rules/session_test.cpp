/*
 * Checks how a game session loads, stores and updates the player's records. open() builds a
 * session over a fake clock, a recording archive and a key-value store, then calls load(), which
 * also writes the records back. From there, changes to the game state are stored when an object is
 * replaced, and commitRun() updates the meta record, stamps times and hands finished runs to the
 * archive. Tests move the clock by hand and read both the live state and the raw stored text.
 */
#include "rules/store/game_session.hpp"

#include "platform/headless/headless.hpp"

#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "rules/run/meta.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::fixtureRun;

// The headless store, counting the writes that reach it.
class CountingStore final : public platform::KeyValueStore {
 public:
  platform::headless::MemoryStore memory;
  int writes = 0;
  std::optional<std::string> get(const std::string& key) override { return memory.get(key); }
  bool set(const std::string& key, const std::string& value) override {
    // Counted before the store answers, so a write that fails counts too.
    ++writes;
    return memory.set(key, value);
  }
  bool remove(const std::string& key) override { return memory.remove(key); }
  std::vector<std::string> keys() override { return memory.keys(); }
  std::string lastError() const override { return memory.lastError(); }
  const std::map<std::string, std::string>& items() const { return memory.values; }
};

struct FakeClock {
  std::int64_t ms = 1'700'000'000'000;
};

// Remembers the runs it is given but holds back the answer to keepRun until a test calls pending,
// which makes the moment of completion controllable. The other calls answer at once.
class RecordingArchive : public RunArchive {
 public:
  std::vector<rules::Run> kept;
  std::function<void()> pending;
  void keepRun(const rules::Run& run, bool, std::function<void()> done) override {
    kept.push_back(run);
    // Only the latest answer is held; a second keepRun replaces the one before it.
    pending = std::move(done);
  }
  void listRuns(std::function<void(std::vector<Json>)> done) override {
    // A single entry whatever was kept, with the number of kept runs as its id.
    done({Json{{"id", static_cast<int>(kept.size())}}});
  }
  void loadRun(const std::string&, std::function<void(std::optional<rules::Run>)> done) override { done({}); }
  void dumpArchive(std::function<void(ArchiveDump)> done) override { done({}); }
  void replaceArchive(std::vector<ArchivedRun>, std::function<void(std::string)> done) override { done(""); }
};

class Session : public ::testing::Test {
 protected:
  std::shared_ptr<Catalog> catalog = fixtureCatalog();
  CountingStore storage;
  FakeClock clock;
  RecordingArchive archive;

  // Takes the store as a parameter so that a failing one can be used. The options point into the
  // fixture, whose members outlive the sessions held by the test bodies.
  std::unique_ptr<GameSession> open(platform::KeyValueStore& store) {
    SessionOptions options;
    options.newRun = [this](std::int32_t seed) {
      rules::Run r = fixtureRun(*catalog);
      r.seed = seed;
      r.origin = seed;
      return r;
    };
    options.now = [this] { return clock.ms; };
    options.archive = &archive;
    auto session = std::make_unique<GameSession>(catalog, store, options);
    session->load();
    return session;
  }
  std::unique_ptr<GameSession> open() { return open(storage); }
  // Throws when the key was never stored, which fails the test instead of passing an empty value
  // on.
  Json storedJson(const char* key) { return Json::parse(storage.items().at(key)); }
};

TEST_F(Session, AFirstStartStoresAllThreeKeys) {
  auto s = open();
  const auto& state = *s->game().getState();
  EXPECT_FALSE(state.active);
  EXPECT_FALSE(state.meta->tutored);
  EXPECT_EQ(*state.settings, Settings{});
  EXPECT_EQ(storage.items().size(), 3u);
  EXPECT_EQ(storedJson(kRunKey)["active"], false);
  // The first run is made by newRun with seed 1, and it is stored even though it is not active.
  EXPECT_EQ(storedJson(kRunKey)["run"]["seed"], 1);
  EXPECT_EQ(storedJson(kMetaKey)["noticed"], Json::array());
  EXPECT_EQ(storedJson(kSettingsKey)["musicLevel"], 0.2);
}

TEST_F(Session, StoredValuesLoadAsOlderClientsMeantThem) {
  // There is no tutored or noticed field here. Loading sets tutored to true but leaves noticed
  // absent, unlike a new record, which starts with an empty list.
  storage.set(kMetaKey, R"({"runs":3,"wins":1,"furthest":4,"bestHit":90,"downed":["sloth"],"seen":[],"won":[],"heat":2})");
  // The old muted flag outranks the two switches beside it: both load as false, and muted itself
  // is gone when the settings are written back.
  storage.set(kSettingsKey, R"({"music":true,"sounds":true,"muted":true,"speed":"fast"})");
  rules::Run run = fixtureRun(*catalog);
  // The number 1 is not accepted as true, so the run is loaded but not continued.
  storage.set(kRunKey, Json{{"active", 1}, {"run", runToJson(run)}}.dump());
  auto s = open();
  const auto& state = *s->game().getState();
  EXPECT_TRUE(state.meta->tutored);  // written before the tutorial existed
  EXPECT_FALSE(state.meta->noticed);
  EXPECT_FALSE(state.settings->music);
  EXPECT_FALSE(state.settings->sounds);
  EXPECT_EQ(state.settings->speed, "fast");
  EXPECT_EQ(state.run->seed, run.seed);
  EXPECT_FALSE(state.active);  // only the boolean true continues
  EXPECT_FALSE(storedJson(kSettingsKey).contains("muted"));
  EXPECT_EQ(storedJson(kMetaKey)["tutored"], true);
}

TEST_F(Session, BrokenStoredValuesFallBackToDefaults) {
  // Each key is broken in its own way: a count out of range, text that is not JSON, and a run with
  // an empty grid. Each falls back separately.
  storage.set(kMetaKey, R"({"runs":-1})");
  storage.set(kSettingsKey, "not json");
  Json badRun = runToJson(fixtureRun(*catalog));
  badRun["grid"] = Json::array();
  storage.set(kRunKey, Json{{"active", true}, {"run", badRun}}.dump());
  auto s = open();
  const auto& state = *s->game().getState();
  EXPECT_EQ(state.meta->runs, 0);
  EXPECT_FALSE(state.meta->tutored);
  EXPECT_EQ(*state.settings, Settings{});
  // The stored flag was true, but it is dropped along with the run it belonged to.
  EXPECT_FALSE(state.active);
  EXPECT_EQ(state.run->seed, 1);
}

TEST_F(Session, WritesOnlyWhatChangedByIdentity) {
  auto s = open();
  // Loading has already written the keys, so later writes are counted from here.
  int writes = storage.writes;
  s->ui().setState(UiState::Patch{.screen = "run"});
  // A change is noticed by comparing pointers, so the settings are copied and replaced, never
  // edited in place.
  auto settings = std::make_shared<Settings>(*s->game().getState()->settings);
  settings->calm = true;
  s->game().setState(GameState::Patch{.settings = SettingsPtr(settings)});
  EXPECT_EQ(storage.writes, writes + 1);
  EXPECT_EQ(storedJson(kSettingsKey)["calm"], true);
  // The flag shares a key with the run, so changing it alone costs one write of that key.
  s->game().setState(GameState::Patch{.active = true});
  EXPECT_EQ(storage.writes, writes + 2);
  EXPECT_EQ(storedJson(kRunKey)["active"], true);
  // While an archived run is on show, it replaces the current run in the state but must not
  // overwrite the stored one.
  s->setViewingArchive(true);
  auto viewed = std::make_shared<rules::Run>(*s->game().getState()->run);
  viewed->seed = 77;
  s->game().setState(GameState::Patch{.run = RunPtr(viewed)});
  EXPECT_NE(storedJson(kRunKey)["run"]["seed"], 77);
  s->setViewingArchive(false);
  // From here on the session stores nothing, so the false set next never reaches storage.
  s->beginRestore();
  s->game().setState(GameState::Patch{.active = false});
  EXPECT_EQ(storedJson(kRunKey)["active"], true);
}

TEST_F(Session, FailingStorageIsSurvived) {
  platform::headless::MemoryStore failing;
  failing.failing = true;
  auto s = open(failing);
  // load() tried to write its defaults and failed, yet the session is usable and goes on in
  // memory.
  EXPECT_FALSE(failing.lastError().empty());
  s->game().setState(GameState::Patch{.active = true});
  EXPECT_TRUE(s->game().getState()->active);
}

TEST_F(Session, NewIdsAreNotedAndOutlawsDowned) {
  auto s = open();
  auto run = std::make_shared<rules::Run>(*s->game().getState()->run);
  run->charms = {"lantern"};
  // The part from the colon on is cut off before the id is noted, so "diamond:1" is remembered as
  // "diamond".
  run->offer = {"homestead", "diamond:1"};
  // A count, not a list: 2 stands for the first two outlaws in order.
  run->beaten = 2;
  s->commitRun(run);
  const Meta& meta = *s->game().getState()->meta;
  // Charms come before offers. The checks fix the first two places and the last, leaving room for
  // other ids from the run in between.
  EXPECT_EQ(meta.seen.front(), "lantern");
  EXPECT_EQ(meta.seen[1], "homestead");
  EXPECT_EQ(meta.seen.back(), "diamond");
  EXPECT_EQ(meta.downed, (std::vector<std::string>{"sloth", "gluttony"}));
  // Nothing new: the meta record stays the same object.
  auto metaBefore = s->game().getState()->meta;
  s->commitRun(std::make_shared<rules::Run>(*run));
  EXPECT_EQ(s->game().getState()->meta, metaBefore);
}

TEST_F(Session, CommittingTheEndOfARunKeepsItsRecords) {
  auto s = open();
  auto start = std::make_shared<rules::Run>(*s->game().getState()->run);
  start->practice = false;
  EXPECT_TRUE(s->commitRun(start));
  // Passing the very object already in the state returns false; a copy counts as a change.
  EXPECT_FALSE(s->commitRun(s->game().getState()->run));  // unchanged

  auto lost = std::make_shared<rules::Run>(*start);
  lost->phase = "lost";
  lost->abandoned = true;
  lost->beaten = 3;
  lost->bestHit = 55;
  EXPECT_TRUE(s->commitRun(lost));
  const auto& state = *s->game().getState();
  EXPECT_EQ(state.meta->runs, 1);
  EXPECT_EQ(state.meta->wins, 0);
  EXPECT_EQ(state.meta->furthest, 3);
  EXPECT_EQ(state.meta->bestHit, 55);
  EXPECT_TRUE(state.meta->won.empty());
  EXPECT_EQ(state.run->endedAt, clock.ms);
  ASSERT_EQ(archive.kept.size(), 1u);
  // The list of records is refreshed only once the archive reports that the run is kept, so the
  // answer is released by hand here.
  archive.pending();
  EXPECT_EQ(s->ui().getState()->runRecords.size(), 1u);
}

TEST_F(Session, WinningAtTheTopHeatStaysAtTheTop) {
  auto s = open();
  auto won = std::make_shared<rules::Run>(*s->game().getState()->run);
  won->phase = "won";
  // Already at the highest level, so the win must not raise the stored heat beyond it.
  won->heat = catalog->heatLevels;
  won->charms = {"lantern"};
  won->trophy = "rosary";
  s->commitRun(won);
  const auto& state = *s->game().getState();
  EXPECT_EQ(state.meta->heat, catalog->heatLevels);
  EXPECT_EQ(state.meta->wins, 1);
  // The trophy is added after the charms.
  EXPECT_EQ(*state.run->starred, (std::vector<std::string>{"lantern", "rosary"}));
  EXPECT_EQ(state.meta->won[0], "cowboy");
}

TEST_F(Session, LeavingPracticeStartsTheClockAndTutors) {
  auto s = open();
  auto practice = std::make_shared<rules::Run>(*s->game().getState()->run);
  practice->practice = true;
  s->commitRun(practice);
  // Moves the clock so that a start time taken now differs from one taken when practice began.
  clock.ms += 5000;
  auto real = std::make_shared<rules::Run>(*practice);
  real->practice = false;
  s->commitRun(real);
  EXPECT_EQ(s->game().getState()->run->startedAt, clock.ms);
  EXPECT_TRUE(s->game().getState()->meta->tutored);
  // Leaving practice is not the end of a run, so the count of runs stays at 0.
  EXPECT_EQ(s->game().getState()->meta->runs, 0);
}

TEST_F(Session, PlayTimeCountsOnlyWatchedPlay) {
  auto s = open();
  auto run = std::make_shared<rules::Run>(*s->game().getState()->run);
  s->commitRun(run);
  s->tickPlayTimer(true);
  // On the title nothing counts.
  clock.ms += 60000;
  s->tickPlayTimer();
  s->ui().setState(UiState::Patch{.screen = "run"});
  // Ten untouched minutes count two.
  clock.ms += 600000;
  s->flushPlayTime();
  EXPECT_EQ(s->game().getState()->run->playedMs, 120000);
  // Hidden time never counts.
  s->pausePlayTimer(true);
  clock.ms += 90000;
  // The 90'000 ms between the two pause calls are skipped. Only the following second is added,
  // giving 121'000.
  s->pausePlayTimer(false);
  clock.ms += 1000;
  s->flushPlayTime();
  EXPECT_EQ(s->game().getState()->run->playedMs, 121000);
  // A practice run gains nothing.
  auto practice = std::make_shared<rules::Run>(*s->game().getState()->run);
  practice->practice = true;
  s->commitRun(practice);
  clock.ms += 30000;
  s->flushPlayTime();
  EXPECT_EQ(s->game().getState()->run->playedMs, 121000);
  auto done = s->finishedCopy();
  // The end time comes from the clock at the moment of the call, though the run in the state has
  // not finished.
  EXPECT_EQ(done->endedAt, clock.ms);
}

TEST(MetaRecord, NoticedReadsAsEverythingMetWhenAbsent) {
  auto catalog = fixtureCatalog();
  Meta m;
  m.seen = {"lantern", "dust"};
  m.downed = {"sloth"};
  auto meta = std::make_shared<const Meta>(m);
  // With no noticed list, everything in seen and downed counts as noticed. "dust" is in seen, so
  // the same object comes back.
  EXPECT_EQ(noticeEntry(meta, "dust"), meta);
  auto next = noticeEntry(meta, "greed");
  // The first new id turns the implied list into a stored one: the seen ids, then the downed ones,
  // then "greed".
  EXPECT_EQ(*next->noticed, (std::vector<std::string>{"lantern", "dust", "sloth", "greed"}));
  EXPECT_EQ(lockedTrophies(m, *catalog), (std::vector<std::string>{"rosary"}));
}

}  // namespace
}  // namespace jamboree::rules
