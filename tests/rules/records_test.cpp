/*
 * Checks the figures a finished run earns and the wall's record of what a player has found.
 * Scoring reads the run alone, while the comparison sets it against summaries of other runs and
 * depends on when each ended. The wall checks work from the saved lists of seen, downed, won and
 * noticed ids, matched against the catalog's entries. The same lists decide whether an entry is
 * known, new or starred and whether the whole wall is complete.
 */
#include <gtest/gtest.h>

#include "fixture_catalog.hpp"
#include "rules/records/score.hpp"
#include "rules/records/wall.hpp"
#include "rules/run/meta.hpp"

namespace jamboree::rules {
namespace {

using testing::fixtureCatalog;
using testing::fixtureRun;

rules::Run wonWith(int coins, int spins) {
  rules::Run r;
  r.phase = "won";
  r.coins = coins;
  r.spins = spins;
  return r;
}

TEST(Score, CoinsTimesTheSpinsLeftUnderParWithBadgesAtEachThreshold) {
  // The total is coins times the spins left under 100: 60 x 30 = 1800 and 150 x 70 = 10500. At or
  // beyond 100 spins it is 0 and doesn't go negative. A win earns one badge whatever its total;
  // the 5000 and 4900 rows sit on either side of the second.
  struct Case {
    int coins, spins, total, badges;
  } cases[] = {
      {60, 70, 1800, 1}, {150, 30, 10500, 3}, {100, 50, 5000, 2}, {100, 51, 4900, 1},
      {500, 100, 0, 1},  {500, 140, 0, 1},    {0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    auto s = score(wonWith(c.coins, c.spins));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->total, c.total) << c.coins << " in " << c.spins;
    EXPECT_EQ(s->badges, c.badges) << c.coins << " in " << c.spins;
  }
  rules::Run lost = wonWith(150, 30);
  lost.phase = "lost";
  // A lost run has no score at all, which differs from a score of 0.
  EXPECT_FALSE(score(lost));
}

RunSummary past(const std::string& id, std::int64_t endedAt, std::optional<int> score, int beaten,
                std::optional<int> bestHit) {
  RunSummary s;
  s.id = id;
  s.endedAt = endedAt;
  s.score = score;
  s.beaten = beaten;
  s.bestHit = bestHit;
  return s;
}

TEST(CompareRecords, FirstWinNewBestFurthestAndHardest) {
  rules::Run run = wonWith(150, 30);  // 10500
  // Start time and origin form the id 500-1, by which the run's own summary is recognised and left
  // out of the comparison.
  run.startedAt = 500;
  run.origin = 1;
  run.endedAt = 1000;
  run.beaten = 8;
  run.bestHit = 90;
  struct Case {
    std::string name;
    std::vector<RunSummary> list;
    bool viewing;
    // In order: the best other score, then first win, new best, furthest and hardest. In the lower
    // win row, 10500 beats 1800 and a hit of 90 beats 50, but 8 outlaws only equal 8, so furthest
    // stays false. With no runs or hits to compare against, furthest and hardest stay false too.
    RecordComparison expected;
  } cases[] = {
      {"no others", {}, false, {0, true, false, false, false}},
      {"itself only", {past("500-1", 1000, 10500, 8, 90)}, false, {0, true, false, false, false}},
      {"a lower win before", {past("a", 900, 1800, 8, 50)}, false, {1800, false, true, false, true}},
      {"a higher win before", {past("a", 900, 20000, 3, 95)}, false, {20000, false, false, true, false}},
      {"later runs do not count", {past("a", 1100, 20000, 8, 200)}, false, {0, true, false, false, false}},
      {"an archived run counts them all", {past("a", 1100, 20000, 8, 200)}, true, {20000, false, false, false, false}},
      {"older summaries without hits", {past("a", 900, std::nullopt, 2, std::nullopt)}, false,
       {0, true, false, true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(compareRecords(run, c.list, c.viewing), c.expected) << c.name;

  // A lost run that got further than every earlier run; a run not yet ended counts everything.
  rules::Run lost = run;
  lost.phase = "lost";
  lost.beaten = 5;
  lost.endedAt.reset();
  // Five outlaws beat the earlier 4 and 2, so it went furthest. The hit of 90 falls short of 100,
  // and a loss can't be a first win or a new best.
  auto c = compareRecords(lost, {past("a", 900, 1800, 4, 100), past("b", 950, std::nullopt, 2, 30)}, false);
  EXPECT_EQ(c, (RecordComparison{1800, false, false, true, false}));
}

TEST(Wall, KnownFoundNewAndFilters) {
  auto catalog = fixtureCatalog();
  Meta meta = newMeta();
  meta.seen = {"lantern", "six-shooter", "twelve-gauge"};
  meta.downed = {"sloth"};
  meta.won = {"cowboy", "lantern"};
  // Lantern is seen and noticed, while six-shooter is seen but not noticed, which is what makes it
  // new below.
  meta.noticed = std::vector<std::string>{"lantern"};
  auto entry = [](WallKind k, const char* id) { return WallEntry{k, id}; };

  EXPECT_TRUE(entryKnown(meta, entry(WallKind::Gunslinger, "cowboy")));
  EXPECT_FALSE(entryKnown(meta, entry(WallKind::Gunslinger, "trapper")));
  EXPECT_TRUE(entryKnown(meta, entry(WallKind::Outlaw, "sloth")));
  EXPECT_FALSE(entryKnown(meta, entry(WallKind::Outlaw, "greed")));
  EXPECT_TRUE(entryNew(meta, entry(WallKind::Symbol, "six-shooter"), {}));
  // The last argument holds ids opened during the current visit, which stop being new before they
  // are saved as noticed.
  EXPECT_FALSE(entryNew(meta, entry(WallKind::Symbol, "six-shooter"), {"six-shooter"}));
  EXPECT_FALSE(entryNew(meta, entry(WallKind::Charm, "lantern"), {}));
  // A hidden outlaw opened is not known, so it is never new.
  EXPECT_FALSE(entryNew(meta, entry(WallKind::Outlaw, "greed"), {}));
  // Noticing a new entry takes its mark away.
  Meta noticed = *noticeEntry(std::make_shared<const Meta>(meta), "six-shooter");
  EXPECT_FALSE(entryNew(noticed, entry(WallKind::Symbol, "six-shooter"), {}));

  EXPECT_TRUE(passesWallFilter("missing", meta, entry(WallKind::Symbol, "bloom"), {}));
  // An outlaw not yet beaten is unknown, but the missing filter still leaves it out.
  EXPECT_FALSE(passesWallFilter("missing", meta, entry(WallKind::Outlaw, "greed"), {}));
  EXPECT_TRUE(passesWallFilter("starred", meta, entry(WallKind::Charm, "lantern"), {}));
  EXPECT_FALSE(passesWallFilter("starred", meta, entry(WallKind::Symbol, "six-shooter"), {}));
  EXPECT_TRUE(entryLocked(meta, entry(WallKind::Trophy, "rosary"), *catalog));   // unlocked by greed
  EXPECT_FALSE(entryLocked(meta, entry(WallKind::Trophy, "wild-deck"), *catalog));  // sloth is down

  Completion c = completion(meta, *catalog);
  EXPECT_EQ(c.outlaws, (Progress{1, 8}));
  EXPECT_EQ(c.riders, (Progress{1, 3}));
  // Trophies, charms and symbols but the token ones.
  EXPECT_EQ(c.found, (Progress{3, 3 + 7 + 23}));
}

TEST(Wall, CompleteAndStarred) {
  auto catalog = fixtureCatalog();
  Meta meta = newMeta();
  // Outlaws become known by being downed and the rest by being seen. Gunslingers are skipped, yet
  // the wall counts as complete, so they aren't needed for it.
  for (const auto& e : wallEntries(*catalog)) {
    if (e.kind == WallKind::Outlaw) meta.downed.push_back(e.id);
    else if (e.kind != WallKind::Gunslinger) meta.seen.push_back(e.id);
  }
  EXPECT_TRUE(wallComplete(meta, *catalog));
  EXPECT_FALSE(wallStarred(meta, *catalog));
  for (const auto& e : wallEntries(*catalog)) {
    const SymbolDef* s = catalog->symbol(e.id);
    // The lookup gives null for ids that aren't symbols, hence the check before reading the suit.
    // Symbols of the sin suit are left out of the wins, and the wall is still fully starred
    // without them.
    if (e.kind != WallKind::Outlaw && !(s && s->suit == "sin")) meta.won.push_back(e.id);
  }
  EXPECT_TRUE(wallStarred(meta, *catalog));
  // The won list is untouched, so losing one outlaw shows that a starred wall must also be a
  // complete one.
  meta.downed.pop_back();
  EXPECT_FALSE(wallComplete(meta, *catalog));
  EXPECT_FALSE(wallStarred(meta, *catalog));
}

}  // namespace
}  // namespace jamboree::rules
