// The Wanted Wall and Past Runs: their actions over the stores and the
// archive, the Past Runs list and the wall's sections.
#include "rules/flow/records_actions.hpp"

#include <gtest/gtest.h>

#include "archive_fixture.hpp"
#include "rules/flow/game_flow.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/records/past_runs.hpp"
#include "rules/records/wall_sections.hpp"
#include "rules/run/meta.hpp"

namespace jamboree::rules {
namespace {

// Drives the real session and flow over an in-memory store, with the bench supplying the catalog,
// clock and archive to both. The flow refers to the session, so it is declared last and destroyed
// first.
class Records : public ::testing::Test {
 protected:
  testing::ArchiveBench bench;
  platform::headless::MemoryStore storage;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<GameFlow> flow;

  void SetUp() override {
    SessionOptions options;
    // The callbacks capture the fixture and read the bench when called, so a later change to the
    // bench's clock is seen by both session and flow.
    options.newRun = [this](std::int32_t seed) { return newRun(seed, 0, *bench.catalog); };
    options.now = [this] { return bench.now; };
    options.archive = bench.archive.get();
    session = std::make_unique<GameSession>(bench.catalog, storage, options);
    session->load();
    FlowOptions flowOptions;
    flowOptions.now = [this] { return bench.now; };
    flowOptions.archive = bench.archive.get();
    flow = std::make_unique<GameFlow>(*session, bench.catalog, flowOptions);
  }

  const UiState& ui() const { return *session->ui().getState(); }
  const Meta& meta() const { return *session->game().getState()->meta; }
  RecordsActions& records() { return flow->records(); }
};

TEST_F(Records, TheWallNoticesWhatWasOpenedWhenItClosesAndReturnsWhereItCameFrom) {
  // The state holds shared runs and records, so the test edits a copy and swaps it in. Clearing
  // the noticed list gives the later checks a known start.
  auto m = std::make_shared<Meta>(meta());
  m->seen = {"lantern", "six-shooter"};
  m->noticed = std::vector<std::string>{};
  session->game().setState(GameState::Patch{.meta = MetaPtr(m)});
  session->ui().setState(UiState::Patch{.panel = "preferences"});
  // True makes the wall return to the panel that was open, here the preferences; the false used
  // further down makes it close to none.
  records().openWall(true);
  ASSERT_EQ(ui().panel, "wall");
  records().openWallEntry("lantern", true);
  EXPECT_EQ(ui().pick, "wall:lantern");
  records().openWallEntry("lantern", true);  // a second tap closes the card
  EXPECT_EQ(ui().pick, std::nullopt);
  records().openWallEntry("sloth", false);  // not known: never noticed
  // Opening the card twice lists lantern once, and the unknown sloth isn't listed at all.
  EXPECT_EQ(ui().wallRead, (std::vector<std::string>{"lantern"}));
  records().setWallFilter("new");
  EXPECT_EQ(ui().wallFilter, "new");
  // Choosing the filter that is already set clears it.
  records().setWallFilter("new");
  EXPECT_EQ(ui().wallFilter, std::nullopt);
  EXPECT_FALSE(noticedList(meta()).size());  // nothing noticed while the wall is open
  // Leaving the wall is what moves the ids read during the visit into the saved noticed list.
  flow->goBack();
  EXPECT_EQ(ui().panel, "preferences");
  EXPECT_EQ(noticedList(meta()), (std::vector<std::string>{"lantern"}));
  records().openWall(false);
  // A new visit starts with an empty list of read entries.
  EXPECT_TRUE(ui().wallRead.empty());
  flow->closePanel();
  EXPECT_EQ(ui().panel, "none");
}

TEST_F(Records, PastRunsListsTheArchiveThirtyAtATime) {
  // Every third run is a win, i = 0, 3 up to 42, which makes 15 wins and 30 others.
  for (int i = 0; i < 45; ++i) bench.keep(bench.finished(1000 + i, i + 1, i % 3 == 0));
  records().openPastRuns();
  EXPECT_EQ(ui().panel, "runs");
  // An unset list means the answer is still on its way, which differs from an archive that is
  // empty. Settling the bench delivers the answer.
  EXPECT_EQ(ui().pastRuns, std::nullopt);  // loading
  bench.settle();
  ASSERT_TRUE(ui().pastRuns);
  EXPECT_EQ(ui().pastRuns->size(), 45u);
  PastRunsView view = pastRunsView(*ui().pastRuns, ui().pastFilter, ui().pastSort, ui().pastShown);
  EXPECT_EQ(view.rows.size(), 30u);
  EXPECT_TRUE(view.more);
  records().showMorePastRuns();
  view = pastRunsView(*ui().pastRuns, ui().pastFilter, ui().pastSort, ui().pastShown);
  EXPECT_EQ(view.rows.size(), 45u);
  EXPECT_FALSE(view.more);
  records().showMorePastRuns();
  // The first call raised the limit from 30 to 60. With all 45 rows showing, the second call
  // leaves it there.
  EXPECT_EQ(ui().pastShown, 60);  // no more once every row shows
  records().setPastFilter("won");
  // Changing the filter goes back to the first page.
  EXPECT_EQ(ui().pastShown, 30);
  view = pastRunsView(*ui().pastRuns, ui().pastFilter, ui().pastSort, ui().pastShown);
  EXPECT_EQ(view.rows.size(), 15u);
  // The counts cover the whole archive whatever the filter, so they add up to 45 while 15 rows
  // show.
  EXPECT_EQ(view.won + view.lost + view.abandoned, 45);
  records().closePastRuns();
  EXPECT_EQ(ui().panel, "wall");
}

TEST_F(Records, AClosedPastRunsIgnoresTheLateAnswer) {
  bench.keep(bench.finished(1000, 1));
  records().openPastRuns();
  // Closing before the bench settles makes the answer arrive with the panel gone; storing it then
  // would leave a list behind.
  records().closePastRuns();
  bench.settle();
  EXPECT_EQ(ui().pastRuns, std::nullopt);
}

TEST_F(Records, ViewingAnArchivedRunSetsTheRunInProgressAsideUntouched) {
  flow->startRun(77, false, true);
  flow->saveAndQuit();
  RunPtr inProgress = session->game().getState()->run;
  // Copied by value, so a later write to the slot would show up as a difference.
  std::string slot = *storage.get(kRunKey);
  // The finished run has origin 5, which tells it apart from the run in progress, started with
  // seed 77.
  rules::Run old = bench.finished(1000, 5, true);
  bench.keep(old);
  records().openPastRuns();
  bench.settle();
  records().viewArchivedRun(archiveId(old));
  // The first settle delivered the list; this one delivers the run itself.
  bench.settle();
  EXPECT_EQ(ui().screen, "run");
  EXPECT_EQ(ui().past, archiveId(old));
  EXPECT_EQ(ui().endShow, "done");
  EXPECT_EQ(session->game().getState()->run->origin, 5);
  EXPECT_EQ(*storage.get(kRunKey), slot);  // the run slot is not written
  flow->viewMap();
  EXPECT_TRUE(ui().review);
  flow->goBack();  // leaves the map
  flow->goBack();  // back to Past Runs
  EXPECT_EQ(ui().screen, "title");
  EXPECT_EQ(ui().panel, "runs");
  // Pointer equality shows that the same run object was put back, not one rebuilt from storage.
  EXPECT_EQ(session->game().getState()->run, inProgress);
  EXPECT_TRUE(flow->runInProgress());
  flow->continueRun();
  EXPECT_EQ(session->game().getState()->run->phase, "church");
}

TEST_F(Records, ARunThatCannotBeLoadedIsNotOpened) {
  records().openPastRuns();
  bench.settle();
  // The id matches no run in the archive, so the request is answered without a run and the panel
  // must stay where it was.
  records().viewArchivedRun("404-404");
  bench.settle();
  EXPECT_EQ(ui().panel, "runs");
  EXPECT_EQ(ui().past, std::nullopt);
}

TEST(PastRunsView, SortsByScoreWithUnscoredRunsLastAndMarksTheBest) {
  auto summary = [](std::int64_t endedAt, std::optional<int> score, std::string outcome) {
    RunSummary s;
    s.id = std::to_string(endedAt) + "-1";
    s.endedAt = endedAt;
    s.outcome = std::move(outcome);
    s.score = score;
    return summaryToJson(s);
  };
  // Listed oldest first, so the default order has to come from sorting by end time and not from
  // the input.
  std::vector<Json> list{summary(1, std::nullopt, "lost"), summary(2, 900, "won"), summary(3, std::nullopt, "abandoned"),
                         summary(4, 900, "won"), summary(5, 300, "won")};
  PastRunsView newest = pastRunsView(list, std::nullopt, std::nullopt, 30);
  std::vector<std::int64_t> order;
  for (const auto& r : newest.rows) order.push_back(r.endedAt);
  EXPECT_EQ(order, (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
  PastRunsView byScore = pastRunsView(list, std::nullopt, "score", 30);
  order.clear();
  for (const auto& r : byScore.rows) order.push_back(r.endedAt);
  // Runs 4 and 2 tie on 900 and the newer goes first, then run 5 with 300. The unscored runs 3 and
  // 1 follow, also newest first.
  EXPECT_EQ(order, (std::vector<std::int64_t>{4, 2, 5, 3, 1}));
  // Both runs that share the top score are marked.
  EXPECT_TRUE(byScore.best(byScore.rows[0]));
  EXPECT_TRUE(byScore.best(byScore.rows[1]));
  EXPECT_FALSE(byScore.best(byScore.rows[2]));
  EXPECT_EQ(std::make_tuple(byScore.all, byScore.won, byScore.lost, byScore.abandoned), std::make_tuple(5, 3, 1, 1));
  // A top score of 0 doesn't count as a best, so nothing would be marked.
  EXPECT_EQ(pastRunsView({summary(1, 0, "won")}, std::nullopt, std::nullopt, 30).bestScore, std::nullopt);
}

TEST(WallSections, HeadsCountEveryEntryAndTheFilterPicksTheItems) {
  auto catalog = testing::fixtureCatalog();
  Meta meta = newMeta();
  meta.downed = {"sloth"};
  meta.seen = {"six-shooter", "lantern"};
  meta.won = {"lantern"};
  auto names = [](const std::string& id) { return id; };
  // The names function returns the id itself, and the empty filter keeps the sections unfiltered.
  auto all = wallSections(meta, *catalog, "", {}, names);
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[1].head, "OUTLAWS · 1 / " + std::to_string(catalog->outlaws.size()));
  // Lantern is the one entry in the won list, so the sections left without items disappear and a
  // single group remains.
  auto starred = wallSections(meta, *catalog, "starred", {}, names);
  ASSERT_EQ(starred.size(), 1u);
  EXPECT_EQ(starred[0].id, "charms");
  ASSERT_EQ(starred[0].groups.size(), 1u);
  EXPECT_EQ(starred[0].groups[0].items, (std::vector<WallEntry>{{WallKind::Charm, "lantern"}}));
  EXPECT_EQ(wallCounts(meta, *catalog, {}).starred, 1);
  EXPECT_EQ(wallEmptyText("missing"), "Nothing left to find. The wall is complete.");
}

}  // namespace
}  // namespace jamboree::rules
