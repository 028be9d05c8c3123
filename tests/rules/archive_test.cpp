/*
 * Keeps finished runs in an archive over the headless object database, then reads them back
 * through the archive and as raw stored bytes. A kept run becomes two records under one id, the
 * run itself and a short summary, and the tests check that the two stay in step. The rest makes
 * the database fail, fill up, close or refuse to open, and checks what the archive falls back to.
 * The bench's helpers let all answers arrive before they return, so each test reads as plain
 * steps.
 */
#include "rules/store/object_archive.hpp"

#include <gtest/gtest.h>

#include "archive_fixture.hpp"
#include "rules/records/score.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {
namespace {

using platform::Bytes;

// A fresh platform, clock and archive for each test, with the bench's helpers as plain members.
class Archive : public ::testing::Test, public testing::ArchiveBench {};

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(Archive, AKeptRunIsListedAndOpensAgainAsItWas) {
  rules::Run lost = finished(1000, 7, false, 3);
  rules::Run won = finished(2000, 8, true);
  keep(lost);
  keep(won);

  auto summaries = list();
  ASSERT_EQ(summaries.size(), 2u);
  // Newest first.
  EXPECT_EQ(summaries[0]["id"], "2000-8");
  EXPECT_EQ(summaries[0]["outcome"], "won");
  EXPECT_EQ(summaries[0]["score"], 150 * 70);
  EXPECT_EQ(summaries[0]["badges"], 3);
  // The kit is the run's charms followed by its trophy.
  EXPECT_EQ(summaries[0]["kit"], (Json{"lantern", "twelve-gauge"}));
  // The id is the start time and the origin joined by a dash, and it is also the key in both
  // stores.
  EXPECT_EQ(summaries[1]["id"], "1000-7");
  EXPECT_EQ(summaries[1]["outcome"], "lost");
  EXPECT_TRUE(summaries[1]["score"].is_null());
  EXPECT_EQ(summaries[1]["badges"], 0);
  EXPECT_EQ(summaries[1]["playedMs"], 600000);  // no play time: the span from start to end

  // Stored compressed, beside its summary.
  const Bytes& packed = store(kRunsStore).at("1000-7");
  ASSERT_GE(packed.size(), 2u);
  // Gzip data opens with the bytes 1f 8b, which shows the run was packed without having to unpack
  // it.
  EXPECT_EQ(packed[0], 0x1f);
  EXPECT_EQ(packed[1], 0x8b);
  EXPECT_EQ(store(kSummariesStore).size(), 2u);

  auto back = load("1000-7");
  ASSERT_TRUE(back);
  // Compared as JSON, so every field that gets saved is covered.
  EXPECT_EQ(runToJson(*back), runToJson(lost));
  EXPECT_FALSE(load("404-4"));
  EXPECT_FALSE(archive->inMemory());
}

TEST_F(Archive, AnEndedRunIsKeptAsGivenUpWithoutScoreOrPendingRounds) {
  rules::Run run = finished(1000, 7, true);
  // Puts the run back in the middle of a bonus, with an open round and no end time, as when a
  // player gives up there. The archive has to supply what is lacking: the end time comes from its
  // clock, 5555, and the phase becomes "lost".
  run.phase = "stampede";
  run.stampedeRound.emplace().banked = true;
  run.endedAt.reset();
  now = 5555;
  keep(run, true);
  auto summaries = list();
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0]["outcome"], "abandoned");
  EXPECT_TRUE(summaries[0]["score"].is_null());
  EXPECT_EQ(summaries[0]["endedAt"], 5555);
  auto back = load("1000-7");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->phase, "lost");
  EXPECT_EQ(back->abandoned, true);
  EXPECT_FALSE(back->stampedeRound);
}

TEST_F(Archive, PracticeRunsAreNeverKept) {
  rules::Run practice = finished(1000, 7);
  practice.practice = true;
  // The helper throws unless the callback comes, so this also shows that skipping a practice run
  // still reports completion.
  keep(practice);
  EXPECT_TRUE(list().empty());
  EXPECT_TRUE(store(kRunsStore).empty());
}

TEST_F(Archive, OlderSummariesGetTheirKitFromTheirRunOnListing) {
  keep(finished(1000, 7));
  // Turns the stored summary into an older one by taking out the two fields and writing it back
  // behind the archive's run record, which stays whole.
  Json old = Json::parse(std::string(store(kSummariesStore).at("1000-7").begin(), store(kSummariesStore).at("1000-7").end()));
  old.erase("kit");
  old.erase("bestHit");
  store(kSummariesStore)["1000-7"] = bytes(old.dump());
  // A summary whose run is unreadable still lists, without a kit.
  keep(finished(3000, 9));
  Json broken = Json::parse(std::string(store(kSummariesStore).at("3000-9").begin(), store(kSummariesStore).at("3000-9").end()));
  broken.erase("kit");
  store(kSummariesStore)["3000-9"] = bytes(broken.dump());
  // Valid JSON that is not a run, so the failure comes from reading it as a run and not from
  // parsing the text.
  store(kRunsStore)["3000-9"] = bytes("{\"seed\": \"not a run\"}");

  auto summaries = list();
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[1]["kit"], (Json{"lantern", "twelve-gauge"}));
  // 42 is the fixture's 40 plus its default of 2 beaten outlaws, so it can only have come from the
  // stored run.
  EXPECT_EQ(summaries[1]["bestHit"], 42);
  EXPECT_FALSE(summaries[0].contains("kit"));
  // The repair was written back.
  Json stored = Json::parse(std::string(store(kSummariesStore).at("1000-7").begin(), store(kSummariesStore).at("1000-7").end()));
  EXPECT_EQ(stored["kit"], (Json{"lantern", "twelve-gauge"}));
  EXPECT_FALSE(load("3000-9"));
}

TEST_F(Archive, WithoutTheDatabaseRunsLiveInMemoryAndStillBackUp) {
  for (const char* reason : {platform::kDbAbsent, platform::kDbBlocked, "UnknownError: disk"}) {
    platform.databases_.openFailure = reason;
    // A new archive for each reason starts with an empty memory, which is why the list holds 2
    // runs in every round and not 4 or 6.
    archive = make();
    keep(finished(1000, 7));
    keep(finished(2000, 8, false, 5));
    EXPECT_TRUE(archive->inMemory()) << reason;
    EXPECT_EQ(list().size(), 2u);
    EXPECT_TRUE(load("2000-8"));
    auto d = dump();
    ASSERT_TRUE(d.ok());
    ASSERT_EQ(d.runs.size(), 2u);
    // The dump gives the oldest run first, while the list gives the newest first.
    EXPECT_EQ(d.runs[0].summary["id"], "1000-7");
    // A dump carries the run as plain JSON text, not in its packed form.
    EXPECT_EQ(Json::parse(d.runs[0].data), runToJson(finished(1000, 7)));
  }
  EXPECT_NE(std::find(platform.warnings.begin(), platform.warnings.end(), "archive: keeping runs in memory (blocked)"),
            platform.warnings.end());
  EXPECT_TRUE(platform.databases_.databases.empty());
}

TEST_F(Archive, AFailedKeepIsLoggedAndTheGameGoesOn) {
  list();  // open first
  platform.databases_.operationFailure = "QuotaExceededError: full";
  // Returns normally although the write fails, since the completion callback comes either way; the
  // failure shows only in the warnings.
  keep(finished(1000, 7));
  ASSERT_FALSE(platform.warnings.empty());
  EXPECT_EQ(platform.warnings.back(), "archive: could not keep the run: QuotaExceededError: full");
  platform.databases_.operationFailure.clear();
  EXPECT_TRUE(list().empty());
}

TEST_F(Archive, WithoutGzipRunsAreStoredAsText) {
  platform.gzip_.enabled = false;
  keep(finished(1000, 7));
  const Bytes& stored = store(kRunsStore).at("1000-7");
  EXPECT_EQ(stored.front(), '{');
  platform.gzip_.enabled = true;
  // Opens with gzip switched back on, so reading depends on what the record holds and not on the
  // current setting. Archives with both kinds of record stay readable.
  EXPECT_TRUE(load("1000-7"));
}

TEST_F(Archive, ReplacingIsAllOrNothing) {
  keep(finished(1000, 7));
  keep(finished(2000, 8));
  auto before = dump();
  ASSERT_EQ(before.runs.size(), 2u);

  // A store too full for the new archive keeps the old one whole.
  std::vector<ArchivedRun> big;
  for (int i = 0; i < 40; ++i) {
    rules::Run r = finished(10000 + i, i);
    big.push_back({summaryToJson(summarize(r)), runToJson(r).dump()});
  }
  // Leaves 2000 bytes of room, far too little for forty runs, so the replacement fails after it
  // has asked for the old records to go.
  platform.databases_.quotaBytes = platform.databases_.storedBytes() + 2000;
  std::string error = "never answered";
  archive->replaceArchive(big, [&](std::string e) { error = e; });
  settle();
  EXPECT_NE(error, "");
  EXPECT_EQ(dump().runs, before.runs);

  platform.databases_.quotaBytes = std::numeric_limits<std::size_t>::max();
  // An empty error string means success. The new archive is one of the old runs, so the other one
  // has to disappear from both stores.
  archive->replaceArchive({before.runs[1]}, [&](std::string e) { error = e; });
  settle();
  EXPECT_EQ(error, "");
  auto after = dump();
  ASSERT_EQ(after.runs.size(), 1u);
  EXPECT_EQ(after.runs[0], before.runs[1]);
  EXPECT_EQ(store(kRunsStore).size(), 1u);
}

TEST_F(Archive, AConnectionClosedByTheBrowserIsOpenedAgain) {
  keep(finished(1000, 7));
  platform.databases_.closeConnections(kArchiveName, "close");
  // Lets the news of the close arrive before the next keep, which then has to open a connection by
  // itself.
  settle();
  keep(finished(2000, 8));
  // Both runs are listed, so the second went to the same database as the first and not to memory.
  EXPECT_EQ(list().size(), 2u);
  EXPECT_FALSE(archive->inMemory());
}

}  // namespace
}  // namespace jamboree::rules
