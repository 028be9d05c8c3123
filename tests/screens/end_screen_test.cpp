// The end card: its titles and story, the score's badges and goal, the
// outlaws down of a loss, the record stamps, the show's moments and sounds,
// the buttons of a current and of an archived run, and the records' texts.
#include "screens/end/end_screen.hpp"

#include "rules/flow/new_run.hpp"
#include "screen_fixture.hpp"
#include "screens/end/records_text.hpp"

namespace jamboree::screens {
namespace {

using testing::flag;
using testing::shippedCatalog;
using testing::shippedContent;
using testing::tap;
using testing::text;

// The total of a win is coins times the spins left of 100, so the two arguments choose the score:
// 60 coins and 30 spins give 60 x 70 = 4,200. The outlaw index counts from 0, so 7 is the eighth
// and last, in step with 8 beaten.
rules::Run wonRun(int coins, int spins) {
  rules::Run run = rules::newRun(5, 0, *shippedCatalog());
  run.phase = "won";
  run.beaten = 8;
  run.fight.outlaw = 7;
  run.coins = coins;
  run.spins = spins;
  run.startedAt = 1'000;
  run.endedAt = 2'000'000;
  return run;
}

// Two outlaws are beaten, so the fight stands at index 2, the third. One coin is left, short of
// the 3 a spin costs. The full health is read from the content, so it follows changes to the
// outlaw's figures.
rules::Run lostToGreed() {
  rules::Run run = rules::newRun(5, 0, *shippedCatalog());
  run.phase = "lost";
  run.beaten = 2;
  run.fight.outlaw = 2;
  run.fight.hp = 37;
  run.fight.maxHp = static_cast<int>(shippedContent().outlaws[2]->health);
  run.coins = 1;
  run.spins = 31;
  return run;
}

// The handlers keep a pointer to this object, so the Card that holds it must not be moved or
// destroyed while a tree made from it is still tapped.
struct Calls {
  std::vector<std::string> log;
  EndActions actions() {
    EndActions a;
    a.dismiss = [this] { log.push_back("dismiss"); };
    a.newGame = [this] { log.push_back("new game"); };
    a.viewMap = [this] { log.push_back("view map"); };
    a.mainMenu = [this] { log.push_back("main menu"); };
    a.pastRuns = [this] { log.push_back("past runs"); };
    a.toggleHelp = [this](const std::string& id) { log.push_back("help " + id); };
    return a;
  }
};

// Holds what surrounds a run, so a test can change the interface state or the earlier runs and
// build the card again. The call log carries over from one build to the next.
struct Card {
  rules::UiState ui;
  // An empty list means the earlier runs are known and there are none; nullopt means they are not
  // known yet. The vector type is spelled out because plain braces would give nullopt.
  std::optional<std::vector<rules::RunSummary>> summaries = std::vector<rules::RunSummary>{};
  Calls calls;
  decl::Use of(const rules::Run& run, bool finished = true) {
    // The order matters: the comparison with earlier runs feeds the show's input, which settles
    // the moments, and the finished progress is counted from those.
    const auto comparison = endComparison(run, ui, summaries);
    const auto moments = endMoments(endShowInput(run, comparison), EndTiming{});
    // A default EndProgress is the start of the show, with nothing revealed yet, so passing false
    // shows what the card holds back until later.
    const EndInput in{run, ui, shippedContent(), finished ? finishedProgress(moments) : EndProgress{},
                      summaries, 3, 4, 390, 844, "DEC 14 2026, 9:05"};
    return endTree(in, calls.actions());
  }
};

// Reads one binding from every item of a slot, in slot order, so a whole row can be compared at
// once. A slot that does not exist throws from at().
std::vector<std::string> labels(const decl::Use& card, const std::string& slot, const std::string& binding) {
  std::vector<std::string> out;
  for (const decl::Use& u : card.slots.at(slot)) out.push_back(text(u, binding));
  return out;
}

rules::RunSummary scoredSummary(const std::string& id, int score, std::int64_t endedAt) {
  rules::RunSummary s;
  s.id = id;
  s.outcome = "won";
  s.score = score;
  s.endedAt = endedAt;
  s.beaten = 8;
  return s;
}

// An abandoned run keeps the phase lost, and the flag alone turns BUSTED into GAVE UP and drops
// the coins from the story. The two losses also check the wording of 1 coin against 0 coins.
TEST(EndCard, TheTitleAndTheStoryOfEveryEnd) {
  rules::Run gaveUp = lostToGreed();
  gaveUp.abandoned = true;
  rules::Run broke = lostToGreed();
  broke.coins = 0;
  struct Case {
    const char* name;
    rules::Run run;
    const char* title;
    const char* story;
  } cases[] = {
      {"a win", wonRun(60, 42), "WINNER", "All 8 outlaws down in 42 spins"},
      {"a loss", lostToGreed(), "BUSTED", "Out of coins against Greed: 1 coin left, a spin costs 3"},
      {"a loss with nothing left", broke, "BUSTED", "Out of coins against Greed: 0 coins left, a spin costs 3"},
      {"an ended run", gaveUp, "GAVE UP", "Gave up against Greed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card;
    const decl::Use u = card.of(c.run);
    EXPECT_EQ(text(u, "title"), c.title);
    EXPECT_EQ(text(u, "story"), c.story);
  }
}

// The fill is the percentage of the step between two badges, not of the whole way. At 4,200 it is
// 4,200 / 5,000 = 84; at 7,500 it is (7,500 - 5,000) / 5,000 = 50. Reaching 5,000 exactly earns
// that badge and starts the next step at 0, and from 10,000 on there is no goal.
TEST(EndCard, TheGoalTowardsTheNextBadge) {
  struct Case {
    int total;
    std::optional<Goal> goal;
  } cases[] = {
      {0, Goal{"5,000 more for the second badge", 0}},
      {4200, Goal{"800 more for the second badge", 84}},
      {5000, Goal{"5,000 more for the third badge", 0}},
      {7500, Goal{"2,500 more for the third badge", 50}},
      {10000, std::nullopt},
      {10500, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(goalOf(c.total), c.goal) << c.total;
}

TEST(EndCard, AWinOf4200LightsOneBadgeMissesTheSecondAndShowsItsGoal) {
  Card card;
  const rules::Run run = wonRun(60, 30);  // 60 x 70 = 4,200
  const decl::Use u = card.of(run);
  EXPECT_TRUE(flag(u, "scored"));
  EXPECT_EQ(text(u, "total"), "4,200");
  EXPECT_EQ(labels(u, "badges", "at"), (std::vector<std::string>{"WIN", "5,000", "10,000"}));
  // Only the next badge in line is marked as missed; the one beyond it is merely dark.
  EXPECT_EQ(labels(u, "badges", "state"), (std::vector<std::string>{"lit", "dark missed", "dark"}));
  EXPECT_EQ(text(u, "goal"), "800 more for the second badge");
  // The binding is a complete style declaration, not a bare number, so the unit and the property
  // name belong to the expected text.
  EXPECT_EQ(text(u, "goalFill"), "width: 84%");
  EXPECT_EQ(labels(u, "lines", "label"), (std::vector<std::string>{"Coins left", "Spins to spare"}));
  EXPECT_EQ(labels(u, "lines", "value"), (std::vector<std::string>{"60", "\u00d7 70"}));
  EXPECT_EQ(labels(u, "lines", "sum"), (std::vector<std::string>{"", "100 \u2212 30"}));
  // Before the show is done the goal waits.
  EXPECT_EQ(text(card.of(run, false), "goal"), "");
}

TEST(EndCard, AWinOf10500LightsEveryBadgeAndCheersLoudest) {
  Card card;
  const rules::Run run = wonRun(150, 30);  // 150 x 70 = 10,500
  const decl::Use u = card.of(run);
  EXPECT_EQ(text(u, "total"), "10,500");
  EXPECT_EQ(labels(u, "badges", "state"), (std::vector<std::string>{"lit", "lit", "lit"}));
  EXPECT_EQ(text(u, "goal"), "");
  // The card does not hand out its moments, so they are built again here. No comparison is passed,
  // as the cheer and the missed badge are checked without a record stamp.
  const auto moments = endMoments(endShowInput(run, std::nullopt), EndTiming{});
  const auto cheer = std::find_if(moments.begin(), moments.end(), [](const EndMoment& m) { return m.what == "cheer"; });
  ASSERT_NE(cheer, moments.end());
  EXPECT_EQ(cheer->sounds, (std::vector<EndSound>{{"voice-yee-haw", 1}, {"cheer-big", 1}}));
  EXPECT_EQ(std::count_if(moments.begin(), moments.end(), [](const EndMoment& m) { return m.what == "missed"; }), 0);
}

// With two beaten, mugs 0 and 1 are struck, mug 2 carries the ring of the outlaw who ended the
// run, and the last one is still ahead. The struck and ringed rows are gathered whole, so a mark
// on a wrong mug fails as well as a lacking one.
TEST(EndCard, ALossToGreedAfterTwoOutlaws) {
  Card card;
  const rules::Run run = lostToGreed();
  const decl::Use u = card.of(run);
  const auto& greed = *shippedContent().outlaws[2];
  EXPECT_FALSE(flag(u, "scored"));
  EXPECT_EQ(text(u, "down"), "2 / 8");
  EXPECT_EQ(text(u, "ender"), "GREED");
  EXPECT_EQ(text(u, "health"), "37 / " + std::to_string(greed.health));
  const auto& mugs = u.slots.at("trail");
  ASSERT_EQ(mugs.size(), 8u);
  std::vector<bool> struck, ringed;
  for (const auto& m : mugs) {
    struck.push_back(flag(m, "beaten"));
    ringed.push_back(flag(m, "ender"));
  }
  EXPECT_EQ(struck, (std::vector<bool>{true, true, false, false, false, false, false, false}));
  EXPECT_EQ(ringed, (std::vector<bool>{false, false, true, false, false, false, false, false}));
  EXPECT_EQ(labels(u, "trail", "state")[7], "ahead");
  // Nothing struck before the show reaches the mugs.
  for (const auto& m : card.of(run, false).slots.at("trail")) EXPECT_FALSE(flag(m, "beaten"));
  EXPECT_EQ(labels(u, "tiles", "label"), (std::vector<std::string>{"HARDEST HIT", "SPINS", "TIME"}));
}

// The run in every case scores 4,200, so 1,800 before it makes a new best and 9,000 does not. An
// archived run says only BEST, even for a first win, and never tells what the record was before.
TEST(EndCard, TheRecordStampAgainstTheRunsBefore) {
  struct Case {
    const char* name;
    std::vector<rules::RunSummary> before;
    bool archived;
    const char* tag;
    const char* was;
  } cases[] = {
      {"the first win", {}, false, "FIRST WIN", ""},
      {"a new best", {scoredSummary("a", 1800, 10)}, false, "NEW BEST", "was 1,800"},
      {"below the best", {scoredSummary("a", 9000, 10)}, false, "", "best 9,000"},
      {"an archived new best", {scoredSummary("a", 1800, 10)}, true, "BEST", ""},
      {"an archived first win", {}, true, "BEST", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card card;
    card.summaries = c.before;
    // Setting past is what makes the card an archived one. The value pairs the run's startedAt of
    // 1,000 with the 5 that wonRun gives to newRun.
    if (c.archived) card.ui.past = "1000-5";
    const decl::Use u = card.of(wonRun(60, 30));
    EXPECT_EQ(text(u, "tag"), c.tag);
    EXPECT_EQ(text(u, "was"), c.was);
  }
  // Until the runs are known nothing is compared.
  Card unknown;
  // Unlike the empty list of the first case, which earns FIRST WIN, a missing list must give no
  // tag.
  unknown.summaries.reset();
  EXPECT_EQ(text(unknown.of(wonRun(60, 30)), "tag"), "");
}

TEST(EndCard, TheButtonsAndFinePrintOfACurrentAndAnArchivedRun) {
  rules::Run run = lostToGreed();
  run.heat = 2;
  // The run was created with 5, so a fine print of SEED 4242 shows that the number comes from
  // origin.
  run.origin = 4242;
  Card current;
  const decl::Use now = current.of(run);
  EXPECT_EQ(labels(now, "buttons", "label"), (std::vector<std::string>{"NEW GAME", "VIEW MAP", "MAIN MENU"}));
  EXPECT_EQ(text(now, "fine"), "SEED 4242  \u00b7  3 \u00d7 3 MACHINE");
  // Tapping in the order shown and comparing the whole log ties each label to its own action.
  for (const auto& b : now.slots.at("buttons")) tap(b, "tap");
  EXPECT_EQ(current.calls.log, (std::vector<std::string>{"new game", "view map", "main menu"}));

  Card archived;
  archived.ui.past = "0-4242";
  const decl::Use then = archived.of(run);
  EXPECT_EQ(labels(then, "buttons", "label"), (std::vector<std::string>{"VIEW MAP", "PAST RUNS"}));
  // The date and the heat appear only here: the current run's fine print leaves out both, although
  // its heat is 2 as well.
  EXPECT_EQ(text(then, "fine"), "DEC 14 2026, 9:05  \u00b7  HEAT 2  \u00b7  SEED 4242  \u00b7  3 \u00d7 3 MACHINE");
  for (const auto& b : then.slots.at("buttons")) tap(b, "tap");
  EXPECT_EQ(archived.calls.log, (std::vector<std::string>{"view map", "past runs"}));
}

TEST(EndCard, TheKitShelfStarsWhatWasFirstWonWith) {
  rules::Run run = wonRun(60, 30);
  const auto& charms = shippedContent().charms;
  // Stops the test before the lookups below if the content has fewer than two charms.
  ASSERT_GE(charms.size(), 2u);
  run.charms = {charms.at(0).id, charms.at(1).id};
  run.trophy = shippedContent().trophies.at(0).id;
  // The first charm is left out on purpose, to show that being carried is not enough for a star.
  // The shelf puts the trophy after the charms, so it is kit[2] and the stars read false, true,
  // true.
  run.starred = std::vector<std::string>{charms.at(1).id, *run.trophy};
  Card card;
  const decl::Use u = card.of(run);
  EXPECT_EQ(text(u, "carried"), "TROPHY & CHARMS");
  const auto& kit = u.slots.at("kit");
  ASSERT_EQ(kit.size(), 3u);
  EXPECT_EQ((std::vector<bool>{flag(kit[0], "star"), flag(kit[1], "star"), flag(kit[2], "star")}),
            (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(flag(kit[2], "trophy"));
  // A chip opens its help.
  tap(kit[0].slots.at("chip")[0], "tap");
  EXPECT_EQ(card.calls.log, (std::vector<std::string>{"help " + charms.at(0).id}));
  // The tap above only wrote to the log, so the test sets the pick itself. The id gets the prefix
  // end: before the card opens the help.
  card.ui.pick = "end:" + charms.at(0).id;
  const decl::Use helped = card.of(run);
  ASSERT_EQ(helped.slots.at("help").size(), 1u);
  EXPECT_EQ(text(helped, "helping"), "helping");

  // Without charms: one empty tag per charm slot.
  rules::Run bare = wonRun(60, 30);
  // Clears any charms the new run may start with, so that the shelf is truly bare.
  bare.charms.clear();
  const decl::Use shelf = card.of(bare);
  EXPECT_EQ(text(shelf, "carried"), "CHARMS");
  EXPECT_EQ(shelf.slots.at("kit").size(), 4u);
  EXPECT_NE(text(shelf, "result").find("bare"), std::string::npos);
}

// The gaps depend on what is present. With a star the first line waits until 1.3, without one it
// comes at 0.8. A stamp enters 0.25 after the last line and the badges follow it by 0.4; without a
// stamp they follow the last line by the same 0.4.
TEST(EndShow, TheMomentsOfAWinAndOfALoss) {
  auto times = [](const std::vector<EndMoment>& ms) {
    std::vector<std::pair<std::string, double>> out;
    // Times that are sums of fractions need not equal their decimal literals, so they are rounded
    // to hundredths, which makes an exact comparison of the pairs possible.
    for (const auto& m : ms) out.emplace_back(m.what, std::round(m.at * 100) / 100);
    return out;
  };
  using Beats = std::vector<std::pair<std::string, double>>;
  // A win with one star, a first-win stamp and two badges.
  EXPECT_EQ(times(endMoments({.won = true, .stars = 1, .badges = 2, .stamp = true}, EndTiming{})),
            (Beats{{"title", 0.3}, {"star", 0.4}, {"line", 1.3}, {"line", 1.6}, {"line", 1.9}, {"stamp", 2.15},
                   {"badge", 2.55}, {"badge", 2.9}, {"missed", 3.25}, {"cheer", 3.6}, {"done", 4.0}}));
  // A win without stars or stamp and one badge.
  EXPECT_EQ(times(endMoments({.won = true, .badges = 1}, EndTiming{})),
            (Beats{{"title", 0.3}, {"line", 0.8}, {"line", 1.1}, {"line", 1.4}, {"badge", 1.8}, {"missed", 2.15},
                   {"cheer", 2.5}, {"done", 2.9}}));
  // A loss after two outlaws.
  EXPECT_EQ(times(endMoments({.won = false, .mugs = 2}, EndTiming{})),
            (Beats{{"title", 0.3}, {"mug", 0.8}, {"mug", 0.96}, {"ender", 1.31}, {"done", 1.71}}));
}

TEST(EndShow, TheSoundsOfTheMoments) {
  const auto win = endMoments({.won = true, .badges = 2, .stamp = true}, EndTiming{});
  // Finds a moment by name and index, both counted from 0. No match gives an empty list, so an
  // element may be read only where a moment with a sound is expected.
  auto soundsOf = [](const std::vector<EndMoment>& ms, const std::string& what, int index) {
    for (const auto& m : ms)
      if (m.what == what && m.index == index) return m.sounds;
    return std::vector<EndSound>{};
  };
  EXPECT_EQ(soundsOf(win, "title", 0), (std::vector<EndSound>{{"big", 1}, {"lucky", 1}}));
  EXPECT_EQ(soundsOf(win, "line", 2), (std::vector<EndSound>{{"rollup-end", 1}, {"bonus-mult", 1}}));
  // Badges 0 and 1 are lit, so the missed one has index 2.
  EXPECT_EQ(soundsOf(win, "missed", 2), (std::vector<EndSound>{{"hit", 0.6}}));
  EXPECT_EQ(soundsOf(win, "cheer", 0), (std::vector<EndSound>{{"voice-awesome", 1}}));
  const auto second = soundsOf(win, "badge", 1);
  // Guards the read of the second sound just below.
  ASSERT_EQ(second.size(), 2u);
  // Four semitones up is a factor of 2^(4/12), about 1.26. The power is not exact in floating
  // point, hence the tolerance.
  EXPECT_NEAR(second[1].pitch, std::pow(2.0, 4.0 / 12), 1e-9);
  const auto loss = endMoments({.won = false, .mugs = 3}, EndTiming{});
  EXPECT_EQ(soundsOf(loss, "title", 0), (std::vector<EndSound>{{"poof", 1}}));
  // The third mug is also four semitones up, but from a base of 0.7, which gives about 0.88.
  EXPECT_NEAR(soundsOf(loss, "mug", 2)[0].pitch, 0.7 * std::pow(2.0, 4.0 / 12), 1e-9);
  EXPECT_EQ(soundsOf(loss, "ender", 0), (std::vector<EndSound>{{"curse", 1}}));
}

TEST(EndShow, ProgressFollowsTheClock) {
  const auto ms = endMoments({.won = true, .stars = 1, .badges = 1}, EndTiming{});
  EXPECT_EQ(progressAt(ms, 0), EndProgress{});
  // With one star the lines come at 1.3, 1.6 and 1.9, so at 1.65 two have been shown. The time
  // lies clear of 1.6, so rounding in the sums cannot change the count.
  const EndProgress mid = progressAt(ms, 1.65);
  EXPECT_TRUE(mid.title);
  EXPECT_EQ(mid.stars, 1);
  EXPECT_EQ(mid.lines, 2);
  EXPECT_FALSE(mid.done);
  EXPECT_TRUE(finishedProgress(ms).done);
  EXPECT_EQ(finishedProgress(ms).badges, 1);
}

// Milliseconds are cut off, not rounded: 999 is still 0:00 and 3,599,999 is 59:59. From 3,600,000
// on an hour is put in front and the minutes get two digits, so 3,725,999, which is 1 hour, 2
// minutes and 5.999 seconds, reads 1:02:05.
TEST(RecordsText, PlayedTimeAndDates) {
  struct Case {
    std::int64_t ms;
    const char* text;
  } cases[] = {{0, "0:00"}, {999, "0:00"}, {65'000, "1:05"}, {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {3'725'999, "1:02:05"}};
  for (const Case& c : cases) EXPECT_EQ(playedText(c.ms), c.text) << c.ms;
  std::tm t{};
  // A std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. The
  // expected texts pad the minutes to 05 but leave the hour as 9.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 14;
  t.tm_hour = 9;
  t.tm_min = 5;
  EXPECT_EQ(whenText(t), "Dec 14, 9:05");
  EXPECT_EQ(fineDateText(t), "DEC 14 2026, 9:05");
}

}  // namespace
}  // namespace jamboree::screens
